#include "motion/MotionScript.h"

#include "common/CardFieldText.h"
#include "common/Common.h"
#include "link/ServoPacket.h"
#include "pose/PoseLimits.h"

#include <cmath>
#include <limits>
#include <vector>

namespace MotionScript {

namespace {

constexpr int kNeck14 = 14;
// The length of one record of a torque and a move packet (the ID byte and the
// data bytes), which a packet that drives no servo still gives.
constexpr quint8 kTorqueRecordLength = 2;
constexpr quint8 kMoveRecordLength = 5;
constexpr int kNeck15 = 15;
// A slider runs 0..3000 around 1500: a servo without limits of its own.
constexpr int kFullTravel = 1500;

// Control characters of a line (a NUL above all) shown as their visible
// symbols, so a message quoting the line is neither cut nor garbled.
QString Visible(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
    }
    return shown;
}

QString LineMessage(const QString &headline, int line, const QString &detail)
{
    return QStringLiteral("%1\n\nLine %2: %3").arg(headline).arg(line).arg(Visible(detail));
}

// Whether the argument text of a line ends at a second "(" instead of its ")":
// the fields after it would be lost and their servos driven to 0.
bool ArgumentCutShort(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('('));
    if (open < 0)
        return false;
    for (qsizetype i = open + 1; i < line.size(); ++i) {
        if (line[i] == QLatin1Char(')'))
            return false;
        if (line[i] == QLatin1Char('('))
            return true;
    }
    return false;
}

// Where the command of a line ends: just past the ")" that closes its fields
// (for a play line, the first ")" after the comma before its time, as a
// path may hold brackets); -1 when nothing closes them.
qsizetype CommandEnd(const QString &line, Command command)
{
    const qsizetype open = line.indexOf(QLatin1Char('('));
    if (open < 0)
        return -1;
    qsizetype from = open + 1;
    if (command == Command::Play) {
        from = line.indexOf(QLatin1Char(','), from);
        if (from < 0)
            return -1;
    }
    const qsizetype close = line.indexOf(QLatin1Char(')'), from);
    return close < 0 ? -1 : close + 1;
}

// What stands after a line's command besides blanks: a second command pasted
// onto the line, which the command's reading would drop without a word.
QString TextAfterCommand(const QString &line, Command command)
{
    const qsizetype end = CommandEnd(line, command);
    return end < 0 ? QString() : line.mid(end).trimmed();
}

// The angles a move line gives, index = ID - 1; nothing for an "x" field.
using Angles = std::array<std::optional<qint64>, kServoCount>;

Angles AnglesOf(const QStringList &fields)
{
    Angles angles;
    for (int k = 1; k <= kServoCount; ++k) {
        const QString field = Field(fields, k);
        if (!IsX(field))
            angles[size_t(k - 1)] = WholeNumber(field);
    }
    return angles;
}

// Why a move line cannot be sent as written ("" when it can). `angle15`
// carries ID 15's last angle for a line that leaves ID 15 alone.
QString CheckMove(const QStringList &fields, const Angles &angles, qint64 timeMs, int &angle15)
{
    if (const auto a15 = angles[kNeck15 - 1])
        angle15 = int(std::clamp<qint64>(*a15, -kFullTravel, kFullTravel));
    for (int id = 1; id <= kServoCount; ++id) {
        const auto angle = angles[size_t(id - 1)];
        if (!angle)
            continue;
        const AngleRange range = SliderRangeOf(id, angle15);
        if (*angle < range.lowest || *angle > range.highest) {
            return QStringLiteral("servo %1 is given the angle %2, outside its range %3 to %4.")
                .arg(id)
                .arg(Quoted(Field(fields, id).trimmed()))
                .arg(range.lowest)
                .arg(range.highest);
        }
    }
    const QString time = Quoted(Field(fields, kServoCount + 1).trimmed());
    if (timeMs < 0)
        return QStringLiteral("the move time %1 ms is negative.").arg(time);
    if (timeMs > ServoPacket::kMaxMoveTimeMs) {
        return QStringLiteral("the move time %1 ms is longer than the servos take (%2 ms).")
            .arg(time)
            .arg(ServoPacket::kMaxMoveTimeMs);
    }
    return {};
}

// The path of a play line: after its first "(" up to the next ",".
QString PlayPath(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    const QString rest = line.mid(open + 1);
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma >= 0)
        return rest.left(comma);
    // "PLAY(path)" without a time: the closing parenthesis is no part of the path.
    return rest.endsWith(QLatin1Char(')')) ? rest.chopped(1) : rest;
}

