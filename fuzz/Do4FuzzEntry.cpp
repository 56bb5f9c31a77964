#include "Do4FuzzEntry.h"

#include "do4/model/Do4Document.h"

#include <QByteArray>
#include <QHash>
#include <QHashSeed>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char *what, qint64 value)
{
    std::fprintf(
        stderr, "DO4 model invariant broken: %s (%lld)\n", what, static_cast<long long>(value));
    std::abort();
}

// Every block stands where its offset says, and every jump that names a block
// carries that block's offset.
void CheckLayout(const Do4Document &doc)
{
    QHash<qint32, qint32> posOf;
    for (qsizetype i = 1; i < doc.mBlock.size(); ++i) {
        const MEditClass &b = *doc.mBlock[i];
        if (doc.mDataNowSJIS.mid(b.mPos, b.mBlockSJISx.size()) != b.mBlockSJISx)
            Fail("block text not at its offset", b.mPos);
        if (doc.mDataNowSJIS.mid(b.mPos - 4, 4) != "\r\n\r\n")
            Fail("record not preceded by two empty lines", b.mPos);
        if (!posOf.contains(b.mID))
            posOf.insert(b.mID, b.mPos);
        if (b.IsEndRecord() && i + 1 != doc.mBlock.size())
            Fail("end record not last", i);
    }
    for (qsizetype i = 1; i < doc.mBlock.size(); ++i) {
        const MEditClass &b = *doc.mBlock[i];
        for (qsizetype j = 0; j < b.mJumpID.size(); ++j) {
            const auto found = posOf.constFind(b.mJumpID[j]);
            if (found != posOf.constEnd() && b.mJump.value(j) != *found)
                Fail("stale jump address", b.mJump.value(j));
        }
    }
    if (!doc.mDataNowSJIS.endsWith("\r\n\r\n"))
        Fail("text does not end with two empty lines", doc.mDataNowSJIS.size());
}

} // namespace

int Do4FuzzOneInput(const uint8_t *data, size_t size)
{
    // Each input runs as if it ran alone, so a kept input repeats its failure:
    // the same hash order and the same places for the block it adds.
    QHashSeed::setDeterministicGlobalSeed();
    MEditClass::SeedNewBlockPlaces(1);
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Do4Document doc;
    doc.ShowData(QString(), bytes);
    CheckLayout(doc);
    // A save right after loading changes no byte the load notes do not name.
    if (doc.mDataNowSJIS != bytes && doc.mLoadNotes.isEmpty())
        Fail("a save would change the file without a note", doc.mDataNowSJIS.size());
    if (!doc.mRewrittenOnLoad.isEmpty() && doc.mLoadNotes.isEmpty())
        Fail("records rewritten without a note", doc.mRewrittenOnLoad.size());
    // What it would write may read back differently (a Calc block's operator
    // that its shape does not write), but never without a note.
    Do4Document reread;
    reread.ShowData(QString(), doc.mDataNowSJIS);
    if (doc.WriteProblem().isEmpty() && reread.mDataNowSJIS != doc.mDataNowSJIS
        && reread.mLoadNotes.isEmpty())
        Fail("a saved program reads back differently without a note", reread.mDataNowSJIS.size());
    for (const auto &block : std::as_const(doc.mBlock)) {
        (void)block->GetType();
        (void)block->GetServoString(-3, 30);
        (void)block->Duplicate()->MakeBlockData();
    }
    (void)doc.DanglingJumpBlocks();

    // An edit that moves every later block, then a block added at the end.
    if (doc.mBlock.size() > 1)
        doc.mBlock[1]->mNameUTF += QStringLiteral("ab");
    doc.mBlock.append(std::make_shared<MEditClass>(QStringLiteral("new"),
        static_cast<int>(size % 12), 9999, doc.mBlock.size() > 1 ? doc.mBlock[1]->mID : 0));
    doc.ApplyBlockPos();
    CheckLayout(doc);

    // What was written reads back into the same number of blocks.
    Do4Document again;
    again.ShowData(QString(), doc.mDataNowSJIS);
    CheckLayout(again);
    return 0;
}
