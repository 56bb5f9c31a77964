#pragma once

#include "voice/VoiceCard.h"
#include "voice/VoiceTables.h"

#include <QWidget>

#include <array>
#include <memory>

class QButtonGroup;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class SoundPlayer;

// The voice player: browses the built-in recognition words and voice phrases
// by category, plays the matching WAV file from the robot's card and puts a
// PLAY line for it on the clipboard.
class RecWrdPlyWin : public QWidget
{
    Q_OBJECT

public:
    // The open voice player, or a new, visible one.
    static RecWrdPlyWin *Get();
    // The open voice player, or null; never creates one.
    static RecWrdPlyWin *IfOpen();

    static constexpr int kCategoryCount = 23;
    static constexpr int kTableButtonCount = 3;
    static constexpr int kPlayTimerMs = 200;
    static constexpr int kPlayIntervalMs = 3000;
    // The window's content above the note, and the lines the note keeps room
    // for whether it shows or not, so the list never moves under the pointer
    // when a note comes or goes. Only a note of more lines makes the window
    // taller, and it stays so while it is open.
    static constexpr int kContentWidth = 450;
    static constexpr int kNoteTop = 602;
    static constexpr int kNoteLines = 3;

    QListWidget *wlb() const { return mWlb; }
    QGroupBox *GroupBox1() const { return mGroupBox1; }
    QGroupBox *GroupBox2() const { return mGroupBox2; }
    QGroupBox *GroupBox3() const { return mGroupBox3; }
    QRadioButton *WrdTypRB(int index) const;
    QRadioButton *VoiceTypeRB(int index) const;
    QPushButton *PlayBB() const { return mPlayBB; }
    QSlider *VolSld() const { return mVolSld; }
    QLabel *Label1() const { return mLabel1; }
    QPushButton *FolderBB() const { return mFolderBB; }
    QLineEdit *RecEF() const { return mRecEF; }
    QPushButton *FolderBB1() const { return mFolderBB1; }
    QPushButton *FolderBB11() const { return mFolderBB11; }
    QLabel *Label2() const { return mLabel2; }
    QComboBox *ComboBox1() const { return mComboBox1; }
    QTimer *PlayInterval() const { return mPlayInterval; }
    QTimer *PlayTimer() const { return mPlayTimer; }
    QLabel *VolLB() const { return mVolLB; }
    QPushButton *CopyBB() const { return mCopyBB; }
    // The line under the controls that says why a sound does not play,
    // broken into as many lines as it takes.
    QLabel *NoteLB() const { return mNoteLB; }

    // The loaded tables, the selected category and table, the volume.
    const VoiceTables::TextGrid &NData() const { return mNData; }
    const VoiceTables::TextGrid &VData() const { return mVData; }
    int Type() const { return mType; }
    int VType() const { return mVType; }
    int Vol() const { return mVol; }
    // The file found for the selected row (what Copy names); empty for none.
    QString SoundFile() const { return mSFile; }
    // The sound opened from it; null for none.
    SoundPlayer *Sound() const { return mSnd.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    RecWrdPlyWin();
    ~RecWrdPlyWin() override;

    void Layout();
    void CreateControls();
    void CreateControls0();
    void CreateControls1();
    void AddCategory(int index, QGroupBox *box, int windowTop);
    void AddMenuHandlers();

    // Above and below the text of the note line, and below the note.
    static constexpr int kNotePadding = 3;
    static constexpr int kBottomMargin = 2;

    void Event_Open();
    void Event_Close();
    void Event_EnableMenuItems();
    bool EditCopy_Action();

    void wlb_Change();
    void WrdTypRB_Action(int index);
    void VoiceTypeRB_Action(int index);
    void PlayBB_Action();
    void VolSld_ValueChanged(int value);
    void FolderBB_Action();
    void FolderChosen(const QString &folder);
    void PlayTimer_Action();
    void CopyBB_Action();

    void SelectTypeRB();
    void VoiceKindName();
    void SetSoundFile();
    void DropSound();
    // The line under the controls: how far a long sound has been read, or why
    // it does not play.
    void ShowSoundNote();
    // The Play button as the sound is now: enabled for a sound that can play,
    // "Stop" while it plays.
    void ShowPlayState();
    void SetNote(const QString &text);
    // Gives the note `height` pixels, or keeps the more it already has.
    void ReserveNote(int height);
    void SetCopyEnabled(bool enabled);
    void CopySound();

    QWidget *mContent = nullptr;
    QListWidget *mWlb = nullptr;
    QGroupBox *mGroupBox1 = nullptr;
    QGroupBox *mGroupBox2 = nullptr;
    QGroupBox *mGroupBox3 = nullptr;
    std::array<QRadioButton *, kCategoryCount> mWrdTypRB {};
    QButtonGroup *mWrdTypGroup = nullptr;
    QPushButton *mPlayBB = nullptr;
    QSlider *mVolSld = nullptr;
    QLabel *mLabel1 = nullptr;
    QPushButton *mFolderBB = nullptr;
    QLineEdit *mRecEF = nullptr;
    QPushButton *mFolderBB1 = nullptr;
    QPushButton *mFolderBB11 = nullptr;
    QLabel *mLabel2 = nullptr;
    QComboBox *mComboBox1 = nullptr;
    QTimer *mPlayInterval = nullptr;
    QTimer *mPlayTimer = nullptr;
    QLabel *mVolLB = nullptr;
    std::array<QRadioButton *, kTableButtonCount> mVoiceTypeRB {};
    QButtonGroup *mVoiceTypeGroup = nullptr;
    QPushButton *mCopyBB = nullptr;
    QLabel *mNoteLB = nullptr;
    QFileDialog *mFolderDialog = nullptr;

    std::unique_ptr<SoundPlayer> mSnd;
    VoiceCard mCard; // the card root and its two sound folders
    int mType = 0;
    VoiceTables::TextGrid mNData;
    int mVol = 50;
    int mVType = 0;
    VoiceTables::TextGrid mVData;
    QString mSFile;
};
