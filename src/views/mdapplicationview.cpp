/*
 * Builds a product's view as a bar over a stacked widget whose pages are added in a fixed order:
 * the information sheet (wrapped in an MDScrollPart), the graphs, the map and the details outline.
 * The four segments of the bar's switch are added in the same order, so one index picks both a
 * segment and a page. Each value label on the sheet is made by addField as a named child of
 * m_informationPart. setInformation and fieldText later find the labels by those names, so the
 * names used while building the sheet must match the names listed in setInformation.
 */
#include "mdapplicationview.h"

#include "mddetailscontroller.h"
#include "mdgraphspart.h"
#include "mdscrollpart.h"
#include "mdsegmentedcontrol.h"
#include "mdviewbar.h"
#include "mdviewicons.h"

#include "chartkit/mdmapview.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Captions are right-aligned in the placeholder colour, so each sits flush against its value in
// the next column.
QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The heading keeps the label's own font and size, made bold.
QLabel *headingLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

MDApplicationView::MDApplicationView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ApplicationView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_bar = new MDViewBar(tr("Choose the dates, the graph, the grouping and the map"), this);
    MDSegmentedControl *change = m_bar->changeViewButton();
    // Segment order has to follow the page order below, because showPart uses one index for the
    // stack and for the switch.
    change->addSegment(MDViewIcons::icon(QStringLiteral("Application")), tr("Information"));
    change->addSegment(MDViewIcons::icon(QStringLiteral("Graphs")), tr("Graphs"));
    change->addSegment(MDViewIcons::icon(QStringLiteral("Earth")), tr("Map"));
    change->addSegment(MDViewIcons::icon(QStringLiteral("Details")), tr("Details"));
    outer->addWidget(m_bar);

    m_parts = new QStackedWidget(this);
    // Stretch 1 lets the pages take all the height under the bar.
    outer->addWidget(m_parts, 1);

    // Runs first so the sheet becomes page 0; it also sets m_informationPart, which addField needs
    // as the labels' parent.
    createInformationPart();

    // Page 1.
    m_graphsPart = new MDGraphsPart(m_parts);
    m_graphsPart->setObjectName(QStringLiteral("ApplicationGraphs"));
    m_parts->addWidget(m_graphsPart);

    // Page 2.
    createMapPart();

    // Page 3.
    m_detailsOutline = MDDetailsController::makeOutline(QStringLiteral("ApplicationDetails"), m_parts);
    m_parts->addWidget(m_detailsOutline);
}

// The information sheet: the name as a title, then the all-time figures beside their daily
// averages.
void MDApplicationView::createInformationPart()
{
    // Made without a parent; it reaches the stack only inside the MDScrollPart added at the end of
    // this method.
    m_informationPart = new QWidget;
    m_informationPart->setObjectName(QStringLiteral("ApplicationInformation"));
    m_informationPart->setAutoFillBackground(true);
    m_informationPart->setBackgroundRole(QPalette::Base);
    auto *sheetOuter = new QVBoxLayout(m_informationPart);
    sheetOuter->setContentsMargins(32, 28, 32, 28);
    auto *sheet = new QWidget(m_informationPart);
    // The 720 cap, with the top-left alignment below, stops the columns spreading across a wide
    // window.
    sheet->setMaximumWidth(720);
    auto *grid = new QGridLayout(sheet);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(10);

    // The name spans all four columns at 1.6 times the default point size, so a 13 pt font becomes
    // 20.8 pt.
    QLabel *name = addField(QStringLiteral("nameField"));
    QFont titleFont = name->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    name->setFont(titleFont);
    name->setWordWrap(true);
    grid->addWidget(name, 0, 0, 1, 4);
    // Rows 1 to 4 hold a caption in column 0 and its value in column 1.
    grid->addWidget(captionLabel(tr("Apple ID"), sheet), 1, 0);
    grid->addWidget(addField(QStringLiteral("appleIDField")), 1, 1);
    grid->addWidget(captionLabel(tr("First sale"), sheet), 2, 0);
    grid->addWidget(addField(QStringLiteral("startDateField")), 2, 1);
    grid->addWidget(captionLabel(tr("Last sale"), sheet), 3, 0);
    grid->addWidget(addField(QStringLiteral("endDateField")), 3, 1);
    grid->addWidget(captionLabel(tr("Days"), sheet), 4, 0);
    grid->addWidget(addField(QStringLiteral("daysField")), 4, 1);

    // A plain horizontal line in row 5, across all columns, divides the identity fields from the
    // figures.
    auto *rule = new QFrame(sheet);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Midlight);
    grid->addWidget(rule, 5, 0, 1, 4);

    // Headings go in row 6 and the six figure rows in rows 7 to 12.
    addFigureRows(grid, sheet, 6);
    // Column 3 stays empty and takes any extra width, so columns 1 and 2 keep at least 120 pixels
    // each and their numbers line up.
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 120);
    grid->setColumnMinimumWidth(2, 120);
    sheetOuter->addWidget(sheet, 0, Qt::AlignLeft | Qt::AlignTop);
    sheetOuter->addStretch(1);
    // The stack holds the scroller, not the sheet itself, which is why shownPart unwraps the
    // current page.
    m_parts->addWidget(new MDScrollPart(m_informationPart, m_parts));
}

