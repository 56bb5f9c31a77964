#include "FullCard.h"
#include "app/TestFiles.h"
#include "do4/model/NewDocTemplate.h"
#include "support/ToneFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// The program's own work takes what time it takes on a busy machine.
constexpr int kPatienceMs = 120000;

// A mask of signals, bit n-1 for signal n, as the kernel shows the process
// `pid` in /proc: "SigCgt" those it has a handler for, "ShdPnd" and "SigPnd"
// those sent to it and not yet taken.
quint64 SignalMask(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16);
    }
    return 0;
}

bool Has(quint64 mask, int signal)
{
    return (mask >> (signal - 1)) & 1;
}

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A child program under test: what it says, and how it ended.
class Child
{
public:
    Child(const QString &program, const QStringList &arguments)
    {
        mProcess.setProcessChannelMode(QProcess::SeparateChannels);
        mProcess.start(program, arguments);
        mProcess.waitForStarted(kPatienceMs);
    }

    ~Child()
    {
        if (mProcess.state() != QProcess::NotRunning) {
            mProcess.kill();
            mProcess.waitForFinished(kPatienceMs);
        }
    }

    qint64 Pid() const { return mProcess.processId(); }
    bool Running() const { return mProcess.state() == QProcess::Running; }

    // Whether it said the line `word` before it ended.
    bool Says(const QByteArray &word)
    {
        for (;;) {
            while (mProcess.canReadLine()) {
                if (mProcess.readLine().trimmed() == word)
                    return true;
            }
            if (mProcess.state() == QProcess::NotRunning || !mProcess.waitForReadyRead(kPatienceMs))
                return mProcess.canReadLine() && Says(word);
        }
    }

    void Signal(int signal) { ::kill(pid_t(Pid()), signal); }
    void Write(const QByteArray &bytes) { mProcess.write(bytes); }

    // Whether it ended by returning 0 from its main, as Quit ends the program,
    // rather than being killed or failing.
    bool EndedAsQuitEnds()
    {
        if (!mProcess.waitForFinished(kPatienceMs) && mProcess.state() != QProcess::NotRunning)
            return false;
        return mProcess.exitStatus() == QProcess::NormalExit && mProcess.exitCode() == 0;
    }

    QByteArray Errors() { return mProcess.readAllStandardError(); }

private:
    QProcess mProcess;
};

// Every entry below the card, hidden ones included, with its bytes.
QMap<QString, QByteArray> Card(const QString &root)
{
    QMap<QString, QByteArray> card;
    for (const QString &name : FullCard::Entries(root))
        card.insert(name, Contents(root + '/' + name));
    for (const QString &name : FullCard::Entries(root + "/voice"))
        card.insert("voice/" + name, Contents(root + "/voice/" + name));
    return card;
}

} // namespace

// SIGTERM, SIGINT and SIGHUP end the program as Quit does, asking nothing:
// every write is abandoned and leaves nothing behind, then the program ends.
class tst_EndBySignal : public QObject
{
    Q_OBJECT

    QTemporaryDir mFiles;

private slots:
    void initTestCase() { QVERIFY(mFiles.isValid()); }

    void exportLeavesNoTemporary_data();
    void exportLeavesNoTemporary();
    void unsavedWorkAsksNothing_data();
    void unsavedWorkAsksNothing();
    void secondSignalWhileEndingCutsNothingShort();
    void programEndsInOrder_data();
    void programEndsInOrder();

private:
    // A card that holds an older export, and the two sounds of a new one.
    QStringList ExportFiles(const QTemporaryDir &card)
    {
        WriteTestFile(card, "tempsdmotion.DO4", "old program");
        WriteTestFile(card, "voice/one.wav", "old one");
        const QString one = mFiles.filePath("one.wav");
        const QString two = mFiles.filePath("two.wav");
        if (!ToneFiles::Write(one, ToneFiles::Form::Pcm16, {100})
            || !ToneFiles::Write(two, ToneFiles::Form::Pcm16, {200}))
            return {};
        return {card.path(), one, two};
    }
};

void tst_EndBySignal::exportLeavesNoTemporary_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM leaves the staged sound") << int(SIGTERM);
    QTest::newRow("SIGINT leaves the staged sound") << int(SIGINT);
    QTest::newRow("SIGHUP leaves the staged sound") << int(SIGHUP);
}

