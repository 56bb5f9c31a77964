#include "do4/model/Do4Document.h"

#include "common/AtomicSave.h"
#include "common/CardText.h"
#include "common/Common.h"
#include "common/RegularFile.h"
#include "do4/model/Do4Text.h"
#include "do4/model/NewDocTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

const QByteArray kRecordMarker = QByteArrayLiteral("\r\n\r\n<medit>\r\n");
const QByteArray kGapBytes = QByteArrayLiteral("\r\n\r\n");
const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
const QString kGap = QStringLiteral("\r\n\r\n");
constexpr qsizetype kListed = 5; // blocks named in one note

// Two empty lines and the busy-wait line: where the end record starts.
const QByteArray &EndMarker()
{
    static const QByteArray marker = kGapBytes + MEditClass::kBusyWait.toLatin1();
    return marker;
}

// The header record in the first record of a file without blocks, without
// the bytes around it that are part of no program (white space, line ends, a
// byte-order mark, NUL, end-of-file characters) nor its last line end; empty
// when it holds none.
QByteArray HeaderRecordOf(const QByteArray &first)
{
    static const QByteArray kOpen = QByteArrayLiteral("<medit>\r\n");
    static const QByteArray kClose = QByteArrayLiteral("\r\n</medit>");
    const auto stray = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0' || c == '\x1a';
    };
    qsizetype from = first.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    qsizetype to = first.size();
    while (from < to && stray(first[from]))
        ++from;
    while (to > from && stray(first[to - 1]))
        --to;
    const QByteArray record = first.mid(from, to - from);
    const qsizetype close = record.size() - kClose.size();
    if (close < 0 || Do4Text::IndexOfBytesNoCase(record, kOpen, 0) != 0
        || Do4Text::IndexOfBytesNoCase(record, kClose, close) != close
        || Do4Text::IndexOfBytesNoCase(record, QByteArrayLiteral("<format"), 0) < 0)
        return QByteArray();
    return record;
}

// Whether the first record of a file without blocks holds more than its
// header record: a last line end missing there is no more.
bool StrayAround(const QByteArray &first, const QByteArray &header)
{
    if (header.isEmpty())
        return !first.isEmpty();
    return first != header && first != header + kCrLf;
}

QString FrameNote(const QString &file, bool headerKept, bool endKept, bool stray)
{
    QString note = QStringLiteral("No DO4 block was found in the file, so the first block added "
                                  "brought the frame of a new program: %1.")
                       .arg(headerKept ? QStringLiteral("START, END and the home pose after the "
                                                        "file's header record")
                                       : QStringLiteral("header, START, END and the home pose"));
    if (endKept)
        note += QStringLiteral(" The file's end record stays last.");
    if (!stray)
        return note;
    const QString backup = QFileInfo(Do4Document::BackupPath(file)).fileName();
    note += QStringLiteral(" What else the file holds is part of no program, and a save leaves it "
                           "out; ");
    return note
        + (backup.isEmpty()
                ? QStringLiteral("no backup keeps it: only a \".DO4\" file has one.")
                : QStringLiteral("a save over the file keeps it in the backup %1.").arg(backup));
}

// What a file without blocks was read as, so the user knows what it holds
// before the first block brings the frame of a new program.
QString NoBlockNote(bool empty, bool header, bool end, bool stray)
{
    const QString start = QStringLiteral("No DO4 block was found: the file ");
    const QString shown = QStringLiteral(", so it shows as a program without blocks.");
    if (empty)
        return start + QStringLiteral("is empty") + shown;
    QStringList holds;
    if (header)
        holds << QStringLiteral("a header record");
    if (end)
        holds << QStringLiteral("an end record");
    if (stray)
        holds << QStringLiteral("bytes that are part of no program");
    if (holds.isEmpty())
        return start + QStringLiteral("holds only the two empty lines that end a program") + shown;
    const QString last = holds.takeLast();
    return start + QStringLiteral("holds only ")
        + (holds.isEmpty() ? last
                           : holds.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last)
        + shown;
}

