/*
 * Checks CardText, which turns bytes of the robot card's encoding into QString and back. Decode
 * and Encode are tested on single characters and on paths. This includes two-byte characters whose
 * second byte is 0x5C, which must not read as a yen sign. Encode must name a character it cannot
 * write by its code point and then return no bytes. DecodeChecked must keep unreadable bytes
 * inside the text rather than replace them, list them through Describe, and let Encode give them
 * back unchanged; Encode must also refuse text in which a kept byte would merge with a new
 * neighbour. Large inputs and long ASCII runs check that reading in pieces changes nothing.
 */
#include "common/CardText.h"

#include <QtTest>

// The robot card's encoding: CP932 with a single-byte 0x5C as the yen sign.
class tst_CardText : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void unencodableCharacterIsRefused_data();
    void unencodableCharacterIsRefused();
    void largeTextConvertsAsItsLinesDo();
    void asciiRunsReadAsTheirBytesDo();
    void unencodablePairAtAnyPositionIsNamedWhole();
    void undecodableBytesAreListedAndKept_data();
    void undecodableBytesAreListedAndKept();
    void carriedBytesThatWouldJoinTheirNeighbourAreRefused_data();
    void carriedBytesThatWouldJoinTheirNeighbourAreRefused();
};

// Turns strings such as "83 5C" into bytes; spaces are dropped before hex decoding so that rows
// can be written grouped.
static QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void tst_CardText::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0x5C is the yen sign") << Hex("5C") << QString(QChar(0xA5));
    QTest::newRow("card path") << QByteArray("MOTION\\walk.DO4")
                               << QString::fromUtf8("MOTION¥walk.DO4");
    // Here 5C is the second byte of one character and must stay in it; only a 5C standing alone,
    // like the third byte two rows down, reads as the yen sign.
    QTest::newRow("trail byte 5C stays in so") << Hex("83 5C") << QString::fromUtf8("ソ");
    QTest::newRow("trail byte 5C stays in hyo") << Hex("95 5C") << QString::fromUtf8("表");
    QTest::newRow("so then yen") << Hex("83 5C 5C") << QString::fromUtf8("ソ¥");
    QTest::newRow("tilde") << Hex("7E") << "~";
    QTest::newRow("circled one") << Hex("87 40") << QString::fromUtf8("①");
    QTest::newRow("half-width katakana") << Hex("B1") << QString::fromUtf8("ｱ");
    QTest::newRow("kanji word") << Hex("95 E0 8D 73") << QString::fromUtf8("歩行");
    QTest::newRow("CR LF untouched") << Hex("61 0D 0A 62") << "a\r\nb";
    QTest::newRow("empty") << QByteArray() << QString();
}

void tst_CardText::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(CardText::Decode(bytes), text);
}

void tst_CardText::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("yen writes 5C") << QString(QChar(0xA5)) << Hex("5C");
    // Both the backslash and the yen sign write 5C, so a backslash never comes back as itself;
    // encode() allows for that when decoding back.
    QTest::newRow("backslash writes 5C") << "\\" << Hex("5C");
    QTest::newRow("so keeps its trail byte") << QString::fromUtf8("ソ") << Hex("83 5C");
    QTest::newRow("tilde") << "~" << Hex("7E");
    QTest::newRow("circled one") << QString::fromUtf8("①") << Hex("87 40");
    QTest::newRow("kanji word") << QString::fromUtf8("歩行") << Hex("95 E0 8D 73");
    QTest::newRow("fullwidth tilde") << QString::fromUtf8("～") << Hex("81 60");
    QTest::newRow("card path") << QString::fromUtf8("VOICE¥表ソ.wav")
                               << Hex("56 4F 49 43 45 5C 95 5C 83 5C 2E 77 61 76");
    QTest::newRow("CR LF untouched") << "a\r\nb" << Hex("61 0D 0A 62");
    QTest::newRow("empty") << QString() << QByteArray();
}

void tst_CardText::encode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const CardText::Encoded encoded = CardText::Encode(text);
    // On failure, QVERIFY2 prints the encoder's own error message.
    QVERIFY2(encoded.ok(), qPrintable(encoded.error));
    // Compared as spaced hex so that a mismatch prints readable byte lists.
    QCOMPARE(encoded.bytes.toHex(' '), bytes.toHex(' '));
    // Everything but the backslash comes back as it went in.
    QString expectedBack = text;
    expectedBack.replace(QLatin1Char('\\'), QChar(0xA5));
    QCOMPARE(CardText::Decode(encoded.bytes), expectedBack);
}

