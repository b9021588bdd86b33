#pragma once

#include <QWidget>

class QLabel;

// A quiet centred pane: a large icon, a title and a line of explanation. Serves for the empty
// database and for views that have nothing to show.
class MDStatePane : public QWidget
{
    Q_OBJECT

public:
    MDStatePane(const QString &iconName, const QString &title, const QString &text, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString text() const;
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QWidget *m_iconSpace = nullptr;
};
