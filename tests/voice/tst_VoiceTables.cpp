/*
 * Checks the two built-in table texts, RecognitionWordTable and VoiceTable, after LoadTable splits
 * them into TextGrids with kColumns cells per row and the header as row 0. Most checks compare ID
 * multisets: Ids expands written ranges, IdsWhere and AllIds collect IDs from the data rows, and
 * comparing two multisets tests both membership and repeats. File names are checked against naming
 * rules rebuilt here in RecognitionFile and VoiceFile, row order against SyllabaryKey, and the
 * loader itself against small handmade texts. The grids are loaded once in initTestCase and only
 * read after that.
 */
#include "voice/VoiceTables.h"

#include <QtTest>

#include <map>
#include <set>

using namespace VoiceTables;

// The two built-in tables, checked against the facts they were written from:
// keys, file names, kinds, mode flags, the rows known in full and the row order.
class tst_VoiceTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shapeAndHeaders();
    void rowsGivenInFull_data();
    void rowsGivenInFull();
    void recognitionIds();
    void voiceIds();
    void kinds_data();
    void kinds();
    void flags_data();
    void flags();
    void recognitionBlanksAndOutsiders();
    void recognitionFileNames();
    void voiceFileNames();
    void fileNamesUniqueIgnoringCase();
    void timesAndReadings();
    void rowOrder();
    void loader_data();
    void loader();
    void loaderKeepsFieldsAsTheyStand();

private:
    TextGrid mN;
    TextGrid mV;
};

// "1-10, 23-30, 32" as the set of IDs it names.
static std::multiset<int> Ids(const QString &ranges)
{
    // Parts are split on commas and each part on "-"; a single number gives one part, so first
    // equals last. For example "1-3, 5" gives {1, 2, 3, 5}, and an empty string gives an empty set
    // because empty parts are skipped. The multiset keeps an ID that is named twice.
    std::multiset<int> ids;
    for (const QString &part : ranges.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.trimmed().split(QLatin1Char('-'));
        const int first = ends.first().toInt();
        const int last = ends.last().toInt();
        for (int id = first; id <= last; ++id)
            ids.insert(id);
    }
    return ids;
}

struct KindList
{
    // The kind exactly as it stands in the kind cell.
    const char *kind;
    // The number of IDs the ranges name, checked against the table in kinds.
    int count;
    // Comma-separated ranges in the form Ids reads.
    const char *ids;
};

// The voice IDs of each kind.
static const KindList kVoiceKinds[] = {
    {"1", 34, "1-6, 32-53, 110-111, 113, 318-319, 482"},
    {"2", 29, "7-31, 661-664"},
    {"3", 110,
        "55-57, 60, 63-69, 71-72, 82, 91, 100-101, 107-108, 122, 127-128, 130, 134, 138, "
        "142-146, 150, 154-161, 167, 172, 174-175, 177-178, 180, 197-201, 205, 211, 245-258, "
        "308, 320, 402, 410, 439, 481, 483, 485, 517-519, 521, 525, 529-530, 537-542, 545, 549, "
        "558-561, 564-566, 569-571, 665-672, 677-678"},
    {"4", 34,
        "54, 112, 184-186, 192-193, 213-218, 220, 222-223, 228-229, 233, 238, 240-241, 243-244, "
        "263-267, 479, 554, 556-557, 673"},
    {"5", 23, "269-271, 273-280, 282-283, 288, 464, 480, 674-675, 701-705"},
    {"6", 31, "360-361, 409, 487-492, 494-495, 497-507, 528, 543, 546-548, 602-604, 678"},
    {"7", 42, "86, 382, 422, 594-595, 597, 605-632, 634-641"},
    {"8", 145,
        "102-105, 303, 305-307, 309-310, 312, 314, 316-317, 328-359, 366-381, 386-387, 391-395, "
        "398, 412-419, 421, 423-428, 433-436, 438, 457-460, 465-478, 508-509, 511, 513-516, 580, "
        "586-593, 633, 642-660, 676"},
    {"9", 70,
        "93-94, 120, 224, 289-299, 301-302, 311, 321-327, 362-363, 365, 420, 440-446, 448-456, "
        "486, 526-527, 531-535, 572-579, 581-585, 598-601"},
    {"10", 45, "801-845"},
};

