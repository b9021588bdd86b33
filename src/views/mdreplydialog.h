#pragma once

#include "storage/mdreview.h"

#include <QDialog>

class MDReplyTask;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Writes or changes the seller's reply to one review. The text is plain text, sent as it is;
// the dialog stays open while App Store Connect answers, and a refusal is shown in the
// service's own words with the text kept for another try.
class MDReplyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MDReplyDialog(const MDReview &review, QWidget *parent = nullptr);
    ~MDReplyDialog() override;

    QPlainTextEdit *editor() const { return m_editor; }
    QPushButton *sendButton() const { return m_send; }
    QLabel *messageLabel() const { return m_message; }
    MDReplyTask *task() const { return m_task; }

    // Sends the text (the Send button).
    void send();

public slots:
    void reject() override;

signals:
    // The service took the reply and it is stored.
    void replied();

private:
    void updateCount();
    void finished(bool ok, const QString &message);

    qint64 m_reviewRow = -1;
    MDReplyTask *m_task = nullptr;
    // Children of the dialog.
    QPlainTextEdit *m_editor = nullptr;
    QPushButton *m_send = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_count = nullptr;
};
