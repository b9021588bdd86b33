/*
 * Implements MDSale's comparisons, each passing one figure to MDCompare for a three-way result,
 * and add(), which sums another set's figures into this one.
 */
#include "mdsale.h"

#include "mdcompare.h"

int MDSale::compareTotal(const MDSale &other) const { return MDCompare::values(m_total, other.m_total); }
int MDSale::compareDownloads(const MDSale &other) const { return MDCompare::values(m_downloads, other.m_downloads); }
int MDSale::compareSales(const MDSale &other) const { return MDCompare::values(m_sales, other.m_sales); }
int MDSale::compareUpdates(const MDSale &other) const { return MDCompare::values(m_updates, other.m_updates); }
int MDSale::compareRefunds(const MDSale &other) const { return MDCompare::values(m_refunds, other.m_refunds); }
int MDSale::compareRevenue(const MDSale &other) const
{
    return MDCompare::values(float(m_revenue), float(other.m_revenue));
}
int MDSale::compareDate(const MDSale &other) const { return MDCompare::dates(m_date, other.m_date); }
int MDSale::compareDescription(const MDSale &other) const { return MDCompare::text(m_description, other.m_description); }

// Date, description, details and isDetail are left as they are, so a running total keeps its own
// label.
void MDSale::add(const MDSale &other)
{
    m_total += other.m_total;
    m_downloads += other.m_downloads;
    m_sales += other.m_sales;
    m_updates += other.m_updates;
    m_refunds += other.m_refunds;
    m_revenue += other.m_revenue;
}
