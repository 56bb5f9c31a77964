/*
 * Converts between the character window's radio selection and the 8-byte card record. Load takes a
 * file only after Selection has checked its shape, and Save writes through AtomicSave. Load
 * returns the reserved tail so that Save, via Bytes, can write it back unchanged.
 */
#include "cardtools/CharacterFile.h"

#include "cardtools/CardFile.h"
#include "common/AtomicSave.h"

#include <QDir>

namespace CharacterFile {

QByteArray Bytes(int selection, const QByteArray &reserved)
{
    QByteArray bytes(kSize, '\0');
    // A selection out of range, negatives included, leaves bytes 0 and 1 zero (Not Set); selection
    // 3, for example, gives byte 0 = 1 and byte 1 = 2.
    if (selection >= 1 && selection < kSelections) {
        bytes[0] = 1;
        bytes[1] = static_cast<char>(selection - 1);
    }
    // A tail of any other length, such as the empty default, is ignored and the zeros stay.
    if (reserved.size() == kSize - kReservedFrom)
        bytes.replace(kReservedFrom, reserved.size(), reserved);
    return bytes;
}

std::optional<int> Selection(const QByteArray &bytes)
{
    if (bytes.size() != kSize)
        return std::nullopt;
    const auto flag = static_cast<unsigned char>(bytes[0]);
    const auto character = static_cast<unsigned char>(bytes[1]);
    if (flag > 1 || character > 2)
        return std::nullopt;
    // Flag 1 with character 2 gives 3; flag 0 gives 0 whatever byte 1 holds.
    return flag == 0 ? 0 : character + 1;
}

Loaded Load(const QString &path)
{
    QByteArray bytes;
    // Anything much longer is no character file; read just enough to tell.
    const QString error = CardFile::Read(path, bytes, 4096);
    if (!error.isEmpty())
        return {std::nullopt, QByteArray(), error};
    const std::optional<int> selection = Selection(bytes);
    if (!selection)
        return {std::nullopt, QByteArray(),
            QStringLiteral("%1 is not a character file: it should hold 8 bytes, the first 0 or 1, "
                           "the second 0, 1 or 2.")
                .arg(QDir::toNativeSeparators(path))};
    // Selection has already ensured 8 bytes, so this tail is always 6 bytes long.
    return {selection, bytes.mid(kReservedFrom), QString()};
}

QString ReservedNote(const QByteArray &reserved)
{
    // An empty tail also counts as all zero, so it yields no note.
    if (reserved.count('\0') == reserved.size())
        return QString();
    return QStringLiteral("The reserved bytes 3 to 8 are not 0 (%1); a save keeps them.")
        .arg(QString::fromLatin1(reserved.toHex(' ').toUpper()));
}

QString Save(const QString &path, int selection, const QByteArray &reserved,
    const FileAccess::Limit &newFileLimit)
{
    return AtomicSave::Write(path, Bytes(selection, reserved), newFileLimit);
}

} // namespace CharacterFile
