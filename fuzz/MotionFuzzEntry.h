#pragma once

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes to the motion script reader as a script's text, then
// builds the test program from what it read, and aborts when a step does not
// match its line, a packet is malformed, or a move drives a servo outside its
// range. Shared by the fuzzer and the replay test.
int MotionFuzzOneInput(const uint8_t *data, size_t size);
