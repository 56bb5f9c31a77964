/*
 * Checks how MemMapRow::From splits one memory-map line into address, size and name, and that
 * MemMapRow::Color alternates by row index. One test parses every line that LoadMemMap puts into
 * the shared globals and checks table order and field shapes. A data-driven test feeds single
 * lines, including a lower-case address, a missing name and an empty line. The last test pins the
 * two colours.
 */
#include "cardtools/MemMapRow.h"
#include "common/Common.h"

#include <QtTest>

// Rows of the memory-map window, made from the controller's memory map.
class tst_MemMapRow : public QObject
{
    Q_OBJECT

private slots:
    void theMapGivesItsRowsInTableOrder();
    void row_data();
    void row();
    void rowColoursAlternate();
};

void tst_MemMapRow::theMapGivesItsRowsInTableOrder()
{
    Common::ResetGlobals();
    // ResetGlobals comes first so that MemMapLines is filled into fresh global state before it is
    // counted.
    Common::LoadMemMap();
    const QStringList &lines = Common::G().MemMapLines;
    QCOMPARE(lines.size(), 375);
    QList<MemMapRow> rows;
    for (const QString &line : lines)
        rows.append(MemMapRow::From(line));
    QCOMPARE(rows.at(0).address, QStringLiteral("0010"));
    QCOMPARE(rows.at(0).size, QStringLiteral("2"));
    QCOMPARE(rows.at(0).name, QStringLiteral("Revision"));
    QCOMPARE(rows.at(1).name, QStringLiteral("ServoEnable"));
    // Row 2 holds 0084 and row 3 holds 0080, so the rows keep the table's order and are not sorted
    // by address.
    QCOMPARE(rows.at(2).address, QStringLiteral("0084"));
    QCOMPARE(rows.at(3).address, QStringLiteral("0080"));
    const auto flag = std::find_if(rows.cbegin(), rows.cend(),
        [](const MemMapRow &r) { return r.address == QLatin1String("0FF0"); });
    QVERIFY(flag != rows.cend());
    QCOMPARE(flag->size, QStringLiteral("1"));
    QCOMPARE(flag->name, QStringLiteral("Flag Character Setting"));
    // Every row must have a four-character address, a size of 1, 2 or 4, and a non-empty name.
    for (const MemMapRow &r : rows) {
        QCOMPARE(r.address.size(), 4);
        QVERIFY(r.size == QLatin1String("1") || r.size == QLatin1String("2")
            || r.size == QLatin1String("4"));
        QVERIFY(!r.name.isEmpty());
    }
}

void tst_MemMapRow::row_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("name");
    QTest::newRow("entry") << "0x0FF0,1,Flag Character Setting"
                           << "0FF0"
                           << "1"
                           << "Flag Character Setting";
    // The 0x prefix is dropped and the address is upper-cased, so 0x0ff1 gives 0FF1.
    QTest::newRow("lower-case address") << "0x0ff1,1,Character of Roru"
                                        << "0FF1"
                                        << "1"
                                        << "Character of Roru";
    // A line with no third field gives an empty name and does not fail. An empty line gives three
    // empty fields.
    QTest::newRow("two fields") << "0x0010,2"
                                << "0010"
                                << "2"
                                << "";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "";
}

void tst_MemMapRow::row()
{
    QFETCH(QString, line);
    const MemMapRow r = MemMapRow::From(line);
    QTEST(r.address, "address");
    QTEST(r.size, "size");
    QTEST(r.name, "name");
}

void tst_MemMapRow::rowColoursAlternate()
{
    QCOMPARE(MemMapRow::Color(0), 0xCFF5F3u);
    QCOMPARE(MemMapRow::Color(1), 0xFEFFDFu);
    // Row 374 is even, so it shares row 0's colour.
    QCOMPARE(MemMapRow::Color(374), 0xCFF5F3u);
}

QTEST_GUILESS_MAIN(tst_MemMapRow)
#include "tst_MemMapRow.moc"
