#pragma once

#include "common/CardText.h"
#include "common/Common.h"
#include "common/FileAccess.h"
#include "do4/model/CardPath.h"
#include "do4/model/MEditClass.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class AtomicSave;

// What a save did; the editor window turns it into its message box.
struct Do4SaveResult
{
    // BackupHeld: nothing was written, as the backup's name holds a file
    // that the save may not replace and was not allowed to leave; the
    // message is the question whether to save without it.
    enum Status { Saved, NeedsFileChoice, NotWritable, BackupHeld, Failed };
    Do4SaveResult() = default;
    Do4SaveResult(Status saved, const QString &text)
        : status(saved)
        , message(text)
    { }
    Status status = Failed;
    QString message; // for the user; empty when saved
    // After a save that left a held backup as it was: that backup, and the
    // note for the window's line that says so ("" when the backup was kept).
    QString backupLeft;
    QString note;
    bool ok() const { return status == Saved; }
};

// The bytes of a DO4 file, or why they could not be read.
struct Do4ReadResult
{
    QByteArray bytes;
    QString error; // for the user; empty when read
    bool opened = false; // the file could be opened (it may still have been refused)
    bool ok() const { return error.isEmpty(); }
};

// The document behind one DO4 editor window: its blocks and its texts, read
// from and written to the card. Holds no widgets; the window calls these
// operations and shows their results.
class Do4Document
{
public:
    using Block = std::shared_ptr<MEditClass>;

    static constexpr qint64 kMaxFileBytes = Common::kMaxProgramBytes;
    // Reads the file at `path` for opening: only a regular file, and never
    // more than kMaxFileBytes, whatever size the file system reports.
    static Do4ReadResult ReadFile(const QString &path);

    // The reading part of opening a document: file is the document's file
    // ("" for a new one), text the file's bytes in the card encoding.
    void ShowData(const QString &file, const QByteArray &text);
    // Cuts the text into blocks, turns jump addresses into block IDs and lays
    // the blocks out, so that the current text never carries a stale address.
    void ExtractDO4Data(const QByteArray &text);
    // Joins the current document text from the blocks.
    void MakeNowData();
    // True when the current text differs from the text last saved (or read).
    bool IsDirty() const;
    // Saves to file; "" asks the window for a file (Save As). Saving to the
    // document's own file first keeps its previous content as the backup. A
    // file the user may not write is refused before anything is written, the
    // backup included. A file made anew is made as `newFileLimit` says (see
    // AtomicSave::LimitNewFiles). Where the backup's name holds a file or a
    // link that the user may not replace (another user's, in a folder that
    // lets only a file's owner replace it), it is never written into or
    // through: the save changes nothing and asks (BackupHeld), unless
    // `leaveHeldBackup` lets it save the program and leave that file as it is.
    Do4SaveResult SaveData(const QString &file, const FileAccess::Limit &newFileLimit = {},
        bool leaveHeldBackup = false);
    // After every change of the blocks: EOF last, offsets, jump addresses from
    // IDs, every block's text, the current text.
    void ApplyBlockPos();

    // The card-relative path of a file picked for a Call, Play, Read or Write
    // block, or why it cannot be named on the card.
    static CardPath::Result SetFileData(const QString &file);
    // The file a block's card-relative path names below the document's card root.
    CardPath::Result FindExecFile(const QString &cardPath) const;

    // Whether a file name ends in ".DO4", in any letter case, as a program's does.
    static bool IsProgramName(const QString &fileName);
    // `path` with ".DO4" added when its name does not end so already: a name
    // typed without it would give a file no one takes for a program.
    static QString WithProgramExtension(const QString &path);

    // The backup name of a program file ("prog.DO4" -> "progx.DO4"), taken from
    // its final extension; empty for a file that is not a ".DO4" file.
    static QString BackupPath(const QString &file);

