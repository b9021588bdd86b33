#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QFormLayout;

// The controls of a filter popover, bound to a filter controller through getters and actions:
// reload() shows the controller's values without firing the actions; a user change calls the
// action at once.
class MDFilterWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MDFilterWindow(QWidget *parent = nullptr);

    using DateGetter = std::function<QDateTime()>;
    void addDateRange(const QString &fromTitle, const QString &toTitle, DateGetter from, DateGetter to,
                      DateGetter minimum, DateGetter maximum,
                      std::function<void(const QDateTime &, const QDateTime &)> changeDate);
    void addChoice(const QString &title, const QStringList &items, std::function<int()> current,
                   std::function<void(int)> change);

    QDateEdit *fromEdit() const { return m_fromEdit; }
    QDateEdit *toEdit() const { return m_toEdit; }
    QComboBox *choice(int index) const { return m_choices.value(index).combo; }

public slots:
    void reload();

private:
    struct Choice {
        QComboBox *combo = nullptr;
        std::function<int()> current;
    };

    void dateEdited();

    QFormLayout *m_form = nullptr;
    QDateEdit *m_fromEdit = nullptr;
    QDateEdit *m_toEdit = nullptr;
    DateGetter m_from, m_to, m_minimum, m_maximum;
    std::function<void(const QDateTime &, const QDateTime &)> m_changeDate;
    QList<Choice> m_choices;
    bool m_reloading = false;
};
