#include "do4/model/MEditClass.h"

#include "common/CardFieldText.h"
#include "common/CardText.h"
#include "common/Common.h"
#include "common/Limbs.h"
#include "do4/model/Do4Text.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>

using namespace Do4Text;
using Common::CalcOpName;
using Common::CompOpName;
using Common::Hex32Text;
using Common::Int64Text;
using Common::TextToInt;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kReturn = QStringLiteral("<return/>");
const QString kJumpOpen = QStringLiteral("<jump adr=\"");
const QString kTagEnd = QStringLiteral("\"/>");
const QString kMemR = QStringLiteral("<mem_r size=");
const QString kMemRQ = QStringLiteral("<mem_r size=\"");
const QString kAdrQ = QStringLiteral("adr=\"");
const QString kQuote = QStringLiteral("\"");

// The comparison tag of Comp operators 0 to 5, as read and as written (after "<sub/>").
constexpr const char *kCompTags[] = {"<eq/>", "<ne/>", "<ge/>", "<gt/>", "<le/>", "<lt/>"};
// The operator tag of Calc operators 1 to 8; 0 has none.
constexpr const char *kCalcTags[]
    = {"", "<add/>", "<sub/>", "<mul/>", "<div/>", "<mod/>", "<and/>", "<or/>", "<xor/>"};
// The order in which the reader looks for them: the first found names the operator.
constexpr int kCalcReadOrder[] = {2, 1, 3, 4, 5, 6, 7, 8};

int Clamp8(qint64 v)
{
    return static_cast<int>(std::clamp<qint64>(v, 0, 255));
}

const char16_t kLowerHex[] = u"0123456789abcdef";

// "0x" and the value's low `digits` hex digits, zero-filled, lower case as
// the format writes them. Written by hand: every block line carries several of
// these words, and the general number formatting costs more than the rest of
// the line. WriteHex writes them into a buffer on the stack.
using HexText = std::array<char16_t, 10>;
QStringView WriteHex(HexText &text, quint32 value, int digits)
{
    text[0] = u'0';
    text[1] = u'x';
    for (int i = 0; i < digits; ++i)
        text[2 + i] = kLowerHex[(value >> (4 * (digits - 1 - i))) & 15];
    return QStringView(text.data(), 2 + digits);
}

void AppendHex(QString &out, quint32 value, int digits)
{
    HexText text;
    out.append(WriteHex(text, value, digits));
}

// One tab-indented line of memory words, each "0x" and the four hex digits
// of its low 16 bits followed by ",". Built in place and appended at once: a
// pose record holds over a hundred of them.
class WordLine
{
public:
    static constexpr int kMaxWords = 24;

    void Add(qint64 value)
    {
        Q_ASSERT(mSize + kWordChars + 2 <= qsizetype(mText.size()));
        const auto w = static_cast<quint16>(static_cast<quint64>(value));
        char16_t *p = mText.data() + mSize;
        p[0] = u'0';
        p[1] = u'x';
        for (int i = 0; i < 4; ++i)
            p[2 + i] = kLowerHex[(w >> (12 - 4 * i)) & 15];
        p[6] = u',';
        mSize += kWordChars;
    }

    void AppendTo(QString &out)
    {
        mText[mSize] = u'\r';
        mText[mSize + 1] = u'\n';
        out.append(reinterpret_cast<const QChar *>(mText.data()), mSize + 2);
        mSize = 1;
    }

private:
    static constexpr int kWordChars = 7;
    std::array<char16_t, 1 + kMaxWords * kWordChars + 2> mText {u'\t'};
    qsizetype mSize = 1;
};

QString JumpLine(qint32 address, bool indented)
{
    QString line;
    line.reserve(26);
    if (indented)
        line += u'\t';
    line += kJumpOpen;
    AppendHex(line, static_cast<quint32>(address), 8);
    line += kTagEnd;
    line += kCrLf;
    return line;
}

// The constant word of the packed operand line: the constant's low 16 bits
// above the operator's low 16 bits, read as a signed 32-bit value, the form
// program files hold it in (a constant of 0x8000 or more gives a negative word).
QString PackedWord(const QString &constant, qint32 op)
{
    const quint32 c = static_cast<quint16>(TextToInt(constant));
    const quint32 o = static_cast<quint16>(op);
    return Int64Text(ToInt32((c << 16) | o));
}

QString ConstWord(const QString &constant)
{
    return Int64Text(65536 + static_cast<qint64>(static_cast<quint16>(TextToInt(constant))));
}

