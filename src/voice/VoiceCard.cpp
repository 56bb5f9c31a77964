/*
 * Finds the voice player's sound files on a card. SetUpFromRoot and Choose fill mNFolder with the
 * recognition and voice folders. WalkRowPath then walks a row's backslash-separated file text down
 * from the table's folder, one FindChild lookup per part. FindRowFile, FindRowEntry and
 * LookedForPath are three readings of that one walk. PlayLine and CanPlayLine turn a found path
 * into a motion-script line.
 */
#include "voice/VoiceCard.h"

#include "common/CardFieldText.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// A part of a row's file text that cannot be an entry of its folder.
bool NamesNothing(const QString &name)
{
    return name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/'));
}

} // namespace

void VoiceCard::SetUpFromRoot(const QString &root)
{
    // The root is kept even when it is no folder, and the other members are cleared first. Each
    // early return therefore leaves only what was found so far: with "voice" but no "Ninshiki",
    // mNFolder[1] is set while mNFolder[0] and mShownRoot stay empty.
    mHFolder = root;
    mNFolder = {};
    mShownRoot.clear();
    if (!IsFolder(root))
        return;
    const QString voice = FindChild(root, kVoiceFolder);
    if (!IsFolder(voice))
        return;
    mNFolder[1] = voice;
    const QString recognition = FindChild(voice, kRecognitionFolder);
    if (!IsFolder(recognition))
        return;
    mNFolder[0] = recognition;
    mShownRoot = QDir::toNativeSeparators(QFileInfo(root).absoluteFilePath());
}

VoiceCard::Choice VoiceCard::Choose(const QString &root)
{
    // Both folders are checked before SetUpFromRoot runs, so a rejected choice leaves the earlier
    // root, folders and shown root as they were.
    const QString voice = IsFolder(root) ? FindChild(root, kVoiceFolder) : QString();
    if (!IsFolder(voice))
        return Choice::NoVoiceFolder;
    if (!IsFolder(FindChild(voice, kRecognitionFolder)))
        return Choice::NoRecognitionFolder;
    SetUpFromRoot(root);
    return Choice::Applied;
}

QString VoiceCard::ChoiceProblem(Choice choice, const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    switch (choice) {
    case Choice::NoVoiceFolder:
        return QStringLiteral("\"%1\" is not taken as the card folder: it holds no \"%2\" folder. "
                              "Choose the folder that holds STARTUP.XML, with %2/%3 below it.")
            .arg(shown, kVoiceFolder, kRecognitionFolder);
    case Choice::NoRecognitionFolder:
        return QStringLiteral("\"%1\" is not taken as the card folder: its \"%2\" folder holds no "
                              "\"%3\" folder for the recognition words.")
            .arg(shown, kVoiceFolder, kRecognitionFolder);
    // Applied falls out of the switch to the empty text.
    case Choice::Applied:
        break;
    }
    return {};
}

QString VoiceCard::TableFolder(int vType) const
{
    // Every table number but 0 means the voice phrases.
    return mNFolder[vType == 0 ? 0 : 1];
}

QString VoiceCard::FindRowFile(int vType, const QString &fileText) const
{
    const QString entry = FindRowEntry(vType, fileText);
    return (!entry.isEmpty() && QFileInfo(entry).isFile()) ? entry : QString();
}

QString VoiceCard::FindRowEntry(int vType, const QString &fileText) const
{
    return WalkRowPath(vType, fileText, false);
}

QString VoiceCard::LookedForPath(int vType, const QString &fileText) const
{
    return WalkRowPath(vType, fileText, true);
}

QString VoiceCard::WalkRowPath(int vType, const QString &fileText, bool pastMissing) const
{
    QString current = TableFolder(vType);
    if (!IsFolder(current) || fileText.isEmpty())
        return {};
    // Example: vType 1 and "english\roru_selif_05.wav" split into "english" and
    // "roru_selif_05.wav". The walk starts at the voice folder, and each part is looked up
    // case-insensitively in the folder found so far.
    for (const QString &part : fileText.split(QLatin1Char('\\'))) {
        // ".", "..", an empty part (from a doubled or trailing backslash) or one holding "/" ends
        // the walk with empty in both modes. The result therefore never climbs out of the table's
        // folder.
        if (NamesNothing(part))
            return {};
        const QString found = IsFolder(current) ? FindChild(current, part) : QString();
        if (found.isEmpty() && !pastMissing)
            return {};
        // When pastMissing is set and a part is absent, it is appended as spelled. Every later
        // part is then appended too, because IsFolder fails on the path that does not exist.
        current = found.isEmpty() ? QDir(current).filePath(part) : found;
    }
    return current;
}

QString VoiceCard::MissingNote(const QString &path)
{
    if (path.isEmpty())
        return {};
    return QStringLiteral("\"%1\" is missing.").arg(QDir::toNativeSeparators(path));
}

QString VoiceCard::FindChild(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || NamesNothing(name))
        return {};
    const QDir dir(folder);
    // The exact name is tried first, which also covers file systems that ignore case. Only when it
    // is absent are the entries listed.
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    // Hidden and system entries are included, and the list is sorted by name, so among several
    // case variants the first by that order wins.
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QString VoiceCard::PlayLine(const QString &path)
{
    // Example: on Linux, "/card/voice/NF23.wav" gives "PLAY(/card/voice/NF23.wav,1000)".
    // Separators become backslashes only on Windows.
    return QStringLiteral("PLAY(") + QDir::toNativeSeparators(path) + QLatin1Char(',')
        + QString::number(kPlayTimeMs) + QLatin1Char(')');
}

bool VoiceCard::CanPlayLine(const QString &path)
{
    // The path is accepted only when CardFieldText reports no problem for it as a SoundPath field.
    return !path.isEmpty() && CardFieldText::Problem(CardField::SoundPath, path).isEmpty();
}
