#pragma once

#include "storage/mdapplication.h"

#include <QString>

#include <optional>

// One row of the sidebar: a group heading, an overview view, or a product's row in the products,
// reviews or ranks groups.
class MDOutlineItem
{
public:
    enum Type {
        Group = 0,
        Report = 1,
        Product = 2,
        Ratings = 3,
        Ranks = 4,
    };

    MDOutlineItem() = default;
    MDOutlineItem(const QString &name, int type)
        : m_name(name)
        , m_type(type)
    {
    }
    MDOutlineItem(const QString &name, int type, const MDApplication &object)
        : m_name(name)
        , m_type(type)
        , m_object(object)
    {
    }

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    // The product of a product, reviews or ranks row.
    const std::optional<MDApplication> &object() const { return m_object; }
    void setObject(const std::optional<MDApplication> &object) { m_object = object; }

    // The icon name of the row, none for a heading.
    QString iconName() const;

private:
    QString m_name;
    int m_type = Group;
    std::optional<MDApplication> m_object;
};
