#pragma once

#include <QtTest>

#include <cstddef>
#include <cstdint>

// The replay of a kept fuzz corpus: one row per input file, each fed to the
// fuzz entry that the fuzzer itself calls, which returns 0 when every rule held.
namespace FuzzCorpusReplay {

using Entry = int (*)(const uint8_t *data, size_t size);

inline void AddRows(const QString &folder)
{
    QTest::addColumn<QString>("path");
    const QDir corpus(folder);
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY2(names.size() >= 5, "the fuzz corpus is missing");
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << corpus.filePath(name);
}

inline void Replay(Entry entry)
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(entry(reinterpret_cast<const uint8_t *>(bytes.constData()),
                 static_cast<size_t>(bytes.size())),
        0);
}

} // namespace FuzzCorpusReplay
