#include "reports/mdreportfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Anything but the reports themselves: a half-written ".part" left behind would be one.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".report-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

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
    EXPECT_FALSE(QFileInfo::exists(missing));

    error.clear();
    EXPECT_FALSE(MDReportFile::writeAtomically(QString(), QStringLiteral("a.txt"), "x", &error));
    EXPECT_EQ(error, QStringLiteral("the download folder does not exist"));

    // A folder in the way of the report: the rename fails and the written copy goes.
    const QString blocked = root.filePath(QStringLiteral("blocked.txt"));
    ASSERT_TRUE(QDir().mkpath(QDir(blocked).filePath(QStringLiteral("inner"))));
    error.clear();
    EXPECT_FALSE(MDReportFile::writeAtomically(root.path(), blocked, "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_TRUE(leftovers(root.path()).isEmpty()) << leftovers(root.path()).join(u' ').toStdString();
}
