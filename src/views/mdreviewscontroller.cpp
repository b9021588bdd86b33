/*
 * Serves the reviews as a sorted table model over an MDReviewList and drives the page under the
 * table. Every change of rows goes through keepingSelection, which resets the model, puts the
 * selection back on the same review and shows it. Other selection changes reach showReview through
 * showSelectedReview, and showReview marks a new review read in the store. The three reply actions
 * are enabled from the selected review and the state of one shared delete task; a reply goes
 * through MDReplyDialog and a deletion through MDReplyTask, and a success of either emits
 * replyChanged so the owner reloads.
 */
#include "mdreviewscontroller.h"

#include "viewmodels/mdperiodgrouping.h"
#include "mdreplydialog.h"
#include "mdreplytask.h"
#include "mdreviewicons.h"
#include "mdreviewpage.h"
#include "mdstarsdelegate.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTextDocument>

#include <optional>

MDReviewsController::MDReviewsController(const MDStoreData &store, QObject *parent)
    : MDSortedTableModel(columnIdentifiers(), parent)
    , m_store(store)
{
    // The actions are children of the controller and are added to the table later. They start
    // disabled, because updateReplyActions finds no selected row while no view is attached.
    m_replyAction = new QAction(tr("Reply…"), this);
    m_replyAction->setObjectName(QStringLiteral("replyAction"));
    m_editReplyAction = new QAction(tr("Edit Reply…"), this);
    m_editReplyAction->setObjectName(QStringLiteral("editReplyAction"));
    m_deleteReplyAction = new QAction(tr("Delete Reply"), this);
    m_deleteReplyAction->setObjectName(QStringLiteral("deleteReplyAction"));
    connect(m_replyAction, &QAction::triggered, this, &MDReviewsController::replyToSelected);
    connect(m_editReplyAction, &QAction::triggered, this, &MDReviewsController::replyToSelected);
    connect(m_deleteReplyAction, &QAction::triggered, this, &MDReviewsController::deleteReplyOfSelected);
    updateReplyActions();
}

void MDReviewsController::updateReplyActions()
{
    const int row = selectedRow();
    // The bounds check covers a selection that still points at a row the list no longer has.
    const bool selected = row >= 0 && row < m_list.count();
    const bool canReply = selected && m_list.reviews().at(row).canReply();
    // hasReply counts only for reviews that can be answered, so such a review never enables Edit
    // or Delete.
    const bool hasReply = canReply && m_list.reviews().at(row).hasReply();
    // While a deletion runs, all three actions are disabled, so no second request starts on top of
    // it.
    const bool idle = !m_deleteTask || !m_deleteTask->isRunning();
    m_replyAction->setEnabled(canReply && !hasReply && idle);
    m_editReplyAction->setEnabled(hasReply && idle);
    m_deleteReplyAction->setEnabled(hasReply && idle);
    // When a selected review cannot be answered, all three actions get this explanation as their
    // tooltip; otherwise each shows its own text.
    const QString why = selected && !canReply
                            ? tr("Only reviews read through an App Store Connect API key account can be answered.")
                            : QString();
    for (QAction *action : {m_replyAction, m_editReplyAction, m_deleteReplyAction})
        action->setToolTip(why.isEmpty() ? action->text() : why);
}

void MDReviewsController::replyToSelected()
{
    const int row = selectedRow();
    // Checked again because the action may fire on a selection that changed since
    // updateReplyActions ran.
    if (row < 0 || row >= m_list.count() || !m_list.reviews().at(row).canReply())
        return;
    auto *dialog = new MDReplyDialog(m_list.reviews().at(row), view() ? view()->window() : nullptr);
    // The dialog deletes itself when closed, and open() returns at once; window modality blocks
    // only the table's window.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // A success in the dialog is forwarded as replyChanged, which the owning controller connects
    // to its refresh.
    connect(dialog, &MDReplyDialog::replied, this, &MDReviewsController::replyChanged);
    dialog->open();
}

void MDReviewsController::deleteReplyOfSelected()
{
    const int row = selectedRow();
    // Also returns while a deletion is already under way, the same condition that disables the
    // action.
    if (row < 0 || row >= m_list.count() || !m_list.reviews().at(row).hasReply() || (m_deleteTask && m_deleteTask->isRunning()))
        return;
    const MDReview &review = m_list.reviews().at(row);
    const QString question = tr("Delete your reply to “%1”? It is removed from the App Store.").arg(review.title());
    // A test can inject m_confirmer. Otherwise a Yes/Cancel box appears with Cancel as the
    // default, so pressing Enter does not delete.
    const bool confirmed = m_confirmer ? m_confirmer(question)
                                       : QMessageBox::question(view() ? view()->window() : nullptr, tr("Delete Reply"), question,
                                                               QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel)
                                             == QMessageBox::Yes;
    if (!confirmed)
        return;
    // One task is created on first use and reused for every deletion, so its finished handler is
    // connected only once.
    if (!m_deleteTask) {
        m_deleteTask = new MDReplyTask(this);
        connect(m_deleteTask, &MDReplyTask::finished, this, [this](bool ok, const QString &message) {
            // Runs first because the task is no longer running when finished is emitted, so the
            // actions come back on.
            updateReplyActions();
            if (ok) {
                emit replyChanged();
                return;
            }
            // A refusal goes to m_alerter when it is set, or to a warning box otherwise; the
            // message is the text the task reports.
            if (m_alerter)
                m_alerter(message);
            else
                QMessageBox::warning(view() ? view()->window() : nullptr, tr("Delete Reply"), message);
        });
    }
    m_deleteTask->start(review.identifier(), MDReviewReply::Action::Delete);
    // Called again after start, so that the actions are disabled while the task runs.
    updateReplyActions();
}