QString ListOf(const QStringList &items)
{
    QString text = items.mid(0, kListed).join(QStringLiteral(", "));
    if (items.size() > kListed)
        text += QStringLiteral(" and %1 more").arg(items.size() - kListed);
    return text;
}

} // namespace

QList<Do4Document::Piece> Do4Document::SplitRecords(const QByteArray &text)
{
    QList<Piece> pieces;
    qsizetype start = 0;
    qsizetype at = Do4Text::IndexOfBytesNoCase(text, kRecordMarker, 0);
    while (at >= 0) {
        pieces.append({start, text.mid(start, at - start)});
        start = at + 4;
        at = Do4Text::IndexOfBytesNoCase(text, kRecordMarker, at + kRecordMarker.size());
    }
    pieces.append({start, text.mid(start)});
    return pieces;
}

Do4ReadResult Do4Document::ReadFile(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto failed = [&shown](const QString &why, bool opened = true) {
        return Do4ReadResult {{}, QStringLiteral("%1\n%2").arg(shown, why), opened};
    };
    RegularFile::Result read = RegularFile::Read(path, kMaxFileBytes);
    switch (read.problem) {
    case RegularFile::Problem::None:
        return {std::move(read.bytes), QString(), true};
    case RegularFile::Problem::Open:
        return failed(QStringLiteral("could not be opened: %1.").arg(read.reason), false);
    case RegularFile::Problem::NotRegular:
        return failed(QStringLiteral("is not a regular file, so it cannot be a DO4 program."));
    case RegularFile::Problem::Read:
        return failed(QStringLiteral("could not be read: %1.").arg(read.reason));
    case RegularFile::Problem::TooLarge:
        break;
    }
    return failed(QStringLiteral("is too large for a DO4 program: the limit is %1 MiB.")
                      .arg(kMaxFileBytes / (1024 * 1024)));
}

void Do4Document::ShowData(const QString &file, const QByteArray &text)
{
    mFile = file;
    mDataSJIS = text;
    CardText::Decoded decoded = CardText::DecodeChecked(text);
    mDataUTF = std::move(decoded.text);
    Extract(text, decoded.undecodable);
    // A file just read is not modified, since the user has changed nothing;
    // the load notes say what a save would write differently. A new document
    // counts as modified until it is saved.
    mDataSavedUTF = file.isEmpty() ? QString() : mDataNowUTF;
}

void Do4Document::ExtractDO4Data(const QByteArray &text)
{
    Extract(text, CardText::DecodeChecked(text).undecodable);
}

