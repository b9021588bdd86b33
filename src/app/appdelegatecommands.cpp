/*
 * Connects the main window's menu items, toolbar buttons and progress panel to the delegate, and
 * carries out those commands on top of the job catalogue and the job queue. A job command first
 * checks that its worker slot is set, then whether the queue is busy, then an account problem or
 * the slot's precheck, and only then hands the catalogue's job to the queue. Outcomes reach the
 * window's message bar through jobEnded and showProblem, keyed by a source name; the bar's buttons
 * come back through applyFix, which turns that name into a retry or a preferences pane.
 */
#include "appdelegate.h"

#include "mdjobcatalogue.h"
#include "mdmainwindow.h"
#include "mdmessagebar.h"
#include "mdprefscontroller.h"
#include "mdprogresspanel.h"
#include "mdworkerset.h"

#include "platform/config.h"
#include "store/mdstoreservice.h"
#include "sync/mddropboxsync.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QToolButton>
#include <QUrl>

// The commands of the application object (menus, toolbar, the message bar's buttons). Each job
// command starts its job from the catalogue, unless a job runs (reports and ranks are then
// remembered for later) or its precheck finds nothing to do.

void AppDelegate::connectCommands()
{
    MDMainWindow *w = m_mainWindow.get();
    connect(w->importReportItem(), &QAction::triggered, this, &AppDelegate::importReports);
    connect(w->downloadReportItem(), &QAction::triggered, this, &AppDelegate::downloadReports);
    connect(w->downloadReviewItem(), &QAction::triggered, this, &AppDelegate::downloadReviews);
    connect(w->downloadRatingItem(), &QAction::triggered, this, &AppDelegate::downloadRatings);
    connect(w->downloadRanksItem(), &QAction::triggered, this, &AppDelegate::updateRanks);
    connect(w->syncDropboxItem(), &QAction::triggered, this, &AppDelegate::syncDropbox);
    connect(w->importButton(), &QToolButton::clicked, this, &AppDelegate::importReports);
    connect(w->downloadButton(), &QToolButton::clicked, this, &AppDelegate::downloadReports);
    connect(w->cancelItem(), &QAction::triggered, this, &AppDelegate::cancelDownloads);
    connect(w->progressView(), &MDProgressPanel::cancelClicked, this, &AppDelegate::cancelDownloads);
    connect(w->preferencesItem(), &QAction::triggered, this, &AppDelegate::preferences);
    connect(w->visitWebSiteItem(), &QAction::triggered, this, &AppDelegate::visitWebSite);
    connect(w->aboutItem(), &QAction::triggered, this, &AppDelegate::about);
    // Queued, so quitting starts from the event loop after the action's triggered signal has
    // returned, not inside its emission.
    connect(w->quitItem(), &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// --- Commands ---

void AppDelegate::enableDownloadCommands()
{
    updateDownloadCommands(true);
}

void AppDelegate::disableDownloadCommands()
{
    updateDownloadCommands(false);
}

void AppDelegate::updateDownloadCommands(bool enabled)
{
    if (!m_mainWindow)
        return;
    MDMainWindow *w = m_mainWindow.get();
    // A command whose worker does not exist stays disabled.
    const bool reports = enabled && m_catalogue.reports().isSet();
    // Import follows canImport rather than the reports slot, so it can be off while downloading
    // reports is on.
    const bool import = enabled && m_catalogue.canImport();
    const bool reviews = enabled && m_catalogue.reviews().isSet();
    const bool ranks = enabled && m_catalogue.ranks().isSet();
    const bool sync = enabled && m_catalogue.sync().isSet();
    w->importReportItem()->setEnabled(import);
    w->importButton()->setEnabled(import);
    w->downloadReportItem()->setEnabled(reports);
    w->downloadButton()->setEnabled(reports);
    w->downloadReviewItem()->setEnabled(reviews);
    // The ratings item follows the reviews slot: downloadRatings needs the reviews worker as well.
    w->downloadRatingItem()->setEnabled(reviews);
    w->downloadRanksItem()->setEnabled(ranks);
    w->syncDropboxItem()->setEnabled(sync);
}

void AppDelegate::downloadReports()
{
    if (!m_catalogue.reports().isSet())
        return;
    if (m_jobs->isBusy()) {
        // Reports requested while a job runs are kept as pending instead of dropped; reviews,
        // ratings, import and sync simply return in that case.
        m_jobs->setPending(MDJobQueue::Request::Reports, true);
        return;
    }
    // Every account, of either kind, must be able to sign in: the message bar says which is
    // not, then the accounts pane opens.
    const MDJobProblem accounts = MDJobCatalogue::accountsProblem();
    if (accounts.isSet()) {
        showProblem(QStringLiteral("reports"), accounts);
        openAccountsPane();
        return;
    }
    m_jobs->start(m_catalogue.reportsJob());
}

bool AppDelegate::passesPrecheck(const MDJobCatalogue::WorkerSlot &slot, const QString &source)
{
    // A slot without a precheck always passes.
    if (!slot.precheck)
        return true;
    const MDJobProblem problem = slot.precheck();
    if (!problem.isSet())
        return true;
    // Shown under the job's source name, so a later run of that job that goes well clears it.
    showProblem(source, problem);
    return false;
}

void AppDelegate::downloadReviews()
{
    // No pending flag here: a request while busy is dropped.
    if (!m_catalogue.reviews().isSet() || m_jobs->isBusy())
        return;
    if (!passesPrecheck(m_catalogue.reviews(), QStringLiteral("reviews")))
        return;
    m_jobs->start(m_catalogue.reviewsJob());
}

void AppDelegate::downloadRatings()
{
    // The store's old page gives ratings only with the reviews.
    if (!m_catalogue.hasRatingsRun() || MDStoreService::current() == MDStoreService::Kind::Legacy) {
        downloadReviews();
        return;
    }
    if (!m_catalogue.reviews().isSet() || m_jobs->isBusy())
        return;
    // The reviews slot's precheck, but the problem is filed under "ratings", so TryAgain on it
    // calls downloadRatings again.
    if (!passesPrecheck(m_catalogue.reviews(), QStringLiteral("ratings")))
        return;
    m_jobs->start(m_catalogue.ratingsJob());
}

void AppDelegate::updateRanks()
{
    if (!m_catalogue.ranks().isSet())
        return;
    if (m_jobs->isBusy()) {
        m_jobs->setPending(MDJobQueue::Request::Ranks, true);
        return;
    }
    if (!passesPrecheck(m_catalogue.ranks(), QStringLiteral("ranks")))
        return;
    m_jobs->start(m_catalogue.ranksJob());
}

void AppDelegate::importReports()
{
    // Import needs the reports slot's importFile callback, not the download run that isSet checks.
    if (!m_catalogue.reports().importFile || m_jobs->isBusy())
        return;
    auto *dialog = new QFileDialog(m_mainWindow.get(), tr("Import Reports"));
    dialog->setObjectName(QStringLiteral("importDialog"));
    // Together with open() below, the window-modal dialog does not block; it deletes itself when
    // closed, so each call makes a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters({tr("Sales reports (*.txt *.txt.gz)")});
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList &files) {
        // An empty selection starts no job.
        if (!files.isEmpty())
            m_jobs->start(m_catalogue.importJob(files));
    });
    dialog->open();
}

