#include "Do4FuzzEntry.h"

#include "FuzzCorpusReplay.h"

#include <QtTest>

// Replays every input the fuzzer keeps: each once crashed, hung or broke a
// layout rule, or covers a reader path worth keeping.
class tst_FuzzCorpus : public QObject
{
    Q_OBJECT

private slots:
    void replays_data() { FuzzCorpusReplay::AddRows(QStringLiteral(RORU_DO4_CORPUS)); }
    void replays() { FuzzCorpusReplay::Replay(&Do4FuzzOneInput); }
};

QTEST_GUILESS_MAIN(tst_FuzzCorpus)
#include "tst_FuzzCorpus.moc"
