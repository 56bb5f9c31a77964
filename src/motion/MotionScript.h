#pragma once

#include "common/Common.h"
#include "voice/SoundFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// The motion script language: one command per line (a pose with its move
// time, torque on or off for a set of servos, a sound), read into the queue of
// steps that playback sends and the test export writes.
namespace MotionScript {

using Common::kServoCount;
// A torque switch is given this long before the next step.
inline constexpr int kTorqueDelayMs = 10;
// The longest play time a script may ask for (a whole day, in ms).
inline constexpr qint64 kMaxPlayMs = 24LL * 60 * 60 * 1000;
// Stands in the packet column of a play step, as the queue has always shown it.
inline constexpr const char *kPlayMarker = "Play Sound";

inline QString CommandErrorText()
{
    return QStringLiteral("Command Error...");
}
inline QString SoundNotFoundText()
{
    return QStringLiteral("Sound file is not found...");
}

// A script's text (a field, a path) as a message quotes it: the longer ones
// are cut with an ellipsis, so a line of any length gives a short message.
inline constexpr qsizetype kLongestQuoted = 60;
QString Quoted(const QString &text);

enum class Command { Move, TorqueOn, TorqueOff, Play, Unknown };

// The text of a line before its first "(" (the whole line without one).
QString CommandWord(const QString &line);
// The four command words, compared as a whole, letter case ignored, untrimmed.
Command CommandOf(const QString &word);

// What a move or torque line's fields are read from: the text after its first
// "(" up to the first ")" (or a second "(", whichever comes first). The export
// reads a pose line through this same function, so playback and program agree.
QString ArgumentText(const QString &line);
// Field k (1-based) of the argument text split at ","; empty when missing.
QString Field(const QStringList &fields, int k);
bool IsX(const QString &field);

// The decimal number a field begins with (blanks, a sign, digits, a fraction,
// no "&h" hex), or nothing when it begins with none; beyond a double, plus or
// minus 1e300.
std::optional<double> FieldNumber(const QString &text);
// The same with the fraction dropped toward zero and held to 64 bits; 0 when
// the text begins with no number.
qint64 WholeNumber(const QString &text);

// The lowest and highest angle (tenths of a degree) the pose window's slider
// allows servo `id`. ID 14 follows ID 15's angle through the neck tables.
struct AngleRange
{
    int lowest = 0;
    int highest = 0;
};
AngleRange SliderRangeOf(int id, int angle15);

// The delay after a move: the line's time, raised so that no joint turns
// faster than 375 degrees a second against the previous move's fields `last`
// (24 texts, index = ID - 1), which are then replaced by this move's.
qint64 CalcPeriod(const QStringList &fields, qint64 timeMs, std::array<QString, kServoCount> &last);

// Long packets of a step, with the checksum's place still open. A line whose
// every field is "x" gives the 8-byte packet with no record.
QByteArray TorquePacket(const QString &line, quint8 value);
QByteArray MovePacket(const QString &line, int delayMs);

struct Step
{
    int line = 0; // 1-based, empty lines counted
    int length = 0; // of the source line, in text-area characters
    QString data; // the source line
    QString type; // the command word as written
    Command command = Command::Unknown;
    int periodMs = 0; // delay after the step
    QByteArray packet; // the move or torque packet; empty for a sound
    QString soundFile; // the sound of a play step
};

struct ParseResult
{
    QList<Step> steps;
    QString error; // the whole message for the user; empty when parsed
    int errorLine = 0;
    bool ok() const { return error.isEmpty(); }
};

// Why a file cannot be played as a sound ("" when it can); by default the
// check of the sound player itself, so a line passes only with a file it plays.
using SoundCheck = std::function<QString(const QString &path)>;

// Reads a whole script. Lines end in CR LF, CR or LF. An empty line is no step
// but counts in the numbering; any other line that is not one of the four
// commands, a move that drives a servo outside its range, a move time the
// servos cannot be given, a negative play time, or text after the ")" that
// ends a command (a second command pasted onto the line) stops the parse with
// a message naming the line; so does a sound `check` refuses.
ParseResult Parse(const QString &text, const SoundCheck &check = SoundFile::Check);

// The line of the first step whose delay is shorter than its packet takes on
// the wire at `baudRate` bit/s (ServoPacket::kBitsPerByte bit times a byte),
// so that the step after it has to wait for the line: from there on the
// script runs late, however punctually it is played. 0 when every step keeps its time; the last
// step holds up none.
int FirstLineAheadOfTheWire(const QList<Step> &steps, int baudRate);

// The lines of a text as the parser numbers them.
QStringList Lines(const QString &text);

} // namespace MotionScript
