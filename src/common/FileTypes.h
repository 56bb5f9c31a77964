#pragma once

#include <QList>
#include <QString>

// The program's six named file types, used as file-dialog filters and by the
// drop targets. Callers name a type by its text ("DO4FILE"), in any letter case.
class FileTypes
{
public:
    struct Type
    {
        QString name;
        QString extension; // with the leading dot; empty for any file
        QString macType; // kept for completeness; no Linux dialog uses the codes
        QString macCreator;
    };

    // In building order: TEXTFILE, WAVEFILE, XMLFILE, DO4FILE, LOGFILE, ANYFILE.
    static const QList<Type> &All();
    // The type of that name, letter case ignored; nullptr for an unknown name.
    static const Type *Find(const QString &name);
    // A QFileDialog name filter. Linux file names are case-sensitive, so both
    // cases of the extension are listed ("DO4FILE (*.DO4 *.do4)"); ANYFILE and
    // any unknown name give "All files (*)".
    static QString Filter(const QString &name);
    // Whether a file of that name belongs to the type (extension, letter case ignored).
    static bool Accepts(const QString &name, const QString &fileName);
    // `path` with the type's extension added when its file name (the last part
    // of the path; dots in folder names do not count) has none: no dot after
    // its first character, or only a final one, which the extension then
    // follows ("wave." -> "wave.TXT"). A name with any extension ("wave.bak")
    // is kept as typed, and so is a path for a type without an extension.
    static QString WithExtension(const QString &name, const QString &path);
};
