#pragma once

#include <QString>

// Paths of files on the robot's memory card as programs name them: relative
// to the card root (the nearest folder above that holds "STARTUP.XML"), with
// "¥" between the parts.
namespace CardPath {

inline constexpr int kMaxLevels = 20; // folders above a file searched for the card root

struct Result
{
    QString path; // card-relative path, or the resolved file's absolute path
    QString error; // empty on success
    bool ok() const { return error.isEmpty(); }
};

// The card root above `file`: the nearest folder, starting at the one that
// holds the file and at most kMaxLevels folders up, that holds an item named
// "STARTUP.XML"; "" when there is none. Missing folders on the way are passed.
// The only search for the card root; FindHartFolder also remembers what it finds.
QString FindCardRoot(const QString &file);

// The card-relative form of a file chosen on this computer; refused unless
// Resolve finds that very path on the card (a file reached through a link
// that leads out of the card is not).
Result RelativePath(const QString &file);

// The file a card-relative path names below root; refuses a path that the
// card's file-name rule refuses (CardField::FileName: "/" or "\", an empty,
// "." or ".." part), and any result outside the card root.
Result Resolve(const QString &root, const QString &cardPath);

} // namespace CardPath
