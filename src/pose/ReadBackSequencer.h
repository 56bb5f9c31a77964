#pragma once

#include "common/Common.h"

#include <QList>

#include <array>
#include <optional>

// Steps of the angle read-back: one servo asked at a time from a queue of IDs;
// a servo whose request timed out is skipped and named at the end instead of
// stalling the whole read.
class ReadBackSequencer
{
public:
    // Fills the queue with the IDs to read, in the order given.
    void Start(QList<int> &queue, const QList<int> &ids);
    // Drops everything; the queue is emptied too.
    void Stop(QList<int> &queue);

    bool IsActive() const { return mActive; }
    int Pending() const { return mPending; }
    QList<int> Silent() const { return mSilent; }

    // The ID to ask next (the queue's head, left in place), or nothing when
    // the queue is empty, which ends the read-back.
    std::optional<int> Next(const QList<int> &queue);

    // The asked servo did not answer in time: it leaves the queue and is
    // remembered as silent.
    void TimedOut(QList<int> &queue);

    // An angle that fits a servo: ID 1 to 24, -1500 to 1500 tenths.
    static bool Acceptable(int id, int angle);

    // Angles taken during this read-back, so one that a neighbour's range
    // clipped can be placed again once the range is right.
    void Record(int id, int angle);
    std::optional<int> RecordedAngle(int id) const;

private:
    bool mActive = false;
    int mPending = 0;
    QList<int> mSilent;
    std::array<std::optional<int>, Common::kServoCount> mRead {};
};