// The block line after ` xpos="` up to its closing `"/>`. The rest never
// reaches past the line: a line closed otherwise would otherwise carry the
// record's later lines, jumps included, into every rewrite of the block line.
QString BlockLineRest(const Folded &folded, const QString &u)
{
    const QString open = QStringLiteral("\" xpos=\"");
    const qsizetype at = folded.IndexOf(open);
    if (at < 0)
        return QString();
    const qsizetype start = at + open.size();
    qsizetype end = start;
    while (end < u.size() && u[end] != u'\r' && u[end] != u'\n')
        ++end;
    QString line = u.mid(start, end - start);
    const qsizetype close = line.indexOf(kTagEnd); // no letters, so no case to ignore
    if (close >= 0)
        return line.left(close);
    if (line.endsWith(QLatin1String("/>")))
        line.chop(2);
    while (line.endsWith(u' ') || line.endsWith(u'\t'))
        line.chop(1);
    if (line.endsWith(u'"'))
        line.chop(1);
    // The rest sits between two quotes the frame writes, so it must hold an
    // even number of them; an odd one means the line was cut inside the last
    // attribute, which is dropped rather than left open.
    if (line.count(u'"') % 2 != 0)
        line.truncate(line.lastIndexOf(u'"'));
    return line;
}

// Where `piece` first occurs in `text` at or after `from`. The reader starts
// just before where it cut the piece, so a short direct look finds it there
// without setting up the general search for a long needle.
qsizetype IndexFrom(const QByteArray &text, const QByteArray &piece, qsizetype from)
{
    constexpr qsizetype kNear = 16;
    for (qsizetype at = from; at <= from + kNear && at + piece.size() <= text.size(); ++at)
        if (std::memcmp(text.constData() + at, piece.constData(), piece.size()) == 0)
            return at;
    return text.indexOf(piece, from + kNear + 1);
}

} // namespace

const QString MEditClass::kBusyWait = QStringLiteral("<wait size=\"1\" adr=\"0x0b43\"/>");
const QString MEditClass::kBusyWaitLine = MEditClass::kBusyWait + kCrLf;

MEditColor MEditColor::FromWords(qint64 red, qint64 green, qint64 blue)
{
    return MEditColor {Clamp8(red), Clamp8(green), Clamp8(blue)};
}

MEditClass::MEditClass() = default;

MEditClass::MEditClass(
    const QByteArray &blockText, int id, const QByteArray &fileText, int startPos)
{
    mID = id;
    mBlockSJIS = blockText;
    mBlockUTF = CardText::Decode(blockText);
    mBlockSJISx = blockText;
    const Folded u(mBlockUTF);

    mNameUTF = u.Between(QStringLiteral("<block name=\""), QStringLiteral("\" "));
    const QString t = u.Between(QStringLiteral(" type=\""), QStringLiteral("\" "));
    if (!t.isEmpty())
        mType = ToInt32(Number(t));

    const qsizetype from = std::max<qsizetype>(0, static_cast<qsizetype>(startPos) - 5);
    qsizetype found = IndexFrom(fileText, blockText, from);
    if (found <= 0)
        found = fileText.indexOf(blockText, std::max<qsizetype>(0, fileText.size() - 35));
    mPos = static_cast<qint32>(found);

    mTypeXYpos = QStringLiteral("\" type=\"") + QString::number(mType)
        + QStringLiteral("\" xpos=\"") + BlockLineRest(u, mBlockUTF) + kTagEnd;

    const QStringList jumps = u.Split(kJumpOpen);
    for (qsizetype k = 1; k < jumps.size(); ++k)
        mJump.append(ToInt32(HexNumber((Field(jumps[k], kTagEnd, 1)))));

    mWait = u.Has(kBusyWait);
    mReturn = u.Has(kReturn);

    switch (mType) {
    case kTypePose:
        ReadPose(u);
        break;
    case kTypeComp:
        ReadComp(u);
        break;
    case kTypeCalc:
        ReadCalc(u);
        break;
    case kTypeCall:
        mExecFile = u.Between(QStringLiteral("<call filename=\""), kQuote);
        break;
    case kTypePlay:
        mExecFile = u.Between(QStringLiteral("<play filename=\""), kQuote);
        break;
    case kTypeRead:
    case kTypeWrite: {
        const QString open = mType == kTypeRead ? QStringLiteral("<fread filename=\"")
                                                : QStringLiteral("<fwrite filename=\"");
        mExecFile = u.Between(open, kQuote);
        mCalcVar[2] = Field(u.Between(open, kTagEnd), kAdrQ, 2);
        break;
    }
    case kTypeRem:
        mComment = u.Between(QStringLiteral("<comment data=\""), kQuote);
        break;
    case kTypeWait:
        mWaitData = ToInt32(Number(u.Between(QStringLiteral("<wait data=\""), kQuote)));
        break;
    default:
        break;
    }
    mBlockUTFx = MakeBlockData();
}

