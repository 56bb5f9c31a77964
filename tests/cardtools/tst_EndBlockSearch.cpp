/*
 * Tests EndBlockSearch on temporary card trees: the HasEndBlock marker test, the FindPrograms
 * walk, and the Start, Tick, Stop, Pending, ProgressText, Queue and ResultText cycle that reads
 * one queued program per tick. init builds a fresh card before every case, so cases that delete or
 * replace files do not affect each other. A result text has three parts: lines for links and
 * folders passed over, then one line per program read in walk order, then lacking/found. In the
 * middle part a program lacking END gets its bare name, and one that cannot be read gets its path
 * from the card root with a reason. The cases pin down how links, odd files, locked folders,
 * oversized programs and names in Shift_JIS, in bytes no encoding reads, or with control and
 * format characters are named.
 */
#include "cardtools/EndBlockSearch.h"

#include "app/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <fcntl.h>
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
    void passedOverFolderIsNamed_data();
    void passedOverFolderIsNamed();
    void programPastTheEditorsLimitIsNamedTooLarge_data();
    void programPastTheEditorsLimitIsNamedTooLarge();
    void nameThatIsNotUtf8IsSearched_data();
    void nameThatIsNotUtf8IsSearched();
    void controlCharacterInANameIsShownEscaped_data();
    void controlCharacterInANameIsShownEscaped();
    void passedOverProgramIsNamedFromTheCardRoot_data();
    void passedOverProgramIsNamedFromTheCardRoot();

private:
    void Write(const QString &relative, const QByteArray &bytes)
    {
        WriteTestFile(*mCard, relative, bytes);
    }
    QString Path(const QString &relative) const { return mCard->filePath(relative); }

    // Held by unique_ptr so init can throw away the previous card and make a new one for each
    // case.
    std::unique_ptr<QTemporaryDir> mCard;
};

static const QByteArray kWithEnd = "<block type=\"4\" name=\"END\">\r\n";
// Still holds type="4", but with '>' right after it, which HasEndBlock does not take as the
// marker.
static const QByteArray kWithoutEnd = "<block type=\"4\">\r\n";
static const QString kLinkNotFollowed = QStringLiteral(
    ": a link to a folder, not searched (links are not followed, so the search stays on the card "
    "and reads no folder twice)");
// The init() card's link back to its root, named before the programs.
static const QString kLoopLine = QStringLiteral("B/loop") + kLinkNotFollowed;
// テスト.DO4 and フォルダ in the card's Shift_JIS.
static const QByteArray kSjisProgram = "\x83\x65\x83\x58\x83\x67.DO4";
static const QByteArray kSjisFolder = "\x83\x74\x83\x48\x83\x8B\x83\x5F";

// Decodes each path from the system's bytes with decodeName, the same way the expected paths come
// from QTemporaryDir, so the two compare as strings.
static QStringList Paths(const EndBlockSearch::Found &found)
{
    QStringList paths;
    for (const EndBlockSearch::Program &program : found.programs)
        paths.append(QFile::decodeName(program.path));
    return paths;
}

// Runs a whole search: Tick is called until it returns false, meaning nothing is left, and the
// final text is returned.
static QString Searched(const QString &root)
{
    EndBlockSearch search;
    search.Start(root);
    while (search.Tick()) { }
    return search.ResultText();
}

