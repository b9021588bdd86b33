/*
 * Compares two tops by their names, using the shared text comparison.
 */
#include "mdtop.h"

#include "mdcompare.h"

int MDTop::compareName(const MDTop &other) const { return MDCompare::text(m_name, other.m_name); }
