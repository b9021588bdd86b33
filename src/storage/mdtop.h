/*
 * Holds one followed chart as a name plus shared storefront, category and chart-kind objects, with
 * plain getters and setters.
 */
#pragma once

#include "mdcategory.h"
#include "mdpop.h"
#include "mdstore.h"

#include <memory>

// One chart a user can follow: storefront, category and chart kind.
class MDTop
{
public:
    // Compares the two names with MDCompare::text, for ordering tops by name.
    int compareName(const MDTop &other) const;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // Store, category and pop are held by shared pointer, so several tops can point at the same
    // objects; each setter moves its argument in.
    const std::shared_ptr<MDStore> &store() const { return m_store; }
    void setStore(std::shared_ptr<MDStore> store) { m_store = std::move(store); }
    const std::shared_ptr<MDCategory> &category() const { return m_category; }
    void setCategory(std::shared_ptr<MDCategory> category) { m_category = std::move(category); }
    const std::shared_ptr<MDPop> &pop() const { return m_pop; }
    void setPop(std::shared_ptr<MDPop> pop) { m_pop = std::move(pop); }

private:
    QString m_name;
    std::shared_ptr<MDStore> m_store;
    std::shared_ptr<MDCategory> m_category;
    std::shared_ptr<MDPop> m_pop;
};
