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
    void unencodablePairAtAnyPositionIsNamedWhole();
};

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
    QTest::newRow("trail byte 5C stays in so") << Hex("83 5C") << QString::fromUtf8("ソ");
    QTest::newRow("trail byte 5C stays in hyo") << Hex("95 5C") << QString::fromUtf8("表");
    QTest::newRow("so then yen") << Hex("83 5C 5C") << QString::fromUtf8("ソ¥");
    QTest::newRow("tilde") << Hex("7E") << "~";
    QTest::newRow("circled one") << Hex("87 40") << QString::fromUtf8("①");
    QTest::newRow("half-width katakana") << Hex("B1") << QString::fromUtf8("ｱ");
    QTest::newRow("kanji name") << Hex("8F AC 8E 9B") << QString::fromUtf8("小寺");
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
    QTest::newRow("backslash writes 5C") << "\\" << Hex("5C");
    QTest::newRow("so keeps its trail byte") << QString::fromUtf8("ソ") << Hex("83 5C");
    QTest::newRow("tilde") << "~" << Hex("7E");
    QTest::newRow("circled one") << QString::fromUtf8("①") << Hex("87 40");
    QTest::newRow("kanji name") << QString::fromUtf8("小寺") << Hex("8F AC 8E 9B");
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
    QVERIFY2(encoded.ok(), qPrintable(encoded.error));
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
    QTest::newRow("first of two") << QString::fromUtf8("é€") << "U+00E9";
}

void tst_CardText::unencodableCharacterIsRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    const CardText::Encoded encoded = CardText::Encode(text);
    QVERIFY(!encoded.ok());
    QVERIFY2(encoded.error.contains(named), qPrintable(encoded.error));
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
    for (int i = 0; whole.size() < 400 * 1024; ++i) {
        const QByteArray &line = lines.at(i % lines.size());
        whole += line;
        expected += CardText::Decode(line);
    }
    const QString decoded = CardText::Decode(whole);
    QCOMPARE(decoded.size(), expected.size());
    QVERIFY(decoded == expected);
    const CardText::Encoded encoded = CardText::Encode(decoded);
    QVERIFY2(encoded.ok(), qPrintable(encoded.error));
    QVERIFY(encoded.bytes == whole);
}

void tst_CardText::unencodablePairAtAnyPositionIsNamedWhole()
{
    const QString emoji = QString::fromUtf8("😀");
    for (int lead : {8190, 8191, 8192, 16383}) {
        const CardText::Encoded encoded = CardText::Encode(QString(lead, u'a') + emoji);
        QVERIFY(!encoded.ok());
        QVERIFY2(encoded.error.contains("U+1F600"), qPrintable(encoded.error));
    }
}

QTEST_GUILESS_MAIN(tst_CardText)
#include "tst_CardText.moc"
