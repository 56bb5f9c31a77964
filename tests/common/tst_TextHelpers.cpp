/*
 * Data-driven Qt tests that pin down the text helpers of Common. They cover servo reply wording,
 * building a 16-bit value from two bytes, hex and decimal formatting, reading leading numbers,
 * marker-delimited sections, block and operator names, and recognising Move and Play command
 * lines. Each test slot has a matching _data slot that declares columns and adds named rows; QTest
 * then runs the test slot once per row, and QFETCH reads the columns back by name. Several _data
 * slots call the helper while building the row, so the test slot only compares the stored result
 * with the expected text.
 */
#include "common/Common.h"

#include <QtTest>

using namespace Common;

class tst_TextHelpers : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs each slot named X_data with the slot X and feeds X one row at a time.
    void replyTexts_data();
    void replyTexts();
    void makeInt16_data();
    void makeInt16();
    void hexTexts_data();
    void hexTexts();
    void int64Text_data();
    void int64Text();
    void textToInt_data();
    void textToInt();
    void leadingNumberFollowsItsSyntax_data();
    void leadingNumberFollowsItsSyntax();
    void hexHalvesReadBackAsOneSignedValue_data();
    void hexHalvesReadBackAsOneSignedValue();
    void between_data();
    void between();
    void replaceBetween_data();
    void replaceBetween();
    void names_data();
    void names();
    void commands_data();
    void commands();
};

// ---- servo reply texts ----

void tst_TextHelpers::replyTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // Baud codes 0, 7 and 9 map to rates, while 10 and -1 fall outside the table and are expected
    // to give an empty string.
    QTest::newRow("baud 0") << BaudRateText(0) << "9600bps";
    QTest::newRow("baud 7") << BaudRateText(7) << "115200bps";
    QTest::newRow("baud 9") << BaudRateText(9) << "230400bps";
    QTest::newRow("baud 10") << BaudRateText(10) << "";
    QTest::newRow("baud -1") << BaudRateText(-1) << "";
    // These rows fit 100 + 50·n microseconds: 0 gives 100, 1 gives 150, 255 gives 100 + 12750 =
    // 12850, and -3 gives 100 - 150 = -50, so negative codes are formatted rather than rejected.
    QTest::newRow("delay 0") << ReturnDelayText(0) << QString::fromUtf8("100\u00B5s");
    QTest::newRow("delay 1") << ReturnDelayText(1) << QString::fromUtf8("150\u00B5s");
    QTest::newRow("delay 255") << ReturnDelayText(255) << QString::fromUtf8("12850\u00B5s");
    QTest::newRow("delay -3") << ReturnDelayText(-3) << QString::fromUtf8("-50\u00B5s");
    // Among the codes tested, only 0 reads Forward; 1, 2 and -1 all read Reverse.
    QTest::newRow("forward") << ReverseText(0) << "Forward";
    QTest::newRow("reverse 1") << ReverseText(1) << "Reverse";
    QTest::newRow("reverse 2") << ReverseText(2) << "Reverse";
    QTest::newRow("reverse -1") << ReverseText(-1) << "Reverse";
    // Codes 0 to 2 have names, and the rows for 3 and -1 expect an empty string.
    QTest::newRow("torque 0") << TorqueModeText(0) << "OFF";
    QTest::newRow("torque 1") << TorqueModeText(1) << "ON";
    QTest::newRow("torque 2") << TorqueModeText(2) << "Break";
    QTest::newRow("torque 3") << TorqueModeText(3) << "";
    QTest::newRow("torque -1") << TorqueModeText(-1) << "";
}