// The time of a play line: its second comma-separated piece, cut at ")".
qint64 PlayTime(const QString &line)
{
    const QStringList pieces = line.split(QLatin1Char(','));
    if (pieces.size() < 2)
        return 0;
    QString time = pieces[1];
    const qsizetype close = time.indexOf(QLatin1Char(')'));
    if (close >= 0)
        time.truncate(close);
    return WholeNumber(time);
}

struct Parser
{
    const SoundCheck &check;
    ParseResult result;
    std::array<QString, kServoCount> last;
    int angle15 = 0;

    bool Fail(int line, const QString &headline, const QString &detail)
    {
        result.error = LineMessage(headline, line, detail);
        result.errorLine = line;
        return false;
    }

    bool Move(Step &step)
    {
        const QStringList fields = ArgumentText(step.data).split(QLatin1Char(','));
        const qint64 time = WholeNumber(Field(fields, kServoCount + 1));
        const QString problem = CheckMove(fields, AnglesOf(fields), time, angle15);
        if (!problem.isEmpty())
            return Fail(step.line, CommandErrorText(), problem);
        step.periodMs = int(CalcPeriod(fields, time, last));
        step.packet = MovePacket(step.data, step.periodMs);
        return true;
    }

    bool Play(Step &step)
    {
        step.soundFile = PlayPath(step.data);
        // What the Sound button would refuse to write is no path either: a NUL
        // above all, where the system would open the file named by the part before it.
        const QString refused = CardFieldText::Problem(CardField::SoundPath, step.soundFile);
        if (!refused.isEmpty())
            return Fail(step.line, CommandErrorText(),
                QStringLiteral("\"%1\" cannot name a sound file. %2")
                    .arg(Quoted(step.soundFile), refused));
        QString problem = check ? check(step.soundFile) : QString();
        if (!problem.isEmpty()) {
            // A message box holding the whole of a path megabytes long would take seconds.
            if (step.soundFile.size() > kLongestQuoted)
                problem.replace(step.soundFile, Quoted(step.soundFile));
            return Fail(step.line, SoundNotFoundText(), problem);
        }
        const qint64 time = PlayTime(step.data);
        if (time < 0)
            return Fail(step.line, CommandErrorText(),
                QStringLiteral("the play time %1 ms is negative.").arg(time));
        if (time > kMaxPlayMs)
            return Fail(step.line, CommandErrorText(),
                QStringLiteral("the play time %1 ms is longer than a day.").arg(time));
        step.periodMs = int(time);
        return true;
    }

    bool Line(int number, const QString &text)
    {
        Step step;
        step.line = number;
        step.length = int(text.size());
        step.data = text;
        step.type = CommandWord(text);
        step.command = CommandOf(step.type);
        if (step.command != Command::Play && step.command != Command::Unknown
            && ArgumentCutShort(text)) {
            return Fail(number, CommandErrorText(),
                QStringLiteral("a second \"(\" comes before the \")\" that closes the fields."));
        }
        if (step.command != Command::Unknown) {
            const QString after = TextAfterCommand(text, step.command);
            if (!after.isEmpty()) {
                return Fail(number, CommandErrorText(),
                    QStringLiteral("\"%1\" follows the \")\" that ends the command; each "
                                   "command takes a line of its own.")
                        .arg(Quoted(after)));
            }
        }
        switch (step.command) {
        case Command::TorqueOn:
        case Command::TorqueOff:
            step.periodMs = kTorqueDelayMs;
            step.packet = TorquePacket(text, step.command == Command::TorqueOn ? 1 : 0);
            break;
        case Command::Move:
            if (!Move(step))
                return false;
            break;
        case Command::Play:
            if (!Play(step))
                return false;
            break;
        case Command::Unknown:
            return Fail(number, CommandErrorText(),
                QStringLiteral("\"%1\" is not a command (Move, TorqueON, TorqueOFF or PLAY).")
                    .arg(step.type.left(40)));
        }
        result.steps.append(step);
        return true;
    }
};

} // namespace

QString Quoted(const QString &text)
{
    return text.size() > kLongestQuoted ? text.left(kLongestQuoted) + QChar(0x2026) : text;
}

QString CommandWord(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('('));
    return open < 0 ? line : line.left(open);
}

