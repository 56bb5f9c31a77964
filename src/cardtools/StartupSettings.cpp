#include "cardtools/StartupSettings.h"

#include "common/CardFieldText.h"
#include "common/CardText.h"
#include "common/Common.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace StartupSettings {

namespace {

std::atomic<int> gParses {0};
std::atomic<int> gBuilds {0};

enum Element { kName, kCycle, kAttenuator, kMotion, kFirstMotor };
constexpr int kElementCount = kFirstMotor + kLastOffset;
constexpr int kOffsetField = 5; // the 6th comma field of a motor block, OFS

int MotorElement(int offsetIndex)
{
    return kFirstMotor + offsetIndex - kFirstOffset;
}

// Start and end markers, compared without regard to letter case.
struct Marker
{
    QByteArray open;
    QByteArray close;
};

Marker MarkerOf(int element)
{
    const QByteArray memEnd("</mem_w>");
    switch (element) {
    case kName:
        return {R"(<mem_w size="1" adr="0x0020">)", memEnd};
    case kCycle:
        return {R"(<mem_w size="4" adr="0x0040">)", memEnd};
    case kAttenuator:
        return {R"(<mem_w size="2" adr="0x0046">)", memEnd};
    case kMotion:
        return {R"(<jump filename=")", R"("/>)"};
    default:
        break;
    }
    const int address = 0x1000 + 0x40 * (element - kFirstMotor + kFirstOffset);
    return {QByteArray(R"(<mem_w size="2" adr="0x)") + QByteArray::number(address, 16).toUpper()
            + QByteArray(R"(">)"),
        memEnd};
}

QString ElementName(int element)
{
    switch (element) {
    case kName:
        return QStringLiteral("robot name");
    case kCycle:
        return QStringLiteral("control cycle");
    case kAttenuator:
        return QStringLiteral("voice attenuator");
    case kMotion:
        return QStringLiteral("initial motion");
    default:
        return QStringLiteral("motor block of servo ID %1")
            .arg(element - kFirstMotor + kFirstOffset + 1);
    }
}

// Why a file without usable elements of `absent` (their names, in file
// order) takes no settings: the first three named, the rest counted, so that
// a file without any still gets a message that fits the editor's line.
QString Lacking(const QStringList &absent)
{
    if (absent.size() == kElementCount)
        return QStringLiteral("This file holds none of the %1 elements of STARTUP.XML that the "
                              "settings are written into (it is empty, or no start-up file), so "
                              "Save cannot write the settings into it.")
            .arg(kElementCount);
    constexpr qsizetype kNamed = 3;
    QStringList named;
    for (const QString &name : absent.mid(0, kNamed))
        named.append(QStringLiteral("the ") + name);
    QString list;
    if (absent.size() > kNamed)
        list = named.join(QStringLiteral(", "))
            + QStringLiteral(" and %1 more").arg(absent.size() - kNamed);
    else if (named.size() > 1)
        list = named.mid(0, named.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ")
            + named.last();
    else
        list = named.first();
    return QStringLiteral("This STARTUP.XML has no usable %1 for %2, so Save cannot write every "
                          "setting into it.")
        .arg(absent.size() == 1 ? QStringLiteral("element") : QStringLiteral("elements"), list);
}

// Where an element's content lies in the file's bytes. The markers are ASCII
// and begin with "<" or a double quote, which never occur inside a double-byte
// character, so a search in the raw bytes finds only whole markers.
struct Span
{
    qsizetype begin = 0;
    qsizetype end = 0;
    bool usable = false; // found, closed, not empty, and with no "<" in it
    qsizetype tag = -1; // where its start marker begins
};

// The text after the first start marker up to the next end marker, as long as
// that end marker comes before the start marker occurs again. Content with a
// "<" in it has run into another element and cannot be written back alone.
Span Locate(const QByteArray &lowered, const Marker &marker)
{
    const QByteArray open = marker.open.toLower();
    const QByteArray close = marker.close.toLower();
    const qsizetype at = lowered.indexOf(open);
    if (at < 0)
        return {};
    const qsizetype begin = at + open.size();
    const qsizetype nextOpen = lowered.indexOf(open, begin);
    const qsizetype limit = nextOpen < 0 ? lowered.size() : nextOpen;
    const qsizetype end = lowered.indexOf(close, begin);
    if (end < 0 || end + close.size() > limit || end == begin)
        return {};
    const bool usable = QByteArrayView(lowered).sliced(begin, end - begin).indexOf('<') < 0;
    return {begin, end, usable, at};
}

// A copy of an element found by what it means rather than by its spelling.
struct Copy
{
    qsizetype tag; // where its start tag begins
    qsizetype begin; // its content
    qsizetype end; // -1 when it is never closed
};
using Copies = std::array<std::vector<Copy>, kElementCount>;

// The memory write of an edited element at `size` and `address`, or -1.
int MemoryElement(qint64 size, qint64 address)
{
    if (size == 1 && address == 0x0020)
        return kName;
    if (size == 4 && address == 0x0040)
        return kCycle;
    if (size == 2 && address == 0x0046)
        return kAttenuator;
    const qint64 index = (address - 0x1000) / 0x40;
    if (size == 2 && address % 0x40 == 0 && index >= kFirstOffset && index <= kLastOffset)
        return MotorElement(int(index));
    return -1;
}

// Every element of the file that the robot would apply as one of the edited
// ones, however its start tag is spelled: blanks, letter case, quotes, and
// the size and address as numbers ("0x40" is "0x0040"). `lowered` is read as
// Latin-1, so a place in the text is the same place in the bytes.
Copies FindCopies(const QByteArray &lowered)
{
    static const QRegularExpression kStart(QStringLiteral("<\\s*(mem_w|jump)\\b([^<>]*)>"));
    static const QRegularExpression kAttribute(
        QStringLiteral("([a-z_]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>/]+))"));
    static const QRegularExpression kMemEnd(QStringLiteral("<\\s*/\\s*mem_w\\s*>"));
    const QString text = QString::fromLatin1(lowered);
    std::vector<qsizetype> memEnds; // ascending
    for (auto ends = kMemEnd.globalMatch(text); ends.hasNext();)
        memEnds.push_back(ends.next().capturedStart(0));
    Copies copies;
    for (auto tags = kStart.globalMatch(text); tags.hasNext();) {
        const QRegularExpressionMatch tag = tags.next();
        // Each attribute value's place in the text.
        const qsizetype inside = tag.capturedStart(2);
        QHash<QString, std::pair<qsizetype, qsizetype>> values;
        for (auto attributes = kAttribute.globalMatch(tag.captured(2)); attributes.hasNext();) {
            const QRegularExpressionMatch attribute = attributes.next();
            const int group = attribute.capturedStart(2) >= 0 ? 2
                : attribute.capturedStart(3) >= 0             ? 3
                                                              : 4;
            values.insert(attribute.captured(1),
                {inside + attribute.capturedStart(group), inside + attribute.capturedEnd(group)});
        }
        const auto value = [&](const QString &name) {
            const auto place = values.value(name, {-1, -1});
            return place.first < 0 ? QString() : text.mid(place.first, place.second - place.first);
        };
        if (tag.captured(1) == QLatin1String("jump")) {
            if (values.contains(QStringLiteral("filename"))) {
                const auto place = values.value(QStringLiteral("filename"));
                copies[kMotion].push_back({tag.capturedStart(0), place.first, place.second});
            }
            continue;
        }
        const QString size = value(QStringLiteral("size")).trimmed();
        const QString address = value(QStringLiteral("adr")).trimmed();
        if (size.isEmpty() || address.isEmpty())
            continue;
        const int element = MemoryElement(ReadContentNumber(size), ReadContentNumber(address));
        if (element < 0)
            continue;
        const auto end = std::lower_bound(memEnds.begin(), memEnds.end(), tag.capturedEnd(0));
        copies[element].push_back(
            {tag.capturedStart(0), tag.capturedEnd(0), end == memEnds.end() ? -1 : *end});
    }
    return copies;
}

// Whether another copy of the element (the same start marker again, or the
// same element spelled another way) holds other content than the first: the
// robot applies every copy in turn, so an edit written into the first alone
// would be undone at start-up.
bool RepeatedWithOtherContent(const QByteArray &bytes, const QByteArray &lowered,
    const Marker &marker, const Span &first, const std::vector<Copy> &copies)
{
    const QByteArray open = marker.open.toLower();
    const QByteArray close = marker.close.toLower();
    const QByteArrayView content
        = QByteArrayView(bytes).sliced(first.begin, first.end - first.begin);
    for (qsizetype at = lowered.indexOf(open, first.end); at >= 0;
         at = lowered.indexOf(open, at + open.size())) {
        const qsizetype begin = at + open.size();
        const qsizetype end = lowered.indexOf(close, begin);
        if (end < 0 || QByteArrayView(bytes).sliced(begin, end - begin) != content)
            return true;
    }
    for (const Copy &copy : copies) {
        if (copy.tag == first.tag)
            continue;
        if (copy.end < 0
            || QByteArrayView(bytes).sliced(copy.begin, copy.end - copy.begin) != content)
            return true;
    }
    return false;
}

// Byte ranges of the comma fields of a motor block.
std::vector<std::pair<qsizetype, qsizetype>> CommaFields(QByteArrayView content)
{
    std::vector<std::pair<qsizetype, qsizetype>> fields;
    qsizetype from = 0;
    for (qsizetype comma = content.indexOf(','); comma >= 0; comma = content.indexOf(',', from)) {
        fields.emplace_back(from, comma);
        from = comma + 1;
    }
    fields.emplace_back(from, content.size());
    return fields;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The number token of a comma field: the field without its surrounding blanks.
std::pair<qsizetype, qsizetype> Token(QByteArrayView content, std::pair<qsizetype, qsizetype> field)
{
    auto [begin, end] = field;
    while (begin < end && IsBlank(content[begin]))
        ++begin;
    while (end > begin && IsBlank(content[end - 1]))
        --end;
    return {begin, end};
}

struct Parsed
{
    QByteArray lowered; // the file with ASCII letters lowered, byte for byte
    std::array<Span, kElementCount> spans;
    Copies copies; // every copy of each element, however spelled
    std::array<std::pair<qsizetype, qsizetype>, kElementCount> offsetTokens {}; // motor elements
    Reading reading;
};

QByteArrayView Content(const QByteArray &bytes, const Span &span)
{
    return QByteArrayView(bytes).sliced(span.begin, span.end - span.begin);
}

QString ContentText(const QByteArray &bytes, const Span &span)
{
    return CardText::Decode(Content(bytes, span).toByteArray());
}

qint16 Low16(qint64 value)
{
    return static_cast<qint16>(static_cast<quint16>(static_cast<quint64>(value) & 0xFFFFu));
}

// One character per stored value, the values read as card bytes; a value that
// is no byte shows as U+FFFD and can only be kept as it is.
QString NameText(QByteArrayView content)
{
    QString name;
    QByteArray run;
    for (const auto &[begin, end] : CommaFields(content)) {
        const qint64 value
            = ReadContentNumber(QString::fromLatin1(content.sliced(begin, end - begin)));
        if (value >= 0 && value <= 0xFF) {
            run.append(static_cast<char>(value));
            continue;
        }
        name += CardText::Decode(run) + QChar(QChar::ReplacementCharacter);
        run.clear();
    }
    return name + CardText::Decode(run);
}

void ReadMotor(const QByteArray &bytes, Parsed &parsed, int index)
{
    const int element = MotorElement(index);
    Span &span = parsed.spans[element];
    const QByteArrayView content = span.usable ? Content(bytes, span) : QByteArrayView();
    const auto fields = CommaFields(content);
    if (!span.usable || static_cast<int>(fields.size()) <= kOffsetField) {
        span.usable = false;
        parsed.reading.fields.offsets[index] = QStringLiteral("0");
        return;
    }
    const auto token = Token(content, fields[kOffsetField]);
    parsed.offsetTokens[element] = token;
    const QString text
        = QString::fromLatin1(content.sliced(token.first, token.second - token.first));
    parsed.reading.fields.offsets[index] = QString::number(Low16(ReadContentNumber(text)));
}

Parsed Parse(const QByteArray &bytes)
{
    ++gParses;
    Parsed parsed;
    parsed.lowered = bytes.toLower(); // ASCII letters only, so every offset stays put
    for (int element = 0; element < kElementCount; ++element)
        parsed.spans[element] = Locate(parsed.lowered, MarkerOf(element));
    parsed.copies = FindCopies(parsed.lowered);
    Fields &fields = parsed.reading.fields;
    const auto &spans = parsed.spans;
    if (spans[kName].usable)
        fields.name = NameText(Content(bytes, spans[kName]));
    if (spans[kCycle].usable)
        fields.cycle = ContentText(bytes, spans[kCycle]);
    if (spans[kAttenuator].usable) {
        const qint64 value = ReadContentNumber(ContentText(bytes, spans[kAttenuator]));
        fields.attenuator = value >= 0 && value < kAttenuatorPositions ? int(value) : -1;
    }
    if (spans[kMotion].usable)
        fields.initialMotion = ContentText(bytes, spans[kMotion]);
    for (int index = kFirstOffset; index <= kLastOffset; ++index)
        ReadMotor(bytes, parsed, index);
    const CardText::Decoded decoded = CardText::DecodeChecked(bytes);
    if (!decoded.ok())
        parsed.reading.unreadable = CardText::Describe(decoded.undecodable);
    QStringList absent;
    for (int element = 0; element < kElementCount; ++element) {
        if (!parsed.spans[element].usable) {
            absent.append(ElementName(element));
            parsed.reading.missing.append(
                QStringLiteral("STARTUP.XML has no usable %1 element.").arg(ElementName(element)));
        } else if (RepeatedWithOtherContent(bytes, parsed.lowered, MarkerOf(element),
                       parsed.spans[element], parsed.copies[element]))
            parsed.reading.missing.append(
                QStringLiteral("STARTUP.XML holds the %1 more than once, with different "
                               "values; Save cannot write them back as one.")
                    .arg(ElementName(element)));
    }
    parsed.reading.unsavable = absent.isEmpty() ? parsed.reading.missing.value(0) : Lacking(absent);
    return parsed;
}

// ---- Writing ----

struct Edit
{
    int element;
    QByteArray content; // the element's new content
};

struct Check
{
    std::vector<Edit> edits;
    QStringList problems;
};

void CheckName(const Parsed &parsed, const Fields &fields, Check &check)
{
    if (fields.name == parsed.reading.fields.name)
        return;
    if (fields.name.isEmpty()) {
        check.problems.append(QStringLiteral("The robot name is empty."));
        return;
    }
    const QString problem = CardFieldText::Problem(CardField::RobotName, fields.name);
    if (!problem.isEmpty()) {
        check.problems.append(problem);
        return;
    }
    const CardText::Encoded encoded = CardText::Encode(fields.name);
    if (encoded.bytes.size() > kNameBytesMax) {
        check.problems.append(
            QStringLiteral("The robot name is longer than %1 bytes.").arg(kNameBytesMax));
        return;
    }
    QByteArrayList values;
    for (char byte : encoded.bytes)
        values.append("0x"
            + QByteArray::number(static_cast<unsigned char>(byte), 16)
                  .toUpper()
                  .rightJustified(2, '0'));
    check.edits.push_back({kName, values.join(',')});
}

void CheckCycle(const Parsed &parsed, const Fields &fields, Check &check)
{
    if (fields.cycle == parsed.reading.fields.cycle)
        return;
    static const QRegularExpression kDigits(QStringLiteral("^[0-9]+$"));
    const Number number = ReadNumber(fields.cycle);
    if (!kDigits.match(fields.cycle).hasMatch() || number.whole < 1
        || number.whole > std::numeric_limits<qint32>::max()) {
        check.problems.append(
            QStringLiteral("The control cycle must be a whole number from 1 to 2147483647."));
        return;
    }
    check.edits.push_back({kCycle, QByteArray::number(number.whole)});
}

void CheckAttenuator(const Parsed &parsed, const Fields &fields, Check &check)
{
    if (fields.attenuator < 0 || fields.attenuator >= kAttenuatorPositions) {
        check.problems.append(QStringLiteral("Choose a voice attenuator from 0 to 7."));
        return;
    }
    if (fields.attenuator != parsed.reading.fields.attenuator)
        check.edits.push_back({kAttenuator, "0x000" + QByteArray::number(fields.attenuator)});
}

void CheckMotion(const Parsed &parsed, const Fields &fields, Check &check)
{
    if (fields.initialMotion == parsed.reading.fields.initialMotion)
        return;
    if (fields.initialMotion.isEmpty()) {
        check.problems.append(QStringLiteral("The initial motion is empty."));
        return;
    }
    const QString problem = CardFieldText::Problem(CardField::StartupText, fields.initialMotion);
    if (!problem.isEmpty()) {
        check.problems.append(problem);
        return;
    }
    check.edits.push_back({kMotion, CardText::Encode(fields.initialMotion).bytes});
}

void CheckOffset(
    const QByteArray &bytes, const Parsed &parsed, const Fields &fields, int index, Check &check)
{
    static const QRegularExpression kWhole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    const QString &text = fields.offsets[index];
    if (text == parsed.reading.fields.offsets[index])
        return;
    const qint64 value = ReadNumber(text).whole;
    if (!kWhole.match(text).hasMatch() || value < kOffsetMin || value > kOffsetMax) {
        check.problems.append(
            QStringLiteral("The offset of servo ID %1 must be a whole number from -999 to 999.")
                .arg(index + 1));
        return;
    }
    const int element = MotorElement(index);
    const Span &span = parsed.spans[element];
    if (!span.usable || QString::number(value) == parsed.reading.fields.offsets[index])
        return;
    // Only the number changes; the blanks, TABs and line ends around it stay.
    const auto [tokenBegin, tokenEnd] = parsed.offsetTokens[element];
    QByteArray content = Content(bytes, span).toByteArray();
    const QByteArray word = "0x"
        + QByteArray::number(static_cast<quint16>(Low16(value)), 16)
              .toUpper()
              .rightJustified(4, '0');
    content.replace(tokenBegin, tokenEnd - tokenBegin, word);
    check.edits.push_back({element, content});
}

// The edits are those that change a byte: a field typed otherwise but meaning
// what the file holds ("016667") leaves the file as it is.
Check CheckFields(const QByteArray &bytes, const Parsed &parsed, const Fields &fields)
{
    Check check;
    if (!parsed.reading.unsavable.isEmpty())
        check.problems.append(parsed.reading.unsavable);
    CheckName(parsed, fields, check);
    CheckCycle(parsed, fields, check);
    CheckAttenuator(parsed, fields, check);
    CheckMotion(parsed, fields, check);
    for (int index = kFirstOffset; index <= kLastOffset; ++index)
        CheckOffset(bytes, parsed, fields, index, check);
    std::erase_if(check.edits, [&](const Edit &edit) {
        const Span &span = parsed.spans[edit.element];
        return span.usable && Content(bytes, span) == edit.content;
    });
    return check;
}

struct Splice
{
    qsizetype begin;
    qsizetype length;
    QByteArray content;
};

// Every occurrence of start marker + old content + end marker takes the new
// content, and so does every copy spelled another way, so a repeated element
// does not undo the edit at start-up.
void AddSplices(
    const QByteArray &bytes, const Parsed &parsed, const Edit &edit, std::vector<Splice> &splices)
{
    const Marker marker = MarkerOf(edit.element);
    const QByteArray open = marker.open.toLower();
    const QByteArray close = marker.close.toLower();
    const QByteArrayView old = Content(bytes, parsed.spans[edit.element]);
    QSet<qsizetype> spliced;
    for (qsizetype at = parsed.lowered.indexOf(open); at >= 0;
         at = parsed.lowered.indexOf(open, at + 1)) {
        const qsizetype begin = at + open.size();
        const qsizetype end = begin + old.size();
        if (end + close.size() <= bytes.size()
            && QByteArrayView(bytes).sliced(begin, old.size()) == old
            && QByteArrayView(parsed.lowered).sliced(end, close.size()) == close) {
            splices.push_back({begin, old.size(), edit.content});
            spliced.insert(begin);
        }
    }
    for (const Copy &copy : parsed.copies[edit.element]) {
        if (!spliced.contains(copy.begin) && copy.end >= 0
            && QByteArrayView(bytes).sliced(copy.begin, copy.end - copy.begin) == old)
            splices.push_back({copy.begin, old.size(), edit.content});
    }
}

qint64 SplicedSize(const QByteArray &original, const std::vector<Splice> &splices)
{
    qint64 size = original.size();
    for (const Splice &splice : splices)
        size += splice.content.size() - splice.length;
    return size;
}

// `original` with every splice made, built front to back in one pass: a file
// may hold an edited element hundreds of thousands of times, and replacing
// each in place would move the whole tail behind it every time.
QByteArray Spliced(const QByteArray &original, std::vector<Splice> splices)
{
    ++gBuilds;
    if (splices.empty())
        return original;
    // Contents hold no "<", so no two of them overlap.
    std::sort(splices.begin(), splices.end(),
        [](const Splice &a, const Splice &b) { return a.begin < b.begin; });
    QByteArray bytes;
    bytes.reserve(SplicedSize(original, splices));
    const QByteArrayView from(original);
    qsizetype kept = 0; // the original's bytes up to here are in `bytes` or replaced
    for (const Splice &splice : splices) {
        bytes.append(from.sliced(kept, splice.begin - kept));
        bytes.append(splice.content);
        kept = splice.begin + splice.length;
    }
    bytes.append(from.sliced(kept));
    return bytes;
}

} // namespace

Number ReadNumber(const QString &text)
{
    // A stored value may begin on a new line, so any white space leads.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    const QStringView rest = QStringView(text).sliced(i);
    const Common::LeadingNumberValue read
        = Common::LeadingNumber(rest, {.hex = true, .fraction = true});
    Number number;
    if (rest.startsWith(QLatin1String("&h"), Qt::CaseInsensitive)) {
        // Eight digits read as a 32-bit two's complement, as the controller keeps them.
        number.whole = qint32(quint32(quint64(read.whole)));
        return number;
    }
    number.whole = read.whole;
    number.fraction = std::trunc(read.value) != read.value;
    return number;
}

qint64 ReadContentNumber(const QString &content)
{
    QString text = content.trimmed();
    const qsizetype hex = text.indexOf(QLatin1String("0x"), 0, Qt::CaseInsensitive);
    if (hex >= 0)
        text.replace(hex, 2, QStringLiteral("&h"));
    return ReadNumber(text).whole;
}

Reading Read(const QByteArray &bytes)
{
    return Parse(bytes).reading;
}

Written Write(const QByteArray &original, const Fields &fields)
{
    return Document(original).Write(fields);
}

struct Document::State
{
    QByteArray bytes;
    Parsed parsed;
};

Document::Document()
    : Document(QByteArray())
{ }

Document::Document(const QByteArray &bytes)
    : mState(std::make_shared<const State>(State {bytes, Parse(bytes)}))
{ }

const Reading &Document::Settings() const
{
    return mState->parsed.reading;
}

Review Document::Check(const Fields &fields) const
{
    const StartupSettings::Check check = CheckFields(mState->bytes, mState->parsed, fields);
    if (!check.problems.isEmpty())
        return {check.problems.first(), false};
    return {QString(), !check.edits.empty()};
}

Written Document::Write(const Fields &fields) const
{
    const QByteArray &original = mState->bytes;
    const StartupSettings::Check check = CheckFields(original, mState->parsed, fields);
    if (!check.problems.isEmpty())
        return {{}, check.problems.first()};
    std::vector<Splice> splices;
    for (const Edit &edit : check.edits)
        AddSplices(original, mState->parsed, edit, splices);
    // The editor would refuse to open what it saved.
    const qint64 size = SplicedSize(original, splices);
    if (size > kFileBytesMax)
        return {{},
            QStringLiteral("Not saved: with these settings STARTUP.XML would be %1 bytes, more "
                           "than the %2 bytes (%3 MiB) the editor can open. The file is "
                           "unchanged.")
                .arg(size)
                .arg(kFileBytesMax)
                .arg(kFileBytesMax / (1024 * 1024))};
    return {Spliced(original, std::move(splices)), {}};
}

Passes WholeFilePasses()
{
    return {gParses.load(), gBuilds.load()};
}

QString ClampedOffsetText(const QString &text)
{
    const Number number = ReadNumber(text);
    const qint64 clamped = std::clamp<qint64>(number.whole, kOffsetMin, kOffsetMax);
    return clamped == number.whole && !number.fraction ? text : QString::number(clamped);
}

QString SteppedOffsetText(const QString &text, int step)
{
    const qint64 value = ReadNumber(text).whole + step;
    return QString::number(std::clamp<qint64>(value, kOffsetMin, kOffsetMax));
}

QString InitialMotionPath(const QString &startupFile, const QString &program)
{
    const QString folder = QFileInfo(startupFile).absolutePath();
    const QString path = QFileInfo(program).absoluteFilePath();
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    if (!path.startsWith(prefix, Qt::CaseSensitive) || path.size() == prefix.size())
        return QString();
    return QDir::cleanPath(path.mid(prefix.size()));
}

} // namespace StartupSettings