void tst_TextHelpers::replyTexts()
{
    // The two columns hold strings already produced in the _data slot, so a failure message shows
    // both texts side by side.
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void tst_TextHelpers::makeInt16_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("value");
    // The result is high·256 + low read as a signed 16-bit value: 0x12·256 + 0x34 = 4660, and a
    // high byte of 0x80 or more goes negative, so FF FF gives -1.
    QTest::newRow("0x1234") << 0x34 << 0x12 << 4660;
    QTest::newRow("FF FF") << 0xFF << 0xFF << -1;
    QTest::newRow("00 80") << 0x00 << 0x80 << -32768;
    QTest::newRow("FF 7F") << 0xFF << 0x7F << 32767;
    // Bits of low above its first byte are expected to be dropped, so 0x134 gives the same 4660 as
    // 0x34.
    QTest::newRow("low byte beyond 8 bits") << 0x134 << 0x12 << 4660;
    // 0xFC as a signed char arrives as -4, yet the expected result is 0xFC18 = 64536 - 65536 =
    // -1000, so each argument must count only as its low 8 bits.
    QTest::newRow("signed char bytes")
        << int(char(0x18)) << int(static_cast<signed char>(0xFC)) << -1000;
}

void tst_TextHelpers::makeInt16()
{
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(int, value);
    // The result is cast to int so that it compares against the int column.
    QCOMPARE(int(MakeInt16(low, high)), value);
}

// ---- hex and number texts ----

void tst_TextHelpers::hexTexts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // Hex32Text gives eight lower-case digits padded with zeros, with the prefix put in front
    // exactly as passed.
    QTest::newRow("32: zero, 0x") << Hex32Text(0, "0x") << "0x00000000";
    QTest::newRow("32: 255, no prefix") << Hex32Text(255, "") << "000000ff";
    QTest::newRow("32: lower-case letters") << Hex32Text(0xABCDEF01u, "&h") << "&habcdef01";
    QTest::newRow("32: prefix kept as given") << Hex32Text(0xF00, "&H") << "&H00000f00";
    // -1 is written as its 32-bit pattern, ffffffff.
    QTest::newRow("32: negative is two's complement") << Hex32Text(-1, "") << "ffffffff";
    // Hex16Text writes the low 16 bits of the pattern: -300 is 65536 - 300 = 65236, which is
    // 0xfed4.
    QTest::newRow("16: -1") << Hex16Text(-1, "&h") << "&hffff";
    QTest::newRow("16: -300") << Hex16Text(-300, "") << "fed4";
    // 0x12345 loses everything above 16 bits and prints 2345.
    QTest::newRow("16: low 16 bits only") << Hex16Text(0x12345, "") << "2345";
    QTest::newRow("U16: 18") << HexU16Text(18, "") << "0012";
    QTest::newRow("U16: low 16 bits only") << HexU16Text(0x1FFFF, "0x") << "0xffff";
    // The unsigned form of 0xFED4 and the signed form of -300 share one bit pattern, so the two
    // texts must match.
    QTest::newRow("U16 and 16 agree") << HexU16Text(0xFED4, "") << Hex16Text(-300, "");
}

void tst_TextHelpers::hexTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void tst_TextHelpers::int64Text_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    // Int64Text writes plain decimal with a leading minus and no digit grouping, across the full
    // qint64 range, down to its minimum.
    QTest::newRow("-18") << qint64(-18) << "-18";
    QTest::newRow("zero is a digit") << qint64(0) << "0";
    QTest::newRow("no separators") << qint64(1234567890123) << "1234567890123";
    QTest::newRow("min") << std::numeric_limits<qint64>::min() << "-9223372036854775808";
}

void tst_TextHelpers::int64Text()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(Int64Text(value), expected);
}