void tst_CardText::unencodableCharacterIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("emoji") << QString::fromUtf8("walk😀.DO4") << "U+1F600";
    QTest::newRow("euro sign") << QString::fromUtf8("5€") << "U+20AC";
    QTest::newRow("hangul") << QString::fromUtf8("abc한") << "U+D55C";
    // With two unencodable characters, the error must name the first one, é at U+00E9.
    QTest::newRow("first of two") << QString::fromUtf8("é€") << "U+00E9";
}

void tst_CardText::unencodableCharacterIsRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    const CardText::Encoded encoded = CardText::Encode(text);
    QVERIFY(!encoded.ok());
    QVERIFY2(encoded.error.contains(named), qPrintable(encoded.error));
    // A refused text yields no bytes at all, not even the part written before the bad character.
    QVERIFY(encoded.bytes.isEmpty());
}

// Large files are converted in pieces; whatever the cuts, the result must be
// what converting each line alone gives, and encoding must give the bytes back.
void tst_CardText::largeTextConvertsAsItsLinesDo()
{
    // Trail bytes 0x5C ("ソ" 83 5C, "表" 95 5C) just before a line end, LF-only
    // lines, a yen sign and a backslash, so cuts land in awkward places.
    const QList<QByteArray> lines = {Hex("83 5C 0A"), Hex("95 5C 0D 0A"),
        Hex("5C 41 87 40 7E 0D 0A"), Hex("8A BF 8E 9A 0A"), QByteArray(97, 'x') + "\\r\n"};
    QByteArray whole;
    QString expected;
    // Cycles through the lines until the buffer passes 400 KiB. Every line ends in LF, so no
    // character spans two lines and decoding each line alone gives the expected text.
    for (int i = 0; whole.size() < 400 * 1024; ++i) {
        const QByteArray &line = lines.at(i % lines.size());
        whole += line;
        expected += CardText::Decode(line);
    }
    const QString decoded = CardText::Decode(whole);
    // Sizes are compared first, and the strings are compared with QVERIFY, so a failure does not
    // print hundreds of kilobytes.
    QCOMPARE(decoded.size(), expected.size());
    QVERIFY(decoded == expected);
    const CardText::Encoded encoded = CardText::Encode(decoded);
    QVERIFY2(encoded.ok(), qPrintable(encoded.error));
    // The bytes include the backslash of the last line, which reads as a yen sign and must encode
    // back to 5C.
    QVERIFY(encoded.bytes == whole);
}

// Runs of ASCII are read eight bytes at a time; every byte, the control bytes
// and 0x5C included, must read as it does on its own.
void tst_CardText::asciiRunsReadAsTheirBytesDo()
{
    QByteArray whole;
    QString expected;
    for (int round = 0; round < 3; ++round) {
        // Round 0 takes every byte from 00 to 7F, round 1 every second byte from 01, and round 2
        // every third byte from 02. The same bytes therefore fall at different places within the
        // eight-byte reads.
        for (int b = round; b < 0x80; b += 1 + round) {
            const QByteArray byte(1, char(b));
            whole += byte;
            expected += CardText::Decode(byte);
        }
        // A two-byte character ends each run, so the next run starts right after a non-ASCII pair.
        whole += "\x83\x5c"; // a pair between the runs
        expected += QString::fromUtf8("ソ");
    }
    QCOMPARE(CardText::Decode(whole), expected);
    QCOMPARE(CardText::Encode(expected).bytes, whole);
}

void tst_CardText::unencodablePairAtAnyPositionIsNamedWhole()
{
    const QString emoji = QString::fromUtf8("😀");
    // The emoji is two UTF-16 units. With 8191 letters before it, its halves sit at 8191 and 8192,
    // on either side of that index, and the error must still name U+1F600 rather than a lone half.
    for (int lead : {8190, 8191, 8192, 16383}) {
        const CardText::Encoded encoded = CardText::Encode(QString(lead, u'a') + emoji);
        QVERIFY(!encoded.ok());
        QVERIFY2(encoded.error.contains("U+1F600"), qPrintable(encoded.error));
    }
}

