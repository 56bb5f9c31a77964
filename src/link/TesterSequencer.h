#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The tester's timed sequences, one at a time: the ID check, the rotation test
// that follows a TEST/SET press, and the ID-set sequence of a long press. The
// window keeps the timers; this class says what each step does and how long
// until the next, and it holds the servo ID a sequence addresses from its
// start to its end, so nothing pressed meanwhile can retarget it.
class TesterSequencer
{
public:
    enum class State { Idle, Checking, RotationTest, SettingId };

    enum class Action {
        None,
        TorqueOn,
        Turn, // to `angle` whole degrees
        TorqueOff,
        EndTest,
        SendNewId,
        SendWriteRom,
        SendRestart,
        ShowNewId,
    };

    struct Step
    {
        Action action = Action::None;
        int angle = 0;
        int nextMs = -1; // below 0: the sequence has ended
    };

    // One row of the angle list: its sign ("±", "+" or "-") and whole degrees.
    struct Amplitude
    {
        QChar sign;
        int degrees = 0;
    };
    static Amplitude ParseAmplitude(const QString &row);

    // The board shows IDs 1 to 29: Up and Down step through them and wrap at
    // the ends; from an ID outside them they start again at an end.
    static constexpr int kBoardMaxId = 29;
    static int SteppedBoardId(int current, bool up);

    static constexpr int kCheckMs = 1000;
    static constexpr int kFirstTestStepMs = 100;
    static constexpr int kFirstSetIdStepMs = 100;
    // The rotation test: torque on and off take a short step, a turn a longer one,
    // and the swing from + to - the time of two turns.
    static constexpr int kTorqueStepMs = 100;
    static constexpr int kTurnStepMs = 500;
    static constexpr int kSwingStepMs = 1000;
    // A turn the chosen sign leaves out passes at once.
    static constexpr int kSkippedStepMs = 1;
    // The ID set: the new ID, then the ROM write, then the restart.
    static constexpr int kNewIdStepMs = 500;
    static constexpr int kWriteRomStepMs = 1000;
    static constexpr int kRestartStepMs = 1000;

    // What an ID check heard: the ID of the one servo that answered, or why none is known.
    enum class Heard { OneServo, NoServo, SeveralServos };
    struct CheckVerdict
    {
        Heard heard = Heard::NoServo;
        int id = 0; // for OneServo: the ID in the servo's memory (address 4)
    };
    // Judges the broadcast ROM request: `replies` sound replies, the first of them `reply`.
    static CheckVerdict JudgeCheck(int replies, const QByteArray &reply);
    // The request both the ID check and the long-press ID set ask every servo with.
    static QByteArray CheckRequest();

    State state() const { return mState; }
    bool IsIdle() const { return mState == State::Idle; }
    // The step counter of the running rotation test or ID-set sequence (0 when none).
    int StepCount() const { return mStep; }
    // The servo the running sequence addresses (255: every servo on the line).
    int Target() const { return mTarget; }
    int NewId() const { return mNewId; }

    bool StartCheck();
    // The check is over: the rotation test on `target` follows, or nothing.
    void EndCheck(std::optional<int> testTarget, const QString &amplitudeRow);
    // Only from idle and only for an ID a servo can hold (1..127).
    bool StartSetId(int newId);
    // Stops whatever runs.
    void Abort();

    // The next step of the rotation test or the ID-set sequence.
    Step Next();

private:
    Step NextTestStep();
    Step NextSetIdStep();

    State mState = State::Idle;
    int mStep = 0;
    int mTarget = 0;
    int mNewId = 0;
    Amplitude mAmplitude;
};