void MEditClass::ReadPose(const Folded &u)
{
    mSpeed = ToUInt16(HexNumber((u.Between(
        QStringLiteral("<mem_w size=\"2\" adr=\"0x0b00\">"), QStringLiteral("</mem_w>")))));
    QString w = u.Between(
        QStringLiteral("<mem_w size=\"2\" adr=\"0x0a00\">"), QStringLiteral("</mem_w>"));
    w.removeIf([](QChar c) { return c == u'\r' || c == u'\n' || c == u' ' || c == u'\t'; });
    QList<QStringView> words;
    words.reserve(129);
    for (const QStringView piece : QStringTokenizer(w, u','))
        words.append(piece);
    const auto word
        = [&words](int k) -> qint64 { return k <= words.size() ? HexNumber(words[k - 1]) : 0; };
    const bool enables = u.Has(QStringLiteral("<servoenable size=\""));
    for (int i = 1; i <= Common::kServoCount; ++i) {
        mServo[i] = ToInt16(word(2 * i - 1));
        mPower[i] = ToInt16(word(2 * i));
        if (!enables)
            continue;
        const QString e
            = u.Between(QStringLiteral("<servoenable size=\"%1\" data=\"").arg(i - 1), kTagEnd);
        if (!e.isEmpty())
            mEnable[i] = QString::number(ToUInt16(Number(e)));
    }
    for (int k = 0; k < 3; ++k) {
        mLEDEyeL[k] = ToInt32(word(65 + k));
        mLEDEyeR[k] = ToInt32(word(68 + k));
        mLEDMouth[k] = ToInt32(word(71 + k));
    }
    SetColours();
}

void MEditClass::SetColours()
{
    mLEDEyeLC = MEditColor::FromWords(mLEDEyeL[0], mLEDEyeL[1], mLEDEyeL[2]);
    mLEDEyeRC = MEditColor::FromWords(mLEDEyeR[0], mLEDEyeR[1], mLEDEyeR[2]);
    mLEDMouthC = MEditColor::FromWords(mLEDMouth[0], 0, 0);
    mLEDMouthCx = MEditColor::FromWords(static_cast<qint64>(mLEDMouth[0]) * 8 - 1, 0, 0);
}

// Operands 0 and 1 of a Compare or Calc block where they are memory reads.
// Returns the number of read tags, from which the caller tells the kinds of
// operand apart.
int MEditClass::ReadMemOperands(const Folded &u)
{
    const int n = u.Count(kMemR);
    if (n >= 2) {
        mCalcVar[0] = Field(u.Between(kMemR, kTagEnd), kAdrQ, 2);
        mCalcSize[0] = ToInt32(Number(u.Between(kMemRQ, kQuote)));
    }
    if (n == 3) {
        mCalcVar[1] = Field(Field(u.Field(kMemR, 3), kTagEnd, 1), kAdrQ, 2);
        mCalcSize[1] = ToInt32(Number(Field(u.Field(kMemRQ, 3), kQuote, 1)));
    }
    return n;
}

void MEditClass::ReadComp(const Folded &u)
{
    if (u.Has(QLatin1String(kCalcTags[6])) && u.Has(QLatin1String(kCompTags[1]))) {
        mCalcOpeNum = 7;
    } else {
        // A comparison that writes no tag is operator 6; reading it back as
        // anything else would change the program at the next save.
        mCalcOpeNum = 6;
        for (int code = 0; code < 6; ++code) {
            if (u.Has(QLatin1String(kCompTags[code]))) {
                mCalcOpeNum = code;
                break;
            }
        }
    }
    mCalcOpeStr = CompOpName(mCalcOpeNum);
    mCalcConst = u.Between(QStringLiteral("<const data=\""), kQuote);
    const int n = ReadMemOperands(u);
    if (n >= 2)
        mCalcType = 1;
    if (n == 3) {
        mCalcType = 2;
    } else if (n == 2) {
        mCalcVar[1] = mCalcConst;
    }
}

void MEditClass::ReadCalc(const Folded &u)
{
    for (const int code : kCalcReadOrder) {
        if (u.Has(QLatin1String(kCalcTags[code]))) {
            mCalcOpeNum = code;
            break;
        }
    }
    mCalcOpeStr = CalcOpName(mCalcOpeNum);
    mCalcConst = u.Between(QStringLiteral("<const data=\""), kQuote);
    mCalcVar[2] = Field(u.Between(QStringLiteral("<mem_w size="), kTagEnd), kAdrQ, 2);
    mCalcSize[2] = ToInt32(Number(u.Between(QStringLiteral("<mem_w size=\""), kQuote)));
    const int n = ReadMemOperands(u);
    if (n >= 2)
        mCalcType = 2;
    if (n == 3) {
        mCalcType = 4;
    } else if (n == 2 && !mCalcConst.isEmpty()) {
        mCalcVar[1] = mCalcConst;
        mCalcType = 3;
    } else if (n == 1) {
        mCalcVar[0] = mCalcConst;
        mCalcType = 1;
    }
}

