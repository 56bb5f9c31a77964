#pragma once

#include "common/FileAccess.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The robot's 8-byte character file (".LOG"): byte 0 is 1 when a character is
// set, byte 1 the character (0 Naughty, 1 Normal, 2 Optimistic), bytes 2 to 7
// are reserved and written 0. A selection is the character window's radio
// index: 0 Not Set, 1 Naughty, 2 Normal, 3 Optimistic. Reserved bytes read
// from a card are written back as they were: what the robot keeps there is
// not this program's to clear.
namespace CharacterFile {

inline constexpr int kSize = 8;
inline constexpr int kSelections = 4;
inline constexpr int kReservedFrom = 2;

// The whole file for a selection; index 0 (and any index outside 0 to 3) is
// Not Set. `reserved` (bytes 2 to 7 of a loaded file) replaces the zeros there
// when it holds 6 bytes.
QByteArray Bytes(int selection, const QByteArray &reserved = {});

// The selection a file holds; none when the bytes are no character record
// (not 8 bytes, byte 0 neither 0 nor 1, or byte 1 above 2), so that no other
// ".LOG" file is taken for one and later overwritten.
std::optional<int> Selection(const QByteArray &bytes);

struct Loaded
{
    std::optional<int> selection;
    QByteArray reserved; // bytes 2 to 7 as read; empty when the file was not taken
    QString error; // why the file was not taken; empty when it was
};
Loaded Load(const QString &path);

// "" while every reserved byte is 0; else a sentence naming them, which says
// that a save keeps them.
QString ReservedNote(const QByteArray &reserved);

// Writes the record atomically, `reserved` as for Bytes; an empty text on
// success, else the reason. A file made anew is made as `newFileLimit` says
// (see AtomicSave::LimitNewFiles).
QString Save(const QString &path, int selection, const QByteArray &reserved = {},
    const FileAccess::Limit &newFileLimit = {});

} // namespace CharacterFile
