#include "cardtools/EndBlockSearch.h"

#include "app/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The search for programs without an END block, on a temporary card tree.
class tst_EndBlockSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void endBlockMarker_data();
    void endBlockMarker();
    void walkEntersNoLinkedFolder();
    void linkIsReadOrListedWithItsReason_data();
    void linkIsReadOrListedWithItsReason();
    void rootThatIsNoFolder();
    void ticksReadOneProgramEach();
    void stopTakesEffectAtTheNextTick();
    void startAgainResetsEverything();
    void vanishedProgramIsReportedAndPassedOver();
    void oddFileIsListedAsNotReadable_data();
    void oddFileIsListedAsNotReadable();

private:
    void Write(const QString &relative, const QByteArray &bytes)
    {
        WriteTestFile(*mCard, relative, bytes);
    }
    QString Path(const QString &relative) const { return mCard->filePath(relative); }

    std::unique_ptr<QTemporaryDir> mCard;
};

static const QByteArray kWithEnd = "<block type=\"4\" name=\"END\">\r\n";
static const QByteArray kWithoutEnd = "<block type=\"4\">\r\n";

// .DO4 (a file of that name), a.DO4, B/c.do4, B/d.DO4, y.DO4/z.DO4, plus a text
// file, a link back to the card root and a link to a program (link.DO4 to a.DO4).
void tst_EndBlockSearch::init()
{
    mCard = std::make_unique<QTemporaryDir>();
    QVERIFY(mCard->isValid());
    Write(QStringLiteral(".DO4"), QByteArray());
    Write(QStringLiteral("a.DO4"), kWithoutEnd);
    Write(QStringLiteral("B/c.do4"), QByteArray("x TYPE=\"4\" y"));
    Write(QStringLiteral("B/d.DO4"), kWithoutEnd);
    Write(QStringLiteral("notes.txt"), QByteArray());
    Write(QStringLiteral("y.DO4/z.DO4"), kWithEnd);
    QVERIFY(QFile::link(mCard->path(), Path(QStringLiteral("B/loop"))));
    QVERIFY(QFile::link(Path(QStringLiteral("a.DO4")), Path(QStringLiteral("link.DO4"))));
}

void tst_EndBlockSearch::endBlockMarker_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<bool>("found");
    QTest::newRow("block header") << kWithEnd << true;
    QTest::newRow("any letter case") << QByteArray("< TyPe=\"4\" >") << true;
    QTest::newRow("outside a header") << QByteArray("REM type=\"4\" here") << true;
    QTest::newRow("after a double-byte character") << QByteArray("\x83\x5c type=\"4\" ") << true;
    QTest::newRow("closing bracket after it") << kWithoutEnd << false;
    QTest::newRow("at the very end") << QByteArray("x type=\"4\"") << false;
    QTest::newRow("no blank before") << QByteArray("xtype=\"4\" ") << false;
    QTest::newRow("at the very start") << QByteArray("type=\"4\" ") << false;
    QTest::newRow("other type") << QByteArray(" type=\"3\" ") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_EndBlockSearch::endBlockMarker()
{
    QFETCH(QByteArray, program);
    QTEST(EndBlockSearch::HasEndBlock(program), "found");
}

void tst_EndBlockSearch::walkEntersNoLinkedFolder()
{
    const QStringList expected = {Path(QStringLiteral(".DO4")), Path(QStringLiteral("a.DO4")),
        Path(QStringLiteral("B/c.do4")), Path(QStringLiteral("B/d.DO4")),
        Path(QStringLiteral("link.DO4")), Path(QStringLiteral("y.DO4/z.DO4"))};
    QCOMPARE(EndBlockSearch::FindPrograms(mCard->path()), expected);
}

void tst_EndBlockSearch::linkIsReadOrListedWithItsReason_data()
{
    QTest::addColumn<QString>("target"); // relative to the card
    QTest::addColumn<QString>("line"); // "": the link is not listed
    QTest::newRow("link to a program without END skipped") << "a.DO4"
                                                           << "w.DO4";
    QTest::newRow("link to a program with END listed") << "y.DO4/z.DO4"
                                                       << "";
    QTest::newRow("link to itself listed without a reason")
        << "w.DO4"
        << "w.DO4: a link that cannot be read (Too many levels of symbolic links)";
    QTest::newRow("link to a folder passed over in silence")
        << "B"
        << "w.DO4: a link that cannot be read (it is not a regular file)";
    QTest::newRow("link to nothing passed over in silence")
        << "gone.DO4"
        << "w.DO4: a link that cannot be read (No such file or directory)";
}

