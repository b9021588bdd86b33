/*
 * Shows one message at a time in a tinted band: showProblem turns a job problem's fixes into
 * actions and passes them to showMessage, which sets the icon, the escaped text and one button per
 * action. Clicking a fix emits fixRequested with that fix and the source the message was shown
 * for; the close button or Escape clears the bar and emits closed. m_source records whose message
 * is up, so clearSource removes only that source's message. The band's colour follows the kind,
 * using fixed colours for errors and warnings and the palette's highlight for information.
 */
#include "mdmessagebar.h"

#include "mdicons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

namespace {

// A straight per-channel blend: share 0 gives a, 1 gives b, and alpha is not carried, so the
// result is opaque. A window channel of 1.0 mixed at 0.16 with a tint channel of 0.0 gives 0.84.
QColor mixed(const QColor &a, const QColor &b, qreal share)
{
    return QColor::fromRgbF(a.redF() * (1 - share) + b.redF() * share, a.greenF() * (1 - share) + b.greenF() * share,
                            a.blueF() * (1 - share) + b.blueF() * share);
}

} // namespace

MDMessageBar::MDMessageBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("messageBar"));
    setAccessibleName(tr("Message"));
    // Tab focus lets keyboard users reach the bar, and Escape then reaches keyPressEvent.
    setFocusPolicy(Qt::TabFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 8, 8, 8);
    layout->setSpacing(10);

    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("messageText"));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::RichText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_label, 1);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setSpacing(6);
    layout->addLayout(m_buttonRow);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("messageCloseButton"));
    m_close->setIcon(MDIcons::icon(MDIcons::Close));
    m_close->setAutoRaise(true);
    m_close->setToolTip(tr("Close"));
    m_close->setAccessibleName(tr("Close the message"));
    connect(m_close, &QToolButton::clicked, this, [this] {
        // closed is emitted after clearing, so listeners find the bar already hidden.
        clear();
        emit closed();
    });
    layout->addWidget(m_close, 0, Qt::AlignVCenter);
    // Hidden until the first message is shown.
    hide();
}

QString MDMessageBar::fixTitle(MDJobProblem::Fix fix)
{
    switch (fix) {
    case MDJobProblem::Fix::TryAgain:
        return tr("Try Again");
    case MDJobProblem::Fix::OpenAccounts:
        return tr("Open Accounts…");
    case MDJobProblem::Fix::ChooseApplications:
        return tr("Choose Applications…");
    case MDJobProblem::Fix::ChooseCharts:
        return tr("Choose Charts…");
    case MDJobProblem::Fix::SetUpSync:
        return tr("Set Up Sync…");
    case MDJobProblem::Fix::CopyAddress:
        return tr("Copy Address");
    }
    // Reached only by a value outside the listed fixes; its button gets an empty title.
    return QString();
}

void MDMessageBar::showProblem(const QString &source, const MDJobProblem &problem)
{
    // An unset problem leaves whatever message is up untouched.
    if (!problem.isSet())
        return;
    // The old buttons may be the ones being clicked: their actions go once that is over.
    if (m_fixActions)
        m_fixActions->deleteLater();
    // A fresh parent for this message's actions, so the next message can release them all at once.
    m_fixActions = new QObject(this);
    QList<QAction *> actions;
    for (const MDJobProblem::Fix fix : problem.fixes) {
        auto *action = new QAction(fixTitle(fix), m_fixActions);
        // The source is captured by value, so the request still names it after the bar has been
        // cleared or reused.
        connect(action, &QAction::triggered, this, [this, fix, source] { emit fixRequested(fix, source); });
        actions.append(action);
    }
    // A problem the user must act on shows as a warning; any other shows as an error.
    showMessage(problem.needsAction ? Kind::Warning : Kind::Error, source, problem.title, problem.text, actions);
}

void MDMessageBar::showMessage(Kind kind, const QString &source, const QString &title, const QString &text,
                               const QList<QAction *> &actions)
{
    m_kind = kind;
    m_source = source;
    m_title = title;
    m_text = text;
    const MDIcons::Kind icon = kind == Kind::Error     ? MDIcons::Error
                               : kind == Kind::Warning ? MDIcons::Warning
                                                       : MDIcons::Information;
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    m_icon->setPixmap(MDIcons::icon(icon).pixmap(QSize(side, side), devicePixelRatioF()));
    // Texts come from services and file names: shown as written, never as markup.
    m_label->setText(title.isEmpty() ? text.toHtmlEscaped()
                                     : QStringLiteral("<b>%1:</b> %2").arg(title.toHtmlEscaped(), text.toHtmlEscaped()));

    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (QAction *action : actions) {
        auto *button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFocusPolicy(Qt::StrongFocus);
        connect(action, &QObject::destroyed, button, &QObject::deleteLater);
        m_buttonRow->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
    show();
    update();
}

void MDMessageBar::clear()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_source.clear();
    m_title.clear();
    m_text.clear();
    hide();
}

void MDMessageBar::clearSource(const QString &source)
{
    // Only a visible message from the same source is cleared; another source's message stays up.
    if (!isHidden() && m_source == source)
        clear();
}

QString MDMessageBar::text() const
{
    // A hidden bar reads as empty, even though the kind is kept.
    if (isHidden())
        return QString();
    // Plain text, as "title: text", or the text alone when there is no title.
    return m_title.isEmpty() ? m_text : QStringLiteral("%1: %2").arg(m_title, m_text);
}

QColor MDMessageBar::tint() const
{
    switch (m_kind) {
    case Kind::Error:
        return QColor(0xda, 0x44, 0x53);
    case Kind::Warning:
        return QColor(0xf6, 0x74, 0x00);
    case Kind::Information:
        break;
    }
    // Information falls through to the palette's highlight colour.
    return palette().color(QPalette::Highlight);
}

void MDMessageBar::paintEvent(QPaintEvent *event)
{
    // A soft band of the message's colour over the window's own, with a line of it on the
    // left, so it reads on light and dark desktops alike.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = tint();
    // Half-pixel insets put the 1-pixel antialiased outline on pixel centres, so it draws sharp.
    const QRectF band = QRectF(rect()).adjusted(6.5, 4.5, -6.5, -4.5);
    QPainterPath path;
    path.addRoundedRect(band, 4, 4);
    // The fill is 16 percent of the tint over the window colour, the outline 55 percent.
    painter.fillPath(path, mixed(palette().color(QPalette::Window), color, 0.16));
    painter.setPen(QPen(mixed(palette().color(QPalette::Window), color, 0.55), 1));
    painter.drawPath(path);
    // A solid 3-pixel stripe on the left, inset 2 pixels from the band's top and bottom.
    painter.fillRect(QRectF(band.left(), band.top() + 2, 3, band.height() - 4), color);
    QFrame::paintEvent(event);
}

void MDMessageBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Clicking the button sends Escape down the same path as a mouse click, so closed is
        // emitted too.
        m_close->click();
        return;
    }
    QFrame::keyPressEvent(event);
}