void Do4Document::Extract(const QByteArray &read, const QList<CardText::Undecodable> &undecodable)
{
    mBlock.clear();
    mJoined.clear();
    mJoinedHeader = false;
    mLoadNotes.clear();
    mRewrittenOnLoad.clear();
    mStrayBytes = false;
    mLeavesOutFileBytes = false;
    if (read.startsWith(kUtf8Bom))
        mLoadNotes.append(QStringLiteral("The file starts with a UTF-8 byte-order mark (EF BB BF "
                                         "at offset 0), which the card's encoding does not have; "
                                         "it is kept as read."));
    if (!undecodable.isEmpty())
        mLoadNotes.append(QStringLiteral("The card's encoding cannot read the bytes %1; they are "
                                         "kept as read.")
                              .arg(CardText::Describe(undecodable)));
    qsizetype changedEnds = 0;
    const QByteArray text = Do4Text::CrLfBytes(read, &changedEnds);
    if (changedEnds > 0)
        mLoadNotes.append(QStringLiteral("%1 line end(s) of the file are not CR LF; the file is "
                                         "read as if they were, and a save writes CR LF.")
                              .arg(changedEnds));

    QList<Piece> pieces = SplitRecords(text);
    Piece dropped; // a second end record and what follows it
    bool endRecord = false;
    const QByteArray &endMarker = EndMarker();
    const qsizetype end = pieces.last().bytes.indexOf(endMarker);
    if (end >= 0) {
        Piece &last = pieces.last();
        const qsizetype from = end + 4;
        const qsizetype second = last.bytes.indexOf(endMarker, end + endMarker.size());
        Piece eof {last.at + from, last.bytes.mid(from, second < 0 ? -1 : second - from)};
        if (second >= 0)
            dropped = {last.at + second, last.bytes.mid(second)};
        last.bytes.truncate(end);
        pieces.append(eof);
        endRecord = true;
    }
    // The two empty lines that end the file belong to no record.
    if (pieces.last().bytes.endsWith(kGapBytes))
        pieces.last().bytes.chop(kGapBytes.size());

    QHash<qint32, qint32> indexAt; // record offset -> first block there
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Block &prev = i > 0 ? mBlock.last() : Block();
        const int start = prev ? prev->mPos + static_cast<int>(prev->mBlockSJIS.size()) : 0;
        auto block
            = std::make_shared<MEditClass>(pieces[i].bytes, static_cast<int>(i), text, start);
        if (i == 0)
            block->mPos = 0;
        // Only the piece split off after the last record is the end record.
        if (block->mType == MEditClass::kTypeEOF) {
            block->mKeepText = true;
            block->mBlockUTFx = block->MakeBlockData();
        }
        if (block->mPos >= 0 && !indexAt.contains(block->mPos))
            indexAt.insert(block->mPos, static_cast<qint32>(i));
        mBlock.append(block);
    }
    // The header is never rebuilt: it is written back byte for byte.
    mHeaderSJIS = mBlock.first()->mBlockSJIS;
    mHeaderUTF = mBlock.first()->mBlockUTF;

    if (endRecord && mBlock.size() > 1) {
        MEditClass &eof = *mBlock.last();
        eof.mType = MEditClass::kTypeEOF;
        eof.mBlockUTFx = eof.MakeBlockData();
    }
    int unresolved = 0;
    for (qsizetype i = 1; i < mBlock.size(); ++i) {
        MEditClass &b = *mBlock[i];
        for (const qint32 address : std::as_const(b.mJump)) {
            b.mJumpID.append(indexAt.value(address, -1));
            unresolved += b.mJumpID.last() < 0 ? 1 : 0;
        }
    }
    if (unresolved > 0)
        mLoadNotes.append(
            QStringLiteral("%1 jump address(es) name no block; they are kept as read.")
                .arg(unresolved));
    LayOut(Texts::AsGenerated);
    NoteChanges(read, text, pieces, dropped);
    // Any file opens, a binary or an empty one too; without a block record it
    // shows as a program with no blocks, which the user must be told first.
    if (pieces.size() == (endRecord ? 2 : 1)) {
        // An end record rewritten here had bytes after its wait line.
        mStrayBytes = StrayAround(mHeaderSJIS, HeaderRecordOf(mHeaderSJIS))
            || !dropped.bytes.isEmpty() || !mRewrittenOnLoad.isEmpty();
        mLoadNotes.prepend(NoBlockNote(
            read.isEmpty(), !HeaderRecordOf(mHeaderSJIS).isEmpty(), endRecord, mStrayBytes));
    }
}

