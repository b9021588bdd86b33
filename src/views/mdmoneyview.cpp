/*
 * Builds the Money view's widget tree: a view bar whose change-view control gets three segments,
 * above a stacked widget holding the graph page, the region amounts page and the currency amounts
 * page, in that order. The two amount pages come from makeAmountsPart, which lays out one card per
 * title in a grid and appends each card's amount label to the list it is given, so regionField and
 * currencyField index those labels in the order the titles were passed. showPart keeps the stack
 * and the segmented control on the same index, and the accessors hand the bar's controls to the
 * code that drives the view.
 */
#include "mdmoneyview.h"

#include "viewmodels/mdmoneyreport.h"
#include "mdscrollpart.h"
#include "mdsegmentedcontrol.h"
#include "mdviewbar.h"
#include "mdviewicons.h"

#include "chartkit/mdgraphview.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

MDMoneyView::MDMoneyView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MoneyView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_bar = new MDViewBar(tr("Choose the dates, the grouping and the application"), this);
    MDSegmentedControl *change = m_bar->changeViewButton();
    // The segments are added in the same order as the pages added to m_parts below, because
    // showPart uses one index for both; adding or reordering one without the other shows the wrong
    // page for a segment.
    change->addSegment(MDViewIcons::icon(QStringLiteral("Graphs")), tr("Graph"));
    change->addSegment(MDViewIcons::icon(QStringLiteral("Earth")), tr("Regions"));
    change->addSegment(MDViewIcons::icon(QStringLiteral("Money")), tr("Currencies"));
    outer->addWidget(m_bar);

    m_parts = new QStackedWidget(this);
    outer->addWidget(m_parts, 1);

    // The graph page fills its background with the Base role, like each amount page built in
    // makeAmountsPart, and keeps a 12-pixel margin around the graph.
    auto *graphPart = new QWidget(m_parts);
    graphPart->setAutoFillBackground(true);
    graphPart->setBackgroundRole(QPalette::Base);
    auto *graphLayout = new QVBoxLayout(graphPart);
    graphLayout->setContentsMargins(12, 12, 12, 12);
    m_graph = new MDGraphView(graphPart);
    m_graph->setMinimumHeight(160);
    graphLayout->addWidget(m_graph);
    m_parts->addWidget(graphPart);

    QStringList regionTitles;
    for (int r = 0; r < MDMoneyReport::RegionCount; ++r)
        regionTitles << MDMoneyReport::regionTitle(MDMoneyReport::Region(r));
    // Notes pair with region titles by position. makeAmountsPart reads them with value(i), so a
    // region beyond the eighth note gets an empty note instead of an out-of-range read.
    const QStringList regionNotes = {tr("Without Canada and Mexico"), tr("European Union"),
                                     QStringLiteral("CA"), QStringLiteral("AU"), QStringLiteral("GB"),
                                     QStringLiteral("JP"), tr("Every other storefront"), tr("All regions")};
    // Each amount page is wrapped in an MDScrollPart before it goes into the stack; shownPart asks
    // MDScrollPart::contentOf for the page inside.
    m_parts->addWidget(new MDScrollPart(makeAmountsPart(regionTitles, regionNotes, 2, &m_regionFields,
                                                        tr("Revenue by region, in your display currency")),
                                        m_parts));

    QStringList currencyTitles, currencyNotes;
    // Currency cards follow the order of currencyCodes(), titled with the currency's title and
    // noted with its code; that order is what currencyField's index refers to.
    for (const QString &code : MDMoneyReport::currencyCodes()) {
        currencyTitles << MDMoneyReport::currencyTitle(code);
        currencyNotes << code;
    }
    m_parts->addWidget(new MDScrollPart(makeAmountsPart(currencyTitles, currencyNotes, 2, &m_currencyFields,
                                                        tr("Revenue by the currency it was earned in")),
                                        m_parts));
}

// Card i goes to grid row i / columns and column i % columns: with two columns, eight cards fill
// rows 0 to 3, and card 5 lands in row 2, column 1. Each card's amount label is appended to fields
// in that same order.
QWidget *MDMoneyView::makeAmountsPart(const QStringList &titles, const QStringList &subtitles, int columns,
                                      QList<QLabel *> *fields, const QString &heading)
{
    auto *part = new QWidget;
    part->setAutoFillBackground(true);
    part->setBackgroundRole(QPalette::Base);
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(16);

    auto *title = new QLabel(heading, part);
    QFont headingFont = title->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    headingFont.setBold(true);
    title->setFont(headingFont);
    layout->addWidget(title);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    for (int i = 0; i < titles.size(); ++i) {
        auto *card = new QFrame(part);
        card->setFrameShape(QFrame::StyledPanel);
        card->setAutoFillBackground(true);
        // Only the region page's last card gets AlternateBase; the page is told apart by comparing
        // fields with &m_regionFields, so every currency card uses Window.
        card->setBackgroundRole(i == titles.size() - 1 && fields == &m_regionFields ? QPalette::AlternateBase
                                                                                    : QPalette::Window);
        auto *cardLayout = new QGridLayout(card);
        cardLayout->setContentsMargins(14, 10, 14, 12);
        cardLayout->setVerticalSpacing(4);
        auto *name = new QLabel(titles.at(i), card);
        QFont nameFont = name->font();
        nameFont.setBold(true);
        name->setFont(nameFont);
        auto *note = new QLabel(subtitles.value(i), card);
        note->setForegroundRole(QPalette::PlaceholderText);
        note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *amount = new QLabel(card);
        amount->setObjectName(QStringLiteral("Amount"));
        QFont amountFont = amount->font();
        amountFont.setPointSizeF(amountFont.pointSizeF() * 1.6);
        amount->setFont(amountFont);
        amount->setTextInteractionFlags(Qt::TextSelectableByMouse);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The minimum width is measured from a sample amount in the card's enlarged font, so the
        // card keeps room for a large amount before any text is set and does not widen when one
        // arrives.
        amount->setMinimumWidth(amount->fontMetrics().horizontalAdvance(QStringLiteral("$000,000,000.00")));
        cardLayout->addWidget(name, 0, 0);
        cardLayout->addWidget(note, 0, 1);
        // The amount spans both columns of the card's second row; stretching column 0 pushes the
        // note to the right edge.
        cardLayout->addWidget(amount, 1, 0, 1, 2);
        cardLayout->setColumnStretch(0, 1);
        grid->addWidget(card, i / columns, i % columns);
        fields->append(amount);
    }
    // Equal stretch on every grid column keeps the cards of each row the same width.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    layout->addLayout(grid);
    // The trailing stretch keeps the cards at the top when the page is taller than its content.
    layout->addStretch(1);
    return part;
}

void MDMoneyView::showPart(int segment)
{
    // An out-of-range segment, such as -1 or 3 with three pages, falls back to 0, the graph.
    const int index = segment >= 0 && segment < m_parts->count() ? segment : 0;
    m_parts->setCurrentIndex(index);
    // The control is set as well, so a call from code leaves the selected segment matching the
    // page shown.
    m_bar->changeViewButton()->setSelectedSegment(index);
}

QWidget *MDMoneyView::shownPart() const
{
    return MDScrollPart::contentOf(m_parts->currentWidget());
}

QToolButton *MDMoneyView::filterButton() const
{
    return m_bar->filterButton();
}

MDSegmentedControl *MDMoneyView::changeViewButton() const
{
    return m_bar->changeViewButton();
}
