#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class MEditClass;

// The program's shared state and helpers. Every window reads and writes the
// globals through Common::G(); tests call ResetGlobals() to start clean.
namespace Common {

inline constexpr int kServoCount = 24;
inline constexpr int kLimitTableSize = 31;

struct Globals {
    // Window-open flags: set by each tool window's open event, cleared by its close event.
    bool ServoWinOpen = false;
    bool PoseWinOpen = false; // shared by the pose and the motion window
    bool RoruCharWinOpen = false;
    bool StartupEditorOpen = false;
    bool RecWrdPlyWinOpen = false;
    bool MemMapWinOpen = false;

    // Index i belongs to servo ID i+1.
    std::array<int, kServoCount> ServoDirection{};
    std::array<int, kServoCount> HomePosition{}; // tenths of a degree
    std::array<int, kLimitTableSize> LowLimitTable{}; // whole degrees
    std::array<int, kLimitTableSize> HighLimitTable{};

    QString SelectedPort; // system name of the chosen serial port; empty = none chosen
    QStringList MemMapLines;
    QStringList MemMapAddresses; // parallel to MemMapLines
    QString HartFolder; // card root (folder holding "STARTUP.XML"); empty = none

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

// Gives the globals their working values once, when the application opens.
void InitGlobals();

} // namespace Common
