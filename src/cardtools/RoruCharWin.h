#pragma once

#include "common/FileStamp.h"
#include "shell/UnsavedWork.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <array>

class FileNameLine;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class StatusLine;

// The character window: chooses the robot's character and saves it to, or
// loads it from, the robot's 8-byte character file.
class RoruCharWin : public QWidget, public UnsavedWork
{
    Q_OBJECT

public:
    // The open window, or a new, visible one.
    static RoruCharWin *Get();
    static RoruCharWin *IfOpen();

    // Asks while the chosen character differs from the one loaded or last
    // saved (Not Set in a new window).
    bool MayClose() override;
    void CancelClose() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void PushButton2_Action();
    void PushButton3_Action();

private:
    RoruCharWin();
    ~RoruCharWin() override;

    void Layout();
    void CreateControls();
    void Event_Open();
    void Event_Close();
    int Selection() const;
    // Asks whether a changed character is saved before `moment` ("closing")
    // drops it; true when it was saved or may go.
    bool MayDropChange(const QString &moment);
    // Asks for the file a Save without a loaded file writes, and what of it
    // the Save keeps; false when nothing may be written.
    bool ChooseSaveTarget(QString &target, QByteArray &reserved, FileStamp &stamp);

    QString mCharFile; // the character file last loaded; empty for none
    // The character file last loaded or saved, also one chosen for a single
    // Save: the Load and Save dialogs open in its folder.
    QString mLastFile;
    QByteArray mReserved; // its reserved bytes, written back by Save
    FileStamp mStamp; // that file as last read or written, for Save to compare
    int mKeptSelection = 0; // the character as loaded or last saved
    bool mCloseAgreed = false;

    QWidget *mContent = nullptr;
    std::array<QRadioButton *, 4> CharRb {};
    QButtonGroup *CharGroup = nullptr;
    QPushButton *PushButton3 = nullptr; // Load
    QPushButton *PushButton2 = nullptr; // Save
    FileNameLine *FileLv = nullptr; // names mCharFile
    StatusLine *StatusLv = nullptr;
};
