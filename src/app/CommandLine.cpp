/*
 * Turns the arguments into a CommandLine. Read walks them once, collecting file names and Qt's own
 * options in order, and stops early: through Printed for help or version, or through Refused for
 * an unknown option or a Qt option missing its value. Usage is the text that both help and a
 * refusal show.
 */
#include "app/CommandLine.h"

namespace {

// The exit status of a command line the program does not take, as
// command-line programs give it.
constexpr int kMisuseStatus = 2;

// The options Qt's application object takes from the command line itself,
// without their leading dash; Qt takes them with one dash or two.
const QStringList kQtOptionsWithValue {"platform", "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "display", "geometry", "title",
    "icon", "name", "visual", "style", "stylesheet", "qmljsdebugger"};
// Options without a value: "-reverse=1" is refused, since the equals check below keeps these to
// the bare name.
const QStringList kQtOptionsAlone {"reverse", "widgetcount", "sync", "nograb", "dograb"};

// The problem, a blank line, then the usage text, with status 2 for the caller to exit with.
CommandLine Refused(const QString &problem)
{
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.text = QStringLiteral("roru: %1\n\n").arg(problem) + CommandLine::Usage();
    line.status = kMisuseStatus;
    return line;
}

// The status stays at its default 0.
CommandLine Printed(const QString &text)
{
    CommandLine line;
    line.action = CommandLine::Action::Print;
    line.text = text;
    return line;
}

} // namespace

QString CommandLine::Usage()
{
    return QStringLiteral(
        "Usage: roru [OPTION]... [FILE.DO4]...\n"
        "Starts the workbench with its tool palette, and opens each DO4 program named in\n"
        "an editor window of its own. A name that opens nothing is said in a message.\n"
        "\n"
        "  -h, --help     show this help and end\n"
        "      --version  show the version and end\n"
        "  --             take every argument after it as a file name\n"
        "\n"
        "An argument that begins with \"-\" is an option: a file whose name begins with\n"
        "\"-\" is named by a path (./-walk.DO4) or after \"--\". Qt's own options\n"
        "(-platform, -style, -reverse and the like) are handed on to Qt.\n");
}

QString CommandLine::Version()
{
    return QStringLiteral(RORU_VERSION);
}

CommandLine CommandLine::Read(const QStringList &arguments)
{
    CommandLine line;
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (options && argument == QLatin1String("--")) {
            options = false;
            continue;
        }
        // Once "--" is seen, every argument is a file name, a second "--" included. A lone "-" is
        // still an option: its bare name is empty, so it is refused as unknown.
        if (!options || !argument.startsWith(QLatin1Char('-'))) {
            line.documents << argument;
            continue;
        }
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
            return Printed(Usage());
        if (argument == QLatin1String("--version"))
            return Printed(QStringLiteral("roru %1\n").arg(Version()));
        // "--style=fusion" gives bare "style=fusion", equals 5 and name "style"; "-style" gives
        // equals -1, and left(-1) keeps the whole of "style".
        const QString bare = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = bare.indexOf(QLatin1Char('='));
        const QString name = bare.left(equals);
        if (kQtOptionsWithValue.contains(name)) {
            line.qtOptions << argument;
            // With "=", the value is already inside the argument. Otherwise the next argument is
            // taken as the value whatever it starts with, so "-style -x" hands "-x" to Qt.
            if (equals >= 0)
                continue;
            if (i + 1 == arguments.size())
                return Refused(QStringLiteral("the option \"%1\" needs a value").arg(argument));
            line.qtOptions << arguments[++i];
            continue;
        }
        if (equals < 0 && kQtOptionsAlone.contains(name)) {
            line.qtOptions << argument;
            continue;
        }
        return Refused(QStringLiteral("unknown option \"%1\"").arg(argument));
    }
    return line;
}
