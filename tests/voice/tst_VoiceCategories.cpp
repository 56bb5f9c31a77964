/*
 * Loads the two built-in tables once and checks SelectRows, which lists the rows of one table that
 * fall in a category, together with the captions each category shows. Table number 0
 * (kRecognitionTable) reads the recognition words, and the tests expect any other number to behave
 * like the voice table. A row's membership comes from its kind cell and its mode-flag cells, each
 * matched as a whole text. The expected counts are fixed numbers taken from the current table
 * texts, so a change to a table means updating rowCounts_data and firstRows_data.
 */
#include "voice/VoiceCategories.h"

#include <QtTest>

using namespace VoiceCategories;
using VoiceTables::TextGrid;

// Which rows of the built-in tables each of the 23 categories lists, and the
// captions that change with the table.
class tst_VoiceCategories : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowCounts_data();
    void rowCounts();
    void firstRows_data();
    void firstRows();
    void controlRowsOnlyUnderDirectCommand();
    void rowInSeveralCategories();
    void cellsMatchOnlyAsWholeTexts();
    void unknownCategoryListsNothing();
    void captions_data();
    void captions();

private:
    // Grid of the recognition word table.
    TextGrid mN;
    // Grid of the voice table; both grids are only read after initTestCase.
    TextGrid mV;
};

void tst_VoiceCategories::initTestCase()
{
    mN = VoiceTables::LoadTable(VoiceTables::RecognitionWordTable());
    mV = VoiceTables::LoadTable(VoiceTables::VoiceTable());
}

void tst_VoiceCategories::rowCounts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("recognition");
    QTest::addColumn<int>("voice");
    // One {recognition, voice} pair per category, in index order; the 563 in the last pair equals
    // all 564 lines of the voice table minus its header.
    const int counts[kCount][2] = {{35, 34}, {11, 29}, {59, 110}, {8, 34}, {7, 23}, {7, 31},
        {24, 42}, {34, 145}, {29, 70}, {8, 45}, {31, 16}, {20, 7}, {17, 31}, {9, 9}, {9, 13},
        {14, 42}, {14, 38}, {7, 37}, {12, 14}, {21, 4}, {192, 15}, {26, 0}, {272, 563}};
    for (int type = 0; type < kCount; ++type) {
        QTest::addRow("category %d", type) << type << counts[type][0] << counts[type][1];
    }
}

void tst_VoiceCategories::rowCounts()
{
    QFETCH(int, type);
    QFETCH(int, recognition);
    QFETCH(int, voice);
    QCOMPARE(SelectRows(mN, kRecognitionTable, type).size(), recognition);
    QCOMPARE(SelectRows(mV, kVoiceTable, type).size(), voice);
    // Any table number but 0 is the voice table.
    QCOMPARE(SelectRows(mV, 2, type).size(), voice);
    for (const ListRow &row : SelectRows(mV, kVoiceTable, type)) {
        QVERIFY(!row.text.isEmpty());
        // The tag is the row's file cell, as firstRows shows with "NF23.wav", and no listed voice
        // row may have it empty.
        QVERIFY(!row.tag.isEmpty());
    }
}

void tst_VoiceCategories::firstRows_data()
{
    QTest::addColumn<bool>("voice");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("calling") << false << 0 << QStringList {"あいさつして"}
                             << QStringList {"NF23.wav"};
    QTest::newRow("all words") << false << kAll << QStringList {"あいこ"}
                               << QStringList {"NF222.wav"};
    // Category 20 begins with the three control rows, whose tags are bare numbers with no file
    // extension.
    QTest::newRow("direct command")
        << false << 20 << QStringList {"リモート接続", "サーボログ採取", "サーボログ再生"}
        << QStringList {"901", "902", "903"};
    QTest::newRow("all phrases") << true << kAll << QStringList {"ああ良かった"}
                                 << QStringList {"670.wav"};
    // The tag keeps the table's backslash form, "english\roru_selif_29.wav".
    QTest::newRow("English") << true << 9 << QStringList {"About 34 cm"}
                             << QStringList {"english\\roru_selif_29.wav"};
}

void tst_VoiceCategories::firstRows()
{
    QFETCH(bool, voice);
    QFETCH(int, type);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, tags);
    const QList<ListRow> rows
        = SelectRows(voice ? mV : mN, voice ? kVoiceTable : kRecognitionTable, type);
    // Only the first rows of each list are checked, so the list may run longer than the expected
    // texts.
    QVERIFY(rows.size() >= texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QCOMPARE(rows.at(i).text, texts.at(i));
        QCOMPARE(rows.at(i).tag, tags.at(i));
    }
}

void tst_VoiceCategories::controlRowsOnlyUnderDirectCommand()
{
    const QStringList controlTags {"901", "902", "903"};
    for (int type = 0; type < kCount; ++type) {
        int found = 0;
        for (const ListRow &row : SelectRows(mN, kRecognitionTable, type))
            found += controlTags.contains(row.tag) ? 1 : 0;
        // The control rows appear exactly three times under category 20 and nowhere else, the
        // all-rows category included.
        QCOMPARE(found, type == 20 ? 3 : 0);
    }
}

