/*
 * Builds a centred column: a stretch, a fixed 64 px placeholder, the title, wrapped text, a button
 * row, then another stretch. The placeholder is only reserved space; paintEvent draws the named
 * icon into its geometry in the placeholder-text colour. Buttons go between the row's two
 * stretches so they stay centred as a group.
 */
#include "mdstatepane.h"

#include "mdviewicons.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 64;
}

MDStatePane::MDStatePane(const QString &iconName, const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_iconName(iconName)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto *layout = new QVBoxLayout(this);
    // A stretch of 3 above and 4 below sets the content slightly above the centre.
    layout->addStretch(3);
    m_iconSpace = new QWidget(this);
    m_iconSpace->setFixedSize(kIconSize, kIconSize);
    layout->addWidget(m_iconSpace, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    m_title = new QLabel(title, this);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.45);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    m_text = new QLabel(text, this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_text);
    layout->addSpacing(16);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setSpacing(10);
    m_buttonRow->addStretch(1);
    m_buttonRow->addStretch(1);
    layout->addLayout(m_buttonRow);
    layout->addStretch(4);
}

QPushButton *MDStatePane::addButton(const QString &text)
{
    auto *button = new QPushButton(text, this);
    // Only the first button added becomes the default.
    button->setAutoDefault(m_buttons.isEmpty());
    button->setDefault(m_buttons.isEmpty());
    // Between the two stretches, after the buttons already there.
    m_buttonRow->insertWidget(m_buttonRow->count() - 1, button);
    m_buttons.append(button);
    return button;
}

QString MDStatePane::title() const
{
    return m_title->text();
}

void MDStatePane::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString MDStatePane::text() const
{
    return m_text->text();
}

void MDStatePane::setText(const QString &text)
{
    m_text->setText(text);
}

void MDStatePane::paintEvent(QPaintEvent *event)
{
    // The base paint fills the background first, then the icon is painted on top.
    QWidget::paintEvent(event);
    QPainter painter(this);
    QColor color = palette().color(QPalette::PlaceholderText);
    MDViewIcons::paint(painter, m_iconName, QRectF(m_iconSpace->geometry()), color);
}