// The IDs of the data rows whose `column` holds exactly `value`.
static std::multiset<int> IdsWhere(const TextGrid &table, int column, const QString &value)
{
    // Starts at 1 to skip the header, and compares whole cells, so " " and "10" never count as
    // "1".
    std::multiset<int> ids;
    for (qsizetype r = 1; r < table.size(); ++r) {
        if (table.at(r).at(column) == value)
            ids.insert(table.at(r).at(kIdColumn).toInt());
    }
    return ids;
}

// Every data row's ID, header skipped; repeats are kept, which voiceIds needs for 678.
static std::multiset<int> AllIds(const TextGrid &table)
{
    std::multiset<int> ids;
    for (qsizetype r = 1; r < table.size(); ++r)
        ids.insert(table.at(r).at(kIdColumn).toInt());
    return ids;
}

// The first data row with this ID (and file, where an ID stands twice).
static QStringList RowById(const TextGrid &table, int id, const QString &file = {})
{
    // The file cell tells apart the two rows of an ID that stands twice; with no match the result
    // is an empty list.
    for (qsizetype r = 1; r < table.size(); ++r) {
        const QStringList &row = table.at(r);
        if (row.at(kIdColumn).toInt() == id && (file.isEmpty() || row.at(kFileColumn) == file))
            return row;
    }
    return {};
}

void tst_VoiceTables::initTestCase()
{
    mN = LoadTable(RecognitionWordTable());
    mV = LoadTable(VoiceTable());
}

void tst_VoiceTables::shapeAndHeaders()
{
    // 276 lines are the header and 275 data rows; 564 lines are the header and 563 data rows.
    QCOMPARE(mN.size(), 276);
    QCOMPARE(mV.size(), 564);
    for (const TextGrid *table : {&mN, &mV}) {
        for (const QStringList &row : *table)
            QCOMPARE(row.size(), kColumns);
    }
    // The texts end without a line end, so the last rows are data rows.
    QVERIFY(!RecognitionWordTable().endsWith(QLatin1Char('\n')));
    QVERIFY(!VoiceTable().endsWith(QLatin1Char('\n')));
    QVERIFY(!mN.last().at(kIdColumn).isEmpty());
    QVERIFY(!mV.last().at(kIdColumn).isEmpty());
    // No field anywhere was split or carried a line end.
    QCOMPARE(RecognitionWordTable().count(QLatin1Char('\n')), 275);
    QCOMPARE(RecognitionWordTable().count(QLatin1Char(',')), 276 * 17);
    QCOMPARE(VoiceTable().count(QLatin1Char('\n')), 563);
    QCOMPARE(VoiceTable().count(QLatin1Char(',')), 564 * 17);
    QVERIFY(!RecognitionWordTable().contains(QLatin1Char('\r')));
    QVERIFY(!VoiceTable().contains(QLatin1Char('\r')));

    // The header must match exactly when joined back with commas.
    QCOMPARE(mN.first().join(QLatin1Char(',')),
        QStringLiteral(
            "認識語,読み,ファイル名,ID,時間,種類,自動禁止,サッカー,旗上げ,クイズ,危機一髪,"
            "じゃんけん,タイマー,ふりかけ/ふりかけ,留守番,テレビ,伝言,直接命令"));
    QCOMPARE(mV.first().join(QLatin1Char(',')),
        QStringLiteral("音声,読み,ファイル名,ID,時間,種類,自動禁止,サッカー,旗上げ,クイズ,危機一髪,"
                       "じゃんけん,タイマー,誕生,留守番,テレビ,伝言,おそうじ"));
}

