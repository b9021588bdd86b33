/*
 * Checks MDCsv. A line quotes every field and doubles inner quotes, decimals are written the same
 * under three locales, and writeFile replaces a file whole, fails for a missing folder and leaves
 * no temporary file behind.
 */
#include "viewmodels/mdcsv.h"

#include "storage/mddate.h"

#include "scopedlocale.h"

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
    // An empty field is still quoted as "", and the line ends with a newline.
    EXPECT_EQ(MDCsv::line({QStringLiteral("say \"hi\""), QStringLiteral("a,b"), QString()}),
              QStringLiteral("\"say \"\"hi\"\"\",\"a,b\",\"\"\n"));
    // Numbers read the same whatever the locale of the machine that wrote the file.
    for (const char *locale : {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        const ScopedLocale scoped(locale);
        // Grouped with a comma and rounded to three decimals: 1234.5678 gives "1,234.568"; a whole
        // number gets no decimals.
        EXPECT_EQ(MDCsv::decimalString(1234.5678), QStringLiteral("1,234.568")) << locale;
        EXPECT_EQ(MDCsv::decimalString(-0.5), QStringLiteral("-0.5")) << locale;
        EXPECT_EQ(MDCsv::decimalString(7), QStringLiteral("7")) << locale;
    }
}

TEST(Csv, WriteReplacesTheFileWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(MDCsv::writeFile(path, QStringLiteral("old\n")));
    ASSERT_TRUE(MDCsv::writeFile(path, QStringLiteral("\"é\"\n")));
    EXPECT_EQ(readAll(path), QStringLiteral("\"é\"\n"));
    EXPECT_FALSE(MDCsv::writeFile(dir.filePath(QStringLiteral("missing/out.csv")), QStringLiteral("x")));
    // After one failed and two successful writes, only out.csv may remain in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.csv"}) << "no temporary file left behind";
}
