/*
 * Dialog to write or edit the reply to one review. It shows the review read-only, an editor
 * prefilled with any existing reply, a character count and a message line, and hands the text to
 * an MDReplyTask it owns. Send is enabled only while the task is idle and the text is not blank.
 * send locks the editor and starts the task. The task's finished signal either closes the dialog
 * after emitting replied, or shows the message and unlocks the editor. Cancelling stops a running
 * task before closing.
 */
#include "mdreplydialog.h"

#include "mdreplytask.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

MDReplyDialog::MDReplyDialog(const MDReview &review, QWidget *parent)
    : QDialog(parent)
    , m_reviewRow(review.identifier())
    , m_task(new MDReplyTask(this))
{
    setWindowTitle(review.hasReply() ? tr("Edit Reply") : tr("Reply to Review"));
    setObjectName(QStringLiteral("replyDialog"));
    auto *layout = new QVBoxLayout(this);

    // The review as its writer wrote it: plain text, never markup.
    auto *title = new QLabel(review.title(), this);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto *text = new QPlainTextEdit(review.text(), this);
    text->setReadOnly(true);
    text->setObjectName(QStringLiteral("reviewText"));
    // The review text is at most six lines high, while the editor below is at least eight.
    text->setMaximumHeight(fontMetrics().lineSpacing() * 6);
    layout->addWidget(text);

    auto *label = new QLabel(tr("Your &reply, shown under the review on the App Store once Apple has reviewed it:"), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("replyEditor"));
    // Tab moves focus instead of typing a tab into the reply.
    m_editor->setTabChangesFocus(true);
    if (review.hasReply())
        m_editor->setPlainText(review.replyText());
    m_editor->setMinimumHeight(fontMetrics().lineSpacing() * 8);
    // The label's mnemonic "&r" gives Alt+R focus to the editor.
    label->setBuddy(m_editor);
    layout->addWidget(m_editor, 1);

    m_count = new QLabel(this);
    m_count->setAlignment(Qt::AlignRight);
    layout->addWidget(m_count);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("replyMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_message);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_send = buttons->addButton(tr("&Send"), QDialogButtonBox::AcceptRole);
    m_send->setDefault(true);
    layout->addWidget(buttons);
    // Send's AcceptRole leads to send, not accept, so the dialog stays open until the task
    // finishes.
    connect(buttons, &QDialogButtonBox::accepted, this, &MDReplyDialog::send);
    connect(buttons, &QDialogButtonBox::rejected, this, &MDReplyDialog::reject);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &MDReplyDialog::updateCount);
    connect(m_task, &MDReplyTask::finished, this, &MDReplyDialog::finished);
    updateCount();
    resize(520, 420);
}

MDReplyDialog::~MDReplyDialog() = default;

void MDReplyDialog::updateCount()
{
    // Counts every character, spaces and line breaks included; %n picks the singular or plural
    // form.
    const int characters = int(m_editor->toPlainText().size());
    m_count->setText(tr("%n character(s)", nullptr, characters));
    // Whitespace-only text cannot be sent, nor can anything while a send is under way.
    m_send->setEnabled(!m_task->isRunning() && !m_editor->toPlainText().trimmed().isEmpty());
}

void MDReplyDialog::send()
{
    // Repeats the button's rule for calls that do not go through the disabled button.
    if (m_task->isRunning() || m_editor->toPlainText().trimmed().isEmpty())
        return;
    m_editor->setReadOnly(true);
    m_send->setEnabled(false);
    m_message->setText(tr("Sending…"));
    m_task->start(m_reviewRow, MDReviewReply::Action::Send, m_editor->toPlainText());
}

void MDReplyDialog::finished(bool ok, const QString &message)
{
    if (ok) {
        // replied is emitted before accept, so listeners get it while the dialog is still open.
        emit replied();
        accept();
        return;
    }
    // Refused: the text stays for another try.
    m_message->setText(message);
    m_editor->setReadOnly(false);
    // Re-enables Send by the same rule as typing.
    updateCount();
}

void MDReplyDialog::reject()
{
    // Nothing is stored for a request stopped under way.
    if (m_task->isRunning())
        m_task->cancel();
    QDialog::reject();
}
