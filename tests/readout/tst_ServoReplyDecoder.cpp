/*
 * Exercises ServoReplyDecoder::Decode and ReplyLength through worked replies and synthetic ones
 * built from kAreas, which gives each known code the memory area its reply covers. ZeroReply
 * builds a reply of exact length for a code, and ReplyWith patches bytes at a memory address into
 * it, so each fieldText row checks one field's text on its own. Other slots check which labels
 * each code yields, the reply ID, servo ID and present position, and that short, over-long or
 * unknown-code replies either decode nothing or ignore the excess.
 */
#include "readout/ServoReplyDecoder.h"
#include "readout/WorkedReplies.h"

#include <QtTest>

#include <memory>

using Column = ServoReplyDecoder::Column;

namespace {

using namespace WorkedReplies;

// One reply area: the code a request uses, the first memory address the reply returns and how many
// data bytes follow the 7-byte frame.
struct AreaOfCode
{
    int code;
    int start;
    int size;
};
// Codes 5 and 11 both start at address 30, and code 7 is the tail of code 3's area, so the same
// address can be decoded through different codes.
constexpr AreaOfCode kAreas[] = {{3, 0, 30}, {5, 30, 30}, {7, 20, 10}, {9, 42, 18}, {11, 30, 12}};

// A reply of the right length for `code` (frame, data, checksum), all data zero.
QByteArray ZeroReply(int code)
{
    // The length is 7 + size + 1, e.g. 26 bytes for code 9. Byte 2 of the frame holds reply ID 1,
    // and an unknown code gives an empty array.
    for (const AreaOfCode &a : kAreas) {
        if (a.code == code)
            return Hex("FD DF 01 00 00 00 01") + QByteArray(a.size + 1, '\0');
    }
    return {};
}

// As ZeroReply, with `bytes` at memory `address`.
QByteArray ReplyWith(int code, int address, const QByteArray &bytes)
{
    for (const AreaOfCode &a : kAreas) {
        if (a.code == code)
            return ZeroReply(code).replace(7 + address - a.start, bytes.size(), bytes);
    }
    return {};
}

// Builds the label used in the test data, e.g. RAM42 with index 5 gives "RAM42_5"; an unlisted
// column gives an empty string.
QString Name(Column column, int index)
{
    switch (column) {
    case Column::ROM:
        return QStringLiteral("ROM%1").arg(index);
    case Column::RAM30:
        return QStringLiteral("RAM30_%1").arg(index);
    case Column::RAM42:
        return QStringLiteral("RAM42_%1").arg(index);
    }
    return {};
}

QStringList Names(const ServoReplyDecoder::Result &result)
{
    // Follows the order of result.fields, so comparing lists checks field order as well as
    // content.
    QStringList names;
    for (const auto &f : result.fields)
        names << Name(f.column, f.index);
    return names;
}

QStringList Texts(const ServoReplyDecoder::Result &result)
{
    QStringList texts;
    for (const auto &f : result.fields)
        texts << f.text;
    return texts;
}

} // namespace

class tst_ServoReplyDecoder : public QObject
{
    Q_OBJECT

private slots:
    void wholeReplies_data()
    {
        // Each row pairs a worked reply with every field text in decode order: 16 for ROM 0-29, 10
        // for RAM 30-59 and 6 for RAM 42-59.
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("texts");

        QTest::newRow("ROM 0-29 of servo 5")
            << 3 << Hex(kRomReply)
            << QStringList {"501", "18", "5", "Reverse", "115200bps", "100\u00B5s", "-100", "100",
                   "80C", "1", "0.05sec", "0.2deg", "1.5deg", "1deg", "2deg", "3%"};
        QTest::newRow("RAM 30-59 of servo 12")
            << 5 << Hex(kRamReply)
            << QStringList {"45deg", "400ms", "100%", "ON", "-20deg", "100ms", "45deg/sec", "150mA",
                   "35C", "7.4V"};
        QTest::newRow("RAM 42-59 of servo 3")
            << 9 << Hex(kPresentReply)
            << QStringList {"30deg", "100ms", "-10deg/sec", "288mA", "33C", "7.76V"};
    }