// Writes `bytes` to `relative` below `root`, both in the system's bytes, so a
// name need not be UTF-8; makes the folders on the way.
static bool WriteNative(const QString &root, const QByteArray &relative, const QByteArray &bytes)
{
    QByteArray path = QFile::encodeName(root);
    const QByteArrayList parts = relative.split('/');
    // Every part but the last is a folder; accepting EEXIST lets two programs share a folder, as
    // MOTION/a.DO4 and MOTION/old/x.DO4 do.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += '/' + parts.at(i);
        if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    path += '/' + parts.last();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure, and close still runs, so the descriptor is released
    // either way.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// A folder nobody may list while the guard lives. Permissions do not bind the
// super-user, so a test run as root searches as an unprivileged user for the
// guard's life (the saved user ID keeps the way back); the card above the
// folder is opened to that user, so the refusal is the folder's own.
class LockedFolder
{
public:
    // chmod 0 takes away the folder's read and search rights, and 0755 on the card keeps its
    // parent open to the lowered user.
    LockedFolder(const QByteArray &card, const QByteArray &folder)
        : mFolder(folder)
    {
        ::chmod(card.constData(), 0755);
        ::chmod(folder.constData(), 0);
        // setresuid keeps 0 as the saved user ID, which is what lets the destructor become the
        // super-user again.
        if (::geteuid() == 0)
            mDropped = ::setresuid(kNobody, kNobody, 0) == 0;
    }
    ~LockedFolder()
    {
        // The super-user is taken back before the chmod, because the lowered user does not own the
        // folder and could not restore its mode; restoring it lets QTemporaryDir list and remove
        // the folder.
        if (mDropped && ::setresuid(0, 0, 0) != 0)
            qFatal("could not become the super-user again");
        ::chmod(mFolder.constData(), 0755);
    }
    LockedFolder(const LockedFolder &) = delete;
    LockedFolder &operator=(const LockedFolder &) = delete;

    // The guard is of use only if reading the folder is refused, which each caller checks before
    // it searches.
    bool holds() const { return ::access(mFolder.constData(), R_OK) != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    QByteArray mFolder;
    bool mDropped = false;
};

// .DO4 (a file of that name), a.DO4, B/c.do4, B/d.DO4, y.DO4/z.DO4, plus a text
// file, a link back to the card root and a link to a program (link.DO4 to a.DO4).
void tst_EndBlockSearch::init()
{
    // A new QTemporaryDir per case removes whatever the previous case made or changed.
    mCard = std::make_unique<QTemporaryDir>();
    QVERIFY(mCard->isValid());
    Write(QStringLiteral(".DO4"), QByteArray());
    Write(QStringLiteral("a.DO4"), kWithoutEnd);
    Write(QStringLiteral("B/c.do4"), QByteArray("x TYPE=\"4\" y"));
    Write(QStringLiteral("B/d.DO4"), kWithoutEnd);
    Write(QStringLiteral("notes.txt"), QByteArray());
    Write(QStringLiteral("y.DO4/z.DO4"), kWithEnd);
    // B/loop points back at the card root; the walk must list it as a linked folder and never
    // enter it.
    QVERIFY(QFile::link(mCard->path(), Path(QStringLiteral("B/loop"))));
    // link.DO4 is a link to a file, which, unlike a link to a folder, is read as a program.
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
    // Listed in the walk's order. .DO4 counts by its suffix alone, c.do4 with a lower-case suffix,
    // link.DO4 as a link to a file, and z.DO4 from inside a folder that is itself named y.DO4.
    // notes.txt and that folder are not programs, and nothing below B/loop appears.
    const QStringList expected = {Path(QStringLiteral(".DO4")), Path(QStringLiteral("a.DO4")),
        Path(QStringLiteral("B/c.do4")), Path(QStringLiteral("B/d.DO4")),
        Path(QStringLiteral("link.DO4")), Path(QStringLiteral("y.DO4/z.DO4"))};
    const EndBlockSearch::Found found = EndBlockSearch::FindPrograms(mCard->path());
    QCOMPARE(Paths(found), expected);
    QCOMPARE(found.passedOver, QStringList {kLoopLine});
}

// Each row swaps link.DO4 for w.DO4 pointing at target. A link to a.DO4 lacks END and is listed
// bare, and one to z.DO4 has END and is not listed. Links to themselves, to folder B or to nothing
// are listed with the error their read gave.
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
    QStringList expected = {kLoopLine, ".DO4", "a.DO4", "d.DO4"};
    if (!line.isEmpty())
        expected.append(line);
    // Six are found in every row, since an unreadable link still counts; w.DO4 adds a fourth
    // lacking END only when it is listed bare.
    expected.append(QStringLiteral("%1/6").arg(line == "w.DO4" ? 4 : 3));
    QCOMPARE(search.ResultText().split(u'\n'), expected);
}

void tst_EndBlockSearch::rootThatIsNoFolder()
{
    // A missing root yields nothing, while a root that is a file yields that file alone, which the
    // device case below depends on.
    QCOMPARE(Paths(EndBlockSearch::FindPrograms(Path(QStringLiteral("gone")))), QStringList());
    QCOMPARE(Paths(EndBlockSearch::FindPrograms(Path(QStringLiteral("a.DO4")))),
        QStringList {Path(QStringLiteral("a.DO4"))});
    EndBlockSearch search;
    // An empty root must leave nothing pending, so the first Tick already returns false and the
    // result is 0/0.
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
    // Each tick reads one program and reports lacking/read. .DO4 is empty and lacks the marker
    // (1/1), a.DO4 lacks it (2/2), B/c.do4 has it in upper case (2/3), d.DO4 lacks it (3/4),
    // link.DO4 reads a.DO4 (4/5), and the sixth tick reads z.DO4, returns false and leaves 4/6.
    QCOMPARE(progress, (QStringList {"1/1", "2/2", "2/3", "3/4", "4/5"}));
    QCOMPARE(
        search.ResultText(), kLoopLine + QStringLiteral("\n.DO4\na.DO4\nd.DO4\nlink.DO4\n4/6"));
    // Each tick takes its program off the queue, so a finished search leaves it empty.
    QVERIFY(search.Queue().isEmpty());
}

void tst_EndBlockSearch::stopTakesEffectAtTheNextTick()
{
    EndBlockSearch search;
    search.Start(mCard->path());
    QVERIFY(search.Tick());
    // Stop keeps what the first tick read but makes the next Tick return false; the five unread
    // programs stay queued and the result stops at .DO4 with 1/1.
    search.Stop();
    QVERIFY(!search.Tick());
    QCOMPARE(search.ResultText(), kLoopLine + QStringLiteral("\n.DO4\n1/1"));
    QCOMPARE(search.Queue().size(), 5);
}

void tst_EndBlockSearch::startAgainResetsEverything()
{
    EndBlockSearch search;
    search.Start(mCard->path());
    search.Tick();
    search.Tick();
    search.Stop();
    // Start clears the counts and result text and queues all six programs again; the loop line
    // comes back because the card is walked anew.
    search.Start(mCard->path());
    QVERIFY(search.Pending());
    QCOMPARE(search.Queue().size(), 6);
    QCOMPARE(search.ResultText(), kLoopLine + QStringLiteral("\n0/0"));
}

void tst_EndBlockSearch::vanishedProgramIsReportedAndPassedOver()
{
    EndBlockSearch search;
    search.Start(mCard->path());
    // a.DO4 goes after Start has queued it, so its tick cannot open it, and link.DO4, which points
    // at it, now leads nowhere.
    QVERIFY(QFile::remove(Path(QStringLiteral("a.DO4"))));
    while (search.Tick()) { }
    const QStringList lines = search.ResultText().split(u'\n');
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(0), kLoopLine);
    QCOMPARE(lines.at(1), QStringLiteral(".DO4"));
    QVERIFY2(
        lines.at(2).startsWith(QLatin1String("a.DO4: cannot be read")), qPrintable(lines.at(2)));
    QCOMPARE(lines.at(3), QStringLiteral("d.DO4"));
    QCOMPARE(lines.at(4),
        QStringLiteral("link.DO4: a link that cannot be read (No such file or directory)"));
    // 2/6: only .DO4 and d.DO4 were read and lack END; the two unreadable ones are listed with
    // reasons but not counted as lacking, while the total keeps all six.
    QCOMPARE(lines.at(5), QStringLiteral("2/6"));
}

