#pragma once

#include "mdpopover.h"
#include "mdviewtitle.h"

#include "data/mdqueries.h"
#include "storage/mdapplication.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class MDFilterController;
class QPrinter;

// Base of every content-view controller: what the sidebar calls on a view (restoreSettings,
// refresh, print, export and whether it offers them) and the filter popover it opens.
// The base prints and exports nothing; the views override what they offer.
class MDDataController : public QObject
{
    Q_OBJECT

public:
    // The controller and its filter ask the database through `queries`, which outlive it.
    explicit MDDataController(const MDQueries &queries, QObject *parent = nullptr);
    ~MDDataController() override;

    // The content view, made on first use; the controller deletes it when it goes. Until then
    // the controller computes without widgets.
    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }

    virtual void reloadData() {}
    // Reloads the filter from the data and the saved choices and restores the view switch.
    virtual void restoreSettings() {}
    // Recomputes everything shown from the database and the filter, then redraws.
    virtual void refresh() {}
    virtual void draw() {}
    // The view switch (graphs or table) was used.
    virtual void viewChanged() {}
    // The product a per-product view shows.
    virtual void setApplication(const MDApplication &application) { Q_UNUSED(application) }
    // The filter's notification: the base answers with refresh, then tells figuresComputed.
    virtual void filterChanged(MDFilterController *filter);

    virtual bool canPrint() const { return false; }
    virtual bool canExport() const { return false; }
    // Writes the view's CSV to path in one step; false when nothing was written.
    virtual bool exportToFile(const QString &path)
    {
        Q_UNUSED(path)
        return false;
    }

    // The dates the view shows, for the title of its printout and the name of its export;
    // none by default.
    virtual QDateTime shownFromDate() const { return QDateTime(); }
    virtual QDateTime shownToDate() const { return QDateTime(); }

    // Asks for a printer with the print dialog, then prints the printable view under the title.
    void print(const MDViewTitle &title = {});
    // Prints the printable view scaled to the page width, each page headed by the title; false
    // when there is nothing to print.
    bool printToPrinter(QPrinter *printer, const MDViewTitle &title = {});

    // Opens the filter popover at sender, or closes it when it is open.
    void showFilter(QWidget *sender);
    bool isFilterShown() const;

    QWidget *printableView() const { return m_printableView; }
    void setPrintableView(QWidget *view) { m_printableView = view; }
    const MDQueries &queries() const { return m_queries; }
    MDFilterController *filterController() const { return m_filterController; }
    MDPopover *popoverController() const { return m_popover; }
    QWidget *filterButton() const { return m_filterButton; }

signals:
    // A refresh of the controller's own (after a filter change) ended: failure is the
    // data layer's message when a query failed, empty when every figure was computed.
    void figuresComputed(const QString &failure);

protected:
    virtual QWidget *createView() = 0;
    // Takes the filter (its delegate becomes this controller) and makes the popover around it.
    void setFilterController(MDFilterController *filter);
    void setFilterButton(QWidget *button) { m_filterButton = button; }
    // Deletes the view now; derived controllers call it first in their destructors, so the
    // widgets never outlive what they draw from.
    void destroyView();

private:
    const MDQueries m_queries;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_printableView;
    QPointer<QWidget> m_filterButton;
    MDFilterController *m_filterController = nullptr;
    QPointer<MDPopover> m_popover;
};
