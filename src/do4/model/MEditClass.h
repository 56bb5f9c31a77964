#pragma once

#include "common/Common.h"
#include "do4/model/Do4Text.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <memory>

// An LED colour as the editor shows it, 8 bits a channel.
struct MEditColor
{
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const MEditColor &) const = default;

    // Display colour of robot words: components outside 0..255 are clamped
    // here only; the words themselves stay as the program holds them.
    static MEditColor FromWords(qint64 red, qint64 green, qint64 blue);
};

// The fields a block's record is written from, apart from its jump addresses.
// A layout makes a record anew only after one of them changed, so a field
// that MakeBlockData reads belongs here.
struct MEditFields
{
    // Index = servo ID 1..24; element 0 belongs to no servo.
    static constexpr int kServoSlots = Common::kServoCount + 1;

    qint32 mType = -1; // MEditClass::kTypeNone
    bool mWait = false;
    quint16 mSpeed = 0; // 20 ms units
    std::array<qint16, kServoSlots> mServo {};
    QString mNameUTF;
    QString mExecFile;
    QString mComment;
    qint32 mWaitData = 0; // 20 ms units
    QString mCalcConst;
    QString mCalcOpeStr;
    std::array<qint16, kServoSlots> mPower {};
    std::array<qint32, 3> mLEDEyeL {};
    std::array<qint32, 3> mLEDEyeR {};
    std::array<qint32, 3> mLEDMouth {};
    MEditColor mLEDEyeLC;
    MEditColor mLEDEyeRC;
    MEditColor mLEDMouthC;
    std::array<qint32, 3> mCalcSize {};
    std::array<QString, 3> mCalcVar;
    qint32 mCalcOpeNum = 0;
    qint32 mCalcType = 0;
    std::array<QString, kServoSlots> mEnable;
    MEditColor mLEDMouthCx;
    QString mTypeXYpos;
    bool mReturn = false;
    // Written back as read (jump addresses moved along): set for a record that
    // names the end-record type without being the end record.
    bool mKeepText = false;

    bool operator==(const MEditFields &) const = default;
    // The same as ==, told quickly for a copy of these fields (the texts'
    // record of what they were made from): a text it shares is unchanged,
    // since changing it would have detached it from the copy.
    bool SameAsCopy(const MEditFields &copy) const;
};

// One block of a DO4 program: the header record, a program block, or the end
// record. Offsets and lengths are bytes of the card encoding.
class MEditClass : public MEditFields
{
public:
    static constexpr int kTypeNone = -1;
    static constexpr int kTypePose = 0;
    static constexpr int kTypeComp = 1;
    static constexpr int kTypeCalc = 2;
    static constexpr int kTypeStart = 3;
    static constexpr int kTypeEnd = 4;
    static constexpr int kTypeCall = 5;
    static constexpr int kTypePlay = 6;
    static constexpr int kTypeRead = 7;
    static constexpr int kTypeWrite = 8;
    static constexpr int kTypeRem = 9;
    static constexpr int kTypeWait = 10;
    static constexpr int kTypeEOF = 999;

    // The record text of a block that waits until the motion is done, and
    // that text as a line: the end record is this line.
    static const QString kBusyWait;
    static const QString kBusyWaitLine;

    // Keeps every initial value.
    MEditClass();
    // Reads one record as cut from the file; startPos is where the previous
    // record's text ends in fileText.
    MEditClass(const QByteArray &blockText, int id, const QByteArray &fileText, int startPos);
    // A new block of the type's defaults; its texts stay empty until laid out.
    // It takes a random place on the editor's canvas.
    MEditClass(const QString &name, int type, int id, int nextID);
    // From here on new blocks take their places from a generator with this
    // seed, so a run that adds blocks repeats byte for byte (fuzzing).
    static void SeedNewBlockPlaces(quint32 seed);

    QString GetType() const;
    QString DoWait() const;
    QString GetServoString(int first, int last) const;
    QString MakeBlockData() const;
    QString GetCalcOpeBlockStr() const;
    // The block line's tail after the name, for the block's type: where the
    // block stands and its two arrow numbers, which are kept but used for nothing.
    void SetPlace(int x, int y, int blueArrow = 6, int redArrow = 6);
    QString GetCompOpeBlockStr() const;
    // A copy of every field, as a block of its own: it gets a new identity.
    std::shared_ptr<MEditClass> Duplicate() const;

    // A type whose text this model writes from the fields (0..10 and 999).
    static bool IsKnownType(int type);
    // This block is the program's end record.
    bool IsEndRecord() const { return mType == kTypeEOF && !mKeepText; }

    // Why the block's own texts cannot be written into a record ("" when they
    // can): a double quote or a line break ends the attribute or the line that
    // holds it, and would move every later block on the card.
    QString CheckFields() const;

    QByteArray mBlockSJIS;
    qint32 mPos = 0;
    qint32 mID = 0;
    QList<qint32> mJump;
    QList<qint32> mJumpID;
    QString mBlockUTF;
    QString mBlockUTFx;
    QByteArray mBlockSJISx;
    // mBlockSJISx is known to be the card form of mBlockUTFx, so a layout that
    // regenerates the same text need not convert it again.
    bool mTextEncoded = false;

    // ---- Kept by the document's layout ----

    // Records that the texts were just made from the fields and jump
    // addresses as they stand; textChanged false when they came out as before.
    void NoteWritten(bool textChanged);
    // The texts still say what the fields say; only jump addresses may have
    // moved since.
    bool WrittenCurrent() const;
    // Writes mJump's addresses into both texts in place, digit for digit
    // (addresses have a fixed width). False, with the texts untouched, when
    // they cannot be: the texts must then be made anew.
    bool MoveJumpAddresses();
    // Changes whenever the texts change, so a joined program text can tell
    // which records to copy again.
    quint64 TextSerial() const { return mTextSerial; }
    // Who the block is while this run lasts: no other block carries the same
    // token. It stays with the block through moves and renumbering; a block
    // read again (revert, reopening) or duplicated is another block. IDs are
    // reused and renumbered, so a jump kept outside the document (the block
    // clipboard) names its target by this.
    quint64 mIdentity = NewIdentity();
    static quint64 NewIdentity();

private:
    // Of mJump's entries, how many the record writes (the first ones).
    qsizetype WrittenJumpCount() const;

    std::shared_ptr<const MEditFields> mWrittenFrom; // the fields of the texts
    QList<qint32> mWrittenJumps; // the addresses the texts hold
    // Where each written address's "0x" stands, counted back from the end of
    // the text; the same in both texts, since everything after it is ASCII.
    QList<qsizetype> mJumpTails;
    quint64 mTextSerial = 0;

    void ReadPose(const Do4Text::Folded &u);
    int ReadMemOperands(const Do4Text::Folded &u);
    void ReadComp(const Do4Text::Folded &u);
    void ReadCalc(const Do4Text::Folded &u);
    void SetColours();
    QString KeptText() const;
    QString PoseBody() const;
    QString CompBody() const;
    QString CalcBody() const;
    QString OtherBody() const;
};
