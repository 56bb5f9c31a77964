/*
 * Checks the built-in startup template text from several angles, each test calling
 * StartupTemplate() afresh. One test checks the raw character shape, one compares it line by line
 * with a fixture file, and one checks the address attributes. One walks the repeated motor blocks
 * by fixed line offsets. The last encodes the text with CardText and parses it back through
 * StartupSettings::Read, so the template and the reader must agree on every element that is looked
 * up.
 */
#include "cardtools/StartupSettings.h"
#include "cardtools/StartupTemplate.h"
#include "common/CardText.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The built-in "STARTUP.XML": its shape, and what the editor reads from it.
class tst_StartupTemplate : public QObject
{
    Q_OBJECT

private slots:
    void shape();
    void wholeTextAsWrittenOut();
    void everyAddressIsLowerCaseAndEditedElementsOccurOnce();
    void motorBlocks();
    void readsTheDefaultSettings();
};

void tst_StartupTemplate::shape()
{
    const QString text = StartupTemplate();
    // Lines end in CR alone, so the CR count is the line count and no LF may appear.
    QCOMPARE(text.count(QLatin1Char('\r')), 705);
    QVERIFY(!text.contains(QLatin1Char('\n')));
    QVERIFY(text.endsWith(QStringLiteral(".DO4\"/>\r\r")));
    // The UTF-8 byte size exceeds the character count because the initial motion filename holds
    // non-ASCII characters.
    QCOMPARE(text.toUtf8().size(), 22807);
    // The failure message names the offending code point, so a stray control character can be
    // found.
    for (QChar c : text)
        QVERIFY2(c.isPrint() || c == u'\r' || c == u'\t', qPrintable(QString::number(c.unicode())));
}

