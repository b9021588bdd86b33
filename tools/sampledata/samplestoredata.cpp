/*
 * Fills the reviews, ratings and ranks tables with random sample data for every iPhone, iPad,
 * universal and Mac application already in the database. Everything runs in one IMMEDIATE
 * transaction. For each application, its existing rows are deleted, then each storefront gets
 * reviews in its language with some replies and one star-rating summary, and three charts get a
 * history of rank places. A failed statement does not stop the loop: failures collect in ok, and
 * the whole transaction then commits or rolls back. A QRandomGenerator seeded with m_seed makes
 * the output repeat for the same seed and the same application list.
 */
#include "samplestoredata.h"

#include "storage/sqlstatement.h"

#include <QDateTime>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// The language selects which reviews and replies a storefront receives.
struct Storefront
{
    int id;
    const char *language;
};

// United States, United Kingdom, Germany, France, Japan, Spain, Italy, Brazil.
const Storefront kStorefronts[] = {{143441, "en"}, {143444, "en"}, {143443, "de"}, {143442, "fr"},
                                   {143462, "ja"}, {143454, "es"}, {143450, "it"}, {143503, "pt"}};

// stars is the rating stored with the review, from 1 to 5.
struct ReviewText
{
    const char *language;
    const char *title;
    const char *text;
    int stars;
};

// Some texts carry characters that mean something in markup (<, &, quotes), as real reviews do.
const ReviewText kReviews[] = {
    {"en", "Does exactly what I need", "Quick to open, clear figures. I check it every morning.", 5},
    {"en", "Great, but <please> add a widget", "Love it & use it daily. Only wish: a \"today\" widget.", 4},
    {"en", "Crashes after update", "Since the last version it closes when I open the settings.", 1},
    {"en", "Worth every cent", "Replaced three other apps for me. Syncs fine between my phone and tablet.", 5},
    {"en", "OK", "Does the job. The dark mode could use more contrast.", 3},
    {"de", "Sehr gut", "Übersichtlich und schnell. Genau das, was ich gesucht habe.", 5},
    {"de", "Leider zu teuer", "Für den Preis fehlen mir Funktionen wie der Export nach \"Excel\".", 2},
    {"fr", "Très pratique", "Application simple et efficace, je la recommande à tous mes collègues.", 5},
    {"fr", "Bien mais…", "Il manque la synchronisation avec l'ordinateur & le partage.", 3},
    {"ja", "とても便利", "毎日使っています。動作が軽くて見やすいです。", 5},
    {"ja", "アップデート希望", "iPadの横画面に対応してほしいです。", 4},
    {"es", "Muy buena", "Fácil de usar y sin anuncios. ¡Gracias!", 5},
    {"it", "Ottima app", "Funziona benissimo, l'ho consigliata a tutti.", 5},
    {"pt", "Excelente", "Uso todos os dias, muito útil para o meu trabalho.", 4},
};

// The seller's answers to some of the reviews, in the review's language.
struct ReplyText
{
    const char *language;
    const char *text;
};
// Only en, de, fr and ja have replies, so reviews in the es, it and pt storefronts are never
// answered.
const ReplyText kReplies[] = {
    {"en", "Thank you! A widget is on our list for the next version."},
    {"en", "Sorry about that: version 1.5.1 fixes the crash in the settings. Please update."},
    {"de", "Danke für die Rückmeldung! Der Export nach Excel kommt mit dem nächsten Update."},
    {"fr", "Merci ! La synchronisation arrive dans la prochaine version."},
    {"ja", "ご要望ありがとうございます。次のバージョンで対応予定です。"},
};

const char *const kNames[] = {"Anna K.", "mike_77", "Jörg", "Élodie", "たろう", "Lucía", "Marco", "João",
                              "<script>nick</script>", "Sam & Alex"};

// Charts of several kinds: overall and a few categories, free, paid and grossing.
const int kCategories[] = {36, 6000, 6002, 6014, 6017};
// Cycled together with kCategories and the storefronts to pick each application's three charts.
const int kPops[] = {27, 30, 38};

} // namespace