void tst_TextHelpers::textToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // After an &h prefix the digits are read as a 32-bit pattern and taken as signed: FFFFFFFF
    // gives -1, 80000000 gives the int minimum, and fffffed4 gives -300.
    QTest::newRow("&hFFFFFFFF") << "&hFFFFFFFF" << -1;
    QTest::newRow("&h80000000") << "&h80000000" << std::numeric_limits<int>::min();
    QTest::newRow("&h7fffffff") << "&h7fffffff" << std::numeric_limits<int>::max();
    QTest::newRow("&h0000ffff") << "&h0000ffff" << 65535;
    QTest::newRow("&hfffffed4") << "&hfffffed4" << -300;
    QTest::newRow("&H upper-case prefix") << "&H0010" << 16;
    // A prefix with no digits after it reads as 0.
    QTest::newRow("&h without digits") << "&h" << 0;
    // Without the prefix only the leading decimal counts: reading stops at junk or at a point, and
    // text with no digits, including a lone minus, gives 0.
    QTest::newRow("decimal") << "1234" << 1234;
    QTest::newRow("negative decimal") << "-18" << -18;
    QTest::newRow("trailing junk") << "-12x" << -12;
    QTest::newRow("fraction") << "12.7" << 12;
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("minus only") << "-" << 0;
    // Decimals beyond int are clamped to the nearest int limit instead of wrapping.
    QTest::newRow("too large is clamped") << "99999999999" << std::numeric_limits<int>::max();
    QTest::newRow("too small is clamped") << "-99999999999" << std::numeric_limits<int>::min();
}

void tst_TextHelpers::textToInt()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(TextToInt(text), value);
}

// Every reader of numbers in texts goes through LeadingNumber with its own
// syntax: "w" whole decimal only, "h" with hex, "f" with a fraction, "e" with an
// exponent.
void tst_TextHelpers::leadingNumberFollowsItsSyntax_data()
{
    // found says whether a number starts the text, whole holds its integer part, and value holds
    // the full reading as a double.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("syntax");
    QTest::addColumn<bool>("found");
    QTest::addColumn<qint64>("whole");
    QTest::addColumn<double>("value");
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    const double inf = std::numeric_limits<double>::infinity();
    // Blanks and tabs before the sign are skipped, and reading stops at the x.
    QTest::newRow("blanks and a tab before the sign") << " \t-42x"
                                                      << "w" << true << qint64(-42) << -42.0;
    // Under "w" the &h prefix is not a number, so found is false and both values stay 0.
    QTest::newRow("hex read only where allowed") << "&h1F"
                                                 << "w" << false << qint64(0) << 0.0;
    QTest::newRow("hex in either case") << "&H1f"
                                        << "h" << true << qint64(31) << 31.0;
    // A minus sign is not accepted before &h, even when hex is allowed.
    QTest::newRow("a sign before hex is no number") << "-&h10"
                                                    << "h" << false << qint64(0) << 0.0;
    // When fractions are not allowed, the point ends the number, leaving 12 in both whole and
    // value.
    QTest::newRow("a fraction the syntax forbids ends the number")
        << "12.75"
        << "w" << true << qint64(12) << 12.0;
    QTest::newRow("a fraction read where allowed") << "12.75"
                                                   << "f" << true << qint64(12) << 12.75;
    // A fraction needs no whole digits, so "-.5" gives whole 0 and value -0.5, but a point with no
    // digits at all is not a number.
    QTest::newRow("a fraction without a whole part") << "-.5"
                                                     << "f" << true << qint64(0) << -0.5;
    QTest::newRow("a lone point is no number") << "."
                                               << "f" << false << qint64(0) << 0.0;
    // The exponent scales only value, 15·10² = 1500, while whole keeps the digits read before it.
    QTest::newRow("an exponent read where allowed") << "15e2"
                                                    << "fe" << true << qint64(15) << 1500.0;
    // An exponent marker and sign with no digits after them are left out, so "3e+" reads as 3.
    QTest::newRow("an exponent without digits is left out") << "3e+"
                                                            << "fe" << true << qint64(3) << 3.0;
    QTest::newRow("an exponent the syntax forbids ends the number")
        << "15e2"
        << "f" << true << qint64(15) << 15.0;
    // whole is exact up to the qint64 limits; past them it stays at the limit while value still
    // carries 1e20.
    QTest::newRow("the largest whole number is exact")
        << "9223372036854775807"
        << "w" << true << max << 9223372036854775807.0;
    QTest::newRow("beyond 64 bits saturates") << "99999999999999999999"
                                              << "w" << true << max << 1e20;
    QTest::newRow("the smallest whole number is exact")
        << "-9223372036854775808"
        << "w" << true << min << -9223372036854775808.0;
    // An exponent beyond the range of a double makes value infinite with the sign of the text,
    // while whole keeps the leading 1 or -1.
    QTest::newRow("beyond a double is infinite") << "1e999"
                                                 << "fe" << true << qint64(1) << inf;
    QTest::newRow("below a double is minus infinity") << "-1e999"
                                                      << "fe" << true << qint64(-1) << -inf;
}