namespace {

std::optional<QRandomGenerator> &SeededPlaces()
{
    static std::optional<QRandomGenerator> generator;
    return generator;
}

// 20 to 819 pixels, as the editor has always placed a new block.
int RandomPlace()
{
    std::optional<QRandomGenerator> &seeded = SeededPlaces();
    QRandomGenerator *generator = seeded ? &*seeded : QRandomGenerator::global();
    return generator->bounded(800) + 20;
}

} // namespace

void MEditClass::SeedNewBlockPlaces(quint32 seed)
{
    SeededPlaces().emplace(seed);
}

MEditClass::MEditClass(const QString &name, int type, int id, int nextID)
{
    mNameUTF = name;
    mType = type;
    mID = id;
    const int x = RandomPlace();
    const int y = RandomPlace();
    SetPlace(x, y);
    mJump = {0};
    mJumpID = {nextID};
    switch (type) {
    case kTypePose:
        mWait = true;
        for (int i = 1; i <= Common::kServoCount; ++i) {
            if (Common::InLimb(i))
                mPower[i] = 100;
        }
        mSpeed = 20;
        break;
    case kTypeComp:
        mCalcConst = QStringLiteral("1");
        mCalcOpeNum = 0;
        mCalcOpeStr = CompOpName(0);
        mCalcSize[0] = 2;
        mCalcVar[0] = QStringLiteral("0x0f00");
        mCalcVar[1] = QStringLiteral("1");
        mCalcType = 1;
        mJump = {0, 0};
        mJumpID = {nextID, 1};
        break;
    case kTypeCalc:
        mCalcConst = QStringLiteral("5");
        mCalcOpeNum = 0;
        mCalcOpeStr = CalcOpName(0);
        mCalcSize[2] = 2;
        mCalcVar[2] = QStringLiteral("0x0f00");
        mCalcVar[0] = QStringLiteral("5");
        mCalcType = 1;
        break;
    case kTypeEnd:
        mWait = true;
        mReturn = true;
        break;
    case kTypeCall:
        mExecFile = QStringLiteral("tempsdmotion.DO4");
        mWait = true;
        break;
    case kTypePlay:
        mExecFile = QString::fromUtf8("voice\u00a5001a.wav");
        mWait = true;
        break;
    case kTypeRead:
    case kTypeWrite:
        mExecFile = QString::fromUtf8("\u6027\u683c.LOG");
        mCalcVar[2] = QStringLiteral("0x0ff0");
        break;
    case kTypeRem:
        mComment = QStringLiteral("/// Comment ///");
        break;
    case kTypeWait:
        mWaitData = 50;
        break;
    default:
        break;
    }
}

void MEditClass::SetPlace(int x, int y, int blueArrow, int redArrow)
{
    mTypeXYpos = QStringLiteral("\" type=\"%1\" xpos=\"%2\" ypos=\"%3\" bluearrow=\"%4\" "
                                "redarrow=\"%5\"/>")
                     .arg(mType)
                     .arg(x)
                     .arg(y)
                     .arg(blueArrow)
                     .arg(redArrow);
}

QString MEditClass::GetType() const
{
    // The block list names a block without a type by its number, where the
    // shared names say "Not Selected".
    if (mType == kTypeNone)
        return QStringLiteral("Unknown ") + QString::number(mType);
    return Common::BlockTypeName(mType);
}

QString MEditClass::DoWait() const
{
    return mWait ? QStringLiteral("o") : QString();
}

QString MEditClass::GetServoString(int first, int last) const
{
    QString out;
    for (int i = std::max(first, 0); i <= std::min(last, Common::kServoCount); ++i) {
        out += QString::number(mServo[i]);
        if (i < Common::kServoCount)
            out += u',';
    }
    return out;
}

QString MEditClass::GetCalcOpeBlockStr() const
{
    return (mCalcOpeNum >= 1 && mCalcOpeNum <= 8) ? QString::fromLatin1(kCalcTags[mCalcOpeNum])
                                                  : QString();
}

QString MEditClass::GetCompOpeBlockStr() const
{
    if (mCalcOpeNum >= 0 && mCalcOpeNum <= 5)
        return QStringLiteral("\t") + QLatin1String(kCalcTags[2]) + QStringLiteral("\r\n\t")
            + QLatin1String(kCompTags[mCalcOpeNum]) + kCrLf;
    if (mCalcOpeNum == 7) // a bit test: and, then not equal
        return QStringLiteral("\t") + QLatin1String(kCalcTags[6]) + QStringLiteral("\r\n\t")
            + QLatin1String(kCompTags[1]) + kCrLf;
    return QString();
}

