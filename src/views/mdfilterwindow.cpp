/*
 * Builds a filter's form rows and binds them to the controller through callbacks. addDateRange
 * keeps getters for the two dates and their bounds, plus one setter for the pair. addChoice keeps
 * a getter and a setter for each combo box. reload() pushes the getters' values into the controls
 * with m_reloading set, so the change signals those controls also emit when set from code call no
 * setter; a user's edit reaches its setter at once.
 */
#include "mdfilterwindow.h"

#include "storage/mddate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>

namespace {

QDate toDate(const QDateTime &date)
{
    // Dates pass between the controls and the filter as calendar fields read through MDDate.
    return QDate(MDDate::year(date), MDDate::month(date), MDDate::day(date));
}

QDateTime fromDate(const QDate &date)
{
    // Back to a QDateTime at local midnight of the picked day.
    return MDDate::localMidnight(date.year(), date.month(), date.day());
}

QDateEdit *makeDateEdit(QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("MMM d, yyyy"));
    edit->setMinimumWidth(150);
    // English month names, as every date label of the application.
    edit->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    return edit;
}

} // namespace

MDFilterWindow::MDFilterWindow(QWidget *parent)
    : QWidget(parent)
{
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->setHorizontalSpacing(10);
    m_form->setVerticalSpacing(8);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
}

void MDFilterWindow::addDateRange(const QString &fromTitle, const QString &toTitle, DateGetter from, DateGetter to,
                                  DateGetter minimum, DateGetter maximum,
                                  std::function<void(const QDateTime &, const QDateTime &)> changeDate)
{
    m_from = std::move(from);
    m_to = std::move(to);
    m_minimum = std::move(minimum);
    m_maximum = std::move(maximum);
    m_changeDate = std::move(changeDate);
    m_fromEdit = makeDateEdit(this);
    m_toEdit = makeDateEdit(this);
    m_form->addRow(fromTitle, m_fromEdit);
    m_form->addRow(toTitle, m_toEdit);
    // Both edits share one handler, so a change to either sends both dates.
    connect(m_fromEdit, &QDateEdit::dateChanged, this, &MDFilterWindow::dateEdited);
    connect(m_toEdit, &QDateEdit::dateChanged, this, &MDFilterWindow::dateEdited);
}

void MDFilterWindow::addChoice(const QString &title, const QStringList &items, std::function<int()> current,
                               std::function<void(int)> change)
{
    auto *combo = new QComboBox(this);
    combo->addItems(items);
    m_form->addRow(title, combo);
    m_choices << Choice{combo, std::move(current)};
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, change = std::move(change)](int index) {
        // The combo reports -1 when it has no current item; that index is not passed on.
        if (!m_reloading && index >= 0)
            change(index);
        Q_UNUSED(combo)
    });
}

void MDFilterWindow::dateEdited()
{
    // Date signals end here during a reload, and in a window whose date range has no setter.
    if (m_reloading || !m_changeDate)
        return;
    m_changeDate(fromDate(m_fromEdit->date()), fromDate(m_toEdit->date()));
}

void MDFilterWindow::reload()
{
    m_reloading = true;
    if (m_fromEdit && m_from) {
        // The bounds are set before the dates, so a new date outside the old range is not clamped
        // to it first.
        const QDate minimum = toDate(m_minimum()), maximum = toDate(m_maximum());
        for (QDateEdit *edit : {m_fromEdit, m_toEdit})
            edit->setDateRange(minimum, maximum);
        m_fromEdit->setDate(toDate(m_from()));
        m_toEdit->setDate(toDate(m_to()));
    }
    // Setting each combo also fires currentIndexChanged, which the m_reloading check stops before
    // the setter.
    for (const Choice &choice : std::as_const(m_choices))
        choice.combo->setCurrentIndex(choice.current());
    m_reloading = false;
}