void tst_VoiceTables::rowsGivenInFull_data()
{
    QTest::addColumn<bool>("voice");
    QTest::addColumn<int>("row"); // 0: anywhere in the table
    QTest::addColumn<QString>("line");
    auto add = [](const char *name, bool voice, int row, const QString &line) {
        QTest::newRow(name) << voice << row << line;
    };
    // The first three data rows are the control rows: kind -1, reading 1 to 3, time 0 and a file
    // cell equal to the ID.
    add("remote", false, 1, QStringLiteral("リモート接続,1,901,901,0,-1,1,,,,,,,,,,,1"));
    add("log record", false, 2, QStringLiteral("サーボログ採取,2,902,902,0,-1,1,,,,,,,,,,,1"));
    add("log replay", false, 3, QStringLiteral("サーボログ再生,3,903,903,0,-1,1,,,,,,,,,,,1"));
    add("first word", false, 4, QStringLiteral("あいこ,あいこ,NF222.wav,222,3,,1,,,,,1,,,,,,"));
    add("two digits", false, 0, QStringLiteral("もしもし,もしもし,NF01.wav,1,3,1,,,,,,,,,,,,1"));
    // ID 202 carries the file NF200-2.wav rather than a name built from its ID.
    add("NF200-2", false, 0,
        QStringLiteral(
            "充電だいじょうぶ？,じゅうでんだいじょうぶ？,NF200-2.wav,202,4,10,,,,,,,,,,,,1"));
    // The single blanks in columns 6 and 9 are kept as they stand, not trimmed.
    add("blanks", false, 0, QStringLiteral("止まれ,とまれ,NF51.wav,51,3,, ,,, ,,,,,,,,"));
    add("voice first", true, 1,
        QStringLiteral("ああ良かった,ああよかった,670.wav,670,3,3,,,,,,,,,,,,"));
    add("three digits", true, 0, QStringLiteral("いいよ,いいよ,067.wav,67,2,3,,,,,,,,,,,,"));
    add("suffix", true, 0, QStringLiteral("はいはい,はいはい,001a1.wav,1,3,1,,,,,,,,,,,,"));
    // Voice ID 201 points into the Ninshiki folder, at recognition file NF255.
    add("Ninshiki", true, 0,
        QStringLiteral("なんでやねん,なんでやねん,Ninshiki\\NF255.wav,201,3,3,,,,,,,,,,,,"));
    add("song", true, 0,
        QStringLiteral(
            "ロル参上の歌,ろるさんじょうのうた,Music\\rorusanjo.wav,704,29,5,,,,,,,,,,,,"));
    // Row 519 is the first English row; from here to the last row every row is kind 10.
    add("first English", true, 519,
        QStringLiteral("About 34 cm,英語 About thirty four centi meter,english\\roru_selif_29.wav,"
                       "829,4,10,,,,,,,,,,,,"));
    add("last", true, 563,
        QStringLiteral("You are welcome,英語 You are "
                       "welcome,english\\roru_selif_17.wav,817,3,10,,,,,,,,,,,,"));
}

void tst_VoiceTables::rowsGivenInFull()
{
    QFETCH(bool, voice);
    QFETCH(int, row);
    QFETCH(QString, line);
    const TextGrid &table = voice ? mV : mN;
    QStringList lines;
    for (const QStringList &cells : table)
        lines.append(cells.join(QLatin1Char(',')));
    // A positive row number must hold exactly this line; 0 means the line appears exactly once
    // anywhere.
    if (row > 0)
        QCOMPARE(lines.at(row), line);
    else
        QCOMPARE(lines.count(line), 1);
}

void tst_VoiceTables::recognitionIds()
{
    // The ranges leave out 43, 214, 269 and 274 and add up to 42 + 170 + 54 + 4 + 2 + 3 = 275, the
    // number of data rows.
    QCOMPARE(AllIds(mN), Ids(QStringLiteral("1-42, 44-213, 215-268, 270-273, 275-276, 901-903")));
}

void tst_VoiceTables::voiceIds()
{
    // Every ID stands in exactly one kind list; 678 stands in two rows.
    std::multiset<int> expected;
    // The struct's three fields are bound by name; count is checked in kinds.
    for (const auto &[kind, count, ids] : kVoiceKinds) {
        const auto kindIds = Ids(QString::fromUtf8(ids));
        expected.insert(kindIds.begin(), kindIds.end());
    }
    // 678 ends the ranges of both kind 3 and kind 6, so it is counted twice.
    QCOMPARE(int(expected.count(678)), 2);
    QCOMPARE(AllIds(mV), expected);
    // The kind counts add up to 34 + 29 + 110 + 34 + 23 + 31 + 42 + 145 + 70 + 45 = 563, one for
    // each data row.
    QCOMPARE(int(expected.size()), 563);
    // The two 678 rows are told apart by file: 678.wav is kind 3, 679.wav is kind 6.
    QCOMPARE(RowById(mV, 678, QStringLiteral("678.wav")).at(kKindColumn), QStringLiteral("3"));
    QCOMPARE(RowById(mV, 678, QStringLiteral("679.wav")).at(kKindColumn), QStringLiteral("6"));
}