std::shared_ptr<MEditClass> MEditClass::Duplicate() const
{
    auto copy = std::make_shared<MEditClass>(*this);
    copy->mIdentity = NewIdentity();
    return copy;
}

quint64 MEditClass::NewIdentity()
{
    static std::atomic<quint64> last {0};
    return ++last;
}

bool MEditClass::IsKnownType(int type)
{
    return (type >= kTypePose && type <= kTypeWait) || type == kTypeEOF;
}

QString MEditClass::MakeBlockData() const
{
    if (!IsKnownType(mType) || mKeepText) {
        // A new block of a type this model cannot fill still gets its frame,
        // so that it is read back as a block of its type.
        if (mBlockUTF.isEmpty() && mType >= 0)
            return QStringLiteral("<medit>\r\n\t<block name=\"") + mNameUTF + mTypeXYpos + kCrLf
                + QStringLiteral("</medit>\r\n")
                + (mJump.isEmpty() ? QString() : JumpLine(mJump[0], false));
        return KeptText();
    }
    if (mType == kTypeEOF)
        return kBusyWaitLine;
    QString out = QStringLiteral("<medit>\r\n\t<block name=\"") + mNameUTF + mTypeXYpos + kCrLf;
    switch (mType) {
    case kTypePose:
        return out + PoseBody();
    case kTypeComp:
        return out + CompBody();
    case kTypeCalc:
        return out + CalcBody();
    default:
        return out + OtherBody();
    }
}

qsizetype MEditClass::WrittenJumpCount() const
{
    switch (mType) {
    case kTypeEnd:
    case kTypeEOF:
        return 0;
    case kTypeComp:
        return std::min<qsizetype>(2, mJump.size());
    default:
        return std::min<qsizetype>(1, mJump.size());
    }
}

void MEditClass::NoteWritten(bool textChanged)
{
    if (textChanged)
        ++mTextSerial;
    mWrittenJumps = mJump;
    mJumpTails.clear();
    // A record kept as read is made from its own text, not from the fields:
    // it is made anew at every layout.
    if (!IsKnownType(mType) || mKeepText) {
        mWrittenFrom.reset();
        return;
    }
    mWrittenFrom = std::make_shared<const MEditFields>(*this);
    // The jump lines are the record's last lines, the False jump after the
    // Next: found from the end, each checked to hold its address.
    QList<qsizetype> tails(mJump.size(), -1);
    qsizetype before = -1;
    for (qsizetype j = WrittenJumpCount() - 1; j >= 0; --j) {
        const qsizetype at = mBlockUTFx.lastIndexOf(kJumpOpen, before);
        QString digits;
        AppendHex(digits, static_cast<quint32>(mJump.at(j)), 8);
        if (at < 0 || QStringView(mBlockUTFx).mid(at + kJumpOpen.size(), digits.size()) != digits)
            return; // no addresses to move in place
        tails[j] = mBlockUTFx.size() - (at + kJumpOpen.size());
        before = at - 1;
    }
    mJumpTails = tails;
}

bool MEditFields::SameAsCopy(const MEditFields &copy) const
{
    const auto same = [](const QString &a, const QString &b) {
        return a.constData() == b.constData() && a.size() == b.size();
    };
    const auto sameTexts = [&same](const auto &a, const auto &b) {
        return std::equal(a.begin(), a.end(), b.begin(), same);
    };
    const bool result = mType == copy.mType && mWait == copy.mWait && mSpeed == copy.mSpeed
        && mServo == copy.mServo && same(mNameUTF, copy.mNameUTF) && same(mExecFile, copy.mExecFile)
        && same(mComment, copy.mComment) && mWaitData == copy.mWaitData
        && same(mCalcConst, copy.mCalcConst) && same(mCalcOpeStr, copy.mCalcOpeStr)
        && mPower == copy.mPower && mLEDEyeL == copy.mLEDEyeL && mLEDEyeR == copy.mLEDEyeR
        && mLEDMouth == copy.mLEDMouth && mLEDEyeLC == copy.mLEDEyeLC && mLEDEyeRC == copy.mLEDEyeRC
        && mLEDMouthC == copy.mLEDMouthC && mCalcSize == copy.mCalcSize
        && sameTexts(mCalcVar, copy.mCalcVar) && mCalcOpeNum == copy.mCalcOpeNum
        && mCalcType == copy.mCalcType && sameTexts(mEnable, copy.mEnable)
        && mLEDMouthCx == copy.mLEDMouthCx && same(mTypeXYpos, copy.mTypeXYpos)
        && mReturn == copy.mReturn && mKeepText == copy.mKeepText;
    // A field left out above would leave a changed record unwritten.
    Q_ASSERT(!result || *this == copy);
    return result;
}

