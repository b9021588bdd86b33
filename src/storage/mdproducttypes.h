#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

// The product type codes of the sales reports and what each one counts as: the product kind
// the import stores, and the groups the figures are summed by (sale, update, application
// download, revenue). The one home of these facts: the statement texts (`IN` lists) and the
// in-memory checks are both built from the table below.
class MDProductTypes
{
public:
    enum class Group { Sale, Update, AppDownload, Revenue };
    // Which list of the data layer a product of that kind belongs to.
    enum class KindList { None, Applications, Purchases, Subscriptions };

    struct TypeCode
    {
        std::string_view code;
        std::string_view kind; // `applications`.`type`
        bool sale;
        bool update;
        bool appDownload;
    };

    // The twelve known codes, ordered so that each group lists its codes in its documented
    // order: sales "1", "IA1", "IA9", "IAY", "1T", "1F", "F1", "FI1"; updates "7", "7T", "7F", "F7".
    // The revenue group (regions, currencies, revenue totals) is the sale types, "FI1" (Mac
    // in-app purchases) included: every path that sums revenue must give the figure sets' sum.
    static const std::array<TypeCode, 12> &all();

    // The entry of a code; null for an unknown one.
    static const TypeCode *find(std::string_view code);

    // The codes of a group, in order.
    static QStringList codes(Group group);
    // The codes of a group as an SQL list, "('1', 'IA1', ...)", ready to follow `IN`.
    static QString sqlList(Group group);
    // Whether the code belongs to the group; exact, case-sensitive.
    static bool isIn(Group group, std::string_view code);

    // The product kind of a code ("1" → "iphone", "IA9" → "subscription"); "" for an unknown one.
    static QString kind(std::string_view code);
    static KindList listOfKind(const QString &kind);

private:
    MDProductTypes() = delete;
};