void AppDelegate::syncDropbox()
{
    if (!m_catalogue.sync().isSet() || m_jobs->isBusy())
        return;
    // Dropbox not linked yet: the General pane links it, as the accounts pane adds an account.
    if (MDDropboxSync::needsLinking()) {
        // Linking is offered through the General pane instead of a job; the command stops there.
        openPreferencesPane(QStringLiteral("TOOLBAR_GENERAL"));
        return;
    }
    m_jobs->start(m_catalogue.syncJob());
}

void AppDelegate::cancelDownloads()
{
    // Workers are cancelled first (catalogue slots, then the worker set when it exists), then the
    // queue's jobs.
    m_catalogue.cancelWorkers();
    if (m_workers)
        m_workers->cancel();
    m_jobs->cancel();
}

void AppDelegate::preferences()
{
    m_preferencesController->showOver(m_mainWindow.get());
}

void AppDelegate::openAccountsPane()
{
    openPreferencesPane(QStringLiteral("TOOLBAR_APPLEID"));
}

void AppDelegate::openPreferencesPane(const QString &identifier)
{
    m_preferencesController->showOver(m_mainWindow.get());
    m_preferencesController->selectPane(identifier);
}

void AppDelegate::visitWebSite()
{
    const QUrl address(Config::websiteUrl());
    // Without an opener this counts as a failure; a success takes away an earlier "website"
    // problem.
    if (m_urlOpener && m_urlOpener(address)) {
        m_mainWindow->messageBar()->clearSource(QStringLiteral("website"));
        return;
    }
    // The problem carries only the CopyAddress fix, which applyFix answers by putting the address
    // on the clipboard.
    showProblem(QStringLiteral("website"),
                {tr("Web Site"),
                 tr("No web browser could be started for %1. Copy the address and open it in your browser.")
                     .arg(address.toString()),
                 {MDJobProblem::Fix::CopyAddress}});
}

