#pragma once

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to the STARTUP.XML reader and writer and to the
// character-file reader. Aborts when a file saved unchanged does not come back
// byte for byte, when edited settings do not read back as written, or when a
// character record does not round-trip. Shared by the fuzzer and the replay test.
int CardToolsFuzzOneInput(const uint8_t *data, size_t size);
