#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

class MDCategory;
class MDReferenceData;

// One of the three download selections: which applications get their reviews and ratings
// downloaded, which chart categories and which storefronts the ranks update searches.
// A selection is a settings map of chosen identifiers ("%ld" → true); an unchosen item has no
// key, never a false value. The preferences tables and `mardel-cli select` both edit it here.
class MDSelection
{
public:
    enum class Kind { Apps, Tops, Stores };

    // One row of the selection's table, from the data layer at the moment of asking.
    struct Row
    {
        qint64 identifier = -1;
        QString title;   // the product's or storefront's name; a category's title of its kind
        QString store;   // categories only: "App Store" or "Mac App Store"
        QString source;  // applications only: where the chosen store service reads its reviews
        bool checked = false;
    };

    explicit MDSelection(Kind kind);

    Kind kind() const { return m_kind; }
    // "Selected Apps", "Selected Tops" or "Selected Stores".
    QString key() const { return settingsKey(m_kind); }
    static QString settingsKey(Kind kind);

    // Reads the stored map afresh (once when the table is created, again on every refresh).
    void initialization();
    void refresh() { initialization(); }

    const QVariantMap &selection() const { return m_selection; }
    bool isSelected(qint64 identifier) const;
    // Chooses or drops one item. The stored map is read again first and only this one key is
    // changed, so that a change made elsewhere meanwhile (the other program, another window)
    // is kept; the map is written to disk at once.
    void setSelected(qint64 identifier, bool selected);

    // The rows of the products, categories or storefronts of the reference lists.
    QList<Row> rows(const MDReferenceData &references) const;
    int numberOfRows(const MDReferenceData &references) const;

    // How the charts table names a category and its store (type 1 and 3 are games charts,
    // 2 and 3 the Mac App Store).
    static QString titleForCategory(const MDCategory &category);
    static QString storeForCategory(const MDCategory &category);

    // The stored map of a kind: only true values, keys kept as written.
    static QVariantMap storedSelection(Kind kind);

private:
    Kind m_kind;
    QVariantMap m_selection;
};
