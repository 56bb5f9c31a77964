/*
 * Checks CommandLine::Read, which sorts the arguments into an action, documents, options handed to
 * Qt, a text to print and an exit status, and then runs the built program to see it print that
 * text and end with that status. Read is tested directly on each row. The second test starts the
 * program through QProcess with the platform and display variables removed, so it passes only if
 * the options are answered before any window system is needed.
 */
#include "app/CommandLine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

using Action = CommandLine::Action;

// What the arguments the program is started with ask of it, and the program
// itself answering its options before it needs a display.
class tst_CommandLine : public QObject
{
    Q_OBJECT
private slots:
    void readsArguments_data();
    void readsArguments();
    void programAnswersOptionsWithoutADisplay_data();
    void programAnswersOptionsWithoutADisplay();
};

void tst_CommandLine::readsArguments_data()
{
    // Expected texts come from Usage() and the project version; a refusal is "roru: ", the
    // problem, a blank line and the usage, and always goes with status 2.
    const QString usage = CommandLine::Usage();
    const QString version = QStringLiteral("roru " RORU_PROJECT_VERSION "\n");
    const auto refusal
        = [&usage](const QString &problem) { return "roru: " + problem + "\n\n" + usage; };
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QStringList>("qtOptions");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    // Each row gives the arguments, then the action, documents, Qt options, text and status
    // expected. Run carries documents and Qt options with no text; Print and Refuse carry only
    // text, and documents named before the option are dropped, e.g. walk.DO4 then --help gives
    // Print with the usage and no documents.
    QTest::newRow("no argument opens something")
        << QStringList {} << Action::Run << QStringList {} << QStringList {} << QString() << 0;
    QTest::newRow("file names dropped or reordered")
        << QStringList {"b.DO4", "sub/a.DO4"} << Action::Run << QStringList {"b.DO4", "sub/a.DO4"}
        << QStringList {} << QString() << 0;
    QTest::newRow("--help taken for a file") << QStringList {"--help"} << Action::Print
                                             << QStringList {} << QStringList {} << usage << 0;
    QTest::newRow("-h taken for a file")
        << QStringList {"-h"} << Action::Print << QStringList {} << QStringList {} << usage << 0;
    QTest::newRow("--help after a file name passed over")
        << QStringList {"walk.DO4", "--help"} << Action::Print << QStringList {} << QStringList {}
        << usage << 0;
    QTest::newRow("--version taken for a file") << QStringList {"--version"} << Action::Print
                                                << QStringList {} << QStringList {} << version << 0;
    QTest::newRow("unknown long option taken for a file")
        << QStringList {"walk.DO4", "--verbose"} << Action::Refuse << QStringList {}
        << QStringList {} << refusal("unknown option \"--verbose\"") << 2;
    QTest::newRow("unknown short option taken for a file")
        << QStringList {"-x.DO4"} << Action::Refuse << QStringList {} << QStringList {}
        << refusal("unknown option \"-x.DO4\"") << 2;
    QTest::newRow("lone dash taken for a file")
        << QStringList {"-"} << Action::Refuse << QStringList {} << QStringList {}
        << refusal("unknown option \"-\"") << 2;
    // A name starting with "-" is a document only when reached through a path such as "./", or
    // after "--": from there on every argument, even "--help" or a second "--", is a document.
    QTest::newRow("dash name by a path refused")
        << QStringList {"./-x.DO4"} << Action::Run << QStringList {"./-x.DO4"} << QStringList {}
        << QString() << 0;
    QTest::newRow("names after -- taken for options")
        << QStringList {"--", "-x.DO4", "--help", "--", "-platform"} << Action::Run
        << QStringList {"-x.DO4", "--help", "--", "-platform"} << QStringList {} << QString() << 0;
    // Qt's own options go to qtOptions in order, a value-taking one together with the next
    // argument whatever it looks like, so "-style walk.DO4" opens nothing; "-style=fusion" is one
    // argument. A value-taking option left at the end is refused, and "=yes" on an option taking
    // no value makes it unknown.
    QTest::newRow("Qt option refused")
        << QStringList {"-platform", "offscreen", "walk.DO4", "--reverse"} << Action::Run
        << QStringList {"walk.DO4"} << QStringList {"-platform", "offscreen", "--reverse"}
        << QString() << 0;
    QTest::newRow("Qt option's value taken for an option")
        << QStringList {"-qwindowtitle", "-x", "-style=fusion"} << Action::Run << QStringList {}
        << QStringList {"-qwindowtitle", "-x", "-style=fusion"} << QString() << 0;
    QTest::newRow("Qt option's value taken for a file")
        << QStringList {"-style", "walk.DO4"} << Action::Run << QStringList {}
        << QStringList {"-style", "walk.DO4"} << QString() << 0;
    QTest::newRow("Qt option without its value handed on")
        << QStringList {"walk.DO4", "-platform"} << Action::Refuse << QStringList {}
        << QStringList {} << refusal("the option \"-platform\" needs a value") << 2;
    QTest::newRow("value given to a Qt option that takes none")
        << QStringList {"-reverse=yes"} << Action::Refuse << QStringList {} << QStringList {}
        << refusal("unknown option \"-reverse=yes\"") << 2;
}

void tst_CommandLine::readsArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(Action, action);
    QFETCH(QStringList, documents);
    QFETCH(QStringList, qtOptions);
    QFETCH(QString, text);
    QFETCH(int, status);
    // Every field is compared, so each row also fixes which fields must stay empty.
    const CommandLine line = CommandLine::Read(arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.documents, documents);
    QCOMPARE(line.qtOptions, qtOptions);
    QCOMPARE(line.text, text);
    QCOMPARE(line.status, status);
}

// The built program, with no display to show a window on: it answers on its
// standard output or error, and ends, without needing one.
void tst_CommandLine::programAnswersOptionsWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("status");
    QTest::newRow("--help opened as a file")
        << QStringList {"--help"} << CommandLine::Usage() << QString() << 0;
    QTest::newRow("--version opened as a file")
        << QStringList {"--version"} << QStringLiteral("roru " RORU_PROJECT_VERSION "\n")
        << QString() << 0;
    QTest::newRow("unknown option opened as a file")
        << QStringList {"--bogus"} << QString()
        << "roru: unknown option \"--bogus\"\n\n" + CommandLine::Usage() << 2;
}

void tst_CommandLine::programAnswersOptionsWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, error);
    QFETCH(int, status);
    // The variables are removed from a copy of the system environment so the child cannot reach a
    // window system; all other variables pass through.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(RORU_PROGRAM), arguments);
    QVERIFY(program.waitForStarted());
    // The child gets up to 120 seconds; standard error and output are each decoded with the local
    // 8-bit codec, then a normal exit with the row's status is required.
    QVERIFY(program.waitForFinished(120000));
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), error);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), out);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
