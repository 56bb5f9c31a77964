/*
 * Reads the input bytes as UTF-8 script text and checks what the motion script parser makes of it.
 * Parse must either succeed with no error, or refuse with an error, no steps and an error line
 * inside the text. Each queued step is then checked in order against its source line, its command
 * and its packet. angle15 carries the last angle sent to servo 15 from one move to the next,
 * because SliderRangeOf takes it when it judges every servo's range. Last, the steps are built
 * into a test program, whose head is compared only when the build succeeds.
 */
#include "MotionFuzzEntry.h"

#include "common/Common.h"
#include "motion/MotionScript.h"
#include "motion/TestExport.h"

#include <QByteArray>
#include <QHashSeed>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace MotionScript;

[[noreturn]] void Fail(const char *what, int line)
{
    std::fprintf(stderr, "motion script invariant broken: %s (line %d)\n", what, line);
    std::abort();
}

int Int16At(const QByteArray &p, qsizetype i)
{
    // Two bytes are read low byte first as a signed value; for example, 0x38 0xFF gives 0xFF38,
    // which is -200.
    return qint16(quint16(quint8(p[i]) | (quint8(p[i + 1]) << 8)));
}

// Records in ascending ID order, each servo 1..24 at most once.
void CheckRecords(const QByteArray &p, int recordLength, int line)
{
    const int count = quint8(p[6]);
    // Byte 6 holds the record count, and 8 bytes lie outside the records; a move with 2 five-byte
    // records is 8 + 10 = 18 bytes.
    if (p.size() != 8 + recordLength * count)
        Fail("packet length does not match its record count", line);
    int lastId = 0;
    for (int k = 0; k < count; ++k) {
        const int id = quint8(p[7 + recordLength * k]);
        // lastId starts at 0 and each ID must be strictly greater, which rules out ID 0 and any
        // duplicate.
        if (id <= lastId || id > kServoCount)
            Fail("record IDs not ascending within 1..24", line);
        lastId = id;
    }
}

void CheckMove(const Step &step, int &angle15)
{
    const QByteArray &p = step.packet;
    if (p.isEmpty())
        return;
    if (!p.startsWith(QByteArray::fromHex("faaf00001e05")))
        Fail("move packet header", step.line);
    CheckRecords(p, 5, step.line);
    for (int k = 0; k < quint8(p[6]); ++k) {
        // This first pass takes servo 15's angle from this same packet, so the range check below
        // uses it. When the packet has no servo 15, the value from the earlier step is kept.
        if (quint8(p[7 + 5 * k]) == 15)
            angle15 = Int16At(p, 8 + 5 * k);
    }
    for (int k = 0; k < quint8(p[6]); ++k) {
        const int id = quint8(p[7 + 5 * k]);
        const int angle = Int16At(p, 8 + 5 * k);
        const AngleRange range = SliderRangeOf(id, angle15);
        if (angle < range.lowest || angle > range.highest)
            Fail("a move leaves a servo's range", step.line);
        // The goal time is in 10 ms units; a 500 ms delay must give 50.
        if (Int16At(p, 10 + 5 * k) != step.periodMs / 10)
            Fail("goal time differs from the step's delay", step.line);
    }
}

void CheckStep(const Step &step, const QStringList &lines, int &angle15)
{
    // step.line is 1-based, so it indexes lines at line - 1.
    if (step.line < 1 || step.line > lines.size() || lines[step.line - 1] != step.data)
        Fail("step does not carry its source line", step.line);
    if (step.length != step.data.size() || step.data.isEmpty() || step.periodMs < 0)
        Fail("step length or delay", step.line);
    switch (step.command) {
    case Command::Move:
        CheckMove(step, angle15);
        break;
    case Command::TorqueOn:
    case Command::TorqueOff:
        // Torque steps must carry the fixed kTorqueDelayMs, whatever the script says.
        if (step.periodMs != kTorqueDelayMs)
            Fail("torque delay", step.line);
        if (!step.packet.isEmpty()) {
            if (!step.packet.startsWith(QByteArray::fromHex("faaf00002402")))
                Fail("torque packet header", step.line);
            CheckRecords(step.packet, 2, step.line);
        }
        break;
    case Command::Play:
        if (!step.packet.isEmpty() || step.soundFile.isEmpty())
            Fail("play step", step.line);
        break;
    case Command::Unknown:
        Fail("unknown command queued", step.line);
    }
}

} // namespace

int MotionFuzzOneInput(const uint8_t *data, size_t size)
{
    // The same hash order for every input, so a kept input repeats its failure.
    QHashSeed::setDeterministicGlobalSeed();
    // The static runs InitLimitTables once per process, before any range lookup.
    static const bool tables = [] {
        Common::InitLimitTables();
        return true;
    }();
    (void)tables;
    const QString text
        = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Any named file counts as a sound, so no sound is looked for; the disk is
    // only asked, by the test program's build, whether two sounds the card
    // would name alike are one file, and nothing is ever written.
    const SoundCheck anySound = [](const QString &path) {
        return path.isEmpty() ? QStringLiteral("no file") : QString();
    };
    const ParseResult result = Parse(text, anySound);
    // Success must mean an empty error, and a refusal must leave no steps.
    if (result.ok() == !result.error.isEmpty() || (!result.ok() && !result.steps.isEmpty()))
        Fail("result neither parsed nor refused", result.errorLine);
    const QStringList lines = Lines(text);
    if (!result.ok() && (result.errorLine < 1 || result.errorLine > lines.size()))
        Fail("error names no line", result.errorLine);
    int angle15 = 0;
    for (const Step &step : result.steps)
        CheckStep(step, lines, angle15);

    const TestExport::Program program = TestExport::Build(result.steps, {});
    // Only a program that built is checked for the head.
    if (program.ok() && program.bytes.left(TestExport::kHeadBytes) != TestExport::Head().toLatin1())
        Fail("program does not begin with the head", 0);
    return 0;
}
