#pragma once

#include <QString>

// A pseudo-terminal pair: the program under test opens the slave by its path
// as a serial port; the test (or the bus model) reads and writes the master.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool ok() const { return mMaster >= 0; }
    QString error() const { return mError; }
    int masterFd() const { return mMaster; }
    QString slavePath() const { return mSlavePath; }

    // The device vanishes: the slave side then reads a hang-up.
    void CloseMaster();

private:
    int mMaster = -1;
    int mSlave = -1;
    QString mSlavePath;
    QString mError;
};