void Do4Document::NoteChanges(const QByteArray &read, const QByteArray &text,
    const QList<Piece> &pieces, const Piece &dropped)
{
    if (mDataNowSJIS == read)
        return;
    const qsizetype notesBefore = mLoadNotes.size();
    QStringList rewritten;
    bool moved = false;
    for (qsizetype i = 1; i < mBlock.size() && i < pieces.size(); ++i) {
        const MEditClass &b = *mBlock[i];
        const Piece &piece = pieces[i];
        if (b.mBlockSJISx == piece.bytes)
            continue;
        mRewrittenOnLoad.append(b.mID);
        moved = moved || b.mBlockSJISx.size() != piece.bytes.size();
        if (b.IsEndRecord() && piece.bytes.startsWith(b.mBlockSJISx))
            mLoadNotes.append(QStringLiteral("The %1 byte(s) after the end record's wait line "
                                             "(from offset %2) are dropped.")
                                  .arg(piece.bytes.size() - b.mBlockSJISx.size())
                                  .arg(piece.at + b.mBlockSJISx.size()));
        else
            rewritten << QStringLiteral("block %1 \"%2\" at offset %3")
                             .arg(b.mID)
                             .arg(b.mNameUTF, QString::number(piece.at));
    }
    if (!rewritten.isEmpty())
        mLoadNotes.append(
            QStringLiteral("A save rewrites %1 record(s) the way this program writes them: %2.")
                .arg(rewritten.size())
                .arg(ListOf(rewritten))
            + (moved ? QStringLiteral(" Their length changes, so the records after them move and "
                                      "every jump address is recomputed.")
                     : QString()));
    if (!dropped.bytes.isEmpty())
        mLoadNotes.append(QStringLiteral("A second end record and what follows it (%1 bytes from "
                                         "offset %2) are dropped.")
                              .arg(dropped.bytes.size())
                              .arg(dropped.at));
    if (!text.endsWith(kGapBytes))
        mLoadNotes.append(QStringLiteral("A save adds the two empty lines that end a program "
                                         "file."));
    if (mLoadNotes.size() == notesBefore && text == read) {
        qsizetype at = 0;
        while (at < read.size() && at < mDataNowSJIS.size() && read[at] == mDataNowSJIS[at])
            ++at;
        mLoadNotes.append(QStringLiteral("A save changes the file from offset %1 on.").arg(at));
    }
}

void Do4Document::Regenerate(MEditClass &block)
{
    StoreText(block, block.MakeBlockData());
}

void Do4Document::StoreText(MEditClass &block, const QString &generated, bool asRead)
{
    const QString text = Do4Text::CrLfLineEnds(generated);
    if (block.mTextEncoded && text == block.mBlockUTFx) {
        block.mBlockUTF = block.mBlockUTFx;
        block.mBlockSJIS = block.mBlockSJISx;
        block.NoteWritten(false);
        return;
    }
    // A record written back exactly as read keeps the bytes it was read from.
    const bool same = asRead && text == block.mBlockUTF;
    const CardText::Encoded bytes
        = same ? CardText::Encoded {block.mBlockSJIS, QString()} : CardText::Encode(text);
    block.mBlockUTFx = text;
    block.mBlockUTF = text;
    block.mBlockSJISx = bytes.bytes;
    block.mBlockSJIS = bytes.bytes;
    block.mTextEncoded = bytes.ok();
    block.NoteWritten(true);
    if (!bytes.ok() && mEncodeError.isEmpty())
        mEncodeError = QStringLiteral("Block %1 (%2) at offset %3: %4")
                           .arg(block.mID)
                           .arg(block.mNameUTF, QString::number(block.mPos), bytes.error);
}

void Do4Document::LayOut(Texts texts)
{
    if (mBlock.isEmpty())
        return;
    // The end record only counts as one while it stands last.
    const auto eof = std::find_if(
        mBlock.begin() + 1, mBlock.end(), [](const Block &b) { return b->IsEndRecord(); });
    if (eof != mBlock.end() && eof + 1 != mBlock.end())
        std::stable_partition(
            mBlock.begin() + 1, mBlock.end(), [](const Block &b) { return !b->IsEndRecord(); });
    mEncodeError.clear();
    for (qsizetype i = 1; i < mBlock.size(); ++i) {
        MEditClass &b = *mBlock[i];
        if (texts == Texts::AsGenerated)
            StoreText(b, b.mBlockUTFx, true); // just made by the reader
        else if (!b.WrittenCurrent())
            Regenerate(b);
    }
    PlaceBlocks();
    MakeNowData();
    Q_ASSERT(texts != Texts::Changed || LaidOutAsWhole());
}

