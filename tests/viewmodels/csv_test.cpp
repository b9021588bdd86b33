#include "viewmodels/mdcsv.h"

#include "storage/mddate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(Csv, FieldsAreQuotedAndQuotesDoubled)
{
    EXPECT_EQ(MDCsv::line({QStringLiteral("say \"hi\""), QStringLiteral("a,b"), QString()}),
              QStringLiteral("\"say \"\"hi\"\"\",\"a,b\",\"\"\n"));
    const QByteArray locale = MDDate::userLocaleName();
    if (locale.startsWith("en")) {
        EXPECT_EQ(MDCsv::decimalString(1234.5678), QStringLiteral("1,234.568"));
    } else if (locale.startsWith("de")) {
        EXPECT_EQ(MDCsv::decimalString(1234.5678), QStringLiteral("1.234,568"));
    }
    EXPECT_EQ(MDCsv::decimalString(7), QStringLiteral("7"));
}

TEST(Csv, WriteReplacesTheFileWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(MDCsv::writeFile(path, QStringLiteral("old\n")));
    ASSERT_TRUE(MDCsv::writeFile(path, QStringLiteral("\"é\"\n")));
    EXPECT_EQ(readAll(path), QStringLiteral("\"é\"\n"));
    EXPECT_FALSE(MDCsv::writeFile(dir.filePath(QStringLiteral("missing/out.csv")), QStringLiteral("x")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.csv"}) << "no temporary file left behind";
}
