#pragma once

#include "mddatacontroller.h"

#include <QPointer>

class QLabel;

// Stands in for a view that is not built yet: a plain pane naming the view (and the product,
// for the per-product views). It offers neither printing nor export.
class MDPlaceholderController : public MDDataController
{
    Q_OBJECT

public:
    MDPlaceholderController(const MDQueries &queries, const QString &title, const QString &iconName, QObject *parent = nullptr);
    ~MDPlaceholderController() override;

    void setApplication(const MDApplication &application) override;
    void refresh() override;

    const QString &title() const { return m_title; }
    // The text the pane shows.
    QString text() const;

protected:
    QWidget *createView() override;

private:
    QString m_title;
    QString m_iconName;
    std::optional<MDApplication> m_application;
    QPointer<QLabel> m_label;
};
