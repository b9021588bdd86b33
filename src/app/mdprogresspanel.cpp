/*
 * Shows a running job in a collapsible panel with its title, a shortened phase line, a progress
 * bar and a cancel button. open() and close() drive one property animation on maximumHeight, which
 * also copies each value into minimumHeight. When the animation finishes, m_open decides whether
 * the panel emits opened or hides and emits closed. For each job, setRange must come before
 * setProgress, because setProgress works out its scale by comparing the bar's maximum with
 * m_maximum. followQueue connects a job queue's signals to these methods and hands each finished
 * closing back to the queue.
 */
#include "mdprogresspanel.h"

#include "mdicons.h"
#include "mdjobqueue.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {
// The bar counts hundredths of a step, so that fractional advances add up.
constexpr int kStepScale = 100;
}

MDProgressPanel::MDProgressPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("progressPanel"));
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Starts at zero height, so the first open grows from nothing; after this, only the animation
    // moves these bounds.
    setMinimumHeight(0);
    setMaximumHeight(0);
    setFixedHeight(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("progressTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setTextFormat(Qt::PlainText);
    top->addWidget(m_title, 1);

    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setIcon(MDIcons::icon(MDIcons::Cancel));
    m_cancel->setToolTip(tr("Cancel"));
    m_cancel->setAccessibleName(tr("Cancel"));
    m_cancel->setAutoRaise(true);
    // Stays disabled until the queue reports that the current job can be cancelled.
    m_cancel->setEnabled(false);
    connect(m_cancel, &QToolButton::clicked, this, &MDProgressPanel::cancelClicked);
    top->addWidget(m_cancel, 0, Qt::AlignTop);
    layout->addLayout(top);

    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    // A zero range shows a busy bar until setRange gives a real one.
    m_bar->setRange(0, 0);
    layout->addWidget(m_bar);

    m_details = new QLabel(this);
    m_details->setObjectName(QStringLiteral("progressDetails"));
    m_details->setTextFormat(Qt::PlainText);
    // The Ignored horizontal policy lets the label shrink below its text's width, so showDetails
    // shortens the text instead of the label widening the panel.
    m_details->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_details);
    layout->addStretch(1);

    // The height is animated through both bounds, so the layout gives exactly what it shows.
    m_animation = new QPropertyAnimation(this, "maximumHeight", this);
    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QPropertyAnimation::valueChanged, this,
            [this](const QVariant &value) { setMinimumHeight(value.toInt()); });
    // Emitted only when a run reaches its end, not when animateTo stops a run, so a reversed
    // movement reports only its last direction.
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (m_open) {
            emit opened();
        } else {
            hide();
            emit closed();
        }
    });
    hide();
}

void MDProgressPanel::open()
{
    m_open = true;
    // Shown before animating so that the growing height is visible; close() leaves it visible
    // until the finished handler hides it.
    show();
    animateTo(openHeight);
}

void MDProgressPanel::close()
{
    m_open = false;
    animateTo(0);
}

bool MDProgressPanel::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void MDProgressPanel::animateTo(int height)
{
    m_animation->stop();
    // Starts from the current height, so a reversal continues from where it is: closing at 60
    // pixels runs from 60 to 0, still over the full duration.
    m_animation->setStartValue(maximumHeight());
    m_animation->setEndValue(height);
    m_animation->start();
}

void MDProgressPanel::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString MDProgressPanel::title() const
{
    return m_title->text();
}

void MDProgressPanel::setDetails(const QString &details)
{
    m_detailsText = details;
    m_details->setToolTip(details);
    showDetails();
}

QString MDProgressPanel::details() const
{
    return m_detailsText;
}

void MDProgressPanel::setRange(int maximum, bool indeterminate)
{
    m_maximum = qMax(0, maximum);
    // Negative maxima are clamped to 0 first, so setRange(-3, false) also gives a busy bar.
    m_indeterminate = indeterminate || m_maximum == 0;
    m_value = 0;
    if (m_indeterminate) {
        m_bar->setRange(0, 0);
    } else {
        // Large ranges are counted in whole steps rather than overflow the bar.
        const qint64 scaled = qint64(m_maximum) * kStepScale;
        // For example, a maximum of 5 gives a bar of 0..500. A maximum of 30,000,000 would scale
        // to 3,000,000,000, which is above INT_MAX, so the bar runs 0..30,000,000 instead.
        m_bar->setRange(0, scaled > INT_MAX ? m_maximum : int(scaled));
    }
    m_bar->setValue(0);
}

void MDProgressPanel::setProgress(double value)
{
    // Kept even for a busy bar, so progress() still returns the last reported value.
    m_value = value;
    if (m_indeterminate)
        return;
    // A bar whose maximum equals m_maximum counts whole steps. Otherwise it counts hundredths:
    // with maximum 5 the bar is 0..500, and 2.5 becomes 250.
    const double scale = m_bar->maximum() == m_maximum ? 1.0 : double(kStepScale);
    // Values outside the range are pinned to it: 7 of 5 becomes 700, then 500.
    const double clamped = qBound(0.0, value * scale, double(m_bar->maximum()));
    m_bar->setValue(int(std::lround(clamped)));
}

bool MDProgressPanel::isIndeterminate() const
{
    return m_indeterminate;
}

void MDProgressPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The full text stays in m_detailsText, so each width change can shorten it again from the
    // original.
    showDetails();
}

void MDProgressPanel::showDetails()
{
    // A long file name or message is cut in the middle rather than widening the sidebar.
    const int width = qMax(0, m_details->width());
    m_details->setText(m_details->fontMetrics().elidedText(m_detailsText, Qt::ElideMiddle, width));
}

void MDProgressPanel::followQueue(MDJobQueue *jobs, QAction *cancelItem)
{
    jobs->setWaitsForPanel(true);
    // Each finished closing is acknowledged to the queue.
    connect(this, &MDProgressPanel::closed, jobs, &MDJobQueue::panelClosed);
    // Guarded so that a repeated request does not restart the animation from the current height.
    connect(jobs, &MDJobQueue::panelShowRequested, this, [this] {
        if (!isOpen())
            open();
    });
    // If the panel is already closed, no animation will emit closed, so the queue is acknowledged
    // here at once.
    connect(jobs, &MDJobQueue::panelHideRequested, this, [this, jobs] {
        if (isOpen())
            close();
        else
            jobs->panelClosed();
    });
    // A new job replaces the title and resets the range and the value to 0.
    connect(jobs, &MDJobQueue::progressStarted, this, [this](const QString &title, int maximum, bool indeterminate) {
        setTitle(title);
        setRange(maximum, indeterminate);
    });
    connect(jobs, &MDJobQueue::phaseChanged, this, &MDProgressPanel::setDetails);
    connect(jobs, &MDJobQueue::progressChanged, this, &MDProgressPanel::setProgress);
    connect(jobs, &MDJobQueue::progressStopped, this, [this] {
        // A busy bar stops as a full one.
        if (isIndeterminate())
            setRange(1, false);
    });
    // The panel's button and the given action are always enabled and disabled together.
    connect(jobs, &MDJobQueue::cancelAvailableChanged, this, [this, cancelItem](bool available) {
        cancelButton()->setEnabled(available);
        cancelItem->setEnabled(available);
    });
}
