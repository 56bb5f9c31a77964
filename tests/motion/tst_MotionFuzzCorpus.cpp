#include "MotionFuzzEntry.h"

#include "FuzzCorpusReplay.h"

#include <QtTest>

// Replays every motion script the fuzzer keeps: each once broke a rule of the
// reader, or covers a reading path worth keeping.
class tst_MotionFuzzCorpus : public QObject
{
    Q_OBJECT

private slots:
    void replays_data() { FuzzCorpusReplay::AddRows(QStringLiteral(RORU_MOTION_CORPUS)); }
    void replays() { FuzzCorpusReplay::Replay(&MotionFuzzOneInput); }
};

QTEST_GUILESS_MAIN(tst_MotionFuzzCorpus)
#include "tst_MotionFuzzCorpus.moc"
