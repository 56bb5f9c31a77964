#include "motion/ScriptFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Script bytes that are no UTF-8 are carried through the text and written
// back as they were.
class tst_ScriptFile : public QObject
{
    Q_OBJECT

private slots:
    void foreignBytesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QChar k83(0xDC83);
        const QChar k5c(0x5C);
        const QChar k8d(0xDC8D);
        QTest::newRow("Shift_JIS sound name became U+FFFD")
            << QByteArray("PLAY(\x83\x5c\x83\x8d.wav)")
            << QString("PLAY(") + k83 + k5c + k83 + k8d + QString(".wav)");
        QTest::newRow("sequence cut at the end of the file")
            << QByteArray("Move(0)\xe3\x81") << QString("Move(0)") + QChar(0xDCE3) + QChar(0xDC81);
        QTest::newRow("overlong slash read as a slash")
            << QByteArray("a\xc0\xaf") << QString("a") + QChar(0xDCC0) + QChar(0xDCAF);
        QTest::newRow("encoded surrogate read as a character")
            << QByteArray("\xed\xb2\x83") << QString(QChar(0xDCED)) + QChar(0xDCB2) + QChar(0xDC83);
        QTest::newRow("Japanese UTF-8 is text, not kept bytes")
            << QByteArray("\xe5\xa3\xb0.wav") << QString::fromUtf8("\xe5\xa3\xb0.wav");
        QTest::newRow("character beyond the basic plane split") << QByteArray(
            "\xf0\x9f\x98\x80\x83") << QString::fromUtf8("\xf0\x9f\x98\x80") + QChar(0xDC83);
    }

    void foreignBytesRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(ScriptFile::Decode(bytes), text);
        QCOMPARE(ScriptFile::Encode(text), bytes);
    }

    void pipeIsNotOpened()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("script.txt");
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QCOMPARE(ScriptFile::Read(path).error,
            QStringLiteral("\"%1\" cannot be read: it is not a regular file").arg(path));
    }
};

QTEST_GUILESS_MAIN(tst_ScriptFile)
#include "tst_ScriptFile.moc"