    // Why a program cannot be saved under `file` again and again: each save
    // after the first keeps a backup, whose name ("x" added) must fit the
    // file system's limit of kMaxNameBytes bytes. "" when it can.
    static QString SaveNameProblem(const QString &file);
    static constexpr qsizetype kMaxNameBytes = 255;

    // A program with no block (a file in which none was found) takes the
    // frame of a new program before its first block goes in, so that what a
    // save writes runs as the list shows: a header record and an end record
    // the file has are kept, whatever else it holds is part of no program and
    // is left out. False, and nothing changes, for a program with a block.
    bool TakeNewProgramFrame();
    // No block record but the end record: nothing the robot could run.
    bool HoldsNoBlock() const;
    // The frame was taken over bytes of the file that are part of no program,
    // and no save has written since: the next one leaves them out.
    bool SaveLeavesOutFileBytes() const { return mLeavesOutFileBytes; }

    // Why a save of the blocks as laid out would be refused ("" when it would not).
    QString WriteProblem() const;

    // Blocks holding a jump whose target ID names no block: their address is
    // kept as it was, so the robot may jump somewhere unintended.
    QList<qint32> DanglingJumpBlocks() const;

    QString mFile; // "" for a new, never saved document
    QByteArray mDataSJIS;
    QString mDataUTF;
    QList<Block> mBlock; // element 0 the header
    QString mDataNowUTF;
    QByteArray mDataNowSJIS;
    QString mDataSavedUTF;
    // Remarks on the last load for the user: whatever a save would write
    // differently from the file (records rewritten, line ends, what the reader
    // dropped), bytes the card encoding cannot read, unresolved jumps.
    QStringList mLoadNotes;
    // IDs of the blocks whose bytes a save right after loading would change.
    QList<qint32> mRewrittenOnLoad;

private:
    // How a layout comes by the records' texts: as the reader made them, or
    // made anew where their fields changed.
    enum class Texts { AsGenerated, Changed };
    struct Piece
    {
        qsizetype at = 0; // offset in the text read
        QByteArray bytes;
    };
    static QList<Piece> SplitRecords(const QByteArray &text);
    void Extract(const QByteArray &read, const QList<CardText::Undecodable> &undecodable);
    // Notes what a save right after loading would write differently from
    // `read`, the file's bytes; `text` is what the blocks were read from.
    void NoteChanges(const QByteArray &read, const QByteArray &text, const QList<Piece> &pieces,
        const Piece &dropped);
    void LayOut(Texts texts);
    // Offsets of the blocks and the addresses of their jumps.
    void PlaceBlocks();
    // What a layout that made every record anew would hold: the check of
    // debug builds (the test suites) after a layout that made only some.
    bool LaidOutAsWhole() const;
    void Regenerate(MEditClass &block);
    void StoreText(MEditClass &block, const QString &generated, bool asRead = false);
    // Stages the backup of the document's own file, when it has a backup name;
    // false when the backup cannot be made.
    static bool StageBackup(AtomicSave &save, const QString &file, bool leaveHeld);
    static Do4SaveResult SaveFailure(const QFileInfo &target, const AtomicSave &save);
    static Do4SaveResult BackupFailure(const QFileInfo &target, const AtomicSave &save);
    static Do4SaveResult BackupHeld(const QFileInfo &target, const AtomicSave &save);

    // The current texts as joined: each record's block, the text it held and
    // where it stands, so a layout copies again only the records that changed.
    struct Span
    {
        qsizetype at = 0;
        qsizetype length = 0;
    };
    struct Joined
    {
        Block block;
        quint64 serial = 0;
        Span chars;
        Span bytes;
    };
    QList<Joined> mJoined;
    bool mJoinedHeader = false; // the current texts start with the header

    QByteArray mHeaderSJIS;
    QString mHeaderUTF;
    QString mEncodeError;
    // The file as read holds no block, and bytes besides a header record and
    // an end record.
    bool mStrayBytes = false;
    bool mLeavesOutFileBytes = false;
};
