#pragma once

#include <QWidget>

class QPushButton;
class QTimer;
class VoiceSound;

// A small window that plays one sound file, with one button to stop it or
// play it again. Every Play block double-clicked gets a window of its own, so
// several sounds can play at once; closing the window ends its sound.
class PlayWin : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTimerMs = 200;

    PlayWin();
    ~PlayWin() override;

    // Takes snd (an opened sound), titles the window, plays the sound and shows the window.
    void DoSound(VoiceSound *snd, const QString &title);

    QPushButton *PushButton1() const { return mPushButton1; }
    QTimer *Timer1() const { return mTimer1; }
    VoiceSound *Sound() const { return mSnd; }

private:
    void BuildControls();
    void PushButton1_Action();
    void Timer1_Action();

    VoiceSound *mSnd = nullptr;
    QPushButton *mPushButton1 = nullptr;
    QTimer *mTimer1 = nullptr;
};
