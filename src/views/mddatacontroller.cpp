#include "mddatacontroller.h"

#include "mdfiltercontroller.h"
#include "mdpopover.h"
#include "mdprinter.h"

#include "data/mdquerystatus.h"

#include <QAbstractItemView>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTextEdit>

MDDataController::MDDataController(QObject *parent)
    : QObject(parent)
{
}

MDDataController::~MDDataController()
{
    destroyView();
}

void MDDataController::destroyView()
{
    delete m_popover.data();
    delete m_view.data();
}

QWidget *MDDataController::view()
{
    if (!m_view)
        m_view = loadView();
    return m_view;
}

void MDDataController::filterDidChanged(MDFilterController *filter)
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
    if (m_popover && m_popover->isVisible()) {
        m_popover->close();
        return;
    }
    if (!m_popover) {
        m_popover = new MDPopover(view());
        m_popover->setContentWidget(m_filterController->window());
    }
    m_popover->showAt(sender ? sender : m_filterButton.data());
}

bool MDDataController::isFilterShown() const
{
    return m_popover && m_popover->isVisible();
}

void MDDataController::print()
{
    if (!isCanPrint() || !m_printableView)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, m_printableView->window());
    dialog.setWindowTitle(tr("Print"));
    if (dialog.exec() == QDialog::Accepted)
        printToPrinter(&printer);
}

bool MDDataController::printToPrinter(QPrinter *printer)
{
    if (!isCanPrint() || !m_printableView || !printer)
        return false;
    if (auto *table = qobject_cast<QAbstractItemView *>(m_printableView.data()))
        return MDPrinter::printItemView(table, printer);
    // A text page prints its whole document, laid out for the paper.
    if (auto *page = qobject_cast<QTextEdit *>(m_printableView.data())) {
        page->document()->print(printer);
        return true;
    }
    return MDPrinter::printWidget(m_printableView, printer);
}