bool Do4Document::LaidOutAsWhole() const
{
    QString chars = mHeaderUTF + kGap;
    QByteArray bytes = mHeaderSJIS + kGapBytes;
    for (qsizetype i = 1; i < mBlock.size(); ++i) {
        const MEditClass &b = *mBlock[i];
        if (Do4Text::CrLfLineEnds(b.MakeBlockData()) != b.mBlockUTFx || b.mBlockUTF != b.mBlockUTFx
            || b.mBlockSJIS != b.mBlockSJISx || b.mPos != bytes.size()) {
            qWarning("Block %d (%s) at offset %d is not laid out as a whole layout would", b.mID,
                qPrintable(b.mNameUTF), b.mPos);
            return false;
        }
        chars += b.mBlockUTFx + kGap;
        bytes += b.mBlockSJISx + kGapBytes;
    }
    return chars == mDataNowUTF && bytes == mDataNowSJIS;
}

void Do4Document::PlaceBlocks()
{
    qint64 pos = 0;
    qint64 length = mHeaderSJIS.size();
    qint32 maxID = 0;
    bool negative = false;
    for (qsizetype i = 1; i < mBlock.size(); ++i) {
        MEditClass &b = *mBlock[i];
        pos += length + kGapBytes.size();
        b.mPos = static_cast<qint32>(pos);
        length = b.mBlockSJISx.size();
        maxID = std::max(maxID, b.mID);
        negative = negative || b.mID < 0;
    }
    // Block ID -> offset of the first record of that ID. IDs are mostly
    // 1..n, so a table indexed by ID serves; a hash takes any others.
    const bool dense = !negative && maxID <= 4 * mBlock.size() + 64;
    QList<qint32> table;
    QHash<qint32, qint32> hash;
    if (dense)
        table.fill(-1, maxID + 1);
    for (qsizetype i = 1; i < mBlock.size(); ++i) {
        const MEditClass &b = *mBlock[i];
        if (dense) {
            if (table[b.mID] < 0)
                table[b.mID] = b.mPos;
        } else if (!hash.contains(b.mID)) {
            hash.insert(b.mID, b.mPos);
        }
    }
    const auto posOf = [&](qint32 id) -> qint32 {
        if (dense)
            return id >= 0 && id <= maxID ? table[id] : -1;
        return hash.value(id, -1);
    };
    for (qsizetype i = 1; i < mBlock.size(); ++i) {
        MEditClass &b = *mBlock[i];
        if (b.mJump.size() < b.mJumpID.size())
            b.mJump.resize(b.mJumpID.size());
        for (qsizetype j = 0; j < b.mJumpID.size(); ++j) {
            const qint32 at = posOf(b.mJumpID.at(j));
            if (at >= 0 && b.mJump.at(j) != at)
                b.mJump[j] = at;
        }
        // Addresses have a fixed width, so a new address never moves a block.
        if (!b.MoveJumpAddresses())
            Regenerate(b);
    }
}

void Do4Document::ApplyBlockPos()
{
    LayOut(Texts::Changed);
}

