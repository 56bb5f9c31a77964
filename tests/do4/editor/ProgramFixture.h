#pragma once

// Small DO4 programs for the block-list suites, written as a list of blocks
// and laid out by the model the way a file on the card holds them, and the
// successors a program's blocks have when the robot runs the saved file.

#include "do4/editor/BlockList.h"
#include "do4/model/Do4Document.h"
#include "do4/model/NewDocTemplate.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

namespace Fixture {

// One block: its type, its (unique) name, its jump targets by position in the
// program (1 = the first block), whether it returns.
struct BlockShape
{
    int type = MEditClass::kTypePose;
    QString name;
    QList<qint32> jumps;
    bool returns = false;
};

inline BlockShape Start(qint32 next = -1)
{
    return {MEditClass::kTypeStart, QStringLiteral("START"),
        next < 0 ? QList<qint32>() : QList<qint32> {next}, false};
}
inline BlockShape Pose(const QString &name, QList<qint32> jumps = {}, bool returns = false)
{
    return {MEditClass::kTypePose, name, jumps, returns};
}
inline BlockShape Comp(const QString &name, QList<qint32> jumps)
{
    return {MEditClass::kTypeComp, name, jumps, false};
}
inline BlockShape End(const QString &name = QStringLiteral("END"))
{
    return {MEditClass::kTypeEnd, name, {}, true};
}
inline BlockShape Eof()
{
    return {MEditClass::kTypeEOF, QString(), {}, false};
}

// The file of a program whose blocks carry the IDs 1..n in the given order.
inline QByteArray Program(const QList<BlockShape> &shapes)
{
    Do4Document doc;
    doc.ShowData(QString(), NewDocumentText());
    doc.mBlock.resize(1);
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        const BlockShape &s = shapes[i];
        const qint32 id = static_cast<qint32>(i + 1);
        std::shared_ptr<MEditClass> b;
        if (s.type == MEditClass::kTypeEOF) {
            b = std::make_shared<MEditClass>();
            b->mType = MEditClass::kTypeEOF;
            b->mID = id;
        } else {
            b = std::make_shared<MEditClass>(s.name, s.type, id, 0);
            b->mJumpID = s.jumps;
            b->mJump = QList<qint32>(s.jumps.size(), 0);
            b->mReturn = s.returns;
        }
        doc.mBlock.append(b);
    }
    doc.ApplyBlockPos();
    return doc.mDataNowSJIS;
}

// A document as the editor holds it just after opening the file.
inline std::unique_ptr<Do4Document> Load(const QByteArray &bytes)
{
    auto doc = std::make_unique<Do4Document>();
    doc->ShowData(QString(), bytes);
    return doc;
}

inline QString NameOf(const QList<Do4Document::Block> &blocks, qint32 id)
{
    for (const auto &b : blocks)
        if (b->mID == id)
            return b->mType == MEditClass::kTypeEOF ? QStringLiteral("EOF") : b->mNameUTF;
    return QStringLiteral("<no block %1>").arg(id);
}

inline QString Key(const MEditClass &b)
{
    return b.mType == MEditClass::kTypeEOF ? QStringLiteral("EOF") : b.mNameUTF;
}

// Block name -> "next|false" as the robot runs the file: a jump goes to the
// block at its address; without one the block goes on with the next record,
// unless it ends or returns. "-" for no successor.
inline QMap<QString, QString> RunSuccessors(const QByteArray &file)
{
    const auto doc = Load(file);
    const QList<Do4Document::Block> blocks = doc->mBlock.mid(1);
    QMap<QString, QString> out;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const MEditClass &b = *blocks[i];
        const QString following = i + 1 < blocks.size() ? Key(*blocks[i + 1]) : QStringLiteral("-");
        QString next = QStringLiteral("-");
        QString fail = QStringLiteral("-");
        const bool ends = b.mType == MEditClass::kTypeEnd || b.mType == MEditClass::kTypeEOF;
        if (!b.mJumpID.isEmpty() && !ends)
            next = NameOf(blocks, b.mJumpID[0]);
        else if (!ends && !(b.mReturn && b.mType != MEditClass::kTypeComp))
            next = following;
        if (b.mType == MEditClass::kTypeComp)
            fail = b.mJumpID.size() >= 2 ? NameOf(blocks, b.mJumpID[1]) : following;
        out.insert(Key(b), next + u'|' + fail);
    }
    return out;
}

// Block name -> "next|false" as the list's rows show them.
inline QMap<QString, QString> ListSuccessors(const BlockList &list)
{
    QList<Do4Document::Block> blocks;
    for (int r = 0; r < list.RowCount(); ++r)
        blocks.append(list.BlockAt(r));
    QMap<QString, QString> out;
    for (int r = 0; r < list.RowCount(); ++r) {
        const BlockListRow row = list.Row(r);
        const QString next
            = row.returns || row.next == -1 ? QStringLiteral("-") : NameOf(blocks, row.next);
        const QString fail
            = row.falseTarget == -1 ? QStringLiteral("-") : NameOf(blocks, row.falseTarget);
        out.insert(Key(*row.block), next + u'|' + fail);
    }
    return out;
}

// Names of the list's rows, top to bottom.
inline QStringList RowNames(const BlockList &list)
{
    QStringList names;
    for (int r = 0; r < list.RowCount(); ++r)
        names.append(Key(*list.BlockAt(r)));
    return names;
}

using Successors = QMap<QString, QString>;

// An editor's document, opened from a program's file, with its block list.
struct Editor
{
    explicit Editor(const QList<BlockShape> &shapes)
        : doc(Load(Program(shapes)))
        , list(*doc)
    { }
    std::unique_ptr<Do4Document> doc;
    BlockList list;

    void Select(const QString &name) { list.lb_Change(RowNames(list).indexOf(name)); }
    Successors Shown() const { return ListSuccessors(list); }
    // What the saved file runs, read back through the model.
    Successors Run() const { return RunSuccessors(doc->mDataNowSJIS); }
    // Blocks with a jump that names no block of the program.
    QStringList DanglingJumps() const
    {
        QStringList out;
        for (const qint32 id : doc->DanglingJumpBlocks())
            out.append(NameOf(doc->mBlock, id));
        return out;
    }
};

} // namespace Fixture