void tst_CardText::undecodableBytesAreListedAndKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("listed");
    // Describe lists each run of unreadable bytes as hex followed by its offset, and separates
    // runs with a comma.
    QTest::newRow("0x80") << Hex("80") << "80 at offset 0";
    QTest::newRow("0xA0 between letters") << Hex("41 A0 42") << "A0 at offset 1";
    QTest::newRow("FD FE FF, one run") << Hex("FD FE FF") << "FD FE FF at offset 0";
    // 81 can start a pair but 20 cannot end one, so 81 alone is listed and the blank and B read as
    // usual.
    QTest::newRow("lead byte before a blank") << Hex("41 81 20 42") << "81 at offset 1";
    QTest::newRow("lone lead byte at the end") << Hex("0D 0A 81") << "81 at offset 2";
    QTest::newRow("unassigned pair") << Hex("41 85 40") << "85 40 at offset 1";
    // Only EF BB is listed; BF and 3C read as characters.
    QTest::newRow("UTF-8 byte-order mark") << Hex("EF BB BF 3C") << "EF BB at offset 0";
    QTest::newRow("inside a Japanese name") << Hex("8F AC 80 8E 9B") << "80 at offset 2";
    QTest::newRow("two runs") << Hex("80 41 5C FF") << "80 at offset 0, FF at offset 3";
    QTest::newRow("0x7F reads") << Hex("41 7F") << "";
    QTest::newRow("user-defined area reads") << Hex("F0 40") << "";
}

// Every unreadable run is named with its offset, and encoding the text gives
// back exactly the bytes that were read.
void tst_CardText::undecodableBytesAreListedAndKept()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, listed);
    const CardText::Decoded decoded = CardText::DecodeChecked(bytes);
    QCOMPARE(CardText::Describe(decoded.undecodable), listed);
    // ok() holds exactly when nothing is listed, and HoldsUndecodable must find the kept bytes in
    // the text itself.
    QCOMPARE(decoded.ok(), listed.isEmpty());
    QCOMPARE(CardText::HoldsUndecodable(decoded.text), !listed.isEmpty());
    // Unreadable bytes must not become the replacement character U+FFFD, which would lose their
    // values; the lines after this check that encoding restores them exactly.
    QVERIFY(!decoded.text.contains(QChar(0xFFFD)));
    const CardText::Encoded encoded = CardText::Encode(decoded.text);
    QVERIFY2(encoded.ok(), qPrintable(encoded.error));
    QCOMPARE(encoded.bytes.toHex(' '), bytes.toHex(' '));
}

void tst_CardText::carriedBytesThatWouldJoinTheirNeighbourAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<bool>("written");
    // Replacing the blank after a lone 81 with A would put 81 41 side by side, which reads as one
    // pair, so Encode refuses and names 81.
    QTest::newRow("letter after a lone lead byte") << Hex("81 20") << 1 << 1 << "A" << false;
    // Deleting the blank leaves the kept 81 and 80 next to each other, which would also read as a
    // pair.
    QTest::newRow("two carried bytes forming a pair") << Hex("81 20 80") << 1 << 1 << "" << false;
    // Two blanks keep 81 followed by 20, which is not a pair, so the text is written.
    QTest::newRow("blanks after a lone lead byte") << Hex("81 20") << 1 << 1 << "  " << true;
    // A letter before a kept 80 cannot start a pair with it, so this edit is allowed.
    QTest::newRow("letter before an unreadable byte") << Hex("80") << 0 << 0 << "A" << true;
}

// An edit next to carried bytes must not change how the card reads them.
void tst_CardText::carriedBytesThatWouldJoinTheirNeighbourAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, at);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(bool, written);
    // Offsets count each kept byte as one character of the decoded text, as these rows rely on.
    const QString text = CardText::Decode(bytes).replace(at, removed, inserted);
    const CardText::Encoded encoded = CardText::Encode(text);
    QCOMPARE(encoded.ok(), written);
    // The refusal names the kept lead byte 81 that would be joined.
    if (!written)
        QVERIFY2(encoded.error.contains("81"), qPrintable(encoded.error));
}

QTEST_GUILESS_MAIN(tst_CardText)
#include "tst_CardText.moc"
