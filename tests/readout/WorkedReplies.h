#pragma once

#include <QByteArray>

// Whole replies as servos send them, checksums worked by hand; shared by the
// read-out suites so every suite checks the same bytes.
namespace WorkedReplies {

inline QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

inline const char *const kRomReply = "FD DF 05 03 00 1E 01"
                                     " 01 50 12 00 05 01 07 00 18 FC E8 03 00 00 50 00"
                                     " 00 00 00 00 00 00 01 05 02 0F 01 02 2C 01"
                                     " 21";
inline const char *const kRamReply = "FD DF 0C 05 1E 1E 01"
                                     " C2 01 28 00 00 64 01 00 00 00 00 00 38 FF 0A 00"
                                     " 2D 00 96 00 23 00 E4 02 00 00 00 00 00 00"
                                     " 35";
inline const char *const kPresentReply = "FD DF 03 09 2A 12 01"
                                         " 2C 01 0A 00 F6 FF 20 01 21 00 08 03 00 00 00 00 00 00"
                                         " 16";

} // namespace WorkedReplies
