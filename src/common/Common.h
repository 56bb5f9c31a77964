#pragma once

#include "common/CardText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class MEditClass;

// The program's shared state and helpers. Every window reads and writes the
// globals through Common::G(); tests call ResetGlobals() to start clean.
namespace Common {

inline constexpr int kServoCount = 24;
inline constexpr int kLimitTableSize = 31;
// A DO4 program is a few hundred kilobytes at most; anything far larger is
// not one, and reading it whole would only stall the program. The editor
// opens no larger file, and the END-block search names larger ones as such.
inline constexpr qint64 kMaxProgramBytes = 16 * 1024 * 1024;

struct Globals
{
    // Window-open flags: set by each tool window's open event, cleared by its close event.
    bool ServoWinOpen = false;
    bool PoseWinOpen = false; // shared by the pose and the motion window
    bool RoruCharWinOpen = false;
    bool StartupEditorOpen = false;
    bool RecWrdPlyWinOpen = false;
    bool MemMapWinOpen = false;

    // Index i belongs to servo ID i+1.
    std::array<int, kServoCount> ServoDirection {};
    std::array<int, kServoCount> HomePosition {}; // tenths of a degree
    std::array<int, kLimitTableSize> LowLimitTable {}; // whole degrees
    std::array<int, kLimitTableSize> HighLimitTable {};

    QString SelectedPort; // system name of the chosen serial port; empty = none chosen
    QStringList MemMapLines;
    QStringList MemMapAddresses; // parallel to MemMapLines
    QString HartFolder; // card root (folder holding "STARTUP.XML"); empty = none

    // Card bytes <-> text (see CardText); empty until InitGlobals.
    std::optional<CardText::Decoder> FromFileConverter;
    std::optional<CardText::Encoder> ToFileConverter;

    QString CRLF;
    QString CR;
    QString LF;
    QString TAB;

