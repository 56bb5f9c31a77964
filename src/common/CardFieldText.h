#pragma once

#include <QString>

// The kinds of text the user types for a file on the robot's card or a line
// that names one. Each stands inside a quoted attribute, an element or a line,
// and the card encoding must hold every character of it (but for the sound
// path, which names a file of the computer).
enum class CardField {
    BlockName, // a DO4 block's name, in the quoted name of its block line
    Comment, // a REM block's comment, in a quoted attribute
    FileName, // the card path a Call, Play, Read or Write block names: parts below the card
              // root with "¥" between them, each a name as EntryName takes it
    EntryName, // one file or folder name on the card, as a sound the test export copies (no
               // folders): not empty, "." or "..", nor blanks only, not starting with ":",
               // at most 255 bytes
    SoundPath, // the computer's path of a sound in a PLAY line of a motion script
    StartupText, // the initial motion, the text of an element of STARTUP.XML
    RobotName, // the robot's name in STARTUP.XML, written as a list of byte values
    Operand, // a Comp, Calc, Read or Write block's operand or address, in a quoted attribute
    EnableValue, // a pose's servo enable value, in a quoted attribute
};

// One rule for the characters each kind may hold, and for a card path its
// parts too: what this refuses, CardPath::Resolve refuses as well. Whether
// another kind of text may be empty, or how long it may be, is its caller's
// business.
namespace CardFieldText {

// Why `text` cannot stand in a field of that kind, said for the user; "" when it can.
QString Problem(CardField field, const QString &text);

} // namespace CardFieldText
