#pragma once

#include "do4/model/Do4Document.h"
#include "do4/model/NewDocTemplate.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <map>
#include <memory>

// The large program the DO4 editor benchmarks run their commands on.
namespace Do4BenchProgram {

constexpr int kBlocks = 5000;

// START, blocks of every type but START and END chained one after the other
// (every third falls through, every tenth Compare fails back to START), two
// END blocks and the end record. shuffled: the blocks stand in a random order,
// each still jumping to the block of the next ID.
inline QByteArray Program(bool shuffled)
{
    static std::map<bool, QByteArray> made;
    QByteArray &bytes = made[shuffled];
    if (!bytes.isEmpty())
        return bytes;
    Do4Document doc;
    doc.ShowData(QString(), NewDocumentText());
    doc.mBlock.resize(1);
    for (int id = 1; id <= kBlocks; ++id) {
        int type = (id * 7) % 11;
        if (type == MEditClass::kTypeStart || type == MEditClass::kTypeEnd)
            type = MEditClass::kTypePose;
        if (id == 1)
            type = MEditClass::kTypeStart;
        else if (id >= kBlocks - 2 && id < kBlocks)
            type = MEditClass::kTypeEnd;
        auto b = std::make_shared<MEditClass>(QStringLiteral("Block %1").arg(id), type, id, id + 1);
        if (id == kBlocks) {
            b = std::make_shared<MEditClass>();
            b->mType = MEditClass::kTypeEOF;
            b->mID = id;
        } else if (type == MEditClass::kTypeEnd
            || (!shuffled && id % 3 == 0 && type != MEditClass::kTypeComp)) {
            b->mJumpID.clear();
            b->mJump.clear();
        }
        doc.mBlock.append(b);
    }
    if (shuffled) {
        QRandomGenerator rng(7);
        for (int i = kBlocks - 2; i > 2; --i)
            doc.mBlock.swapItemsAt(i, 2 + rng.bounded(i - 1));
    }
    doc.ApplyBlockPos();
    bytes = doc.mDataNowSJIS;
    return bytes;
}

} // namespace Do4BenchProgram
