#pragma once

#include <QWidget>

class MDJobQueue;
class QAction;
class QLabel;
class QProgressBar;
class QPropertyAnimation;
class QToolButton;

// The progress panel under the sidebar: the job's title, its phase line, a determinate or
// indeterminate bar and a cancel button. It opens to 100 pixels and closes to 0, each in an
// animation of 0.2 seconds.
class MDProgressPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int openHeight = 100;
    static constexpr int animationMs = 200;

    explicit MDProgressPanel(QWidget *parent = nullptr);

    // Both animate; a call while the other animation runs turns it round.
    void open();
    void close();
    // True from open() until close(), whatever the animation shows.
    bool isOpen() const { return m_open; }
    // True while an opening or closing animation runs.
    bool isAnimating() const;

    void setTitle(const QString &title);
    QString title() const;
    void setDetails(const QString &details);
    QString details() const;
    // maximum 0 or indeterminate: a busy bar without a range. The value is in the bar's units
    // (fractions of a step are kept: the bar counts hundredths).
    void setRange(int maximum, bool indeterminate);
    void setProgress(double value);
    bool isIndeterminate() const;
    // Shows what the queue's jobs report, opens and closes with them, and acknowledges each
    // closing; the cancel button and cancelItem are enabled while there is a job to stop.
    void followQueue(MDJobQueue *jobs, QAction *cancelItem);
    int maximum() const { return m_maximum; }
    double progress() const { return m_value; }

    QToolButton *cancelButton() const { return m_cancel; }
    QProgressBar *progressBar() const { return m_bar; }

signals:
    void opened();
    void closed();
    void cancelClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void animateTo(int height);
    void showDetails();

    QLabel *m_title = nullptr;
    QLabel *m_details = nullptr;
    QProgressBar *m_bar = nullptr;
    QToolButton *m_cancel = nullptr;
    QPropertyAnimation *m_animation = nullptr;
    QString m_detailsText;
    bool m_open = false;
    int m_maximum = 0;
    bool m_indeterminate = true;
    double m_value = 0;
};