void tst_TextHelpers::leadingNumberFollowsItsSyntax()
{
    QFETCH(QString, text);
    QFETCH(QString, syntax);
    QFETCH(bool, found);
    QFETCH(qint64, whole);
    QFETCH(double, value);
    // The letters in the syntax column switch on hex, fraction and exponent reading; "w" sets none
    // of them.
    const NumberSyntax rules {.hex = syntax.contains('h'),
        .fraction = syntax.contains('f'),
        .exponent = syntax.contains('e')};
    const LeadingNumberValue number = LeadingNumber(text, rules);
    QCOMPARE(number.found, found);
    QCOMPARE(number.whole, whole);
    QCOMPARE(number.value, value);
}

void tst_TextHelpers::hexHalvesReadBackAsOneSignedValue_data()
{
    QTest::addColumn<int>("value");
    // The values cover both halves at their edges: 65535 has a zero high half, 65536 a zero low
    // half, and the int limits use every bit.
    for (int v : {0, 1, -1, 65535, 65536, -65536, -300, 123456789, -123456789,
             std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        QTest::addRow("%d", v) << v;
}

void tst_TextHelpers::hexHalvesReadBackAsOneSignedValue()
{
    // How program files carry a 32-bit constant: signed high half, unsigned low half.
    QFETCH(int, value);
    // -300 >> 16 is -1, giving "&hffff", and -300 & 0xFFFF is 0xfed4, so the text is "&hfffffed4",
    // which must read back as -300.
    const QString text = Hex16Text(value >> 16, "&h") + HexU16Text(value & 0xFFFF, "");
    // Both sides are compared as decimal text, so a mismatch prints the two numbers.
    QCOMPARE(Int64Text(TextToInt(text)), QString::number(value));
}

// ---- marked text ----

void tst_TextHelpers::between_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("expected");
    // Between returns the text after the first open marker, up to the close marker.
    QTest::newRow("plain") << "<a>x</a>"
                           << "<a>"
                           << "</a>"
                           << "x";
    QTest::newRow("first occurrence") << "<a>1</a><a>2</a>"
                                      << "<a>"
                                      << "</a>"
                                      << "1";
    // Without an open marker the result is empty.
    QTest::newRow("missing open") << "<b>x</b>"
                                  << "<a>"
                                  << "</a>"
                                  << "";
    // Without a close marker the section runs to the end of the text, or stops earlier at the next
    // open marker.
    QTest::newRow("missing close runs to end") << "<a>xyz"
                                               << "<a>"
                                               << "</a>"
                                               << "xyz";
    QTest::newRow("missing close stops at next open") << "<a>x<a>y"
                                                      << "<a>"
                                                      << "</a>"
                                                      << "x";
    QTest::newRow("second open before close") << "<a>x<a>y</a>"
                                              << "<a>"
                                              << "</a>"
                                              << "x";
    // Markers are matched regardless of case, while the content comes back as written.
    QTest::newRow("markers in other case") << "<NAME>Roru</Name>"
                                           << "<name>"
                                           << "</name>"
                                           << "Roru";
    QTest::newRow("empty section") << "<a></a>"
                                   << "<a>"
                                   << "</a>"
                                   << "";
    // The markers can be any strings; here an attribute value is taken from the opening quote up
    // to the next quote.
    QTest::newRow("attribute") << "<jump filename=\"walk.DO4\"/>"
                               << "filename=\""
                               << "\""
                               << "walk.DO4";
}

void tst_TextHelpers::between()
{
    QFETCH(QString, source);
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QString, expected);
    // Between's result is compared as returned; source itself is not changed.
    const QString result = Between(source, open, close);
    QCOMPARE(result, expected);
}