bool MEditClass::WrittenCurrent() const
{
    return mWrittenFrom && mTextEncoded && mWrittenJumps.size() == mJump.size()
        && SameAsCopy(*mWrittenFrom);
}

bool MEditClass::MoveJumpAddresses()
{
    // Compared element by element: Qt's list comparison hands an empty
    // list's null data to memcmp.
    if (std::equal(mJump.cbegin(), mJump.cend(), mWrittenJumps.cbegin(), mWrittenJumps.cend()))
        return true;
    if (mJumpTails.size() != mJump.size() || mWrittenJumps.size() != mJump.size())
        return false;
    // "0x" and 8 digits, as AppendHex writes them; made on the stack, as every
    // later record's addresses move when a record near the top grows.
    HexText text;
    const auto digits
        = [&text](qint32 address) { return WriteHex(text, static_cast<quint32>(address), 8); };
    // Every address is checked in both texts before either is changed.
    for (qsizetype j = 0; j < mJump.size(); ++j) {
        const qsizetype tail = mJumpTails.at(j);
        if (mJump.at(j) == mWrittenJumps.at(j) || tail < 0)
            continue;
        const QStringView old = digits(mWrittenJumps.at(j));
        const qsizetype chars = mBlockUTFx.size() - tail;
        const qsizetype bytes = mBlockSJISx.size() - tail;
        if (tail < old.size() || chars < 0 || bytes < 0
            || QStringView(mBlockUTFx).mid(chars, old.size()) != old
            || QLatin1String(mBlockSJISx.constData() + bytes, old.size()) != old)
            return false;
    }
    // The texts are let go of first, so that the ones to write are not
    // shared and take the digits where they are.
    mBlockUTF.clear();
    mBlockSJIS.clear();
    for (qsizetype j = 0; j < mJump.size(); ++j) {
        const qsizetype tail = mJumpTails.at(j);
        if (mJump.at(j) == mWrittenJumps.at(j) || tail < 0)
            continue;
        const QStringView now = digits(mJump.at(j));
        std::copy(now.cbegin(), now.cend(), mBlockUTFx.begin() + (mBlockUTFx.size() - tail));
        char *bytes = mBlockSJISx.data() + (mBlockSJISx.size() - tail);
        for (const QChar c : now)
            *bytes++ = static_cast<char>(c.unicode());
    }
    mBlockUTF = mBlockUTFx;
    mBlockSJIS = mBlockSJISx;
    mWrittenJumps = mJump;
    ++mTextSerial;
    return true;
}

// A block of a type this model does not know is written back as it was read,
// with its jump addresses moved along with their targets.
QString MEditClass::KeptText() const
{
    QString text = CrLfLineEnds(mBlockUTF);
    qsizetype at = 0;
    for (qsizetype k = 0; k < mJump.size(); ++k) {
        at = text.indexOf(kJumpOpen, at, Qt::CaseInsensitive);
        if (at < 0)
            break;
        at += kJumpOpen.size();
        const QString old = text.mid(at, 10);
        bool hex = old.size() == 10 && old.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
            && at + 10 < text.size() && text[at + 10] == u'"';
        for (qsizetype i = 2; hex && i < 10; ++i)
            hex = old[i].isDigit() || (old[i].toLower() >= u'a' && old[i].toLower() <= u'f');
        if (hex && ToInt32(HexNumber((old))) != mJump[k])
            text.replace(at, 10, Hex32Text(static_cast<quint32>(mJump[k]), QStringLiteral("0x")));
    }
    return text;
}

