#include "CardToolsFuzzEntry.h"

#include "FuzzCorpusReplay.h"

#include <QtTest>

// Replays every input the fuzzer keeps: each once crashed or broke a round-trip
// rule, or covers a reader path worth keeping.
class tst_CardToolsFuzzCorpus : public QObject
{
    Q_OBJECT

private slots:
    void replays_data() { FuzzCorpusReplay::AddRows(QStringLiteral(RORU_CARDTOOLS_CORPUS)); }
    void replays() { FuzzCorpusReplay::Replay(&CardToolsFuzzOneInput); }
};

QTEST_GUILESS_MAIN(tst_CardToolsFuzzCorpus)
#include "tst_CardToolsFuzzCorpus.moc"