void Do4Document::MakeNowData()
{
    if (mBlock.isEmpty()) {
        mDataNowUTF.clear();
        mDataNowSJIS.clear();
        mJoined.clear();
        mJoinedHeader = false;
        return;
    }
    const qsizetype count = mBlock.size() - 1;
    // Records that kept their place and length are copied over in place; from
    // the first that did not on, the records are joined anew.
    if (mJoinedHeader) {
        const Span lastChars
            = mJoined.isEmpty() ? Span {0, mHeaderUTF.size()} : mJoined.last().chars;
        const Span lastBytes
            = mJoined.isEmpty() ? Span {0, mHeaderSJIS.size()} : mJoined.last().bytes;
        mJoinedHeader = mDataNowUTF.size() == lastChars.at + lastChars.length + kGap.size()
            && mDataNowSJIS.size() == lastBytes.at + lastBytes.length + kGapBytes.size();
    }
    qsizetype keep = 0;
    for (; mJoinedHeader && keep < count && keep < mJoined.size(); ++keep) {
        Joined &j = mJoined[keep];
        const MEditClass &b = *mBlock[keep + 1];
        if (j.block != mBlock[keep + 1])
            break;
        if (j.serial == b.TextSerial())
            continue;
        if (j.chars.length != b.mBlockUTFx.size() || j.bytes.length != b.mBlockSJISx.size())
            break;
        std::copy(b.mBlockUTFx.cbegin(), b.mBlockUTFx.cend(), mDataNowUTF.begin() + j.chars.at);
        std::copy(b.mBlockSJISx.cbegin(), b.mBlockSJISx.cend(), mDataNowSJIS.begin() + j.bytes.at);
        j.serial = b.TextSerial();
    }
    qsizetype chars = mHeaderUTF.size() + kGap.size();
    qsizetype bytes = mHeaderSJIS.size() + kGapBytes.size();
    if (keep > 0) {
        const Joined &last = mJoined[keep - 1];
        chars = last.chars.at + last.chars.length + kGap.size();
        bytes = last.bytes.at + last.bytes.length + kGapBytes.size();
    }
    qsizetype totalChars = chars;
    qsizetype totalBytes = bytes;
    for (qsizetype i = keep + 1; i < mBlock.size(); ++i) {
        totalChars += mBlock[i]->mBlockUTFx.size() + kGap.size();
        totalBytes += mBlock[i]->mBlockSJISx.size() + kGapBytes.size();
    }
    // Cut, not released: the joined texts are rebuilt after every layout,
    // and a large program would otherwise fetch fresh memory each time. Growth
    // gets an eighth to spare, so an edit that lengthens the program (a jump
    // added by a move) does not move megabytes of text to fresh memory.
    if (!mJoinedHeader) {
        mDataNowUTF.resize(0);
        mDataNowSJIS.resize(0);
    } else {
        mDataNowUTF.truncate(chars);
        mDataNowSJIS.truncate(bytes);
    }
    if (mDataNowUTF.capacity() < totalChars)
        mDataNowUTF.reserve(totalChars + totalChars / 8);
    if (mDataNowSJIS.capacity() < totalBytes)
        mDataNowSJIS.reserve(totalBytes + totalBytes / 8);
    if (!mJoinedHeader) {
        mDataNowUTF += mHeaderUTF + kGap;
        mDataNowSJIS += mHeaderSJIS + kGapBytes;
        mJoinedHeader = true;
    }
    mJoined.resize(keep);
    mJoined.reserve(count);
    for (qsizetype i = keep + 1; i < mBlock.size(); ++i) {
        const MEditClass &b = *mBlock[i];
        mJoined.append({mBlock[i], b.TextSerial(), {mDataNowUTF.size(), b.mBlockUTFx.size()},
            {mDataNowSJIS.size(), b.mBlockSJISx.size()}});
        mDataNowUTF += b.mBlockUTFx;
        mDataNowUTF += kGap;
        mDataNowSJIS += b.mBlockSJISx;
        mDataNowSJIS += kGapBytes;
    }
}

bool Do4Document::IsDirty() const
{
    // Exact comparison: on the card's file system a change of letter case in
    // a file name is a real change.
    return mDataSavedUTF != mDataNowUTF;
}

QList<qint32> Do4Document::DanglingJumpBlocks() const
{
    QHash<qint32, bool> ids;
    for (qsizetype i = 1; i < mBlock.size(); ++i)
        ids.insert(mBlock[i]->mID, true);
    QList<qint32> dangling;
    for (qsizetype i = 1; i < mBlock.size(); ++i) {
        const MEditClass &b = *mBlock[i];
        if (std::any_of(b.mJumpID.begin(), b.mJumpID.end(),
                [&ids](qint32 id) { return !ids.contains(id); }))
            dangling.append(b.mID);
    }
    return dangling;
}

bool Do4Document::IsProgramName(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".DO4"), Qt::CaseInsensitive);
}

QString Do4Document::WithProgramExtension(const QString &path)
{
    return IsProgramName(path) ? path : path + QStringLiteral(".DO4");
}

