#pragma once

#include "mdjob.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The band under the toolbar that says what went wrong with the last job, or what it needs
// from the user, in plain words, with the buttons that put it right and a close button. It
// stays until closed or until the job runs again without trouble: a desktop notification is
// gone in seconds, and many sessions have none.
class MDMessageBar : public QFrame
{
    Q_OBJECT

public:
    enum class Kind { Error, Warning, Information };

    explicit MDMessageBar(QWidget *parent = nullptr);

    // Shows "title: text" with one button per action (in order; the first is the default).
    // The bar does not own the actions; a button whose action is deleted goes with it.
    // The source names what the message is about, so that a later success of the same source
    // can take it away (clearSource).
    void showMessage(Kind kind, const QString &source, const QString &title, const QString &text,
                     const QList<QAction *> &actions = {});
    // Shows the problem a job ended on (source: the job's name, or a command's) with a button
    // per fix; a click on one asks for it through fixRequested. A warning when the problem
    // needs the user, an error otherwise.
    void showProblem(const QString &source, const MDJobProblem &problem);
    static QString fixTitle(MDJobProblem::Fix fix);
    // Hides the bar and drops its buttons.
    void clear();
    // Hides the bar when its message came from the source.
    void clearSource(const QString &source);

    Kind kind() const { return m_kind; }
    QString source() const { return m_source; }
    // The message as shown, "title: text".
    QString text() const;
    QList<QToolButton *> actionButtons() const { return m_buttons; }
    QToolButton *closeButton() const { return m_close; }

signals:
    // The close button was used.
    void closed();
    // A fix's button was clicked.
    void fixRequested(MDJobProblem::Fix fix, const QString &source);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor tint() const;

    Kind m_kind = Kind::Information;
    QString m_source;
    QString m_title;
    QString m_text;
    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QList<QToolButton *> m_buttons;
    QToolButton *m_close = nullptr;
    // The actions of the problem's buttons; replaced with each problem.
    QPointer<QObject> m_fixActions;
};