void tst_VoiceCategories::rowInSeveralCategories()
{
    // "遊ぼう": kind 8 with the flags of columns 6 to 10.
    auto listed = [this](int type) {
        for (const ListRow &row : SelectRows(mN, kRecognitionTable, type)) {
            if (row.text == QStringLiteral("遊ぼう"))
                return true;
        }
        return false;
    };
    for (int type = 0; type < kCount; ++type) {
        // Kind 8 gives category 7, and flag columns 7 to 10 give categories 10 to 13; column 6
        // gives no category of its own.
        const bool expected = type == 7 || (type >= 10 && type <= 13) || type == kAll;
        QVERIFY2(listed(type) == expected, qPrintable(QString::number(type)));
    }
}

void tst_VoiceCategories::cellsMatchOnlyAsWholeTexts()
{
    // A blank is neither a flag nor empty; "10" is not kind "1"; a kind "-1"
    // row with a blank flag falls outside "other".
    const TextGrid table
        = VoiceTables::LoadTable(QStringLiteral("header\n"
                                                "blank flag,,a.wav,1,3,, ,,, ,,,,,,,,\n"
                                                "kind ten,,b.wav,2,3,10,,,,,,,,,,,,\n"
                                                "soccer,,c.wav,3,3,,,1,,,,,,,,,,\n"
                                                "control,,d,4,0,-1,,,,,,,,,,,,\n"
                                                "auto ban only,,e.wav,5,3,,1,,,,,,,,,,,"));
    // Lists texts through kVoiceTable, so this handmade grid is read as the voice table.
    auto texts = [&table](int type) {
        QStringList t;
        for (const ListRow &row : SelectRows(table, kVoiceTable, type))
            t.append(row.text);
        return t;
    };
    // Category 0 is empty because "10" does not match kind "1".
    QCOMPARE(texts(0), QStringList {});
    // Kind "10" lands in category 9, one below its number.
    QCOMPARE(texts(9), QStringList {"kind ten"});
    // The flag in column 7 puts "soccer" in category 10.
    QCOMPARE(texts(10), QStringList {"soccer"});
    // Category 12 comes from column 9, where only a single blank stands, and a blank is not a
    // flag.
    QCOMPARE(texts(12), QStringList {});
    // Only the row with no kind and only blank flags is "other"; the control row (kind -1) and the
    // row with only column 6 set stay out.
    QCOMPARE(texts(kOther), QStringList {"blank flag"});
    // The all-rows category lists all five rows, the control row included.
    QCOMPARE(texts(kAll).size(), 5);
}

void tst_VoiceCategories::unknownCategoryListsNothing()
{
    // Both -1 and kCount fall just outside the category range and give empty lists.
    QVERIFY(SelectRows(mN, kRecognitionTable, -1).isEmpty());
    QVERIFY(SelectRows(mN, kRecognitionTable, kCount).isEmpty());
}

void tst_VoiceCategories::captions_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("recognition");
    QTest::addColumn<QString>("voice");
    // Each row gives a member's creation caption, its recognition-table caption and its
    // voice-table caption, which can differ.
    QTest::newRow("0") << 0 << "呼びかけ"
                       << "呼びかけ"
                       << "呼びかけ";
    QTest::newRow("4") << 4 << "天気"
                       << "天気"
                       << "歌/天気";
    QTest::newRow("5") << 5 << "ロボット"
                       << "ロボット"
                       << "ロボット/状態";
    QTest::newRow("6") << 6 << "アクション"
                       << "アクション"
                       << "誕生/アクション";
    QTest::newRow("9") << 9 << "状態"
                       << "状態"
                       << "英語";
    QTest::newRow("13") << 13 << "ロル危機一髪"
                        << "ロル危機一髪"
                        << "ロル危機一髪";
    QTest::newRow("16") << 16 << "ふりかけ/お掃除"
                        << "ふりかけ/お掃除"
                        << "誕生";
    QTest::newRow("18") << 18 << "テレビ操作"
                        << "テレビ操作"
                        << "テレビ操作";
    // Member 20 has three different captions, one for creation and one for each table.
    QTest::newRow("20") << 20 << "お掃除"
                        << "直接命令"
                        << "おそうじ";
    QTest::newRow("21") << 21 << "その他"
                        << "その他"
                        << "プレイリスト";
    QTest::newRow("22") << 22 << "すべて"
                        << "すべて"
                        << "すべて";
}

void tst_VoiceCategories::captions()
{
    QFETCH(int, member);
    QFETCH(QString, created);
    QFETCH(QString, recognition);
    QFETCH(QString, voice);
    // CreationCaption takes no table, unlike TableCaption.
    QCOMPARE(CreationCaption(member), created);
    QCOMPARE(TableCaption(member, kRecognitionTable), recognition);
    QCOMPARE(TableCaption(member, kVoiceTable), voice);
}

QTEST_GUILESS_MAIN(tst_VoiceCategories)
#include "tst_VoiceCategories.moc"
