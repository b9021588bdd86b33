#pragma once

#include "mddatacontroller.h"

#include <QPointer>

class MDRatingsController;
class MDReviewPage;
class MDReviewsController;
class MDSegmentedControl;
class QSplitter;
class QStackedWidget;
class QTreeView;

// The reviews and ratings of one application: the list of reviews from every storefront with
// the selected review's page under it, or the table of star ratings per storefront. The switch is
// kept per application under "%ld Ratings View Index"; print and export follow the part shown.
class MDReviewsAndRatingsController : public MDDataController
{
    Q_OBJECT

public:
    explicit MDReviewsAndRatingsController(const MDQueries &queries, QObject *parent = nullptr);
    ~MDReviewsAndRatingsController() override;

    void setApplication(const MDApplication &application) override;
    void restoreSettings() override;
    void refresh() override;
    void viewChanged() override;
    bool canPrint() const override { return true; }
    bool canExport() const override { return true; }
    bool exportToFile(const QString &path) override;

    // The switch: 0 reviews, 1 ratings.
    int viewIndex() const { return m_viewIndex; }
    void changeView(int segment);
    // The CSV of the part shown.
    QString csv() const;

    qint64 application() const { return m_product; }
    MDReviewsController *reviewsController() const { return m_reviews; }
    MDRatingsController *ratingsController() const { return m_ratings; }
    QTreeView *reviewsTable();
    MDReviewPage *reviewPage();
    QTreeView *ratingsTable();
    QWidget *shownPart();

signals:
    // A review of the application was marked read.
    void reviewRead(qint64 product);

protected:
    QWidget *createView() override;

private:
    qint64 m_product = -1;
    int m_viewIndex = 0;
    MDReviewsController *m_reviews = nullptr;
    MDRatingsController *m_ratings = nullptr;

    QPointer<MDSegmentedControl> m_changeViewButton;
    QPointer<QStackedWidget> m_parts;
    QPointer<QSplitter> m_reviewsPart;
    QPointer<QTreeView> m_reviewsTable;
    QPointer<MDReviewPage> m_page;
    QPointer<QTreeView> m_ratingsTable;
};