QString MEditClass::PoseBody() const
{
    QString out;
    out.reserve(1200);
    out += QStringLiteral("</medit>\r\n<mem_w size=\"2\" adr=\"0x0a00\">\r\n");
    WordLine line;
    for (int half = 0; half < 2; ++half) {
        for (int i = 1 + 12 * half; i <= 12 + 12 * half; ++i) {
            line.Add(mServo[i]);
            line.Add(mPower[i]);
        }
        line.AppendTo(out);
    }
    for (int k = 0; k < 16; ++k)
        line.Add(0);
    for (const auto *leds : {&mLEDEyeL, &mLEDEyeR})
        for (const qint32 v : *leds)
            line.Add(v);
    line.Add(mLEDMouth[0]);
    line.Add(0);
    line.AppendTo(out);
    for (int zeros = 0; zeros < 2; ++zeros) {
        for (int k = 0; k < WordLine::kMaxWords; ++k)
            line.Add(0);
        line.AppendTo(out);
    }
    out += QStringLiteral(
        "\t0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000\r\n</mem_w>\r\n");
    out += QStringLiteral("<mem_w size=\"2\" adr=\"0x0b00\">");
    AppendHex(out, mSpeed, 4);
    out += QStringLiteral("</mem_w>\r\n");
    if (mWait)
        out += kBusyWaitLine;
    QString enables;
    for (int i = 1; i <= Common::kServoCount; ++i) {
        if (mEnable[i].isEmpty())
            continue;
        // Upper half: the servo's angle word; lower half: its enable value.
        const quint32 data = (static_cast<quint32>(static_cast<quint16>(mServo[i])) << 16)
            | ToUInt16(Number(mEnable[i]));
        // Signed, as program files hold it: a negative angle gives a negative value.
        enables += QStringLiteral("\t<servoenable size=\"%1\" data=\"").arg(i - 1)
            + Int64Text(ToInt32(data)) + kTagEnd + kCrLf;
    }
    if (!enables.isEmpty())
        out += QStringLiteral("<medit>\r\n") + enables + QStringLiteral("</medit>\r\n");
    if (mReturn)
        out += kReturn + kCrLf;
    if (!mJump.isEmpty())
        out += JumpLine(mJump[0], false);
    return out;
}

QString MEditClass::CompBody() const
{
    const QString &v0 = mCalcVar[0];
    const QString &v1 = mCalcVar[1];
    const QString s0 = QString::number(mCalcSize[0]);
    const QString s1 = QString::number(mCalcSize[1]);
    QString out;
    if (mCalcType == 1) {
        out += QStringLiteral("\t<varcalc size=\"") + s0 + QStringLiteral("\" data=\"")
            + PackedWord(v1, mCalcOpeNum) + QStringLiteral("\" adr=\"") + v0
            + QStringLiteral("\">\r\n");
        out += QStringLiteral("\t\t<vconst data=\"") + ConstWord(v1) + kTagEnd + kCrLf;
        out += QStringLiteral("\t\t<vaddress size=\"2\" adr=\"0x0f00\"/>\r\n");
        out += QStringLiteral("\t\t<flagconst data=\"1\"/>\r\n");
    } else if (mCalcType == 2) {
        out += QStringLiteral("\t<varcalc size=\"") + s0 + QStringLiteral("\" data=\"")
            + Int64Text(mCalcOpeNum) + QStringLiteral("\" adr=\"") + v0 + QStringLiteral("\">\r\n");
        out += QStringLiteral("\t\t<vconst data=\"0\"/>\r\n");
        out += QStringLiteral("\t\t<vaddress size=\"") + s1 + QStringLiteral("\" adr=\"") + v1
            + kTagEnd + kCrLf;
        out += QStringLiteral("\t\t<flagconst data=\"0\"/>\r\n");
    }
    out += QStringLiteral("\r\n\t</varcalc>\r\n</medit>\r\n<calc>\r\n");
    if (mCalcType == 1 || mCalcType == 2)
        out += QStringLiteral("\t<mem_r size=\"") + s0 + QStringLiteral("\" adr=\"") + v0 + kTagEnd
            + kCrLf;
    if (mCalcType == 1)
        out += QStringLiteral("\t<const data=\"") + v1 + kTagEnd + kCrLf;
    else if (mCalcType == 2)
        out += QStringLiteral("\t<mem_r size=\"") + s1 + QStringLiteral("\" adr=\"") + v1 + kTagEnd
            + kCrLf;
    out += GetCompOpeBlockStr();
    if (!mJump.isEmpty())
        out += JumpLine(mJump[0], true);
    out += QStringLiteral("</calc>\r\n\r\n");
    if (mJump.size() >= 2)
        out += JumpLine(mJump[1], false);
    return out;
}