void tst_EndBlockSearch::oddFileIsListedAsNotReadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe blocked the window in open") << "pipe";
    QTest::newRow("socket") << "socket";
    QTest::newRow("device read without end") << "device";
}

// Each kind puts a file that is not regular where B/c.do4 was; it must be turned away by its type,
// since a pipe blocks an open for reading and /dev/zero never reaches end of file.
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
        // sun_path is a fixed array, so a longer temporary path could not be bound; the
        // zero-filled address gives the closing nul.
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
    // Named from the card root, or by its own name where it is the root.
    const QString listed = kind == "device" ? QStringLiteral("c.do4: a link that cannot be read")
                                            : QStringLiteral("B/c.do4: cannot be read");
    QVERIFY2(lines.contains(QStringLiteral("%1 (it is not a regular file)").arg(listed)),
        qPrintable(search.ResultText()));
    // 4/6, as in the full run: c.do4 held the marker and so never counted as lacking, and as an
    // odd file it still counts as found.
    if (kind != "device") // the search went on past it
        QCOMPARE(lines.last(), QStringLiteral("4/6"));
}

// Each row makes the listed programs, may lock one folder and may add one link; in result, %1
// stands for the card's full path.
void tst_EndBlockSearch::passedOverFolderIsNamed_data()
{
    QTest::addColumn<QByteArrayList>("programs"); // each without END
    QTest::addColumn<QByteArray>("locked"); // a folder nobody may list; "." the card
    QTest::addColumn<QByteArray>("link"); // a link on the card to `target`
    QTest::addColumn<QByteArray>("target"); // on the card, or "@outside" a folder beside it
    QTest::addColumn<QString>("result"); // %1 the card's path
    const QString denied = QStringLiteral(": a folder that cannot be read (Permission denied)\n");
    QTest::newRow("unreadable folder passed over in silence")
        << QByteArrayList {"a.DO4", "locked/x.DO4"} << QByteArray("locked") << QByteArray()
        << QByteArray() << "locked" + denied + "a.DO4\n1/1";
    QTest::newRow("unreadable folder deep down named from the card")
        << QByteArrayList {"MOTION/a.DO4", "MOTION/old/x.DO4"} << QByteArray("MOTION/old")
        << QByteArray() << QByteArray() << "MOTION/old" + denied + "a.DO4\n1/1";
    QTest::newRow("unreadable Shift_JIS folder named in its characters")
        << QByteArrayList {kSjisFolder + "/x.DO4"} << kSjisFolder << QByteArray() << QByteArray()
        << QString::fromUtf8("フォルダ") + denied + "0/0";
    // With the card root itself locked there is no shorter name to give, so the line names the
    // full path and nothing is found.
    QTest::newRow("unreadable card left the window as it was")
        << QByteArrayList {"a.DO4"} << QByteArray(".") << QByteArray() << QByteArray()
        << "%1" + denied + "0/0";
    QTest::newRow("link to a folder off the card passed over in silence")
        << QByteArrayList {"a.DO4"} << QByteArray() << QByteArray("other") << QByteArray("@outside")
        << "other" + kLinkNotFollowed + "\na.DO4\n1/1";
    // A link to B is passed over even though B is on the card; B is walked in its own place, so
    // x.DO4 is found once.
    QTest::newRow("link to a folder on the card, searched at its own place")
        << QByteArrayList {"B/x.DO4"} << QByteArray() << QByteArray("A") << QByteArray("B")
        << "A" + kLinkNotFollowed + "\nx.DO4\n1/1";
}

