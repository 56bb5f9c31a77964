#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// The six settings of a card's "STARTUP.XML" that the start-up editor shows:
// robot name, control cycle, voice attenuator, initial motion and the offsets
// of servo IDs 2 to 21. They are read from, and written back into, the file's
// own bytes: an element keeps its bytes unless its value changed, so a file
// saved unchanged comes back byte for byte, comments, line ends and bytes the
// card encoding cannot read included.
namespace StartupSettings {

inline constexpr int kFirstOffset = 1; // offset index i belongs to servo ID i + 1
inline constexpr int kLastOffset = 20;
inline constexpr int kOffsetMin = -999;
inline constexpr int kOffsetMax = 999;
inline constexpr int kAttenuatorPositions = 8;
// The name lies at controller address 0x0020 and the control cycle at 0x0040.
inline constexpr int kNameBytesMax = 32;
// A start-up file is some 23 KB; anything far larger is not one. The editor
// opens no larger file, and Write makes none.
inline constexpr qint64 kFileBytesMax = 16 * 1024 * 1024;

struct Fields
{
    QString name;
    QString cycle; // decimal text
    int attenuator = 0; // position 0 to 7; -1 for a stored value outside them
    QString initialMotion; // file name or path of the program run at start
    std::array<QString, kLastOffset + 1> offsets; // decimal texts; index 0 unused

    bool operator==(const Fields &) const = default;
};

struct Reading
{
    Fields fields;
    // One line per edited element that is missing or that Save could not
    // write back (one that stands more than once with different contents
    // among them); empty when the file holds all 24, each once or in
    // identical copies.
    QStringList missing;
    // Why no settings can be written into this file, in one sentence that
    // names what it lacks (at most three elements by name, then how many
    // more), or else the first of `missing`; empty when `missing` is. Check
    // and Write give it as their problem.
    QString unsavable;
    // The bytes the card encoding cannot read ("80 at offset 12, ..."); empty
    // when there are none. Save keeps them as they are.
    QString unreadable;
};

// The settings a file's bytes hold. A missing element shows an empty name,
// cycle or motion, position 0 or an offset of "0".
Reading Read(const QByteArray &bytes);

struct Written
{
    QByteArray bytes;
    QString problem; // why the settings cannot be written; `bytes` is empty then
    bool ok() const { return problem.isEmpty(); }
};

// `original` with the settings of `fields` spliced in, wherever a field's
// value differs from the one `original` holds. Refused, with the reason, while
// an element is missing or a field cannot be written back: an empty name or
// motion, a name over 32 bytes, a cycle that is not a whole number from 1 to
// 2147483647, no attenuator position, an offset that is not a whole number
// from -999 to 999, characters the card encoding cannot hold, or a motion
// holding a character that would break its element. Refused too, before the
// file is built, when it would come to more than kFileBytesMax bytes (an
// element stands in it many times, or a file close to the limit grows).
Written Write(const QByteArray &original, const Fields &fields);

// What a check of the settings against a file found.
struct Review
{
    QString problem; // why Write would refuse them; empty when it would not
    bool changes = false; // whether Write would change any byte of the file
};

// A start-up file parsed once, for an editor that checks its settings at every
// keystroke: a check costs the settings, not the file, which is parsed when
// the document is made and built only by Write. Copies share the parse.
class Document
{
public:
    Document(); // of an empty file
    explicit Document(const QByteArray &bytes);

    // The settings the file holds, as Read gives them.
    const Reading &Settings() const;
    // Everything Write refuses but a file past kFileBytesMax, which is known
    // only once every place the settings go is found in the whole file.
    Review Check(const Fields &fields) const;
    // As StartupSettings::Write.
    Written Write(const Fields &fields) const;

private:
    struct State;
    std::shared_ptr<const State> mState;
};

// How often a whole file was parsed, and built by a write, in this program so
// far: the work an editor must not repeat at every keystroke on a large file.
struct Passes
{
    int parses = 0;
    int builds = 0;
};
Passes WholeFilePasses();

struct Number
{
    qint64 whole = 0; // the fraction dropped
    bool fraction = false; // digits other than 0 followed the decimal point
};

// The number at the start of `text` after blanks: a sign and decimal digits
// with an optional fraction, or "&h" and hexadecimal digits; 0 when the text
// does not begin with a number.
Number ReadNumber(const QString &text);
// The number of a stored value, "0x" read as hexadecimal ("0x0019" is 25, "19" is 19).
qint64 ReadContentNumber(const QString &content);

// What an offset field shows once its text became `text`: the text itself
// while its number lies within -999 to 999 ("", "-", "007", "5x" stay as
// typed), else the clamped whole number ("1500" gives "999", "12.5" gives "12").
QString ClampedOffsetText(const QString &text);
// The field's text stepped by `step`, clamped to -999 to 999.
QString SteppedOffsetText(const QString &text, int step);

// The path of `program` relative to the folder that holds `startupFile`, with
// "/" between folder names; empty when the program lies outside that folder.
QString InitialMotionPath(const QString &startupFile, const QString &program);

} // namespace StartupSettings