void tst_VoiceTables::kinds_data()
{
    QTest::addColumn<bool>("voice");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("ids");
    QTest::newRow("words -1") << false << "-1" << 3 << "901-903";
    QTest::newRow("words 1") << false << "1" << 35 << "1-10, 23-30, 32-41, 206-208, 239-241, 252";
    QTest::newRow("words 2") << false << "2" << 11 << "11-21";
    QTest::newRow("words 3")
        << false << "3" << 59
        << "22, 42, 55, 87-110, 118-121, 195, 217-219, 232-234, 236-238, 247-249, "
           "255-256, 258-259, 262-268, 270-273";
    QTest::newRow("words 4") << false << "4" << 8 << "111-117, 122";
    QTest::newRow("words 5") << false << "5" << 7 << "123-129";
    QTest::newRow("words 6") << false << "6" << 7 << "209-213, 251, 257";
    QTest::newRow("words 7") << false << "7" << 24 << "56-73, 75-76, 79-80, 175-176";
    QTest::newRow("words 8") << false << "8" << 34 << "86, 142-145, 160-174, 177-187, 192-194";
    QTest::newRow("words 9") << false << "9" << 29
                             << "84-85, 130-141, 146-153, 188-191, 198, 260-261";
    QTest::newRow("words 10") << false << "10" << 8 << "199-205, 276";
    // An empty kind is matched as the value "", and the twelve recognition counts add up to the
    // 275 data rows.
    QTest::newRow("words none")
        << false << "" << 50
        << "31, 44-54, 74, 77-78, 81-83, 154-159, 196-197, 215-216, 220-231, 235, "
           "242-246, 250, 253-254, 275";
    for (const auto &[kind, count, ids] : kVoiceKinds)
        QTest::addRow("phrases %s", kind)
            << true << QString::fromUtf8(kind) << count << QString::fromUtf8(ids);
    // Every voice row has a kind, and Ids of "" is the empty set.
    QTest::newRow("phrases none") << true << "" << 0 << "";
}

void tst_VoiceTables::kinds()
{
    QFETCH(bool, voice);
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(QString, ids);
    const auto found = IdsWhere(voice ? mV : mN, kKindColumn, kind);
    QCOMPARE(int(found.size()), count);
    QCOMPARE(found, Ids(ids));
}

