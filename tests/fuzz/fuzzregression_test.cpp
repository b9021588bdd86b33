// Every saved input of every fuzz target (the seed corpus and each input that once broke a
// target) run through the target's entry function, built with the suite's compiler.

#include "fuzzentries.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

QStringList inputsOf(const char *target)
{
    QStringList files;
    for (const char *kind : {"corpus", "regressions"}) {
        const QString folder = QStringLiteral(MARDEL_FUZZ_DIR "/%1/%2").arg(QLatin1String(kind), QLatin1String(target));
        QDirIterator it(folder, QDir::Files);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

} // namespace

class FuzzInputs : public testing::TestWithParam<FuzzEntries::Target>
{
};

TEST_P(FuzzInputs, EverySavedInputRunsClean)
{
    const FuzzEntries::Target target = GetParam();
    const QStringList files = inputsOf(target.name);
    ASSERT_FALSE(files.isEmpty()) << "no seed inputs for " << target.name;
    for (const QString &path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray input = file.readAll();
        SCOPED_TRACE(path.toStdString());
        // A broken property aborts the process, and with it this test.
        EXPECT_EQ(target.entry(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size())), 0);
    }
}

static std::vector<FuzzEntries::Target> allTargets()
{
    size_t count = 0;
    const FuzzEntries::Target *list = FuzzEntries::targets(&count);
    return std::vector<FuzzEntries::Target>(list, list + count);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, testing::ValuesIn(allTargets()),
                         [](const testing::TestParamInfo<FuzzEntries::Target> &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
