#pragma once

#include "mdqueries.h"

#include <sqlite3.h>

// The query objects of one process: made once at start-up (the window, mardel-cli, a test's
// fixture), reloaded in place after a change to the database, handed down as MDQueries.
class MDDataLayer
{
public:
    // On `db`, or on the shared connection asked afresh at every query when null.
    explicit MDDataLayer(sqlite3 *db = nullptr)
        : m_references(db)
        , m_figures(db)
        , m_store(m_references, db)
    {
    }

    MDDataLayer(const MDDataLayer &) = delete;
    MDDataLayer &operator=(const MDDataLayer &) = delete;

    MDReferenceData &references() { return m_references; }
    const MDReferenceData &references() const { return m_references; }
    const MDSalesFigures &figures() const { return m_figures; }
    const MDStoreData &store() const { return m_store; }
    MDQueries queries() const { return {m_references, m_figures, m_store}; }

private:
    MDReferenceData m_references;
    MDSalesFigures m_figures;
    MDStoreData m_store;
};
