/*
 * Tests MDReportFile's two helpers on real temporary folders. writeAtomically must leave exactly
 * the given bytes at the path, replacing an older file or a link instead of writing through it. On
 * failure it must give a reason and leave no hidden ".report-" files behind. collect must expand
 * folders into their reports in path order and pass file paths through untouched.
 */
#include "reports/mdreportfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so a missing path fails any comparison with
// non-empty content.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Anything but the reports themselves: a half-written ".part" left behind would be one.
QStringList leftovers(const QString &folder)
{
    // QDir::Hidden is needed because the names begin with a dot.
    return QDir(folder).entryList({QStringLiteral(".report-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

// There are three targets: no file, a longer older file, and a link to a file outside the folder.
// Each must end up as a plain file holding exactly the new bytes.
TEST(ReportFile, WritesNewAndReplacesExistingEntriesWhole)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString outside = root.filePath(QStringLiteral("outside.txt"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }

    struct Case {
        const char *name;
        std::function<void(const QString &path)> prepare;
    };
    const Case cases[] = {
        {"new", [](const QString &) {}},
        {"older report", [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // The old content is longer than the new, so any leftover tail would show up in the
             // comparison.
             file.write("an older and longer report");
         }},
        {"link out of the folder", [&](const QString &path) { ASSERT_TRUE(QFile::link(outside, path)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder).filePath(QString::fromLatin1(c.name) + QStringLiteral(".txt"));
        c.prepare(path);
        QString error;
        EXPECT_TRUE(MDReportFile::writeAtomically(folder, path, "Provider\tSKU\n", &error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(contents(path), QByteArray("Provider\tSKU\n"));
        EXPECT_TRUE(leftovers(folder).isEmpty()) << leftovers(folder).join(u' ').toStdString();
    }
    // The file behind the link is unchanged, so the link was replaced rather than written through.
    EXPECT_EQ(contents(outside), QByteArray("keep"));
}

TEST(ReportFile, FailsWithTheReasonAndLeavesNothing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());

    QString error;
    const QString missing = root.filePath(QStringLiteral("missing"));
    EXPECT_FALSE(MDReportFile::writeAtomically(missing, QDir(missing).filePath(QStringLiteral("a.txt")), "x", &error));
    EXPECT_EQ(error, QStringLiteral("the download folder does not exist"));
    // A failed write must not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(missing));

    error.clear();
    // An empty folder string gets the same reason as a missing one.
    EXPECT_FALSE(MDReportFile::writeAtomically(QString(), QStringLiteral("a.txt"), "x", &error));
    EXPECT_EQ(error, QStringLiteral("the download folder does not exist"));

    // A folder in the way of the report: the rename fails and the written copy goes.
    const QString blocked = root.filePath(QStringLiteral("blocked.txt"));
    ASSERT_TRUE(QDir().mkpath(QDir(blocked).filePath(QStringLiteral("inner"))));
    error.clear();
    EXPECT_FALSE(MDReportFile::writeAtomically(root.path(), blocked, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    // The folder in the way survives, and no written copy is left beside it.
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_TRUE(leftovers(root.path()).isEmpty()) << leftovers(root.path()).join(u' ').toStdString();
}

// Opened, dropped or named paths: files stay as given, folders give their reports, subfolders
// included, in name order; links to folders are not followed (a link back up would loop).
TEST(ReportFile, CollectExpandsFoldersToTheirReports)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("year/2025")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("empty")));
    // Of these, only the two .txt files and the .TXT.GZ under "year" count as reports. The .csv,
    // the .part, the dot file and the top-level .tsv do not.
    for (const char *name : {"year/S_D_1_20260102.txt", "year/S_D_1_20260101.TXT.GZ", "year/2025/S_D_1_20251231.txt",
                             "year/notes.csv", "year/S_D_1_20260103.txt.part", "year/.DS_Store", "picked.tsv"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }
    // The link makes "year/loop" point back at "year", which would recurse if collect followed it.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("year")), dir.filePath(QStringLiteral("year/loop"))));

    struct Case
    {
        const char *label;
        QStringList given;
        QStringList expected;
    };
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    // Paths are compared whole, so "year/2025/..." sorts before "year/S_D..."; a missing file
    // passes through as given.
    const std::vector<Case> cases = {
        {"a folder",
         {dir.filePath(QStringLiteral("year"))},
         {dir.filePath(QStringLiteral("year/2025/S_D_1_20251231.txt")), dir.filePath(QStringLiteral("year/S_D_1_20260101.TXT.GZ")),
          dir.filePath(QStringLiteral("year/S_D_1_20260102.txt"))}},
        {"files as given, in their order",
         {dir.filePath(QStringLiteral("picked.tsv")), missing},
         {dir.filePath(QStringLiteral("picked.tsv")), missing}},
        {"an empty folder", {dir.filePath(QStringLiteral("empty"))}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MDReportFile::collect(c.given), c.expected) << c.label;
}