// The expected text is written out in full from the format description, so
// a changed interpolation entry, LED word or motor word shows as a difference.
void tst_StartupTemplate::wholeTextAsWrittenOut()
{
    QFile fixture(QStringLiteral(RORU_CARDTOOLS_FIXTURES "/startup_template.txt"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QList<QByteArray> expected = fixture.readAll().split('\r');
    const QList<QByteArray> actual = StartupTemplate().toUtf8().split('\r');
    // Comparing only up to the shorter length reports the first differing line by its 1-based
    // number before the line-count check below.
    for (qsizetype line = 0; line < std::min(expected.size(), actual.size()); ++line)
        QVERIFY2(actual.at(line) == expected.at(line),
            qPrintable(QStringLiteral("line %1: %2").arg(line + 1).arg(actual.at(line))));
    QCOMPARE(actual.size(), expected.size());
}

void tst_StartupTemplate::everyAddressIsLowerCaseAndEditedElementsOccurOnce()
{
    const QString text = StartupTemplate();
    static const QRegularExpression kAddress(QStringLiteral("adr=\"([^\"]*)\""));
    int addresses = 0;
    for (const auto &match : kAddress.globalMatch(text)) {
        QVERIFY2(QRegularExpression(QStringLiteral("^0x[0-9a-f]{4}$"))
                     .match(match.captured(1))
                     .hasMatch(),
            qPrintable(match.captured(1)));
        ++addresses;
    }
    // The 64 matches the number of motor blocks checked in motorBlocks; the single entries cover
    // the other written addresses.
    QCOMPARE(addresses, 3 + 1 + 64 + 1 + 1 + 1 + 1);
    QStringList markers = {QStringLiteral("<mem_w size=\"1\" adr=\"0x0020\">"),
        QStringLiteral("<mem_w size=\"4\" adr=\"0x0040\">"),
        QStringLiteral("<mem_w size=\"2\" adr=\"0x0046\">"), QStringLiteral("<jump filename=\"")};
    // Ids 2 to 21 map to motor blocks 1 to 20, for example id 2 gives 0x1000 + 0x40 = 0x1040 and
    // id 21 gives 0x1500. They are uppercased here, so the case-insensitive count is what lets the
    // lowercase addresses match.
    for (int id = 2; id <= 21; ++id)
        markers.append(QStringLiteral("<mem_w size=\"2\" adr=\"0x%1\">")
                           .arg(QString::number(0x1000 + 0x40 * (id - 1), 16).toUpper()));
    for (const QString &marker : markers)
        QCOMPARE(text.count(marker, Qt::CaseInsensitive), 1);
}

void tst_StartupTemplate::motorBlocks()
{
    const QStringList lines = StartupTemplate().split(QLatin1Char('\r'));
    const qsizetype first = lines.indexOf(QStringLiteral("#MOT0 \"ID1\""));
    QVERIFY(first > 0);
    QCOMPARE(lines.at(first - 1),
        QStringLiteral("#  (ONDELAY<<8) + KSIGN,SOFTST,SU16_ADRRDMT,reserved..."));
    const int offsets[]
        = {0x0000, 0x0019, 0x0078, 0xfed4, 0x0073, 0xffec, 0xfff1, 0xff88, 0x0104, 0xff6f, 0x0023,
            0x0014, 0x0014, 0x004b, 0xffab, 0xffe2, 0x0262, 0x01b3, 0x0032, 0xfdb2, 0xfe61};
    for (int k = 0; k < 64; ++k) {
        // Each motor block spans exactly ten lines; line at + 2 is not checked.
        const qsizetype at = first + 10 * k;
        // Only the first 24 motors carry a name; later blocks have empty quotes and an empty name
        // attribute.
        const QString name = k < 24 ? QStringLiteral("ID%1").arg(k + 1) : QString();
        QCOMPARE(lines.at(at), QStringLiteral("#MOT%1 \"%2\"").arg(k).arg(name));
        QCOMPARE(lines.at(at + 1),
            QStringLiteral("<medit>\t<motor name=\"%1\" data=\"%2\"/>").arg(name).arg(k));
        QCOMPARE(lines.at(at + 3),
            QStringLiteral("<mem_w size=\"2\" adr=\"0x%1\">")
                .arg(0x1000 + 0x40 * k, 4, 16, QLatin1Char('0')));
        QString values = lines.at(at + 4) + lines.at(at + 5) + lines.at(at + 6) + lines.at(at + 7);
        // The four value lines, with tabs removed, must join into 32 comma-separated hex words.
        const QStringList words = values.remove(QLatin1Char('\t')).split(QLatin1Char(','));
        QCOMPARE(words.size(), 32);
        QCOMPARE(words.at(0).toInt(nullptr, 16), 0x0d80 + 2 * k);
        QCOMPARE(words.at(1).toInt(nullptr, 16), k < 24 ? 0x0c00 + 4 * k : 0);
        // Word 5 is a 16-bit two's-complement offset matching the decimal table in
        // readsTheDefaultSettings, for example 0xfed4 = 0x10000 - 300 for motor 3.
        QCOMPARE(words.at(5).toInt(nullptr, 16), k <= 20 ? offsets[k] : 0);
        QCOMPARE(words.at(21).toInt(nullptr, 16), k <= 20 ? 0x003c : 0);
        QCOMPARE(lines.at(at + 8), QStringLiteral("</mem_w>"));
        QCOMPARE(lines.at(at + 9), QString());
    }
}

void tst_StartupTemplate::readsTheDefaultSettings()
{
    const StartupSettings::Reading reading
        = StartupSettings::Read(CardText::Encode(StartupTemplate()).bytes);
    QVERIFY2(reading.missing.isEmpty(), qPrintable(reading.missing.join(u'\n')));
    const StartupSettings::Fields &f = reading.fields;
    QCOMPARE(f.name, QStringLiteral("dedad4"));
    QCOMPARE(f.cycle, QStringLiteral("16667"));
    QCOMPARE(f.attenuator, 0);
    QCOMPARE(
        f.initialMotion, QString::fromUtf8("main5_InitFlag確認補完無し_シーン1固定0415_test2.DO4"));
    const int expected[] = {25, 120, -300, 115, -20, -15, -120, 260, -145, 35, 20, 20, 75, -85, -30,
        610, 435, 50, -590, -415};
    // Only offsets 1 to 20 are compared; index 0 is left unchecked.
    for (int i = 1; i <= 20; ++i)
        QCOMPARE(f.offsets[i], QString::number(expected[i - 1]));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(tst_StartupTemplate)
#include "tst_StartupTemplate.moc"