void tst_EndBlockSearch::passedOverFolderIsNamed()
{
    QFETCH(QByteArrayList, programs);
    QFETCH(QByteArray, locked);
    QFETCH(QByteArray, link);
    QFETCH(QByteArray, target);
    QFETCH(QString, result);
    QTemporaryDir card;
    QTemporaryDir outside;
    const QByteArray root = QFile::encodeName(card.path());
    for (const QByteArray &program : programs)
        QVERIFY(WriteNative(card.path(), program, kWithoutEnd));
    QVERIFY(WriteNative(outside.path(), "y.DO4", kWithoutEnd));
    if (!link.isEmpty()) {
        // "@outside" aims the link at the second folder, whose y.DO4 must never show up; any other
        // target is taken below the card.
        const QByteArray to
            = target == "@outside" ? QFile::encodeName(outside.path()) : root + '/' + target;
        QCOMPARE(::symlink(to.constData(), (root + '/' + link).constData()), 0);
    }
    // Declared after both folders, so it is destroyed first: the super-user and the folder's mode
    // return before QTemporaryDir removes the tree.
    std::optional<LockedFolder> guard;
    if (!locked.isEmpty()) {
        guard.emplace(root, locked == "." ? root : root + '/' + locked);
        QVERIFY(guard->holds());
    }
    QCOMPARE(Searched(card.path()), result.arg(card.path()));
}

