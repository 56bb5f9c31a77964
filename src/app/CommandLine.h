#pragma once

#include <QString>
#include <QStringList>

// What the arguments the program is started with ask of it: the DO4 programs
// to open, or a text to print instead of starting. An argument that begins
// with "-" is an option, never a file name, up to "--"; Qt's own options
// (-platform and the like) are handed on to the application object.
struct CommandLine
{
    enum class Action {
        Run, // start, opening `documents`
        Print, // print `text` on the standard output and end with `status` (0)
        Refuse, // print `text` on the standard error and end with `status` (2)
    };

    Action action = Action::Run;
    QStringList documents;
    QStringList qtOptions; // each with its value, in the order given
    QString text;
    int status = 0;

    // `arguments` without the program's own name.
    static CommandLine Read(const QStringList &arguments);
    static QString Usage();
    // The project's version, "0.1".
    static QString Version();
};