void tst_TextHelpers::replaceBetween_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");
    // ReplaceBetween changes source in place, and the test slot compares source afterwards.
    QTest::newRow("plain") << "x<a>old</a>y"
                           << "<a>"
                           << "</a>"
                           << "new"
                           << "x<a>new</a>y";
    QTest::newRow("empty section is filled") << "<a></a>"
                                             << "<a>"
                                             << "</a>"
                                             << "new"
                                             << "<a>new</a>";
    // The content can be emptied, leaving the two markers next to each other.
    QTest::newRow("emptied then filled again") << "<n>0x64</n>"
                                               << "<n>"
                                               << "</n>"
                                               << ""
                                               << "<n></n>";
    // Taken together, these two rows expect every section whose old content equals the first
    // section's to be rewritten, while a section with other content is left as it was.
    QTest::newRow("every equal section") << "<a>v</a>-<a>v</a>"
                                         << "<a>"
                                         << "</a>"
                                         << "w"
                                         << "<a>w</a>-<a>w</a>";
    QTest::newRow("other sections untouched") << "<a>v</a>-<a>u</a>"
                                              << "<a>"
                                              << "</a>"
                                              << "w"
                                              << "<a>w</a>-<a>u</a>";
    // The open marker matches regardless of case, and the text written back uses the marker as
    // passed, so 0x10c0 becomes 0x10C0.
    QTest::newRow("markers come back as passed") << "<mem_w adr=\"0x10c0\">1</mem_w>"
                                                 << "<mem_w adr=\"0x10C0\">"
                                                 << "</mem_w>"
                                                 << "2"
                                                 << "<mem_w adr=\"0x10C0\">2</mem_w>";
    // Unlike Between, a missing open or close marker leaves source unchanged rather than running
    // to the end.
    QTest::newRow("missing open") << "<b>x</b>"
                                  << "<a>"
                                  << "</a>"
                                  << "new"
                                  << "<b>x</b>";
    QTest::newRow("missing close") << "<a>xyz"
                                   << "<a>"
                                   << "</a>"
                                   << "new"
                                   << "<a>xyz";
    QTest::newRow("missing close, empty rest") << "x<a>"
                                               << "<a>"
                                               << "</a>"
                                               << "new"
                                               << "x<a>";
}

void tst_TextHelpers::replaceBetween()
{
    QFETCH(QString, source);
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QString, content);
    QFETCH(QString, expected);
    ReplaceBetween(source, open, close, content);
    QCOMPARE(source, expected);
    // This applies only to rows that emptied a section: the markers that now sit next to each
    // other must still be found, so a later write refills them.
    if (content.isEmpty() && source.contains(open + close)) {
        // A section emptied once can be written again.
        ReplaceBetween(source, open, close, "again");
        QCOMPARE(Between(source, open, close), QString("again"));
    }
}

// ---- block type and operator names ----