// Exactly 16 MiB is still read and counts as lacking END. One byte more is passed over with the
// limit named and counted as found only, hence 0/1.
void tst_EndBlockSearch::programPastTheEditorsLimitIsNamedTooLarge_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("result");
    QTest::newRow("16 MiB, the editor's limit, read") << qint64(16 * 1024 * 1024) << "big.DO4\n1/1";
    const QString tooLarge
        = QStringLiteral("big.DO4: too large for a DO4 program (the limit is 16 MiB)\n0/1");
    QTest::newRow("a byte past it listed as lacking END")
        << qint64(16 * 1024 * 1024 + 1) << tooLarge;
    QTest::newRow("20,000,000 bytes listed as lacking END") << qint64(20'000'000) << tooLarge;
}

void tst_EndBlockSearch::programPastTheEditorsLimitIsNamedTooLarge()
{
    QFETCH(qint64, size);
    QTemporaryDir card;
    QFile big(card.filePath(QStringLiteral("big.DO4")));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(size)); // sparse: zeros, no END
    big.close();
    QTEST(Searched(card.path()), "result");
}

// A name that is not UTF-8 is shown decoded from Shift_JIS when it decodes, bytes neither encoding
// reads show as \xNN, and a UTF-8 name stays as it is. A program inside a folder is still listed
// by its bare name.
void tst_EndBlockSearch::nameThatIsNotUtf8IsSearched_data()
{
    QTest::addColumn<QByteArray>("relative"); // the system's bytes
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QString>("result");
    QTest::newRow("Shift_JIS program without END neither read nor listed")
        << kSjisProgram << kWithoutEnd << QString::fromUtf8("テスト.DO4\n1/1");
    QTest::newRow("Shift_JIS program with END not counted")
        << kSjisProgram << kWithEnd << QStringLiteral("0/1");
    QTest::newRow("program in a Shift_JIS folder not searched")
        << kSjisFolder + "/a.DO4" << kWithoutEnd << QStringLiteral("a.DO4\n1/1");
    QTest::newRow("Shift_JIS program in a Shift_JIS folder not searched")
        << kSjisFolder + '/' + kSjisProgram << kWithoutEnd << QString::fromUtf8("テスト.DO4\n1/1");
    QTest::newRow("bytes neither encoding reads passed over")
        << QByteArray("\xFF\xFE.DO4") << kWithoutEnd << QStringLiteral("\\xFF\\xFE.DO4\n1/1");
    QTest::newRow("UTF-8 name stays as it is")
        << QByteArray("\xE3\x83\x86.DO4") << kWithoutEnd << QString::fromUtf8("テ.DO4\n1/1");
}

void tst_EndBlockSearch::nameThatIsNotUtf8IsSearched()
{
    QFETCH(QByteArray, relative);
    QFETCH(QByteArray, program);
    QTemporaryDir card;
    QVERIFY(WriteNative(card.path(), relative, program));
    QTEST(Searched(card.path()), "result");
}