// counts and error must be non-null; counts is written only on success.
bool SampleStoreData::write(sqlite3 *db, const QDate &end, int rankDays, Counts *counts, QString *error) const
{
    QRandomGenerator random(m_seed);
    QList<qint64> apps;
    {
        // Ordered by id, so each application's position a, which picks its charts, stays stable
        // across runs.
        SqlStatement select(db, "SELECT id FROM applications WHERE type IN ('iphone', 'ipad', 'universal', 'mac') ORDER BY id");
        while (select.next())
            apps << select.columnInt64(0);
    }
    if (apps.isEmpty()) {
        *error = QStringLiteral("the database holds no applications: import reports first");
        return false;
    }

    // IMMEDIATE takes the write lock before any delete, so a busy database fails here and nothing
    // changes.
    if (!sqlExec(db, "BEGIN IMMEDIATE")) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    // Each statement is prepared once and reused with new bindings for every row.
    SqlStatement clearReviews(db, "DELETE FROM reviews WHERE application_id = ?");
    SqlStatement clearRatings(db, "DELETE FROM ratings WHERE application_id = ?");
    SqlStatement clearRanks(db, "DELETE FROM ranks WHERE application_id = ?");
    // Read through App Store Connect, so each has the store's id and may be answered.
    SqlStatement review(db, "INSERT INTO reviews (store_id, application_id, title, name, text, version, rating, date, is_new, "
                            "review_id, source, reply_id, reply_text, reply_date, reply_state) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2, ?, ?, ?, ?)");
    SqlStatement rating(db, "INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, "
                            "average, date, rating_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SqlStatement rank(db, "INSERT INTO ranks (store_id, category_id, application_id, pop_id, place, date) "
                          "VALUES (?, ?, ?, ?, ?, ?)");
    Counts written;
    bool ok = true;
    // exec() comes first in the && so every statement still runs after a failure, while ok stays
    // false once any exec fails; reset readies the statement for its next bindings.
    const auto run = [&ok](SqlStatement &statement) {
        ok = statement.exec() && ok;
        statement.reset();
    };

    for (int a = 0; a < apps.size(); ++a) {
        const qint64 app = apps[a];
        // Deleting the application's old rows first makes a rerun replace the sample data instead
        // of adding to it.
        for (SqlStatement *clear : {&clearReviews, &clearRatings, &clearRanks}) {
            clear->bind(1, app);
            run(*clear);
        }
        for (const Storefront &store : kStorefronts) {
            // Reviews in the storefront's language, newest a few days ago, about one in five unread.
            int index = 0;
            for (const ReviewText &text : kReviews) {
                // About one matching review in four is skipped, so the two English storefronts get
                // up to five reviews each and the es, it and pt storefronts get at most one.
                if (qstrcmp(text.language, store.language) != 0 || random.bounded(4) == 0)
                    continue;
                review.bind(1, store.id);
                review.bind(2, app);
                review.bind(3, QString::fromUtf8(text.title));
                review.bind(4, QString::fromUtf8(kNames[random.bounded(int(std::size(kNames)))]));
                review.bind(5, QString::fromUtf8(text.text));
                review.bind(6, QStringLiteral("1.%1").arg(random.bounded(6)));
                review.bind(7, text.stars);
                // index counts only the reviews inserted so far, so review 2 is dated 18 to 26
                // days before end.
                const QDate day = end.addDays(-(index * 9 + random.bounded(9)));
                review.bind(8, day.toString(QStringLiteral("yyyy-MM-dd")));
                review.bind(9, random.bounded(5) == 0 ? 1 : 0);
                // Review ids combine the application, storefront and index, so they are unique
                // within one run.
                review.bind(10, QStringLiteral("%1-%2-%3").arg(app).arg(store.id).arg(index));
                // About one review in four has an answer, most of them published.
                const ReplyText *reply = nullptr;
                // The !reply test comes first, so once a reply is chosen no further random draws
                // are made.
                for (const ReplyText &candidate : kReplies)
                    if (!reply && qstrcmp(candidate.language, store.language) == 0 && random.bounded(4) == 0)
                        reply = &candidate;
                if (reply) {
                    review.bind(11, QStringLiteral("reply-%1-%2-%3").arg(app).arg(store.id).arg(index));
                    review.bind(12, QString::fromUtf8(reply->text));
                    // The reply is dated the day after the review at 09:30 UTC, in ISO format.
                    review.bind(13, QDateTime(day.addDays(1), QTime(9, 30), Qt::UTC).toString(Qt::ISODate));
                    review.bind(14, random.bounded(4) == 0 ? QStringLiteral("PENDING_PUBLISH") : QStringLiteral("PUBLISHED"));
                    ++written.replies;
                } else {
                    // Every reply column is bound to NULL for an unanswered review.
                    for (int column = 11; column <= 14; ++column)
                        review.bindNull(column);
                }
                run(review);
                ++written.reviews;
                ++index;
            }
            int stars[5];
            qint64 total = 0;
            qint64 weighted = 0;
            for (int s = 0; s < 5; ++s) {
                // Mostly five and four stars, as a liked application has.
                stars[s] = int(random.bounded(5 + (4 - s) * 60)) * (store.id == 143441 ? 8 : 1);
                total += stars[s];
                weighted += qint64(stars[s]) * (5 - s);
            }
            rating.bind(1, store.id);
            rating.bind(2, app);
            for (int s = 0; s < 5; ++s)
                rating.bind(3 + s, stars[s]);
            // The average is weighted by the number of stars: counts 100, 50, 10, 0, 0 give (500 +
            // 200 + 30) / 160 ≈ 4.56. No ratings at all gives 0.0.
            rating.bind(8, total > 0 ? double(weighted) / double(total) : 0.0);
            rating.bind(9, end.toString(QStringLiteral("yyyy-MM-dd")));
            rating.bind(10, total);
            run(rating);
            ++written.ratings;
        }

        // Ranks: each application in a few charts of a few storefronts, a random walk of places,
        // on most days once and on some twice (the download runs several times a day).
        for (int c = 0; c < 3; ++c) {
            // (a + c) % 3 differs for c = 0, 1, 2, so each application is ranked in three
            // different storefronts, all among the first three listed.
            const int store = kStorefronts[(a + c) % 3].id;
            const int category = kCategories[(a + c) % int(std::size(kCategories))];
            const int pop = kPops[(a * 2 + c) % int(std::size(kPops))];
            // The walk starts at a place from 20 to 169 and runs from the oldest day toward end; a
            // rankDays of zero or less writes no ranks.
            int place = 20 + int(random.bounded(150));
            for (int d = rankDays - 1; d >= 0; --d) {
                // On a skipped day the place carries over to the next recorded day.
                if (random.bounded(10) == 0)
                    continue; // not in the chart that day
                // About one day in six gets two records with the same date.
                const int records = random.bounded(6) == 0 ? 2 : 1;
                for (int r = 0; r < records; ++r) {
                    // Each record moves the place by −10 to +10, kept within 1 to 200.
                    place = std::clamp(place + int(random.bounded(21)) - 10, 1, 200);
                    rank.bind(1, store);
                    rank.bind(2, category);
                    rank.bind(3, app);
                    rank.bind(4, pop);
                    rank.bind(5, place);
                    rank.bind(6, end.addDays(-d).toString(QStringLiteral("yyyy-MM-dd")));
                    run(rank);
                    ++written.ranks;
                }
            }
        }
    }
    // Any failed statement rolls back everything written since BEGIN, the deletes included.
    if (!ok || !sqlExec(db, "COMMIT")) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlExec(db, "ROLLBACK");
        return false;
    }
    *counts = written;
    return true;
}
