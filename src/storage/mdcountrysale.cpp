/*
 * Orders country figure sets by name, case-sensitively, as -1, 0 or 1.
 */
#include "mdcountrysale.h"

#include "mdcompare.h"

int MDCountrySale::compareName(const MDCountrySale &other) const { return MDCompare::text(m_name, other.m_name); }
