/*
 * Base of the data views' controllers: it holds the queries, makes the view lazily, shows the
 * filter window in a popover anchored to a button, and prints whichever widget is set as
 * printable. A subclass supplies createView and refresh; filterChanged refreshes and then emits
 * figuresComputed with the status message.
 */
#include "mddatacontroller.h"

#include "mdfiltercontroller.h"
#include "mdpopover.h"
#include "mdprinter.h"

#include "data/mdquerystatus.h"

#include <QAbstractItemView>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextEdit>

MDDataController::MDDataController(const MDQueries &queries, QObject *parent)
    : QObject(parent)
    , m_queries(queries)
{
}

MDDataController::~MDDataController()
{
    destroyView();
}

void MDDataController::destroyView()
{
    // The popover is deleted before the view; deleting a null pointer does nothing.
    delete m_popover.data();
    delete m_view.data();
}

QWidget *MDDataController::view()
{
    if (!m_view)
        m_view = createView();
    return m_view;
}

void MDDataController::filterChanged(MDFilterController *filter)
{
    Q_UNUSED(filter)
    MDQueryStatus status;
    refresh();
    emit figuresComputed(status.message());
}

void MDDataController::setFilterController(MDFilterController *filter)
{
    m_filterController = filter;
    filter->setParent(this);
    filter->setDelegate(this);
}

void MDDataController::showFilter(QWidget *sender)
{
    if (!m_filterController)
        return;
    // A second click while the popover is open closes it instead of showing it again.
    if (m_popover && m_popover->isVisible()) {
        m_popover->close();
        return;
    }
    // The popover and its filter window are built on first show and reused; the popover's parent
    // is the view, so this call may create the view.
    if (!m_popover) {
        m_popover = new MDPopover(view());
        m_popover->setContentWidget(m_filterController->window());
    }
    // With no sender, the saved filter button is the anchor.
    m_popover->showAt(sender ? sender : m_filterButton.data());
}

bool MDDataController::isFilterShown() const
{
    return m_popover && m_popover->isVisible();
}

void MDDataController::print(const MDViewTitle &title)
{
    if (!canPrint() || !m_printableView)
        return;
    // Views are laid out at the screen's resolution; the printout stays shapes and text at any.
    QPrinter printer(QPrinter::ScreenResolution);
    // A PDF is named after what it holds.
    printer.setDocName(title.fileName(QString()));
    QPrintDialog dialog(&printer, m_printableView->window());
    dialog.setWindowTitle(tr("Print"));
    if (dialog.exec() == QDialog::Accepted)
        printToPrinter(&printer, title);
}

bool MDDataController::printToPrinter(QPrinter *printer, const MDViewTitle &title)
{
    if (!canPrint() || !m_printableView || !printer)
        return false;
    // Item views print through printItemView, text pages print their whole document, and any other
    // widget prints through printWidget.
    if (auto *table = qobject_cast<QAbstractItemView *>(m_printableView.data()))
        return MDPrinter::printItemView(table, printer, title);
    // A text page prints its whole document, laid out for the paper.
    if (auto *page = qobject_cast<QTextEdit *>(m_printableView.data()))
        return MDPrinter::printDocument(page->document(), printer, title);
    return MDPrinter::printWidget(m_printableView, printer, title);
}