QString Do4Document::BackupPath(const QString &file)
{
    const QFileInfo info(file);
    if (info.suffix().compare(QLatin1String("DO4"), Qt::CaseInsensitive) != 0)
        return QString();
    const QString name = info.fileName();
    return info.dir().filePath(name.left(name.size() - 4) + QStringLiteral("x.DO4"));
}

QString Do4Document::SaveNameProblem(const QString &file)
{
    const QString backup = QFileInfo(BackupPath(file)).fileName();
    const qsizetype bytes = QFile::encodeName(backup).size();
    if (backup.isEmpty() || bytes <= kMaxNameBytes)
        return QString();
    return QStringLiteral("The name \"%1\" is too long: the backup that every later save keeps, "
                          "\"%2\", would have a name of %3 bytes, and a file name may have at "
                          "most %4. Choose a shorter name.")
        .arg(QFileInfo(file).fileName(), backup, QString::number(bytes),
            QString::number(kMaxNameBytes));
}

bool Do4Document::HoldsNoBlock() const
{
    return !mBlock.isEmpty() && std::all_of(mBlock.begin() + 1, mBlock.end(), [](const Block &b) {
        return b->IsEndRecord();
    });
}

bool Do4Document::TakeNewProgramFrame()
{
    if (!HoldsNoBlock())
        return false;
    const QByteArray header = HeaderRecordOf(mHeaderSJIS);
    const Block end = mBlock.size() > 1 ? mBlock.last() : Block();
    const bool stray = mStrayBytes;
    // Read as a whole, so that the frame's jumps name its own blocks.
    ExtractDO4Data(NewDocumentText());
    if (!header.isEmpty()) {
        // A record's last line ends in CR LF like every other.
        const QByteArray record = header + kCrLf;
        auto kept = std::make_shared<MEditClass>(record, 0, record, 0);
        kept->mPos = 0;
        mHeaderSJIS = kept->mBlockSJIS;
        mHeaderUTF = kept->mBlockUTF;
        mBlock.first() = std::move(kept);
    }
    if (end) {
        qint32 maxID = 0;
        for (const Block &b : std::as_const(mBlock))
            maxID = std::max(maxID, b->mID);
        end->mID = maxID + 1;
        mBlock.append(end);
    }
    mJoined.clear();
    mJoinedHeader = false;
    LayOut(Texts::Changed);
    // The notes on the file as read gave way to what a save now writes.
    mLoadNotes = {FrameNote(mFile, !header.isEmpty(), end != nullptr, stray)};
    mLeavesOutFileBytes = stray;
    return true;
}

