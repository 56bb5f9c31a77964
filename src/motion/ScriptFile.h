#pragma once

#include <QString>

// Motion script files: the script's text, UTF-8, byte for byte as the text
// area holds it (LF line ends), no line end added after the last line.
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
    QString error; // empty when read
    bool ok() const { return error.isEmpty(); }
};

ReadResult Read(const QString &path);
// Replaces the file in one step, so a failed write keeps its old content.
// Returns why it failed, or "".
QString Write(const QString &path, const QString &text);

// The name of a new list row when `rows` rows are there: "Untitled" + (rows + 1) + ".txt".
QString NewRowName(const QString &untitled, int rows);

// The path that names a file however it was reached; the path itself for a
// file that does not exist (yet).
QString Identity(const QString &path);

} // namespace ScriptFile