    void wholeReplies()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, texts);
        QCOMPARE(Texts(ServoReplyDecoder::Decode(code, reply)), texts);
    }

    void eachCodeFillsOnlyItsLabels_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("3 ROM 0-29")
            << 3
            << QStringList {"ROM0", "ROM1", "ROM2", "ROM3", "ROM4", "ROM5", "ROM6", "ROM7", "ROM8",
                   "ROM9", "ROM10", "ROM11", "ROM12", "ROM13", "ROM14", "ROM15"};
        QTest::newRow("5 RAM 30-59")
            << 5
            << QStringList {"RAM30_0", "RAM30_1", "RAM30_2", "RAM30_3", "RAM42_0", "RAM42_1",
                   "RAM42_2", "RAM42_3", "RAM42_4", "RAM42_5"};
        // Code 7 covers addresses 20-29 only, so it yields ROM9 to ROM15, while code 5 spans both
        // the RAM30 and the RAM42 groups.
        QTest::newRow("7 ROM 20-29")
            << 7 << QStringList {"ROM9", "ROM10", "ROM11", "ROM12", "ROM13", "ROM14", "ROM15"};
        QTest::newRow("9 RAM 42-59")
            << 9 << QStringList {"RAM42_0", "RAM42_1", "RAM42_2", "RAM42_3", "RAM42_4", "RAM42_5"};
        QTest::newRow("11 RAM 30-41")
            << 11 << QStringList {"RAM30_0", "RAM30_1", "RAM30_2", "RAM30_3"};
    }

    void eachCodeFillsOnlyItsLabels()
    {
        QFETCH(int, code);
        QFETCH(QStringList, labels);
        QCOMPARE(Names(ServoReplyDecoder::Decode(code, ZeroReply(code))), labels);
    }

    void fieldText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");

        // Converts the hex text and label so each row fits on one line.
        auto row = [](const char *name, int code, int address, const char *bytes, const char *label,
                       const QString &text) {
            QTest::newRow(name) << code << address << Hex(bytes) << QString(label) << text;
        };
        // The first three rows fix the model field's own text rule; the numeric two-byte fields
        // below are given low byte first, e.g. "18 FC" is 0xFC18 = -1000, shown in tenths as
        // "-100".
        row("model 01 50, high byte first", 3, 0, "01 50", "ROM0", "501");
        row("model 0A 00, no leading zeros", 3, 0, "0A 00", "ROM0", "0A");
        row("model 00 00", 3, 0, "00 00", "ROM0", "00");
        row("firmware 255 unsigned", 3, 2, "FF", "ROM1", "255");
        row("servo ID 5", 3, 4, "05", "ROM2", "5");
        row("reverse 0", 3, 5, "00", "ROM3", "Forward");
        row("reverse any other value", 3, 5, "02", "ROM3", "Reverse");
        row("baud code 0", 3, 6, "00", "ROM4", "9600bps");
        row("baud code 9", 3, 6, "09", "ROM4", "230400bps");
        row("baud code 10 has no text", 3, 6, "0A", "ROM4", "");
        // Return delay reads as 100 + 50 × value µs, so 255 gives 12850.
        row("return delay 0", 3, 7, "00", "ROM5", QString::fromUtf8("100\u00B5s"));
        row("return delay 255", 3, 7, "FF", "ROM5", QString::fromUtf8("12850\u00B5s"));
        row("CW limit -1000, no unit", 3, 8, "18 FC", "ROM6", "-100");
        row("CCW limit -5 keeps its sign", 3, 10, "FB FF", "ROM7", "-0.5");
        row("CCW limit -32768", 3, 10, "00 80", "ROM7", "-3276.8");
        row("temp limit", 3, 14, "55 00", "ROM8", "85C");
        row("torque in silence 255", 3, 22, "FF", "ROM9", "255");
        // Warm up is in hundredths of a second with trailing zeros dropped: 250 gives "2.5sec",
        // 200 gives "2sec".
        row("warm up 5", 3, 23, "05", "ROM10", "0.05sec");
        row("warm up 250", 3, 23, "FA", "ROM10", "2.5sec");
        row("warm up 200", 3, 23, "C8", "ROM10", "2sec");
        // Margins are unsigned tenths of a degree, so 255 is 25.5; slops are whole degrees.
        row("CW margin 255 unsigned", 3, 24, "FF", "ROM11", "25.5deg");
        row("CCW margin 10", 3, 25, "0A", "ROM12", "1deg");
        row("CW slop", 3, 26, "03", "ROM13", "3deg");
        row("CCW slop", 3, 27, "FF", "ROM14", "255deg");
        // Punch is signed hundredths of a percent: 0x04CE = 1230 gives "12.3%", 0xFF97 = -105
        // gives "-1.05%".
        row("punch 1230", 3, 28, "CE 04", "ROM15", "12.3%");
        row("punch 1200", 3, 28, "B0 04", "ROM15", "12%");
        row("punch -1", 3, 28, "FF FF", "ROM15", "-0.01%");
        row("punch -105", 3, 28, "97 FF", "ROM15", "-1.05%");
        row("area 20-29: warm up", 7, 23, "05", "ROM10", "0.05sec");
        row("area 20-29: punch", 7, 28, "2C 01", "ROM15", "3%");
        // Positions are tenths of a degree and times step by 10 ms, so a goal time of 100 reads
        // "1000ms".
        row("goal pos -32768", 5, 30, "00 80", "RAM30_0", "-3276.8deg");
        row("goal time 100", 5, 32, "64 00", "RAM30_1", "1000ms");
        row("goal time -1", 11, 32, "FF FF", "RAM30_1", "-10ms");
        row("max torque", 5, 35, "64", "RAM30_2", "100%");
        row("torque 0", 5, 36, "00", "RAM30_3", "OFF");
        row("torque 1", 11, 36, "01", "RAM30_3", "ON");
        row("torque 2", 5, 36, "02", "RAM30_3", "Break");
        // A code with no text still yields the field, with an empty text.
        row("torque 3 has no text", 5, 36, "03", "RAM30_3", "");
        row("present pos 150", 5, 42, "96 00", "RAM42_0", "15deg");
        row("present pos 300", 9, 42, "2C 01", "RAM42_0", "30deg");
        row("present pos -1", 9, 42, "FF FF", "RAM42_0", "-0.1deg");
        row("present time", 9, 44, "64 00", "RAM42_1", "1000ms");
        row("present speed -32768", 9, 46, "00 80", "RAM42_2", "-32768deg/sec");
        row("present current", 9, 48, "E8 03", "RAM42_3", "1000mA");
        // Temperature is signed: 0xFFD8 = -40.
        row("present temp below zero", 9, 50, "D8 FF", "RAM42_4", "-40C");
        // Volts are hundredths: 0x02E4 = 740 gives "7.4V", 0x02C1 = 705 gives "7.05V".
        row("present volts 740", 5, 52, "E4 02", "RAM42_5", "7.4V");
        row("present volts 705", 9, 52, "C1 02", "RAM42_5", "7.05V");
    }

    void fieldText()
    {
        QFETCH(int, code);
        QFETCH(int, address);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, label);
        QFETCH(QString, text);

        const auto result = ServoReplyDecoder::Decode(code, ReplyWith(code, address, bytes));
        // Finds the field by label, not by position, so a row does not depend on how many fields
        // come before it; a missing label is reported by name.
        const qsizetype at = Names(result).indexOf(label);
        QVERIFY2(at >= 0, qPrintable(label));
        QCOMPARE(result.fields[at].text, text);
    }

    void idsAndPresentPosition_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("replyId");
        // Only code 3 covers address 4 and only codes 5 and 9 cover address 42, so the other rows
        // use these sentinels for an empty result.
        QTest::addColumn<int>("servoId"); // -1: not in the area
        QTest::addColumn<int>("position"); // tenths of a degree; -99999: not in the area

        QTest::newRow("ROM 0-29") << 3 << Hex(kRomReply) << 5 << 5 << -99999;
        QTest::newRow("RAM 30-59") << 5 << Hex(kRamReply) << 12 << -1 << -200;
        QTest::newRow("RAM 42-59") << 9 << Hex(kPresentReply) << 3 << -1 << 300;
        QTest::newRow("ROM 20-29 holds no ID")
            << 7 << ReplyWith(7, 20, Hex("01")) << 1 << -1 << -99999;
        // Replacing frame byte 2 with FF gives reply ID 255 from the frame, while memory address 4
        // gives servo ID 7.
        QTest::newRow("answer ID differs from memory ID")
            << 3 << ReplyWith(3, 4, Hex("07")).replace(2, 1, Hex("FF")) << 255 << 7 << -99999;
    }

    void idsAndPresentPosition()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, reply);
        QFETCH(int, replyId);
        QFETCH(int, servoId);
        QFETCH(int, position);

        const auto result = ServoReplyDecoder::Decode(code, reply);
        QCOMPARE(result.replyId, std::optional<int>(replyId));
        // Turns the sentinels into std::nullopt, so absent values must be truly empty, not zero.
        QCOMPARE(result.servoId, servoId < 0 ? std::nullopt : std::optional<int>(servoId));
        QCOMPARE(result.presentPosition,
            position == -99999 ? std::nullopt : std::optional<int>(position));
    }

    // An incomplete reply (a chunk of one, or a lost checksum) must not turn missing bytes
    // into values: a zero angle handed on would drive a servo to the middle.
    void shortRepliesDecodeNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("length");

        // Whole replies are 26 bytes for code 9, 38 for codes 3 and 5, 18 for code 7 and 20 for
        // code 11, so 25, 37 and 17 drop just the checksum.
        QTest::newRow("empty") << 9 << 0;
        QTest::newRow("header only") << 9 << 2;
        QTest::newRow("frame without data") << 9 << 7;
        QTest::newRow("RAM 42-59 up to volts, no rest") << 9 << 19;
        QTest::newRow("RAM 42-59 without checksum") << 9 << 25;
        QTest::newRow("ROM 0-29 up to punch, no checksum") << 3 << 37;
        QTest::newRow("RAM 30-59 half") << 5 << 20;
        QTest::newRow("ROM 20-29 without checksum") << 7 << 17;
        QTest::newRow("RAM 30-41 up to torque") << 11 << 14;
    }

    void shortRepliesDecodeNothing()
    {
        QFETCH(int, code);
        QFETCH(int, length);

        // Exactly sized heap copy, so a read past the end trips the address sanitizer.
        const QByteArray whole = ZeroReply(code);
        // std::max keeps the allocation at least one byte when length is 0.
        // QByteArray::fromRawData wraps the buffer without copying, so Decode reads this exact
        // allocation.
        auto buffer = std::make_unique<char[]>(std::max(length, 1));
        std::memcpy(buffer.get(), whole.constData(), length);
        const auto result
            = ServoReplyDecoder::Decode(code, QByteArray::fromRawData(buffer.get(), length));
        // Every output must be empty, not just decoded() false.
        QVERIFY(!result.decoded());
        QVERIFY(result.fields.empty());
        QVERIFY(!result.replyId);
        QVERIFY(!result.presentPosition);
        QVERIFY(!result.servoId);
    }

    void exactLengthReadsNoFurther_data()
    {
        QTest::addColumn<int>("code");
        // Every area must decode from a buffer of exactly ZeroReply's length, and ReplyLength must
        // report that same 7 + size + 1.
        for (const AreaOfCode &a : kAreas)
            QTest::addRow("code %d", a.code) << a.code;
    }

    void exactLengthReadsNoFurther()
    {
        QFETCH(int, code);
        const QByteArray whole = ZeroReply(code);
        auto buffer = std::make_unique<char[]>(whole.size());
        std::memcpy(buffer.get(), whole.constData(), whole.size());
        const auto result
            = ServoReplyDecoder::Decode(code, QByteArray::fromRawData(buffer.get(), whole.size()));
        QVERIFY(result.decoded());
        QCOMPARE(ServoReplyDecoder::ReplyLength(code), whole.size());
    }

    // Bytes after a whole reply (an echoed command, line noise) do not shift any field.
    void trailingBytesAreIgnored_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("reply");

        QTest::newRow("ROM 0-29") << 3 << Hex(kRomReply);
        QTest::newRow("RAM 30-59") << 5 << Hex(kRamReply);
        QTest::newRow("RAM 42-59") << 9 << Hex(kPresentReply);
    }

    void trailingBytesAreIgnored()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, reply);
        const auto exact = ServoReplyDecoder::Decode(code, reply);
        const auto longer
            = ServoReplyDecoder::Decode(code, reply + Hex("FA AF 03 09 00 00 01 0B FF"));
        QVERIFY(exact.decoded());
        QCOMPARE(longer.fields, exact.fields);
        QCOMPARE(longer.presentPosition, exact.presentPosition);
        QCOMPARE(longer.replyId, exact.replyId);
    }

    void unknownCodesDecodeNothing_data()
    {
        QTest::addColumn<int>("code");
        // None of these is in kAreas; 0x103 and 0x0B00 hold 3 and 11 in one of their bytes, so a
        // code narrowed to one byte would match wrongly.
        for (int code : {0, 1, 2, 4, 6, 8, 10, 12, 13, -3, 0x103, 0x0B00})
            QTest::addRow("code %d", code) << code;
    }

    void unknownCodesDecodeNothing()
    {
        QFETCH(int, code);
        // Two worked replies joined hold more bytes than any area needs, so a failure can come
        // only from the code, and ReplyLength must be 0.
        const QByteArray reply = Hex(kRomReply) + Hex(kRamReply);
        const auto result = ServoReplyDecoder::Decode(code, reply);
        QVERIFY(!result.decoded());
        QVERIFY(!result.replyId);
        QCOMPARE(ServoReplyDecoder::ReplyLength(code), 0);
    }
};

QTEST_GUILESS_MAIN(tst_ServoReplyDecoder)
#include "tst_ServoReplyDecoder.moc"