void tst_VoiceTables::flags_data()
{
    QTest::addColumn<bool>("voice");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("ids");
    QTest::newRow("words 6 auto ban")
        << false << 6 << 58
        << "44-46, 49-50, 54, 81-82, 84-85, 146-147, 150-164, 166-168, "
           "170-172, 178-181, 186-192, 198, 215-216, 220-224, 254, "
           "260-261, 901-903";
    QTest::newRow("words 7 soccer")
        << false << 7 << 31 << "49-50, 54, 56-70, 81-82, 160-164, 166-168, 178-179, 254";
    QTest::newRow("words 8 flags")
        << false << 8 << 20 << "44-46, 49-50, 54, 160-164, 166-168, 180-181, 215, 223-224, 254";
    QTest::newRow("words 9 quiz") << false << 9 << 17
                                  << "49-50, 54, 160-164, 166-168, 170-172, 215-216, 254";
    QTest::newRow("words 10 barrel") << false << 10 << 9 << "160-164, 166-168, 192";
    QTest::newRow("words 11 janken") << false << 11 << 9 << "49-50, 54, 186-187, 220-222, 254";
    QTest::newRow("words 12 timer") << false << 12 << 14 << "49-50, 54, 150-159, 254";
    QTest::newRow("words 13 furikake")
        << false << 13 << 14 << "44-46, 49-50, 54, 84-85, 146-147, 215, 223-224, 254";
    QTest::newRow("words 14 house") << false << 14 << 7 << "37-38, 95, 188-191";
    QTest::newRow("words 15 tv") << false << 15 << 12 << "130-141";
    QTest::newRow("words 16 message")
        << false << 16 << 21 << "49-50, 54, 104-116, 122, 198, 254, 260-261";
    QTest::newRow("words 17 command")
        << false << 17 << 192
        << "1-30, 32-42, 55-73, 75-76, 79-80, 86-145, 148-149, 165, 169, "
           "173-177, 182-185, 193-195, 199-213, 217, 232-234, 236-241, "
           "247-253, 255-259, 262-268, 270-273, 276, 901-903";
    // No voice row sets the column 6 flag.
    QTest::newRow("phrases 6 auto ban") << true << 6 << 0 << "";
    QTest::newRow("phrases 7 soccer")
        << true << 7 << 16 << "12, 15, 103-105, 334, 343, 351, 358, 380-381, 391-394, 661";
    QTest::newRow("phrases 8 flags") << true << 8 << 7 << "12, 312, 331, 340, 348, 356, 395";
    QTest::newRow("phrases 9 quiz")
        << true << 9 << 31 << "13, 335, 344, 352, 372-378, 633, 642-660";
    QTest::newRow("phrases 10 barrel") << true << 10 << 9 << "332, 341, 349, 357, 457-460, 464";
    QTest::newRow("phrases 11 janken")
        << true << 11 << 13 << "13, 433-436, 438, 508-509, 511, 513-516";
    QTest::newRow("phrases 12 timer")
        << true << 12 << 42 << "12, 321-327, 362-363, 533-535, 572-595, 597-601";
    QTest::newRow("phrases 13 birthday") << true << 13 << 38 << "318-319, 605-632, 634-641";
    QTest::newRow("phrases 14 house") << true << 14 << 37
                                      << "11, 16, 40-43, 49-54, 93-94, 100, 308, 440-446, 448-456, "
                                         "527-529, 531-532";
    QTest::newRow("phrases 15 tv") << true << 15 << 14 << "11, 289-299, 301-302";
    QTest::newRow("phrases 16 message") << true << 16 << 4 << "13, 218, 224, 486";
    QTest::newRow("phrases 17 cleaning")
        << true << 17 << 15 << "12, 16, 105, 107-108, 110-113, 122, 311, 316-317, 320, 420";
}

void tst_VoiceTables::flags()
{
    QFETCH(bool, voice);
    QFETCH(int, column);
    QFETCH(int, count);
    QFETCH(QString, ids);
    const TextGrid &table = voice ? mV : mN;
    // A flag is set only by the exact text "1".
    const auto found = IdsWhere(table, column, QStringLiteral("1"));
    QCOMPARE(int(found.size()), count);
    QCOMPARE(found, Ids(ids));
    // The other cells of a flag column are empty, apart from the word table's
    // four blanks checked below.
    for (qsizetype r = 1; r < table.size(); ++r) {
        const QString &cell = table.at(r).at(column);
        QVERIFY2(cell.isEmpty() || cell == "1" || (!voice && cell == " "), qPrintable(cell));
    }
}

void tst_VoiceTables::recognitionBlanksAndOutsiders()
{
    // Exactly four flag cells hold a single blank.
    std::set<std::pair<int, int>> blanks;
    for (qsizetype r = 1; r < mN.size(); ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const QString &cell = mN.at(r).at(c);
            // Every cell from kAutoBanColumn onward may hold only "", "1" or a single blank.
            if (c >= kAutoBanColumn)
                QVERIFY2(cell.isEmpty() || cell == "1" || cell == " ", qPrintable(cell));
            if (cell == " ")
                blanks.insert({mN.at(r).at(kIdColumn).toInt(), c});
        }
    }
    // Pairs of (ID, column): row 51 holds the blanks of the "blanks" row in rowsGivenInFull, and
    // rows 165 and 216 hold one each in column 8.
    const std::set<std::pair<int, int>> expected {{51, 6}, {51, 9}, {165, 8}, {216, 8}};
    QCOMPARE(blanks, expected);

    std::multiset<int> outsiders;
    for (qsizetype r = 1; r < mN.size(); ++r) {
        const QStringList &row = mN.at(r);
        bool flagged = false;
        // A blank does not count as a flag, so row 51, which holds only blanks, is an outsider.
        for (int c = kAutoBanColumn; c <= kLastModeColumn; ++c)
            flagged = flagged || row.at(c) == "1";
        if (row.at(kKindColumn).isEmpty() && !flagged)
            outsiders.insert(row.at(kIdColumn).toInt());
    }
    QCOMPARE(outsiders,
        Ids(QStringLiteral(
            "31, 47-48, 51-53, 74, 77-78, 83, 196-197, 225-231, 235, 242-246, 275")));
    // 26 of the 50 rows without a kind carry no flag; the other 24 have at least one.
    QCOMPARE(int(outsiders.size()), 26);
}

