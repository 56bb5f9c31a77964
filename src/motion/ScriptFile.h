#pragma once

#include "common/FileAccess.h"

#include <QString>

// Motion script files: the script's text, UTF-8, with the file's own line
// ends, no line end added after the last line.
// A byte that is no part of well-formed UTF-8 (a Shift_JIS sound name, say)
// stands in the text as U+DC00 + the byte, a lone low surrogate that no
// decoded text holds, and is written back as that byte: a line the user did
// not change keeps its bytes through a save.
namespace ScriptFile {

QString Decode(const QByteArray &bytes);
QByteArray Encode(const QString &text);

struct ReadResult
{
    QString text; // CR LF and CR read as LF, as the text area will hold them
    QString lineEnd; // the file's line end, which a save writes again
    QString error; // empty when read
    bool ok() const { return error.isEmpty(); }
};

ReadResult Read(const QString &path);
// Replaces the file in one step, so a failed write keeps its old content.
// The lines of `text` that the file being replaced holds unchanged keep the
// line end they have there; every other LF is written as `lineEnd`. A file
// made anew is made as `newFileLimit` says (see AtomicSave::LimitNewFiles).
// Returns why it failed, or "".
QString Write(const QString &path, const QString &text,
    const QString &lineEnd = QStringLiteral("\n"), const FileAccess::Limit &newFileLimit = {});
// `text` (lines separated by LF) as written over `original` (the text as read,
// with its own line ends): each line that stands unchanged in `original`
// keeps its end from there, a new or changed line ends with `lineEnd`; an
// empty line after a lone CR ends in CR LF rather than LF, which would join
// the CR into one line end. Read again, it is `text`.
QString WithLineEnds(const QString &original, const QString &text, const QString &lineEnd);

// The line end a text uses first ("\r\n", "\r" or "\n"); LF for a text without one.
QString LineEndOf(const QString &text);

// What the script area holds for a script's text, and the script's text
// from the area's raw text (paragraphs separated by U+2029). The area would
// show U+2028, U+2029, U+FDD0 and U+FDD1 as line breaks and hand them back as
// LF, so they are shown as their bytes kept, and what the area shows as a
// line break is one.
QString ForTextArea(const QString &text);
QString FromTextArea(const QString &raw);

// The name of a new list row when `rows` rows are there: "Untitled" + (rows + 1) + ".txt".
QString NewRowName(const QString &untitled, int rows);

// The path that names a file however it was reached; the path itself for a
// file that does not exist (yet).
QString Identity(const QString &path);

} // namespace ScriptFile