Command CommandOf(const QString &word)
{
    const auto is = [&word](const char *name) {
        return word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Move"))
        return Command::Move;
    if (is("TorqueON"))
        return Command::TorqueOn;
    if (is("TorqueOFF"))
        return Command::TorqueOff;
    if (is("Play"))
        return Command::Play;
    return Command::Unknown;
}

QString ArgumentText(const QString &line)
{
    const qsizetype open = line.indexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    qsizetype end = open + 1;
    while (end < line.size() && line[end] != QLatin1Char(')') && line[end] != QLatin1Char('('))
        ++end;
    return line.mid(open + 1, end - open - 1);
}

QString Field(const QStringList &fields, int k)
{
    return k >= 1 && k <= fields.size() ? fields[k - 1] : QString();
}

bool IsX(const QString &field)
{
    return field.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0;
}

std::optional<double> FieldNumber(const QString &text)
{
    const Common::LeadingNumberValue number = Common::LeadingNumber(text, {.fraction = true});
    if (!number.found)
        return std::nullopt;
    // Hundreds of digits overflow a double; such a number is simply huge.
    if (std::isinf(number.value))
        return std::copysign(1e300, number.value);
    return number.value;
}

qint64 WholeNumber(const QString &text)
{
    const std::optional<double> value = FieldNumber(text);
    if (!value)
        return 0;
    constexpr double kLimit = 9e18;
    return qint64(std::trunc(std::clamp(*value, -kLimit, kLimit)));
}

AngleRange SliderRangeOf(int id, int angle15)
{
    if (id == kNeck14)
        return {Common::LowLimitFor(angle15), Common::HighLimitFor(angle15)};
    if (const auto limits = PoseLimits::JointLimits(id))
        return {limits->lowest, limits->highest};
    return {-kFullTravel, kFullTravel};
}

qint64 CalcPeriod(const QStringList &fields, qint64 timeMs, std::array<QString, kServoCount> &last)
{
    qint64 largest = 0;
    for (int k = 1; k <= kServoCount; ++k) {
        const QString field = Field(fields, k);
        const QString &before = last[size_t(k - 1)];
        if (IsX(field) || IsX(before))
            continue;
        const double a = FieldNumber(field).value_or(0);
        const double b = FieldNumber(before).value_or(0);
        // Held far below the 64-bit range, so 8 x F below cannot overflow.
        const double move = std::trunc(std::min(std::fabs(a - b), 1e12));
        largest = std::max(largest, qint64(move));
    }
    timeMs = std::clamp<qint64>(timeMs, 0, ServoPacket::kMaxMoveTimeMs);
    const qint64 degrees = largest / 10;
    if (3 * timeMs < 8 * degrees)
        timeMs = (8 * degrees + 3) / 3;
    for (int k = 1; k <= kServoCount; ++k)
        last[size_t(k - 1)] = Field(fields, k);
    return timeMs;
}

QByteArray TorquePacket(const QString &line, quint8 value)
{
    const QStringList fields = ArgumentText(line).split(QLatin1Char(','));
    QList<int> ids;
    for (int k = 1; k <= kServoCount; ++k) {
        if (!IsX(Field(fields, k)))
            ids.append(k);
    }
    // A line of nothing but "x" still goes out, as a write that no servo takes.
    if (ids.isEmpty())
        return ServoPacket::EmptyLongWrite(ServoPacket::kAddressTorque, kTorqueRecordLength);
    return ServoPacket::TorqueList(ids, value).value_or(QByteArray());
}

QByteArray MovePacket(const QString &line, int delayMs)
{
    const QStringList fields = ArgumentText(line).split(QLatin1Char(','));
    std::vector<ServoPacket::Move> moves;
    for (int k = 1; k <= kServoCount; ++k) {
        const QString field = Field(fields, k);
        if (IsX(field))
            continue;
        const qint64 angle = WholeNumber(field);
        if (angle < std::numeric_limits<int>::min() || angle > std::numeric_limits<int>::max())
            return {};
        moves.push_back({k, int(angle)});
    }
    if (moves.empty())
        return ServoPacket::EmptyLongWrite(ServoPacket::kAddressGoalPosition, kMoveRecordLength);
    return ServoPacket::MoveList(moves, delayMs).value_or(QByteArray());
}

int FirstLineAheadOfTheWire(const QList<Step> &steps, int baudRate)
{
    if (baudRate <= 0)
        return 0;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        const Step &step = steps[i];
        if (step.packet.isEmpty())
            continue;
        // The packet as the line sends it, its checksum in place.
        const qint64 bits
            = qint64(ServoPacket::kBitsPerByte) * ServoPacket::Sealed(step.packet).size();
        // The delay against bits / baudRate seconds, in whole numbers.
        if (qint64(step.periodMs) * baudRate < bits * 1000)
            return step.line;
    }
    return 0;
}

QStringList Lines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

ParseResult Parse(const QString &text, const SoundCheck &check)
{
    Parser parser {check, {}, {}, 0};
    parser.last.fill(QStringLiteral("0"));
    const QStringList lines = Lines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        if (!parser.Line(int(i + 1), lines[i])) {
            parser.result.steps.clear();
            break;
        }
    }
    return parser.result;
}

} // namespace MotionScript