// The export held with its first sound staged as a temporary on the card.
void tst_EndBySignal::exportLeavesNoTemporary()
{
    QFETCH(int, signal);
    QTemporaryDir card;
    const QStringList files = ExportFiles(card);
    QVERIFY(!files.isEmpty());
    const QMap<QString, QByteArray> before = Card(card.path());
    Child child(QStringLiteral(RORU_SIGNAL_CHILD), QStringList {"export"} + files);
    QVERIFY2(child.Says("ready"), child.Errors().constData());
    // There is something to clean up: the first sound waits under a hidden name.
    QCOMPARE(Card(card.path()).size(), before.size() + 1);
    child.Signal(signal);
    QVERIFY2(child.EndedAsQuitEnds(), child.Errors().constData());
    QCOMPARE(Card(card.path()), before);
}

void tst_EndBySignal::unsavedWorkAsksNothing_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM waits on the question of a changed program")
        << "unsaved" << int(SIGTERM);
    QTest::newRow("SIGHUP waits on the question of a changed program") << "unsaved" << int(SIGHUP);
    QTest::newRow("SIGINT waits on a question Quit asked") << "asking" << int(SIGINT);
}

// A program changed, and a page with a change not applied: the program ends
// without a question, and the file stays as it was.
void tst_EndBySignal::unsavedWorkAsksNothing()
{
    QFETCH(QString, situation);
    QFETCH(int, signal);
    QTemporaryDir folder;
    const QString program = WriteTestFile(folder, "walk.DO4", NewDocumentText());
    const QStringList entries = FullCard::Entries(folder.path());
    Child child(QStringLiteral(RORU_SIGNAL_CHILD), {situation, program});
    QVERIFY2(child.Says("ready"), child.Errors().constData());
    child.Signal(signal);
    QVERIFY2(child.EndedAsQuitEnds(), child.Errors().constData());
    QCOMPARE(Contents(program), NewDocumentText());
    QCOMPARE(FullCard::Entries(folder.path()), entries);
}

// A second signal comes while the first one's end waits on the abandoned
// export's clean-up: the clean-up still runs to its end.
void tst_EndBySignal::secondSignalWhileEndingCutsNothingShort()
{
    QTemporaryDir card;
    const QStringList files = ExportFiles(card);
    QVERIFY(!files.isEmpty());
    const QMap<QString, QByteArray> before = Card(card.path());
    Child child(QStringLiteral(RORU_SIGNAL_CHILD), QStringList {"export-held"} + files);
    QVERIFY2(child.Says("ready"), child.Errors().constData());
    child.Signal(SIGTERM);
    QVERIFY2(child.Says("closed"), child.Errors().constData());
    child.Signal(SIGINT);
    // Taken by the program (or it died of it) before the write goes on.
    QTRY_VERIFY_WITH_TIMEOUT(!child.Running()
            || (!Has(SignalMask(child.Pid(), "ShdPnd"), SIGINT)
                && !Has(SignalMask(child.Pid(), "SigPnd"), SIGINT)),
        kPatienceMs);
    child.Write("go on\n");
    QVERIFY2(child.EndedAsQuitEnds(), child.Errors().constData());
    QCOMPARE(Card(card.path()), before);
}

void tst_EndBySignal::programEndsInOrder_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM kills") << int(SIGTERM);
    QTest::newRow("SIGINT kills") << int(SIGINT);
    QTest::newRow("SIGHUP kills") << int(SIGHUP);
}

// The program as it is installed, its palette up.
void tst_EndBySignal::programEndsInOrder()
{
    QFETCH(int, signal);
    Child roru(QStringLiteral(RORU_PROGRAM), {});
    // A signal sent before the program has a handler would kill it, handled
    // or not: it is sent once the kernel says the handler is there.
    QVERIFY2(QTest::qWaitFor(
                 [&roru, signal] {
                     return !roru.Running() || Has(SignalMask(roru.Pid(), "SigCgt"), signal);
                 },
                 kPatienceMs),
        "the program never took the signal itself");
    QVERIFY2(roru.Running(), roru.Errors().constData());
    roru.Signal(signal);
    QVERIFY2(roru.EndedAsQuitEnds(), roru.Errors().constData());
}

QTEST_GUILESS_MAIN(tst_EndBySignal)
#include "tst_EndBySignal.moc"
