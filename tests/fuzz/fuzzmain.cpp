// libFuzzer's entry for one target; MARDEL_FUZZ_ENTRY names its function.
#include "fuzzentries.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Some code under test asks for the application object (paths, settings).
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return FuzzEntries::MARDEL_FUZZ_ENTRY(data, size);
}