// From firstRow on: the headings, then a caption, its all-time figure and its daily average
// (where one is shown) per row.
void MDApplicationView::addFigureRows(QGridLayout *grid, QWidget *sheet, int firstRow)
{
    grid->addWidget(headingLabel(tr("All time"), sheet), firstRow, 1, Qt::AlignRight);
    grid->addWidget(headingLabel(tr("Per day"), sheet), firstRow, 2, Qt::AlignRight);
    // A null average leaves column 2 empty for that row, as for Updates and Refunds. The field
    // names must match the ones setInformation fills.
    const struct {
        const char *caption;
        const char *field;
        const char *average;
    } figures[] = {
        {QT_TR_NOOP("Total"), "totalField", "avgTotalField"},
        {QT_TR_NOOP("Downloads"), "downloadsField", "avgDownloadsField"},
        {QT_TR_NOOP("Sales"), "salesField", "avgSalesField"},
        {QT_TR_NOOP("Updates"), "updatesField", nullptr},
        {QT_TR_NOOP("Refunds"), "refundsField", nullptr},
        {QT_TR_NOOP("Revenue"), "revenueField", "avgRevenueField"},
    };
    int row = firstRow + 1;
    for (const auto &figure : figures) {
        // QT_TR_NOOP only marks the captions for translation; the tr call here translates them at
        // run time.
        grid->addWidget(captionLabel(tr(figure.caption), sheet), row, 0);
        QLabel *value = addField(QLatin1String(figure.field));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, 1);
        if (figure.average) {
            QLabel *average = addField(QLatin1String(figure.average));
            average->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(average, row, 2);
        }
        ++row;
    }
}

void MDApplicationView::createMapPart()
{
    m_mapPart = new QWidget(m_parts);
    m_mapPart->setObjectName(QStringLiteral("ApplicationMap"));
    m_mapPart->setAutoFillBackground(true);
    m_mapPart->setBackgroundRole(QPalette::Base);
    auto *mapLayout = new QVBoxLayout(m_mapPart);
    mapLayout->setContentsMargins(12, 12, 12, 12);
    m_mapGraphView = new MDMapView(m_mapPart);
    mapLayout->addWidget(m_mapGraphView);
    m_parts->addWidget(m_mapPart);
}

QToolButton *MDApplicationView::filterButton() const
{
    return m_bar->filterButton();
}

MDSegmentedControl *MDApplicationView::changeViewButton() const
{
    return m_bar->changeViewButton();
}

// Must be called after m_informationPart is set. Labels can be selected with the mouse so their
// text can be copied.
QLabel *MDApplicationView::addField(const QString &name)
{
    auto *label = new QLabel(m_informationPart);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void MDApplicationView::showPart(int segment)
{
    // The segment goes through MDProductReport::validTab before it is used, so the stack and the
    // switch always show the same tab.
    const int tab = MDProductReport::validTab(segment);
    m_parts->setCurrentIndex(tab);
    changeViewButton()->setSelectedSegment(tab);
}

QWidget *MDApplicationView::shownPart() const
{
    // The information page sits in the stack inside its scroll wrapper, so the current page goes
    // through MDScrollPart::contentOf.
    return MDScrollPart::contentOf(m_parts->currentWidget());
}

void MDApplicationView::setInformation(const MDProductReport::Sheet &sheet)
{
    // Pairs each label name with a pointer into sheet. The pointers are valid only for this call.
    const std::pair<const char *, const QString *> fields[] = {
        {"nameField", &sheet.name},
        {"appleIDField", &sheet.appleID},
        {"startDateField", &sheet.startDate},
        {"endDateField", &sheet.endDate},
        {"daysField", &sheet.days},
        {"totalField", &sheet.total},
        {"downloadsField", &sheet.downloads},
        {"salesField", &sheet.sales},
        {"updatesField", &sheet.updates},
        {"refundsField", &sheet.refunds},
        {"revenueField", &sheet.revenue},
        {"avgTotalField", &sheet.avgTotal},
        {"avgDownloadsField", &sheet.avgDownloads},
        {"avgSalesField", &sheet.avgSales},
        {"avgRevenueField", &sheet.avgRevenue},
    };
    for (const auto &[name, text] : fields) {
        // A name without a matching label is skipped silently.
        if (auto *label = m_informationPart->findChild<QLabel *>(QLatin1String(name)))
            label->setText(*text);
    }
}

QString MDApplicationView::fieldText(const QString &field) const
{
    // Returns an empty string for an unknown field name.
    auto *label = m_informationPart->findChild<QLabel *>(field);
    return label ? label->text() : QString();
}
