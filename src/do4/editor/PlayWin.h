#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class SoundPlayer;

// A small window that plays one sound file, with one button to stop it or
// play it again. Every Play block double-clicked gets a window of its own, so
// several sounds can play at once; closing the window ends its sound. A play
// that cannot start (no audio output) says so under the button, and so does
// the reading of a long sound, which closing the window abandons. However the
// user drags the window, the button stays whole in its middle and the note
// whole under it: the window is never narrower than the button, nor shorter
// than the note's lines at its width.
class PlayWin : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTimerMs = 200;

    PlayWin();
    ~PlayWin() override;

    // Takes snd (an opened sound), titles the window, plays the sound and shows the window.
    void DoSound(SoundPlayer *snd, const QString &title);

    QPushButton *PushButton1() const { return mPushButton1; }
    QTimer *Timer1() const { return mTimer1; }
    // The note under the button, broken into as many lines as it takes.
    QLabel *NoteLB() const { return mNoteLB; }
    SoundPlayer *Sound() const { return mSnd; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildControls();
    void PushButton1_Action();
    void Timer1_Action();
    void ShowState();
    void ShowCaption();
    void SetNote(const QString &text);
    void LayOutNote();

    SoundPlayer *mSnd = nullptr;
    QPushButton *mPushButton1 = nullptr;
    QLabel *mNoteLB = nullptr;
    QTimer *mTimer1 = nullptr;
    // The note as the sound gave it, before it was broken into lines.
    QString mNote;
};
