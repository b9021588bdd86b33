/*
 * Answers questions about the product type codes of sales reports from one static table of twelve
 * entries: group membership, product kind, and ready-made SQL `IN` lists. Every query is a linear
 * scan in table order, so group lists keep the order documented in the header. The anonymous
 * inGroup helper maps a group to one of each entry's three flags.
 */
#include "mdproducttypes.h"

namespace {

// Revenue reads the sale flag, so the Revenue and Sale groups list the same eight codes, "FI1"
// included.
bool inGroup(const MDProductTypes::TypeCode &type, MDProductTypes::Group group)
{
    switch (group) {
    case MDProductTypes::Group::Sale: return type.sale;
    case MDProductTypes::Group::Update: return type.update;
    case MDProductTypes::Group::AppDownload: return type.appDownload;
    case MDProductTypes::Group::Revenue: return type.sale;
    }
    // Reached only for a Group value outside the enum, which then matches no code.
    return false;
}

} // namespace

// Function-local static, built once on first call; find returns pointers into it, and those stay
// valid for the rest of the program.
const std::array<MDProductTypes::TypeCode, 12> &MDProductTypes::all()
{
    // code, kind, sale, update, application download
    static const std::array<TypeCode, 12> table = {{
        {"1", "iphone", true, false, true},
        {"IA1", "in-app", true, false, false},
        {"IA9", "subscription", true, false, false},
        {"IAY", "in-app", true, false, false},
        {"1T", "ipad", true, false, true},
        {"1F", "universal", true, false, true},
        {"F1", "mac", true, false, true},
        {"FI1", "in-app", true, false, false},
        {"7", "iphone", false, true, false},
        {"7T", "ipad", false, true, false},
        {"7F", "universal", false, true, false},
        {"F7", "mac", false, true, false},
    }};
    return table;
}

QStringList MDProductTypes::codes(Group group)
{
    QStringList result;
    // Table order is kept, so for example Update yields "7", "7T", "7F", "F7".
    for (const TypeCode &type : all()) {
        if (inGroup(type, group))
            result << QString::fromLatin1(type.code.data(), qsizetype(type.code.size()));
    }
    return result;
}

QString MDProductTypes::sqlList(Group group)
{
    QStringList quoted;
    for (const QString &code : codes(group))
        quoted << QLatin1Char('\'') + code + QLatin1Char('\'');
    // Example: Update gives "('7', '7T', '7F', 'F7')"; none of the table's codes contains a quote,
    // so no escaping is done.
    return QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

const MDProductTypes::TypeCode *MDProductTypes::find(std::string_view code)
{
    for (const TypeCode &type : all()) {
        // Exact string_view comparison: "ia1" or " 1" finds nothing.
        if (type.code == code)
            return &type;
    }
    return nullptr;
}

bool MDProductTypes::isIn(Group group, std::string_view code)
{
    const TypeCode *type = find(code);
    // An unknown code is in no group.
    return type && inGroup(*type, group);
}

QString MDProductTypes::kind(std::string_view code)
{
    const TypeCode *type = find(code);
    // An unknown code gives the empty string, which listOfKind turns into KindList::None.
    return type ? QString::fromLatin1(type->kind.data(), qsizetype(type->kind.size())) : QStringLiteral("");
}

MDProductTypes::KindList MDProductTypes::listOfKind(const QString &kind)
{
    // Exact, case-sensitive match on the kind texts of the table; any other text, empty included,
    // falls through to None.
    if (kind == QLatin1String("iphone") || kind == QLatin1String("ipad") || kind == QLatin1String("universal")
        || kind == QLatin1String("mac"))
        return KindList::Applications;
    if (kind == QLatin1String("in-app"))
        return KindList::Purchases;
    if (kind == QLatin1String("subscription"))
        return KindList::Subscriptions;
    return KindList::None;
}