void tst_EndBlockSearch::linkIsReadOrListedWithItsReason()
{
    QFETCH(QString, target);
    QFETCH(QString, line);
    QVERIFY(QFile::remove(Path(QStringLiteral("link.DO4"))));
    QVERIFY(QFile::link(Path(target), Path(QStringLiteral("w.DO4"))));
    EndBlockSearch search;
    search.Start(mCard->path());
    while (search.Tick()) { }
    QStringList expected = {".DO4", "a.DO4", "d.DO4"};
    if (!line.isEmpty())
        expected.append(line);
    expected.append(QStringLiteral("%1/6").arg(line == "w.DO4" ? 4 : 3));
    QCOMPARE(search.ResultText().split(u'\n'), expected);
}

void tst_EndBlockSearch::rootThatIsNoFolder()
{
    QCOMPARE(EndBlockSearch::FindPrograms(Path(QStringLiteral("gone"))), QStringList());
    QCOMPARE(EndBlockSearch::FindPrograms(Path(QStringLiteral("a.DO4"))),
        QStringList {Path(QStringLiteral("a.DO4"))});
    EndBlockSearch search;
    search.Start(QString()); // no card root known
    QVERIFY(!search.Pending());
    QVERIFY(!search.Tick());
    QCOMPARE(search.ResultText(), QStringLiteral("0/0"));
}

void tst_EndBlockSearch::ticksReadOneProgramEach()
{
    EndBlockSearch search;
    search.Start(mCard->path());
    QStringList progress;
    while (search.Tick())
        progress.append(search.ProgressText());
    QCOMPARE(progress, (QStringList {"1/1", "2/2", "2/3", "3/4", "4/5"}));
    QCOMPARE(search.ResultText(), QStringLiteral(".DO4\na.DO4\nd.DO4\nlink.DO4\n4/6"));
    QVERIFY(search.Queue().isEmpty());
}

void tst_EndBlockSearch::stopTakesEffectAtTheNextTick()
{
    EndBlockSearch search;
    search.Start(mCard->path());
    QVERIFY(search.Tick());
    search.Stop();
    QVERIFY(!search.Tick());
    QCOMPARE(search.ResultText(), QStringLiteral(".DO4\n1/1"));
    QCOMPARE(search.Queue().size(), 5);
}

void tst_EndBlockSearch::startAgainResetsEverything()
{
    EndBlockSearch search;
    search.Start(mCard->path());
    search.Tick();
    search.Tick();
    search.Stop();
    search.Start(mCard->path());
    QVERIFY(search.Pending());
    QCOMPARE(search.Queue().size(), 6);
    QCOMPARE(search.ResultText(), QStringLiteral("0/0"));
}

void tst_EndBlockSearch::vanishedProgramIsReportedAndPassedOver()
{
    EndBlockSearch search;
    search.Start(mCard->path());
    QVERIFY(QFile::remove(Path(QStringLiteral("a.DO4"))));
    while (search.Tick()) { }
    const QStringList lines = search.ResultText().split(u'\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), QStringLiteral(".DO4"));
    QVERIFY2(
        lines.at(1).startsWith(QLatin1String("a.DO4: cannot be read")), qPrintable(lines.at(1)));
    QCOMPARE(lines.at(2), QStringLiteral("d.DO4"));
    QCOMPARE(lines.at(3),
        QStringLiteral("link.DO4: a link that cannot be read (No such file or directory)"));
    QCOMPARE(lines.at(4), QStringLiteral("2/6"));
}

void tst_EndBlockSearch::oddFileIsListedAsNotReadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe blocked the window in open") << "pipe";
    QTest::newRow("socket") << "socket";
    QTest::newRow("device read without end") << "device";
}

void tst_EndBlockSearch::oddFileIsListedAsNotReadable()
{
    QFETCH(QString, kind);
    const QString odd = Path(QStringLiteral("B/c.do4"));
    QVERIFY(QFile::remove(odd));
    const QByteArray native = QFile::encodeName(odd);
    int listening = -1;
    if (kind == "pipe") {
        QCOMPARE(mkfifo(native.constData(), 0600), 0);
    } else if (kind == "socket") {
        listening = socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(listening >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(native.size()) < sizeof(address.sun_path));
        std::copy(native.begin(), native.end(), address.sun_path);
        QCOMPARE(bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    }
    EndBlockSearch search;
    if (kind == "device") {
        // The walk follows no links, but a card root may be a program's own
        // name; this one names an endless device.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), odd));
        search.Start(odd);
    } else {
        search.Start(mCard->path());
    }
    while (search.Tick()) { }
    if (listening >= 0)
        close(listening);
    const QStringList lines = search.ResultText().split(u'\n');
    const QString listed = kind == "device" ? QStringLiteral("a link that cannot be read")
                                            : QStringLiteral("cannot be read");
    QVERIFY2(lines.contains(QStringLiteral("c.do4: %1 (it is not a regular file)").arg(listed)),
        qPrintable(search.ResultText()));
    if (kind != "device") // the search went on past it
        QCOMPARE(lines.last(), QStringLiteral("4/6"));
}

QTEST_GUILESS_MAIN(tst_EndBlockSearch)
#include "tst_EndBlockSearch.moc"
