#pragma once

#include "storage/mdapplication.h"

#include <QString>

#include <optional>

// One row of the sidebar: a group heading, an overview view, or a product's row in the products,
// reviews or ranks groups.
class MDOutlineItem
{
public:
    // Group headings are neither selectable nor shown with an icon; the other kinds are.
    enum Type {
        Group,   // "SUMMARY", "APPLICATIONS", ...
        Report,  // "Dashboard", "Geography", "Money", "Compare", "Subscriptions"
        Product, // a product under APPLICATIONS, PURCHASES or SUBSCRIPTIONS
        Ratings, // an application under REVIEWS & RATINGS
        Ranks,   // an application under RANKS
    };

    MDOutlineItem() = default;
    MDOutlineItem(const QString &name, Type type)
        : m_name(name)
        , m_type(type)
    {
    }
    MDOutlineItem(const QString &name, Type type, const MDApplication &object)
        : m_name(name)
        , m_type(type)
        , m_object(object)
    {
    }

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    Type type() const { return m_type; }
    void setType(Type type) { m_type = type; }
    // The product of a product, reviews or ranks row.
    const std::optional<MDApplication> &object() const { return m_object; }
    void setObject(const std::optional<MDApplication> &object) { m_object = object; }

    // The icon name of the row, none for a heading.
    QString iconName() const;

private:
    QString m_name;
    Type m_type = Group;
    std::optional<MDApplication> m_object;
};