    std::shared_ptr<MEditClass> BlockClipboard;
    int UntitledCount = 0;
};

Globals &G();

// Back to the process-start values (zeros, empty, false); used by tests and at exit.
void ResetGlobals();

// Called once at the start of the program: keeps buffers of a large program's
// text in the heap. Left to adapt, the allocator sometimes serves them from
// fresh mappings, and every edit of a 5,000-block program then pays for
// zeroing and faulting in megabytes anew (two to three times its usual time).
void KeepLargeBuffersInHeap();

// Gives the globals their working values once, when the application opens:
// line ends, converters, memory map, home angles and directions, neck limits,
// then the two preference files.
void InitGlobals();

// ---- Preference files in Documents/TAVELIN/Roru ----

// The preferences folder, created when missing; empty when it cannot be, with
// the folder and the system's reason in `error`.
QString PrefsFolder(QString *error = nullptr);
void LoadPrefs(); // LoadHomeData, then LoadHartFolder
// Takes the 24 home angles of "HomeData01.txt" when its first line has exactly
// 24 fields; each is clamped to the pose slider's range (-1500..1500).
void LoadHomeData();
// Writes HomePosition to "HomeData01.txt" atomically; false (and why) on failure.
bool SaveHomeData(QString *error = nullptr);
// The path of that file; empty when there is no preferences folder.
QString HomeDataFile();
// Takes the path in "HartFolder01.txt" as HartFolder when it names an existing folder.
void LoadHartFolder();
// Writes HartFolder to "HartFolder01.txt" atomically; does nothing while it is
// empty or gone. False (and why) on failure.
bool SaveHartFolder(QString *error = nullptr);
// The user's Documents folder (as the desktop names it), or the one a test set.
QString DocumentsFolder();
// Points the Documents folder elsewhere (tests); an empty path restores the user's own.
void OverrideDocumentsFolder(const QString &folder);

// ---- Neck limits: the range of servo ID 14 for an angle of servo ID 15 ----

void InitLimitTables();
int LowLimitFor(int angle); // tenths of a degree in and out
int HighLimitFor(int angle);

// ---- Controller memory map ----

QString MemoryMapTable(); // 375 lines "0x0C00,2,PosSld000", LF between them
void LoadMemMap(); // fills MemMapLines and MemMapAddresses
// The name of the cell at address ("0x0f00" or "0x0F00"); empty when there is none.
QString MemMapName(const QString &address);

// ---- Servo packets (FA AF ... SUM, replies FD DF ... SUM) ----

// The packet with its last byte replaced by the XOR of bytes 3..n-1. A packet
// shorter than three bytes keeps all its bytes and gains the checksum 00.
QByteArray AddCheckSum(const QByteArray &packet);

// True when the last byte equals the XOR of bytes 3..n-1; false for an empty reply.
bool CheckSumOK(const QByteArray &reply);

// ---- Servo reply texts ----

// The servo's baud codes: index = the code written to memory address 6, value = bit/s.
inline constexpr std::array<int, 10> kServoBaudRates
    = {9600, 14400, 19200, 28800, 38400, 57600, 76800, 115200, 153600, 230400};
QString BaudRateText(int code); // "115200bps" for 7; empty for an unknown code
QString ReturnDelayText(int n); // n * 50 + 100 and "µs"
QString ReverseText(int direction); // "Forward" for 0, else "Reverse"
QString TorqueModeText(int mode); // "OFF", "ON", "Break", else empty
// Two bytes, low byte first, as a signed 16-bit value; only the low 8 bits of each count.
qint16 MakeInt16(int low, int high);

// ---- Hex and number texts for program files ----

// Prefix, then 8 (or 4) lower-case hex digits of the low 32 (or 16) bits of value.
QString Hex32Text(qint64 value, const QString &prefix);
QString Hex16Text(qint64 value, const QString &prefix);
QString HexU16Text(qint64 value, const QString &prefix);
QString Int64Text(qint64 value); // "-18", "0", no separators
// What a text's leading number may hold besides an optionally signed run of
// decimal digits. Each reader of numbers in texts names its own.
struct NumberSyntax
{
    bool hex = false; // "&h" (either case) and hexadecimal digits, unsigned
    bool fraction = false; // "." and decimal digits, with or without digits before it
    bool exponent = false; // after the digits: "e" (either case), a sign, decimal digits
};
// Card and DO4 texts: whole numbers and "&h" hex.
inline constexpr NumberSyntax kCardNumber {.hex = true};

struct LeadingNumberValue
{
    bool found = false; // the text begins with a number of the syntax
    // The digits before any fraction or exponent, sign applied, saturating
    // beyond 64 bits; 0 when none is found.
    qint64 whole = 0;
    // The whole number with its fraction and exponent; plus or minus infinity
    // when a double cannot hold it; 0 when none is found.
    double value = 0;
};

// The one reading of numbers in texts: the number at the start of `text`,
// after blanks and tabs, as `syntax` allows; a "." or "e" the syntax does not
// allow ends the number like any other character.
LeadingNumberValue LeadingNumber(QStringView text, NumberSyntax syntax = kCardNumber);
// The hexadecimal digits at the start of `digits` (either case), saturating
// beyond 63 bits; 0 when there are none.
qint64 HexDigitsValue(QStringView digits);
// "&hFFFFFFFF" is -1 (eight hex digits as a 32-bit two's complement); "-12x" is
// -12; a text that does not begin with a number (a leading blank included) is
// 0. Decimal texts beyond the 32-bit range are clamped, never wrapped.
qint32 TextToInt(const QString &text);

// ---- Marked text (letter case ignored) ----

// The text after the first opening marker, up to the next closing marker (or
// the next opening marker, or the end); empty when the opening marker is missing.
QString Between(const QString &source, const QString &open, const QString &close);
// Replaces every open + Between(...) + close in source by open + newContent + close,
// with the markers as passed. An empty section is filled too; nothing changes
// when the opening marker or its closing marker is missing.
void ReplaceBetween(
    QString &source, const QString &open, const QString &close, const QString &newContent);

// ---- Block type and operator names ----

QString BlockTypeName(int code); // "POSE", ..., "EOF", "Not Selected", "Unknown 11"
QString CompOpName(int code); // "=", "!=", ">=", ">", "<=", "<", "and !=" (code 7)
QString CalcOpName(int code); // "+", "-", "*", "/", "mod", "and", "or", "xor" (codes 1-8)

// ---- Clipboard command tests ----

// "Move(" ... ")" with at least 24 commas; a trailing line end does not pass.
bool IsMoveCommand(const QString &text);
// "Play(" ... ")" with at least one comma.
bool IsPlayCommand(const QString &text);

} // namespace Common
