#pragma once

#include "data/mdqueries.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class MDDataController;

// Base of every filter: the choices a view reads, kept in the saved filters, and the window
// of controls the popover shows. Every user change is stored at once and told to the delegate.
class MDFilterController : public QObject
{
    Q_OBJECT

public:
    // The filter reads its ranges and lists through `queries`, which outlive it.
    explicit MDFilterController(const MDQueries &queries, QObject *parent = nullptr);
    ~MDFilterController() override;

    const MDQueries &queries() const { return m_queries; }
    MDDataController *delegate() const;
    void setDelegate(MDDataController *delegate);

    // Loads the range from the data and the saved choices.
    virtual void restoreSettings() {}
    // Tells the delegate that a choice changed.
    void notifyChanged();

    // The controls the popover shows, made on first use.
    QWidget *window();

    // The start of a range: the stored date when there is one (and, with checkFirst, when it is
    // not earlier than the first sale date), else the first sale date.
    static QDateTime startDate(const QVariant &stored, const QDateTime &firstSaleDate, bool checkFirst);
    // A range as the filter buttons show it: "Mar 3 – Dec 5, 2012", with both years when they differ.
    static QString rangeSummary(const QDateTime &from, const QDateTime &to);

signals:
    // A choice changed, from the data, the saved values or the user.
    void changed();

protected:
    virtual QWidget *createWindow() { return nullptr; }

private:
    const MDQueries m_queries;
    QPointer<MDDataController> m_delegate;
    QPointer<QWidget> m_window;
};
