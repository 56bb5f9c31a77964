/*
 * Hands each libFuzzer input to the shared DO4 check.
 */
#include "Do4FuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return Do4FuzzOneInput(data, size);
}
