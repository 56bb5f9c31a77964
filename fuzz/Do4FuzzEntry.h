#pragma once

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to the DO4 reader as a program file, lays the blocks
// out, edits and writes them, and aborts when a written jump address does not
// name the record it was resolved to. Shared by the fuzzer and the replay test.
int Do4FuzzOneInput(const uint8_t *data, size_t size);