// The file name a recognition ID must carry, written from the naming rule.
static QString RecognitionFile(int id)
{
    // Control IDs 901 to 903 use the bare ID with no extension.
    if (id >= 901)
        return QString::number(id);
    if (id == 202)
        return QStringLiteral("NF200-2.wav");
    // The ID is padded to at least two digits: 9 gives NF09.wav, 200 gives NF200.wav.
    return QStringLiteral("NF%1.wav").arg(id, 2, 10, QLatin1Char('0'));
}

void tst_VoiceTables::recognitionFileNames()
{
    for (qsizetype r = 1; r < mN.size(); ++r) {
        const int id = mN.at(r).at(kIdColumn).toInt();
        QCOMPARE(mN.at(r).at(kFileColumn), RecognitionFile(id));
    }
    QCOMPARE(RowById(mN, 9).at(kFileColumn), QStringLiteral("NF09.wav"));
    QCOMPARE(RowById(mN, 200).at(kFileColumn), QStringLiteral("NF200.wav"));
}

// The file name a voice ID must carry (the second 678 row aside).
static QString VoiceFile(int id)
{
    // Names that follow no rule, looked up before any rule is applied.
    static const std::map<int, QString> exceptions {{1, "001a1.wav"}, {19, "019b.wav"},
        {91, "091_B.wav"}, {57, "N11.wav"}, {86, "86.wav"}, {603, "604a.wav"},
        {201, "Ninshiki\\NF255.wav"}, {701, "Music\\hagemashi.wav"}, {702, "Music\\isogashii.wav"},
        {703, "Music\\osouji.wav"}, {704, "Music\\rorusanjo.wav"}, {705, "Music\\timer.wav"}};
    if (const auto it = exceptions.find(id); it != exceptions.end())
        return it->second;
    // IDs 801 to 845 become english\roru_selif_01.wav to _45.wav, numbered from id - 800.
    if (id >= 801)
        return QStringLiteral("english\\roru_selif_%1.wav").arg(id - 800, 2, 10, QLatin1Char('0'));
    // IDs in a take the suffix "a", in b the suffix "b", and 372 the suffix "s"; the sets are
    // disjoint.
    const std::set<int> a {107, 108, 111, 112, 113, 122, 414, 416, 418, 450, 452, 455, 491};
    const std::set<int> b {324, 325, 326, 327, 451, 453, 454, 468, 604};
    QString letter;
    if (a.count(id))
        letter = QStringLiteral("a");
    else if (b.count(id))
        letter = QStringLiteral("b");
    else if (id == 372)
        letter = QStringLiteral("s");
    // Below 100 the number is padded to three digits, so 67 gives 067.wav; 100 and above are
    // written as they are.
    const QString number
        = id < 100 ? QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0')) : QString::number(id);
    return number + letter + QStringLiteral(".wav");
}

void tst_VoiceTables::voiceFileNames()
{
    int secondRows = 0;
    for (qsizetype r = 1; r < mV.size(); ++r) {
        const int id = mV.at(r).at(kIdColumn).toInt();
        const QString &file = mV.at(r).at(kFileColumn);
        // VoiceFile(678) gives 678.wav, so the second 678 row is skipped here and counted instead.
        if (id == 678 && file == QLatin1String("679.wav")) {
            ++secondRows;
            continue;
        }
        QCOMPARE(file, VoiceFile(id));
    }
    QCOMPARE(secondRows, 1);
    // The last row is English number 17, so the English rows are not in ID order.
    QCOMPARE(mV.at(563).at(kFileColumn), QStringLiteral("english\\roru_selif_17.wav"));
    QCOMPARE(RowById(mV, 801).at(kFileColumn), QStringLiteral("english\\roru_selif_01.wav"));
    QCOMPARE(RowById(mV, 845).at(kFileColumn), QStringLiteral("english\\roru_selif_45.wav"));
}

