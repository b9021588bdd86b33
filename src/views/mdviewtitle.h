#pragma once

#include <QDateTime>
#include <QString>

// What a shown view is, in words: the view, the product it is about (none for the overviews)
// and the dates it covers (none for the reviews). It heads a printout and names an export.
struct MDViewTitle
{
    QString view;
    QString product;
    QDateTime from;
    QDateTime to;

    bool hasRange() const { return from.isValid() && to.isValid(); }
    // "Harbor Lights — Sales", or the view alone.
    QString heading() const;
    // "September 30, 2026 – December 13, 2026"; empty without a range.
    QString rangeText() const;
    // "Harbor Lights - Sales 2026-09-30 to 2026-12-13.csv": the words of the heading, the
    // dates sortable, and nothing a file system refuses or reads as a folder.
    QString fileName(const QString &suffix) const;
};