void tst_TextHelpers::names_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // Types 0 to 10 have names, 999 is the end record "EOF", -1 is "Not Selected", and any other
    // value reads "Unknown" followed by the number.
    const char *blocks[]
        = {"POSE", "Comp", "Calc", "START", "END", "Call", "Play", "Read", "Write", "REM", "WAIT"};
    for (int i = 0; i < 11; ++i)
        QTest::addRow("block %d", i) << BlockTypeName(i) << blocks[i];
    QTest::newRow("block 999") << BlockTypeName(999) << "EOF";
    QTest::newRow("block -1") << BlockTypeName(-1) << "Not Selected";
    QTest::newRow("block 11") << BlockTypeName(11) << "Unknown 11";
    QTest::newRow("block -2") << BlockTypeName(-2) << "Unknown -2";
    QTest::newRow("block 998") << BlockTypeName(998) << "Unknown 998";
    // The rows expect empty names at indexes 6 and 8 and for -1.
    const char *comps[] = {"=", "!=", ">=", ">", "<=", "<", "", "and !=", ""};
    for (int i = 0; i < 9; ++i)
        QTest::addRow("comp %d", i) << CompOpName(i) << comps[i];
    QTest::newRow("comp -1") << CompOpName(-1) << "";
    // The rows expect empty names at 0, 9 and 999.
    const char *calcs[] = {"", "+", "-", "*", "/", "mod", "and", "or", "xor", ""};
    for (int i = 0; i < 10; ++i)
        QTest::addRow("calc %d", i) << CalcOpName(i) << calcs[i];
    QTest::newRow("calc 999") << CalcOpName(999) << "";
}

void tst_TextHelpers::names()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

// ---- command tests ----

static QString MoveLine(const QString &head, int commas, const QString &tail = ")")
{
    // The arguments alternate between x and -120, each followed by a comma, and the line ends with
    // 1000: MoveLine("Move(", 2) gives "Move(x,-120,1000)".
    QString line = head;
    for (int i = 0; i < commas; ++i)
        line += (i % 2 ? "-120" : "x") + QString(",");
    return line + "1000" + tail;
}

void tst_TextHelpers::commands_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("play");
    // Per these rows, a move line starts with Move( in any case, has at least 24 commas (23 fails)
    // and ends exactly at the closing parenthesis.
    QTest::newRow("pose, 24 commas") << MoveLine("Move(", 24) << true << false;
    QTest::newRow("capitals") << MoveLine("MOVE(", 24) << true << false;
    QTest::newRow("25 commas") << MoveLine("move(", 25) << true << false;
    QTest::newRow("23 commas") << MoveLine("Move(", 23) << false << false;
    // A trailing line end, a leading blank or a missing parenthesis each stops the line from
    // counting as a move.
    QTest::newRow("trailing LF") << MoveLine("Move(", 24, ")\n") << false << false;
    QTest::newRow("trailing CR LF") << MoveLine("Move(", 24, ")\r\n") << false << false;
    QTest::newRow("leading blank") << MoveLine(" Move(", 24) << false << false;
    QTest::newRow("no closing parenthesis") << MoveLine("Move(", 24, "") << false << false;
    // A play line starts with Play( in any case, needs at least one comma and must end at the
    // parenthesis.
    QTest::newRow("play line") << "PLAY(/card/VOICE/a01.wav,1000)" << false << true;
    QTest::newRow("play mixed case") << "Play(x,1)" << false << true;
    QTest::newRow("play without comma") << "PLAY(/card/VOICE/a01.wav)" << false << false;
    QTest::newRow("play with trailing LF") << "PLAY(a,1000)\n" << false << false;
    // Empty text, or text no longer than a prefix, is rejected rather than read past its end.
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("shorter than prefix") << "Mov(" << false << false;
    QTest::newRow("prefix alone") << "Play(" << false << false;
    QTest::newRow("torque line") << "TorqueON(1,1,1)" << false << false;
}

void tst_TextHelpers::commands()
{
    QFETCH(QString, text);
    QFETCH(bool, move);
    QFETCH(bool, play);
    // Both predicates are checked on every row, so none of these lines counts as both kinds.
    QCOMPARE(IsMoveCommand(text), move);
    QCOMPARE(IsPlayCommand(text), play);
}

// The main supplied here runs under QCoreApplication, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_TextHelpers)
#include "tst_TextHelpers.moc"
