#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

// A quiet centred pane: a large icon, a title, a line of explanation and the buttons that lead
// on. Serves for the empty database and for views that have nothing to show.
class MDStatePane : public QWidget
{
    Q_OBJECT

public:
    MDStatePane(const QString &iconName, const QString &title, const QString &text, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString text() const;
    // A button in the row under the text, in the order added; the first one is the default.
    QPushButton *addButton(const QString &text);
    QList<QPushButton *> buttons() const { return m_buttons; }
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QWidget *m_iconSpace = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QList<QPushButton *> m_buttons;
};
