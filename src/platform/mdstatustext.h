#pragma once

#include <QString>

// The failures and status lines of the downloaders, the importer, the store runs, the database
// and the keyring are made in English: the status settings keep them so, mardel-cli prints them
// so, and scripts compare them. The window shows them in its own language through this
// catalogue of the known texts: a text that matches one (its %1, %2 ... standing for any words)
// comes back translated, with its arguments kept and, where they are known texts themselves,
// translated too. A text the catalogue does not know, or any text where no translation is
// installed, comes back as it is.
class MDStatusText
{
public:
    static QString shown(const QString &english);
};