QString Do4Document::WriteProblem() const
{
    // The layout's own encoding failure names the offset of the block.
    if (!mEncodeError.isEmpty())
        return mEncodeError;
    for (qsizetype i = 1; i < mBlock.size(); ++i) {
        const QString problem = mBlock[i]->CheckFields();
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

bool Do4Document::StageBackup(AtomicSave &save, const QString &file, bool leaveHeld)
{
    const QString backup = BackupPath(file);
    if (backup.isEmpty() || !QFileInfo::exists(file)
        || QFileInfo(backup).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        return true;
    // The backup name is the program's own: a link there is replaced, never
    // written through, and the backup is no more open than the program.
    return save.AddBackup(file, backup, kMaxFileBytes,
        leaveHeld ? AtomicSave::Held::Leave : AtomicSave::Held::Refuse);
}

Do4SaveResult Do4Document::SaveFailure(const QFileInfo &target, const AtomicSave &save)
{
    const QString shown = QDir::toNativeSeparators(target.absoluteFilePath());
    if (save.Written().isEmpty())
        return {Do4SaveResult::Failed,
            QStringLiteral("%1 was not saved. %2").arg(shown, save.Message())};
    return {Do4SaveResult::Failed,
        QStringLiteral("%1 was not saved, but its backup now holds its content. %2")
            .arg(shown, save.Message())};
}

Do4SaveResult Do4Document::BackupFailure(const QFileInfo &target, const AtomicSave &save)
{
    return {Do4SaveResult::Failed,
        QStringLiteral("%1 was not saved, as its backup %2 could not be made. %3")
            .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                QDir::toNativeSeparators(BackupPath(target.filePath())), save.Message())};
}

Do4SaveResult Do4Document::BackupHeld(const QFileInfo &target, const AtomicSave &save)
{
    return {Do4SaveResult::BackupHeld,
        QStringLiteral("%1 belongs to %2, and this folder lets only a file's owner replace it, "
                       "so the version before this save cannot be kept in it. Save %3 anyway, "
                       "leaving %1 as it is?")
            .arg(QDir::toNativeSeparators(QFileInfo(save.HeldBackup()).absoluteFilePath()),
                save.HeldBackupOwner(), QDir::toNativeSeparators(target.absoluteFilePath()))};
}

Do4SaveResult Do4Document::SaveData(
    const QString &file, const FileAccess::Limit &newFileLimit, bool leaveHeldBackup)
{
    if (file.isEmpty())
        return {Do4SaveResult::NeedsFileChoice, QString()};
    // Only records whose fields changed since they were written are made anew:
    // every other record already holds what making it anew would give (debug
    // builds check each such layout against a whole one).
    LayOut(Texts::Changed);
    const QString problem = WriteProblem();
    if (!problem.isEmpty())
        return {Do4SaveResult::Failed,
            QStringLiteral("%1 was not saved. %2").arg(QFileInfo(file).fileName(), problem)};
    // A file the reader refuses could never be opened again to mend it.
    if (mDataNowSJIS.size() > kMaxFileBytes)
        return {Do4SaveResult::Failed,
            QStringLiteral("%1 was not saved: it would take %2 bytes, more than the %3 bytes "
                           "(%4 MiB) a DO4 program may have, so it could not be opened again.")
                .arg(QFileInfo(file).fileName(), QString::number(mDataNowSJIS.size()),
                    QString::number(kMaxFileBytes),
                    QString::number(kMaxFileBytes / (1024 * 1024)))};
    const QFileInfo target(file);
    const bool ownFile
        = !mFile.isEmpty() && QFileInfo(mFile).absoluteFilePath() == target.absoluteFilePath();
    // A user who may not change the file changes nothing: replacing the
    // backup would lose the version before for no save.
    if (target.exists() && !target.isWritable())
        return {Do4SaveResult::NotWritable,
            target.fileName()
                + QStringLiteral(" is not Writeable: its permissions do not let you write it. "
                                 "Save As under another name works.")};
    // The backup takes the file's present content only together with the new
    // content, so a failed save leaves both the file and the old backup as they were.
    AtomicSave save;
    save.LimitNewFiles(newFileLimit);
    if (ownFile && !StageBackup(save, file, leaveHeldBackup))
        return save.HeldBackup().isEmpty() ? BackupFailure(target, save) : BackupHeld(target, save);
    if (save.ok())
        save.Add(file, mDataNowSJIS);
    if (!save.ok() || !save.Commit())
        return SaveFailure(target, save);
    mFile = file;
    mDataSavedUTF = mDataNowUTF;
    mLeavesOutFileBytes = false;
    Do4SaveResult saved {Do4SaveResult::Saved, QString()};
    if (!save.HeldBackup().isEmpty()) {
        saved.backupLeft = QFileInfo(save.HeldBackup()).absoluteFilePath();
        saved.note = QStringLiteral("The backup %1 was not updated by this save: it belongs to "
                                    "%2, and this folder lets only a file's owner replace it.")
                         .arg(QDir::toNativeSeparators(saved.backupLeft), save.HeldBackupOwner());
    }
    return saved;
}

CardPath::Result Do4Document::SetFileData(const QString &file)
{
    return CardPath::RelativePath(file);
}

CardPath::Result Do4Document::FindExecFile(const QString &cardPath) const
{
    if (mFile.isEmpty())
        return {QString(), QStringLiteral("The program has not been saved on a robot card.")};
    return CardPath::Resolve(CardPath::FindCardRoot(mFile), cardPath);
}