void AppDelegate::about()
{
    // Version and address are HTML-escaped because the text is rich text; the address is also the
    // link target.
    QMessageBox::about(m_mainWindow.get(), tr("About Mardel"),
                       tr("<h3>Mardel %1</h3>"
                          "<p>Sales, reviews and chart ranks of your App Store products.</p>"
                          "<p><a href=\"%2\">%2</a></p>")
                           .arg(Config::applicationVersion().toHtmlEscaped(),
                                Config::websiteUrl().toHtmlEscaped()));
}

// Each hook is optional; when both are set, the sidebar refresh runs before the selected item's.
void AppDelegate::refreshMenu()
{
    if (m_menuRefresh)
        m_menuRefresh();
    if (m_menuRefreshSelectedItem)
        m_menuRefreshSelectedItem();
}

// --- The message bar ---

void AppDelegate::jobEnded(const QString &name, const MDJobProblem &problem, bool canceled)
{
    // A cancelled job neither shows nor clears its message; without a window nothing happens.
    if (canceled || !m_mainWindow)
        return;
    if (problem.isSet())
        showProblem(name, problem);
    else
        m_mainWindow->messageBar()->clearSource(name);
}

void AppDelegate::showProblem(const QString &source, const MDJobProblem &problem)
{
    if (m_mainWindow)
        m_mainWindow->messageBar()->showProblem(source, problem);
}

void AppDelegate::applyFix(MDJobProblem::Fix fix, const QString &source)
{
    switch (fix) {
    case MDJobProblem::Fix::TryAgain:
        // A new failure shows its own message.
        m_mainWindow->messageBar()->clear();
        // Sources without a branch here, such as "import" and "website", get only the cleared bar.
        if (source == QLatin1String("reports"))
            downloadReports();
        else if (source == QLatin1String("reviews"))
            downloadReviews();
        else if (source == QLatin1String("ratings"))
            downloadRatings();
        else if (source == QLatin1String("ranks"))
            updateRanks();
        else if (source == QLatin1String("sync"))
            syncDropbox();
        break;
    case MDJobProblem::Fix::OpenAccounts:
        openAccountsPane();
        break;
    case MDJobProblem::Fix::ChooseApplications:
        openPreferencesPane(QStringLiteral("TOOLBAR_APPS"));
        break;
    case MDJobProblem::Fix::ChooseCharts:
        openPreferencesPane(QStringLiteral("TOOLBAR_TOPS"));
        break;
    case MDJobProblem::Fix::SetUpSync:
        openPreferencesPane(QStringLiteral("TOOLBAR_GENERAL"));
        break;
    case MDJobProblem::Fix::CopyAddress:
        // Copies the configured address, whatever the source.
        QGuiApplication::clipboard()->setText(Config::websiteUrl());
        break;
    }
}
