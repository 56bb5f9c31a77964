#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The robot's 8-byte character file (".LOG"): byte 0 is 1 when a character is
// set, byte 1 the character (0 Naughty, 1 Normal, 2 Optimistic), bytes 2 to 7
// are 0. A selection is the character window's radio index: 0 Not Set,
// 1 Naughty, 2 Normal, 3 Optimistic.
namespace CharacterFile {

inline constexpr int kSize = 8;
inline constexpr int kSelections = 4;

// The whole file for a selection; index 0 (and any index outside 0 to 3) is Not Set.
QByteArray Bytes(int selection);

// The selection a file holds; none when the bytes are no character record
// (not 8 bytes, byte 0 neither 0 nor 1, or byte 1 above 2), so that no other
// ".LOG" file is taken for one and later overwritten.
std::optional<int> Selection(const QByteArray &bytes);

struct Loaded
{
    std::optional<int> selection;
    QString error; // why the file was not taken; empty when it was
};
Loaded Load(const QString &path);

// Writes the record atomically; an empty text on success, else the reason.
QString Save(const QString &path, int selection);

} // namespace CharacterFile
