#pragma once

#include "common/Common.h"
#include "motion/MotionScript.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The test program for the memory card: "tempsdmotion.DO4", which takes the
// home pose and then plays the script's poses and sounds in a loop, and the
// "voice" folder beside it with the script's sounds.
namespace TestExport {

inline constexpr const char *kProgramName = "tempsdmotion.DO4";
inline constexpr const char *kVoiceFolder = "voice";
// The head's length in bytes: the first step block starts here, and the head's
// home pose and the last step block both jump to it.
inline constexpr int kHeadBytes = 1423;

// The fixed head: header record, START, the home pose "POSE 0", END.
QString Head();
// The block of the n-th pose of the script (n from 1), from its source line,
// with the two empty lines after it, where another step follows it (the last
// step adds its jump line back to the first); positions are taken relative to
// the home angles (index = ID - 1).
QString PoseBlock(const QString &line, int n, const std::array<int, Common::kServoCount> &home);
// The block that plays voice\<name>, where another step follows it.
QString SoundBlock(const QString &name);

// Why a sound file name cannot stand in a play record on the card ("" when it
// can), by the rule for one name on the card: the record names it below the
// voice folder, so it holds no folder of its own. The card's FAT file system
// keeps no name holding ? * : | either, nor one of dots and blanks only.
QString CheckSoundName(const QString &name);

struct Program
{
    QByteArray bytes; // in the card encoding, CR LF line ends
    QStringList sounds; // the sound files to copy, in script order, each once
    QString error; // why nothing can be exported; empty when the program is ready
    bool ok() const { return error.isEmpty(); }
};

// The program for parsed steps. Torque steps add nothing; a script with
// neither a pose nor a sound gives no program (it would only loop on itself).
// A sound file named by several lines is copied once; two different files
// whose names the card takes for one (they may differ in letter case, or in
// dots and blanks at the end, which the card drops) give no program, since one
// copy would stand for both. A sound whose name the card cannot hold gives no
// program either; the message names its line. Every record is written as the
// DO4 editor writes it, so the program opens there with nothing to rewrite.
Program Build(
    const QList<MotionScript::Step> &steps, const std::array<int, Common::kServoCount> &home);

// How far an export has got. Its work is counted in bytes: each sound once
// as it is read and once as it is written, the program once; so the count
// grows with the time the export takes, and reading a long sound is part of it.
struct Progress
{
    enum class Step {
        Reading, // a sound is read from its file
        Writing, // a sound or the program is written beside its place on the card
        Finishing, // all is written, and the files are about to replace the card's
    };
    Step step = Step::Reading;
    // The sound read or written, from 1, of the `sounds` the export copies;
    // 0 for the program and while finishing.
    int sound = 0;
    int sounds = 0;
    // The name the file takes on the card; empty while finishing.
    QString file;
    qint64 done = 0;
    qint64 total = 0;
};

// Told before each file the export reads or writes, after each mebibyte of a
// longer one, once each sound is written, and once more (Finishing) before the
// files replace the card's. False abandons the write, which then leaves the
// card as it was. Past a Finishing report answered with true the files replace
// the card's in one quick run of renames, which is no longer abandoned.
using GoOn = std::function<bool(const Progress &progress)>;

enum class Ended { Written, Abandoned, Failed };

struct Result
{
    Ended ended = Ended::Written;
    // Why the export failed, or that it was abandoned; empty when written.
    QString problem;
    // Whether a file on the card was replaced: always when written, and by a
    // failure among the renames.
    bool cardChanged = false;
    // The sounds copied into the voice folder (not one already there).
    int sounds = 0;
};

// Writes the program into `folder` and copies its sounds into folder/voice.
// An existing program that may not be written is left alone and nothing is
// created; so is a folder that already holds another file of a name the card
// takes for one the export writes (a copy of the card on a disk that tells
// capitals from small letters), since on the card one would replace the
// other. The sounds and the program are written whole before any of them
// replaces a file on the card, so a failed or abandoned write keeps every old
// file; should a replacement itself fail, the message names the files already
// replaced. The program's and the sounds' names are the export's own: a link
// at one of them is replaced by the file, never written through, and a voice
// folder that is a link is refused. One export writes at a time: a second one
// waits until the first has ended.
Result Write(const QString &folder, const Program &program, const GoOn &goOn = {});

// What the export line says: a lead, and a folder or file name after it that
// gives way when the line is narrow.
struct Line
{
    QString lead;
    QString tail;
};
// How far the export has got: the step, its share of the work, the file.
Line ProgressLine(const Progress &progress);
// How an export into `folder` ended; `tooLate` when it was abandoned past its
// last chance to heed that.
Line EndLine(const Result &result, const QString &folder, bool tooLate);
// How an export into `folder` ended that a later one took the line from, for
// a note; "" when it failed, as its failure has a note of its own.
QString EarlierEndNote(const Result &result, const QString &folder);

// Called on the writing thread before each file's first report to GoOn,
// before the Finishing report, and once past it, just before the renames: the
// seam through which the suites see which thread writes, or hold a write
// between its files or past its last chance to be abandoned. None unless set.
using StepHook = void (*)();
void SetStepHook(StepHook hook);

} // namespace TestExport