void tst_VoiceTables::fileNamesUniqueIgnoringCase()
{
    for (const TextGrid *table : {&mN, &mV}) {
        QSet<QString> seen;
        for (qsizetype r = 1; r < table->size(); ++r) {
            // Names are lowercased before comparing, because a card lookup matches names in any
            // letter case, as the card tests show.
            const QString name = table->at(r).at(kFileColumn).toLower();
            QVERIFY2(!seen.contains(name), qPrintable(name));
            seen.insert(name);
        }
    }
}

static bool IsKana(QChar c)
{
    // The hiragana range U+3041..U+3096 and the katakana range U+30A1..U+30FC, which includes the
    // long-vowel mark.
    return (c >= QChar(0x3041) && c <= QChar(0x3096)) || (c >= QChar(0x30A1) && c <= QChar(0x30FC));
}

void tst_VoiceTables::timesAndReadings()
{
    for (qsizetype r = 1; r < mN.size(); ++r) {
        const QStringList &row = mN.at(r);
        const int time = row.at(kTimeColumn).toInt();
        // The three control rows take time 0 and readings "1", "2" and "3" in row order.
        if (r <= 3) {
            QCOMPARE(time, 0);
            QCOMPARE(row.at(kReadingColumn), QString::number(r));
            continue;
        }
        QVERIFY2(time >= 2 && time <= 4, qPrintable(row.join(',')));
        QVERIFY2(IsKana(row.at(kReadingColumn).at(0)), qPrintable(row.join(',')));
        QVERIFY(!row.at(kWordColumn).isEmpty());
    }
    for (qsizetype r = 1; r < mV.size(); ++r) {
        const QStringList &row = mV.at(r);
        const int id = row.at(kIdColumn).toInt();
        const int time = row.at(kTimeColumn).toInt();
        QVERIFY(!row.at(kWordColumn).isEmpty());
        // IDs 701 to 705 run 29 to 36; all other voice rows run 1 to 13.
        if (id >= 701 && id <= 705)
            QVERIFY2(time >= 29 && time <= 36, qPrintable(row.join(',')));
        else
            QVERIFY2(time >= 1 && time <= 13, qPrintable(row.join(',')));
        const QString &reading = row.at(kReadingColumn);
        // English readings start with the three characters "英語 " and spell numbers as words, so no
        // digit may appear.
        if (id >= 801) {
            QVERIFY2(reading.startsWith(QStringLiteral("英語 ")), qPrintable(reading));
            QVERIFY2(!reading.contains(QRegularExpression("[0-9]")), qPrintable(reading));
        } else {
            QVERIFY2(IsKana(reading.at(0)), qPrintable(reading));
        }
    }
}

// A reading as the syllabary orders it: katakana as hiragana, voiced and small
// kana as their plain kana, the long-vowel mark as the vowel it lengthens,
// everything else left out.
static QString SyllabaryKey(const QString &reading)
{
    // small and large match index by index, so a small kana maps to the large kana at the same
    // position.
    static const QString small = QStringLiteral("ぁぃぅぇぉっゃゅょゎ");
    static const QString large = QStringLiteral("あいうえおつやゆよわ");
    // Each string is one vowel line of the syllabary; the blanks hold the places of the absent
    // kana so the positions line up.
    static const QStringList rows {QStringLiteral("あかさたなはまやらわ"),
        QStringLiteral("いきしちにひみ り"), QStringLiteral("うくすつぬふむゆる"),
        QStringLiteral("えけせてねへめ れ"), QStringLiteral("おこそとのほもよろを")};
    static const QString vowels = QStringLiteral("あいうえお");
    QString key;
    for (QChar c : reading) {
        // Katakana sits 0x60 above the matching hiragana, so subtracting 0x60 converts it.
        if (c >= QChar(0x30A1) && c <= QChar(0x30F6))
            c = QChar(c.unicode() - 0x60);
        if (c == QChar(0x30FC)) {
            // The mark appends the vowel of the line holding the previous key character: "ラー"
            // gives "ら" then "あ"; a mark at the start of the key is dropped.
            for (int v = 0; v < rows.size() && !key.isEmpty(); ++v) {
                if (rows.at(v).contains(key.back())) {
                    key.append(vowels.at(v));
                    break;
                }
            }
            continue;
        }
        // NFD splits a voiced kana into its base and a combining mark and keeps only the base, so
        // "が" counts as "か".
        c = QString(c).normalized(QString::NormalizationForm_D).at(0);
        if (const qsizetype i = small.indexOf(c); i >= 0)
            c = large.at(i);
        // Anything outside the hiragana range, such as punctuation, blanks or ASCII, is left out
        // of the key.
        if (c >= QChar(0x3041) && c <= QChar(0x3096))
            key.append(c);
    }
    return key;
}

