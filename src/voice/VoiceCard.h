#pragma once

#include <QString>

#include <array>

// The sound folders of the robot's memory card as the voice player uses them:
// "voice" below the card root holds the voice phrases, "voice/Ninshiki" the
// recognition words. Names on the card are matched without regard to letter
// case, since a card copied to a case-sensitive disk keeps whatever case it had.
class VoiceCard
{
public:
    enum class Choice {
        NoVoiceFolder, // nothing changed
        NoRecognitionFolder, // nothing changed
        Applied, // the folder is now the card root
    };

    // Takes the card root known at opening (empty for none). The voice folder
    // counts without "Ninshiki"; the root is only shown once both are there.
    void SetUpFromRoot(const QString &root);

    // A folder the user chose. It becomes the card root only when it holds both
    // sound folders, so the shown root always names where the sounds come from.
    Choice Choose(const QString &root);
    // Why a chosen `folder` was not taken: what it lacks; empty for Applied.
    static QString ChoiceProblem(Choice choice, const QString &folder);

    QString Root() const { return mHFolder; }
    // The native path of the root once both sound folders were found; else empty.
    QString ShownRoot() const { return mShownRoot; }
    // The folder searched for table `vType` (0 recognition words, else voices); empty for none.
    QString TableFolder(int vType) const;

    // The file a row's file text names ("NF23.wav", "english\roru_selif_05.wav")
    // below the folder of table `vType`; empty when the folder or the file is missing.
    QString FindRowFile(int vType, const QString &fileText) const;
    // What stands where that file belongs, also when it is no regular file (a
    // folder, a pipe); empty when nothing does.
    QString FindRowEntry(int vType, const QString &fileText) const;
    // Where that file is looked for: the table's folder and the file text's
    // parts, each in the letter case stored on the card as far as it is found;
    // empty when the table's folder is missing or a part of the text names no
    // entry (see FindChild).
    QString LookedForPath(int vType, const QString &fileText) const;
    // What the note line says of a row whose file is not on the card: the whole
    // path it was looked for at; empty for an empty path.
    static QString MissingNote(const QString &path);

    // The entry `name` of `folder`: the exact name when it exists, otherwise the
    // first entry (by name) that differs only in letter case; empty when none.
    // A name that is empty, "." or "..", or holds "/", names nothing.
    static QString FindChild(const QString &folder, const QString &name);

    // "PLAY(" + native path + ",1000)", the motion-script sound line.
    static QString PlayLine(const QString &path);
    // False for an empty path and for one the line cannot hold (a comma ends
    // the path, a line break would start a new line).
    static bool CanPlayLine(const QString &path);

    static inline const QString kVoiceFolder = QStringLiteral("voice");
    static inline const QString kRecognitionFolder = QStringLiteral("Ninshiki");
    static constexpr int kPlayTimeMs = 1000;

private:
    // The path of a row's file, part by part in the letter case found on the
    // card; empty where a part names no entry, and, unless `pastMissing`,
    // where one is not there (else the rest as the text spells it).
    QString WalkRowPath(int vType, const QString &fileText, bool pastMissing) const;

    QString mHFolder;
    std::array<QString, 2> mNFolder; // 0: voice/Ninshiki, 1: voice
    QString mShownRoot;
};
