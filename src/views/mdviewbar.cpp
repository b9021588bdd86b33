/*
 * Builds the bar above a view: one grid row with the filter button in column 0 and the view switch
 * in column 1, then a plain horizontal rule underneath. The filter button elides its text, and its
 * minimum width is capped so a long summary is cut instead of widening the layout. On every resize
 * the bar uses these widths to decide two things: whether the switch turns compact, and whether
 * the empty column 2 stretches to keep the switch centred.
 */
#include "mdviewbar.h"

#include "mdsegmentedcontrol.h"
#include "mdviewicons.h"

#include <QFrame>
#include <QGridLayout>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The filter's summary is long; in a narrow view it is cut with an ellipsis (the whole text in
// the tool tip) rather than pushing the view wider than the window.
class ElidingToolButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

    // The minimum is the smaller of Qt's own and a width for the icon, six characters with an
    // ellipsis, and 16 pixels of padding; the height stays Qt's.
    QSize minimumSizeHint() const override
    {
        const QSize full = QToolButton::minimumSizeHint();
        const int narrow = iconSize().width() + fontMetrics().horizontalAdvance(QStringLiteral("Mmmmmm…")) + 16;
        return QSize(qMin(full.width(), narrow), full.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // room is the width left for text: the button's width minus the non-text part of its
        // preferred size. For example, with a hint of 200, a text advance of 150 and a width of
        // 120, room is 70 and the text is elided to 70 pixels; qMax turns a negative room into
        // zero.
        const int room = width() - (QToolButton::sizeHint().width() - fontMetrics().horizontalAdvance(text()));
        if (room < fontMetrics().horizontalAdvance(text()))
            option.text = fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, room));
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }

    bool event(QEvent *event) override
    {
        // The text can only be cut when the button is narrower than its preferred width, so only
        // then does the tip show the full text above the set tool tip; returning true stops the
        // default tip.
        if (event->type() == QEvent::ToolTip && width() < QToolButton::sizeHint().width()) {
            const auto *help = static_cast<QHelpEvent *>(event);
            QToolTip::showText(help->globalPos(), text() + QLatin1Char('\n') + toolTip(), this);
            return true;
        }
        return QToolButton::event(event);
    }
};

} // namespace

MDViewBar::MDViewBar(const QString &filterToolTip, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QWidget(this);
    auto *barLayout = new QGridLayout(bar);
    m_barLayout = barLayout;
    barLayout->setContentsMargins(12, 10, 12, 8);
    m_filterButton = new ElidingToolButton(bar);
    m_filterButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_filterButton->setIcon(MDViewIcons::icon(QStringLiteral("Filter")));
    m_filterButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_filterButton->setAutoRaise(true);
    m_filterButton->setFocusPolicy(Qt::StrongFocus);
    m_filterButton->setToolTip(filterToolTip);
    m_changeViewButton = new MDSegmentedControl(bar);
    barLayout->addWidget(m_filterButton, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    barLayout->addWidget(m_changeViewButton, 0, 1, Qt::AlignCenter);
    // Columns 0 and 2 stretch equally and column 1 does not, which centres the switch; resizeEvent
    // takes column 2's stretch away when space is short.
    barLayout->setColumnStretch(0, 1);
    barLayout->setColumnStretch(2, 1);
    outer->addWidget(bar);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Midlight);
    outer->addWidget(rule);
}

void MDViewBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Titles go before the filter's summary is cut to nearly nothing.
    const int margins = 12 + 12 + 12;
    // The switch goes compact when the width cannot hold the filter's capped minimum, the switch's
    // full width and 36 pixels.
    const int needed = m_filterButton->minimumSizeHint().width() + m_changeViewButton->fullWidth() + margins;
    m_changeViewButton->setCompact(width() < needed);
    // Centred when the summary has room on both sides; else the switch moves right to give it more.
    const bool roomy = width() >= 2 * m_filterButton->sizeHint().width() + m_changeViewButton->sizeHint().width() + margins;
    m_barLayout->setColumnStretch(2, roomy ? 1 : 0);
}
