#include "CardToolsFuzzEntry.h"

#include <QtTest>

// Replays every input the fuzzer keeps: each once crashed or broke a round-trip
// rule, or covers a reader path worth keeping.
class tst_CardToolsFuzzCorpus : public QObject
{
    Q_OBJECT

private slots:
    void replays_data()
    {
        QTest::addColumn<QString>("path");
        const QDir corpus(QStringLiteral(RORU_CARDTOOLS_CORPUS));
        const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
        QVERIFY2(names.size() >= 5, "the fuzz corpus is missing");
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << corpus.filePath(name);
    }

    void replays()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(CardToolsFuzzOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()),
                     static_cast<size_t>(bytes.size())),
            0);
    }
};

QTEST_GUILESS_MAIN(tst_CardToolsFuzzCorpus)
#include "tst_CardToolsFuzzCorpus.moc"
