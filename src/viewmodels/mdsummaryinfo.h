#pragma once

#include "storage/mdsale.h"

#include <QString>

struct MDQueries;

// The summary line under the sidebar: a one-line total of the whole database or of one product,
// in a short or a long form.
class MDSummaryInfo
{
public:
    enum Form { Short, Long };

    // "Summary Info Type" stores the form as 0 (short) or 1 (long); anything else reads as short.
    static Form formFromStored(int value) { return value == 1 ? Long : Short; }
    static int storedForm(Form form) { return form == Long ? 1 : 0; }
    static Form toggled(Form form) { return form == Long ? Short : Long; }

    // "N applications, N sales, <symbol>N.NN"
    static QString shortText(qsizetype applications, const MDSale &total, const QString &currencySymbol);
    // "N downloads, N sales, N updates, N refunds, <symbol>N.NN"
    static QString longText(const MDSale &total, const QString &currencySymbol);

    // The whole database's line in the given form, from the data layer; when the figures
    // cannot be computed, the sentence that says why instead of zeros (the failure reaches the
    // caller's own MDQueryStatus too).
    static QString summaryInfo(const MDQueries &queries, Form form);
    // One product's line, always the long form; the same on a failure.
    static QString productSummaryInfo(const MDQueries &queries, qint64 product);

private:
    MDSummaryInfo() = delete;
};