const QStringList &MDReviewsController::columnIdentifiers()
{
    // Built once on first call and shared, because the base class constructor needs the list
    // before the controller exists.
    static const QStringList identifiers = MDReviewList::columns();
    return identifiers;
}

template<typename Change>
void MDReviewsController::keepingSelection(Change change)
{
    const int before = selectedRow();
    std::optional<MDReview> selected;
    // The review is copied because the reset replaces the list's contents; it is found again by
    // indexOf in the new order.
    if (before >= 0 && before < m_list.count())
        selected = m_list.reviews().at(before);
    // m_restoring makes showSelectedReview leave the page alone while the selection is rebuilt, so
    // no row in between is shown or marked read.
    m_restoring = true;
    beginResetModel();
    change();
    endResetModel();
    // Example: a review at row 4 that moves to row 0 after a re-sort gives 0, and the selection
    // and page follow it; a review that is gone gives -1, which clears the selection and blanks
    // the page.
    const qsizetype after = selected ? m_list.indexOf(*selected) : -1;
    selectRow(int(after));
    m_restoring = false;
    updateReplyActions();
    updateSortIndicator();
    // The page follows the selection: the same review again, or blank when it is gone.
    showReview(int(after));
}

void MDReviewsController::setReviews(const QList<MDReview> &reviews)
{
    keepingSelection([&] { m_list.setReviews(reviews, MDPeriodGrouping::currentYear()); });
}

void MDReviewsController::refresh()
{
    keepingSelection([&] { m_list.sort(); });
}

void MDReviewsController::sortByColumn(const QString &identifier)
{
    keepingSelection([&] { m_list.clickColumn(identifier); });
}

void MDReviewsController::showReview(int row)
{
    // Any row out of range, -1 included, blanks the page and leaves unread marks as they are.
    if (row < 0 || row >= m_list.count()) {
        if (m_page)
            m_page->setHtml(QString());
        return;
    }
    if (m_page) {
        m_page->setHtml(MDReviewList::pageHtml(m_list.reviews().at(row)));
        m_page->document()->setDocumentMargin(12);
    }
    // Only a new review is written back: markRead goes through the store, then the whole row is
    // repainted so the bold font and unread icon go away.
    if (m_list.reviews().at(row).isNew()) {
        m_list.markRead(m_store, row);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit reviewRead();
    }
}

void MDReviewsController::selectRow(int row)
{
    // Without an attached table there is no selection model to change.
    if (!view())
        return;
    QItemSelectionModel *selection = view()->selectionModel();
    if (row < 0 || row >= m_list.count()) {
        selection->clear();
        return;
    }
    // Selects the whole row; the resulting selectionChanged reaches showSelectedReview.
    selection->setCurrentIndex(index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int MDReviewsController::selectedRow() const
{
    if (!view())
        return -1;
    const QModelIndexList rows = view()->selectionModel()->selectedRows();
    // The table allows a single selection, so the first selected row is the only one.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MDReviewsController::showSelectedReview()
{
    // Runs even while restoring, so the actions match the newest selection.
    updateReplyActions();
    if (m_restoring)
        return;
    showReview(selectedRow());
}

void MDReviewsController::attachView(QTreeView *table, MDReviewPage *page)
{
    m_page = page;
    attachTable(table, QStringLiteral("rating"));
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MDReviewsController::showSelectedReview);
    // ActionsContextMenu makes the three reply actions the table's right-click menu.
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->addActions({m_replyAction, m_editReplyAction, m_deleteReplyAction});
}

QVariant MDReviewsController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QString identifier = columnAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Cells are looked up by column identifier, not by number, so the order of
        // MDReviewList::columns sets the layout.
        return m_list.cellText(index.row(), identifier);
    case Qt::ToolTipRole:
        if (identifier == QLatin1String("title") || identifier == QLatin1String("name"))
            // Store text: escaped inside a rich-text frame, so it always shows as written.
            return QStringLiteral("<qt>%1</qt>").arg(m_list.cellText(index.row(), identifier).toHtmlEscaped());
        if (identifier == QLatin1String("rating")) {
            const int stars = m_list.reviews().at(index.row()).rating();
            // "%n star(s)" takes its plural form from the count: 1 star, 4 stars.
            return tr("%n star(s)", nullptr, stars);
        }
        if (identifier == QLatin1String("icon"))
            return m_list.reviews().at(index.row()).isNew() ? tr("Unread") : tr("Read");
        return QVariant();
    case Qt::DecorationRole:
        if (identifier == QLatin1String("icon"))
            return MDReviewIcons::icon(m_list.iconName(index.row()));
        return QVariant();
    // The rating column gives MDStarsDelegate a "StarsN" name to draw instead of text.
    case MDStarsDelegate::StarsRole:
        if (identifier == QLatin1String("rating"))
            return m_list.starsName(index.row());
        return QVariant();
    case Qt::FontRole:
        // Every column of a new review is bold.
        if (m_list.reviews().at(index.row()).isNew()) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant MDReviewsController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // Section 0 gets an empty title; these numbers follow the order of MDReviewList::columns.
    switch (section) {
    case 1: return tr("Date");
    case 2: return tr("Nickname");
    case 3: return tr("Title");
    case 4: return tr("Store");
    case 5: return tr("Rating");
    default: return QString();
    }
}