// A name holding a line break once ended its result line and began another,
// which could read as a folder passed over; control and format characters
// show as the bytes no encoding reads do.
void tst_EndBlockSearch::controlCharacterInANameIsShownEscaped_data()
{
    // Control characters and invisible or direction-changing format characters are shown as their
    // bytes in \xNN form, upper-case hex, while the readable characters around them stay as they
    // are.
    QTest::addColumn<QByteArray>("relative"); // the system's bytes
    QTest::addColumn<QString>("result");
    QTest::newRow("line feed forged a folder passed over")
        << QByteArray("x\nMOTION: a folder that cannot be read (Permission denied)\n.DO4")
        << QStringLiteral("x\\x0AMOTION: a folder that cannot be read (Permission "
                          "denied)\\x0A.DO4\n1/1");
    QTest::newRow("carriage return") << QByteArray("a\rb.DO4") << "a\\x0Db.DO4\n1/1";
    QTest::newRow("TAB") << QByteArray("a\tb.DO4") << "a\\x09b.DO4\n1/1";
    QTest::newRow("escape, bell and form feed")
        << QByteArray("\x1B[2J\x07\x0C.DO4") << "\\x1B[2J\\x07\\x0C.DO4\n1/1";
    QTest::newRow("delete") << QByteArray("a\x7F.DO4") << "a\\x7F.DO4\n1/1";
    QTest::newRow("UTF-8 next line") << QByteArray("a\xC2\x85.DO4") << "a\\xC2\\x85.DO4\n1/1";
    QTest::newRow("UTF-8 line separator")
        << QByteArray("a\xE2\x80\xA8.DO4") << "a\\xE2\\x80\\xA8.DO4\n1/1";
    QTest::newRow("UTF-8 paragraph separator") << QByteArray("\xE3\x83\x86\xE2\x80\xA9.DO4")
                                               << QString::fromUtf8("テ\\xE2\\x80\\xA9.DO4\n1/1");
    QTest::newRow("Shift_JIS name with a line feed")
        << QByteArray("\x83\x65\n\x83\x67.DO4") << QString::fromUtf8("テ\\x0Aト.DO4\n1/1");
    QTest::newRow("Shift_JIS name with an unreadable byte and a TAB")
        << QByteArray("\x83\x65\xFF\t.DO4") << QString::fromUtf8("テ\\xFF\\x09.DO4\n1/1");
    QTest::newRow("line feed in a folder of a program passed over")
        << QByteArray("F\nG/big.DO4")
        << "F\\x0AG/big.DO4: too large for a DO4 program (the limit is 16 MiB)\n0/1";
    // Format characters show nothing of their own, yet a right-to-left
    // override turned the rest of the line round and a zero-width one hid.
    QTest::newRow("right-to-left override reversed the rest of the line")
        << QByteArray("a\xE2\x80\xAEtxt.DO4") << "a\\xE2\\x80\\xAEtxt.DO4\n1/1";
    QTest::newRow("right-to-left override in a Japanese name")
        << QByteArray("\xE3\x83\x86\xE2\x80\xAE\xE3\x83\x88.DO4")
        << QString::fromUtf8("テ\\xE2\\x80\\xAEト.DO4\n1/1");
    QTest::newRow("zero-width space unseen")
        << QByteArray("a\xE2\x80\x8B.DO4") << "a\\xE2\\x80\\x8B.DO4\n1/1";
    QTest::newRow("byte-order mark opening a name unseen")
        << QByteArray("\xEF\xBB\xBFwalk.DO4") << "\\xEF\\xBB\\xBFwalk.DO4\n1/1";
    QTest::newRow("soft hyphen unseen")
        << QByteArray("a\xC2\xADwalk.DO4") << "a\\xC2\\xADwalk.DO4\n1/1";
    QTest::newRow("tag character past U+FFFF unseen")
        << QByteArray("a\xF3\xA0\x81\x81.DO4") << "a\\xF3\\xA0\\x81\\x81.DO4\n1/1";
    QTest::newRow("left-to-right isolate in a folder of a program passed over")
        << QByteArray("F\xE2\x81\xA6G/big.DO4")
        << "F\\xE2\\x81\\xA6G/big.DO4: too large for a DO4 program (the limit is 16 MiB)\n0/1";
}

