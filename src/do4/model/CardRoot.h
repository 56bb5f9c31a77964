#pragma once

#include <QString>

// The card root above `file` (CardPath::FindCardRoot). A root found is left in
// Common::G().HartFolder; a failed search leaves it as it was.
QString FindHartFolder(const QString &file);

// The title of the document at `file`: its native path with the card root
// `root` taken off the front, so it begins with the separator
// ("/dir/walk.DO4"); the whole native path when `root` is empty.
QString RelativePath(const QString &file, const QString &root);

// What makes two document paths the same document: the canonical absolute path
// (symbolic links resolved; letter case kept, as the file system does).
QString DocumentIdentity(const QString &file);
