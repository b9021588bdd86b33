#pragma once

#include <cstddef>
#include <cstdint>

// Entry functions of the fuzz targets. Each takes one input, runs it through the code under
// test and aborts when a property that must hold for every input does not. libFuzzer calls
// them through fuzzmain.cpp; the regression test feeds them the saved inputs.
namespace FuzzEntries {

using Entry = int (*)(const uint8_t *data, size_t size);

int reportParser(const uint8_t *data, size_t size);
int gzip(const uint8_t *data, size_t size);
int zipReader(const uint8_t *data, size_t size);
int reviewAnswer(const uint8_t *data, size_t size);
int storeAnswers(const uint8_t *data, size_t size);
int chartPage(const uint8_t *data, size_t size);
int csvQuoting(const uint8_t *data, size_t size);
int apiKey(const uint8_t *data, size_t size);
int oauthToken(const uint8_t *data, size_t size);

struct Target
{
    const char *name;
    Entry entry;
};
// Every target by the name of its corpus folder.
const Target *targets(size_t *count);

} // namespace FuzzEntries