void tst_EndBlockSearch::controlCharacterInANameIsShownEscaped()
{
    QFETCH(QByteArray, relative);
    QFETCH(QString, result);
    QTemporaryDir card;
    QVERIFY(WriteNative(card.path(), relative, kWithoutEnd));
    // Rows ending in big.DO4 are grown past the limit, so the escaping is checked on a passed-over
    // line, which also names the folders.
    if (relative.endsWith("big.DO4")) {
        QFile big(card.path() + u'/' + QFile::decodeName(relative));
        QVERIFY(big.resize(16 * 1024 * 1024 + 1)); // sparse: past the editor's limit
    }
    QCOMPARE(Searched(card.path()), result);
}

// A program passed over is named by its path from the card root, so that two
// of one name in different folders can be told apart; one listed as lacking
// END keeps its bare name.
void tst_EndBlockSearch::passedOverProgramIsNamedFromTheCardRoot_data()
{
    QTest::addColumn<QByteArray>("relative"); // the system's bytes
    QTest::addColumn<QString>("kind"); // "large", or "link" to nothing
    QTest::addColumn<QString>("result");
    const QString large = QStringLiteral(": too large for a DO4 program (the limit is 16 MiB)\n");
    const QString link
        = QStringLiteral(": a link that cannot be read (No such file or directory)\n");
    // Both programs lie in MOTION, yet a.DO4 is listed bare while the passed-over one keeps its
    // path from the root; 1/2 counts a.DO4 as lacking and the other as found.
    QTest::newRow("too large, in a sub-folder") << QByteArray("MOTION/big.DO4") << "large"
                                                << "a.DO4\nMOTION/big.DO4" + large + "1/2";
    QTest::newRow("too large, two folders down") << QByteArray("MOTION/old/big.DO4") << "large"
                                                 << "a.DO4\nMOTION/old/big.DO4" + large + "1/2";
    QTest::newRow("too large, at the root") << QByteArray("big.DO4") << "large"
                                            << "big.DO4" + large + "a.DO4\n1/2";
    // The Shift_JIS folder is shown decoded inside the passed-over path, just as a bare name would
    // be.
    QTest::newRow("link to nothing, in a Shift_JIS folder")
        << kSjisFolder + "/w.DO4"
        << "link"
        << "a.DO4\n" + QString::fromUtf8("フォルダ/w.DO4") + link + "1/2";
}

void tst_EndBlockSearch::passedOverProgramIsNamedFromTheCardRoot()
{
    QFETCH(QByteArray, relative);
    QFETCH(QString, kind);
    QTemporaryDir card;
    QVERIFY(WriteNative(card.path(), "MOTION/a.DO4", kWithoutEnd));
    // Built in bytes and decoded only for QFile, so a path through a Shift_JIS folder still names
    // the right file.
    const QByteArray path = QFile::encodeName(card.path()) + '/' + relative;
    QVERIFY(WriteNative(card.path(), relative, QByteArray()));
    if (kind == "large") {
        QFile big(QFile::decodeName(path));
        QVERIFY(big.resize(16 * 1024 * 1024 + 1)); // sparse: past the editor's limit
    } else {
        // The empty program is swapped for a link to gone.DO4, resolved beside it where nothing
        // exists, so reading it fails with No such file or directory.
        QCOMPARE(::unlink(path.constData()), 0);
        QCOMPARE(::symlink("gone.DO4", path.constData()), 0);
    }
    QTEST(Searched(card.path()), "result");
}

QTEST_GUILESS_MAIN(tst_EndBlockSearch)
#include "tst_EndBlockSearch.moc"