QString MEditClass::CalcBody() const
{
    const QString s0 = QString::number(mCalcSize[0]);
    const QString s1 = QString::number(mCalcSize[1]);
    const QString s2 = QString::number(mCalcSize[2]);
    const QString &v0 = mCalcVar[0];
    const QString &v1 = mCalcVar[1];
    const QString &v2 = mCalcVar[2];
    const bool constShape = mCalcType == 1 || mCalcType == 3;
    const bool varShape = mCalcType == 2 || mCalcType == 4;
    const QString &constant = mCalcType == 1 ? v0 : v1;
    QString out;
    if (constShape || varShape) {
        const QString data = constShape ? PackedWord(constant, mCalcOpeNum)
            : mCalcType == 2            ? QStringLiteral("0")
                                        : Int64Text(mCalcOpeNum);
        out += QStringLiteral("\t<varcalc size=\"") + s2 + QStringLiteral("\" data=\"") + data
            + QStringLiteral("\" adr=\"") + v2 + QStringLiteral("\">\r\n");
        out += QStringLiteral("\t\t<vconst data=\"")
            + (constShape ? ConstWord(constant) : QStringLiteral("0")) + kTagEnd + kCrLf;
        if (constShape)
            out += QStringLiteral("\t\t<vaddress size=\"2\" adr=\"0x0f00\"/>\r\n");
        else
            out += QStringLiteral("\t\t<vaddress size=\"") + (mCalcType == 2 ? s0 : s1)
                + QStringLiteral("\" adr=\"") + (mCalcType == 2 ? v0 : v1) + kTagEnd + kCrLf;
        out += constShape ? QStringLiteral("\t\t<flagconst data=\"1\"/>\r\n")
                          : QStringLiteral("\t\t<flagconst data=\"0\"/>\r\n");
    }
    out += QStringLiteral("\r\n\t</varcalc>\r\n</medit>\r\n<calc>\r\n");
    if (mCalcType == 1)
        out += QStringLiteral("\t<const data=\"") + v0 + kTagEnd + kCrLf;
    else if (mCalcType >= 2 && mCalcType <= 4)
        out += QStringLiteral("\t<mem_r size=\"") + s0 + QStringLiteral("\" adr=\"") + v0 + kTagEnd
            + kCrLf;
    if (mCalcType == 3)
        out += QStringLiteral("\t<const data=\"") + v1 + kTagEnd + kCrLf;
    else if (mCalcType == 4)
        out += QStringLiteral("\t<mem_r size=\"") + s1 + QStringLiteral("\" adr=\"") + v1 + kTagEnd
            + kCrLf;
    if (mCalcType == 3 || mCalcType == 4)
        out += u'\t' + GetCalcOpeBlockStr() + kCrLf;
    out += QStringLiteral("\t<mem_w size=\"") + s2 + QStringLiteral("\" adr=\"") + v2 + kTagEnd
        + kCrLf;
    out += QStringLiteral("</calc>\r\n");
    if (!mJump.isEmpty())
        out += JumpLine(mJump[0], false);
    return out;
}

QString MEditClass::OtherBody() const
{
    const QString endMedit = QStringLiteral("</medit>\r\n");
    const QString wait = mWait ? kBusyWaitLine : QString();
    const QString ret = mReturn ? kReturn + kCrLf : QString();
    const QString jump = mJump.isEmpty() ? QString() : JumpLine(mJump[0], false);
    const auto file = [this](const char *element, bool withAddress) -> QString {
        return QLatin1String(element) + mExecFile
            + (withAddress ? QStringLiteral("\" adr=\"") + mCalcVar[2] : QString()) + kTagEnd
            + kCrLf;
    };
    switch (mType) {
    case kTypeStart:
        return endMedit + jump;
    case kTypeEnd:
        return endMedit + wait + ret;
    case kTypeCall:
        return endMedit + wait + file("<call filename=\"", false) + ret + jump;
    case kTypePlay:
        return endMedit + wait + file("<play filename=\"", false) + ret + jump;
    case kTypeRead:
        return endMedit + file("<fread filename=\"", true) + jump;
    case kTypeWrite:
        return endMedit + file("<fwrite filename=\"", true) + ret + jump;
    case kTypeRem:
        return QStringLiteral("\t<comment data=\"") + mComment + QStringLiteral("\" />\r\n")
            + endMedit + jump;
    case kTypeWait:
        return endMedit + QStringLiteral("<wait data=\"") + QString::number(mWaitData) + kTagEnd
            + kCrLf + ret + jump;
    default:
        return QString();
    }
}

QString MEditClass::CheckFields() const
{
    if (!IsKnownType(mType) || mType == kTypeEOF || mKeepText)
        return QString();
    // Every text written into a quoted attribute follows the one rule of the card's fields.
    QString text = CardFieldText::Problem(CardField::BlockName, mNameUTF);
    if (text.isEmpty() && mType == kTypeRem)
        text = CardFieldText::Problem(CardField::Comment, mComment);
    if (text.isEmpty() && mType >= kTypeCall && mType <= kTypeWrite)
        text = CardFieldText::Problem(CardField::FileName, mExecFile);
    if (mType == kTypeComp || mType == kTypeCalc || mType == kTypeRead || mType == kTypeWrite) {
        for (const QString &operand : mCalcVar)
            if (text.isEmpty())
                text = CardFieldText::Problem(CardField::Operand, operand);
    }
    if (mType == kTypePose) {
        // An empty enable value writes no line, so there is nothing to check.
        for (const QString &enable : mEnable)
            if (text.isEmpty() && !enable.isEmpty())
                text = CardFieldText::Problem(CardField::EnableValue, enable);
    }
    return text.isEmpty() ? QString() : QStringLiteral("Block %1: %2").arg(mID).arg(text);
}