void tst_VoiceTables::rowOrder()
{
    QCOMPARE(mN.at(1).at(kIdColumn), QStringLiteral("901"));
    QCOMPARE(mN.at(2).at(kIdColumn), QStringLiteral("902"));
    QCOMPARE(mN.at(3).at(kIdColumn), QStringLiteral("903"));
    // Starts at 5 so that the first word row, row 4, is compared only with the rows after it and
    // not with control row 3.
    for (qsizetype r = 5; r < mN.size(); ++r) {
        const QString before = SyllabaryKey(mN.at(r - 1).at(kReadingColumn));
        const QString after = SyllabaryKey(mN.at(r).at(kReadingColumn));
        QVERIFY2(before <= after, qPrintable(before + " > " + after));
    }
    // Voice rows 1 to 518 are in syllabary order; the English rows after them are ordered
    // separately.
    for (qsizetype r = 2; r <= 518; ++r) {
        const QString before = SyllabaryKey(mV.at(r - 1).at(kReadingColumn));
        const QString after = SyllabaryKey(mV.at(r).at(kReadingColumn));
        QVERIFY2(before <= after, qPrintable(before + " > " + after));
    }
    for (qsizetype r = 519; r < mV.size(); ++r)
        QCOMPARE(mV.at(r).at(kKindColumn), QStringLiteral("10"));
    for (qsizetype r = 520; r < mV.size(); ++r) {
        // mid(3) drops the "英語 " prefix, and the English words are compared ignoring case.
        const QString before = mV.at(r - 1).at(kReadingColumn).mid(3);
        const QString after = mV.at(r).at(kReadingColumn).mid(3);
        QVERIFY2(
            before.compare(after, Qt::CaseInsensitive) <= 0, qPrintable(before + " > " + after));
    }
}

void tst_VoiceTables::loader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("lastRowFirstCell");
    // LF, CR LF and a lone CR all end a line, giving the same three rows.
    QTest::newRow("LF") << "h\na,b\nc" << 3 << "c";
    QTest::newRow("CR LF") << "h\r\na,b\r\nc" << 3 << "c";
    QTest::newRow("CR") << "h\ra,b\rc" << 3 << "c";
    // A final line end adds an empty row, padded to kColumns like any other.
    QTest::newRow("trailing line end adds an empty row") << "h\na\n" << 3 << "";
}

void tst_VoiceTables::loader()
{
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(QString, lastRowFirstCell);
    const TextGrid grid = LoadTable(text);
    QCOMPARE(grid.size(), rows);
    // Every row is padded to kColumns, even a one-cell header such as "h".
    for (const QStringList &row : grid)
        QCOMPARE(row.size(), kColumns);
    QCOMPARE(grid.last().first(), lastRowFirstCell);
}

void tst_VoiceTables::loaderKeepsFieldsAsTheyStand()
{
    QStringList fields;
    for (int i = 0; i < 20; ++i)
        fields.append(QStringLiteral(" f%1 ").arg(i));
    // The first line has 20 fields, more than kColumns, and the second has 3, fewer.
    const TextGrid grid = LoadTable(fields.join(QLatin1Char(',')) + QStringLiteral("\nshort, ,"));
    // Extra fields are dropped, and the blanks around each kept field stay as they stand.
    QCOMPARE(grid.at(0), fields.mid(0, kColumns));
    // "short, ," gives "short", a blank and an empty cell, and padding supplies further empty
    // cells.
    QCOMPARE(grid.at(1).mid(0, 4), (QStringList {"short", " ", "", ""}));
}

QTEST_GUILESS_MAIN(tst_VoiceTables)
#include "tst_VoiceTables.moc"
