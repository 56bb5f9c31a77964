#include "do4/editor/PlayWin.h"

#include "shell/NoticeLine.h"
#include "shell/ScreenPlace.h"
#include "voice/SoundPlayer.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kFullVolume = 100;
constexpr int kWidth = 198;
constexpr int kHeight = 68;
constexpr int kButtonTop = 24;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 20;
// The note under the button: one line of it fills the window's last pixels.
constexpr int kNoteTop = 46;
constexpr int kNoteMargin = 4;
constexpr int kNoteHeight = 18;
// Above and below the text of the note.
constexpr int kNotePadding = 5;
const QString kStop = QStringLiteral("Stop");
const QString kPlay = QStringLiteral("Play");

} // namespace

PlayWin::PlayWin()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setWindowTitle(QStringLiteral("Sound"));
    ScreenPlace::Keep(this);
    resize(kWidth, kHeight);
    // The button whole, with the note's margin on either side of it; how
    // tall the window must be follows the note.
    setMinimumSize(kButtonWidth + 2 * kNoteMargin, kHeight);
    BuildControls();
    connect(mPushButton1, &QPushButton::clicked, this, &PlayWin::PushButton1_Action);
    connect(mTimer1, &QTimer::timeout, this, &PlayWin::Timer1_Action);
    mTimer1->start();
}

// The sound ends with its window.
PlayWin::~PlayWin() = default;

void PlayWin::BuildControls()
{
    mPushButton1 = new QPushButton(kStop, this);
    mPushButton1->setObjectName(QStringLiteral("PushButton1"));
    QFont font = mPushButton1->font();
    font.setPixelSize(11);
    mPushButton1->setFont(font);
    mPushButton1->setGeometry((kWidth - kButtonWidth) / 2, kButtonTop, kButtonWidth, kButtonHeight);
    mPushButton1->setAutoDefault(false);
    mNoteLB = new QLabel(this);
    mNoteLB->setObjectName(QStringLiteral("NoteLB"));
    mNoteLB->setFont(font);
    mNoteLB->setGeometry(kNoteMargin, kNoteTop, kWidth - 2 * kNoteMargin, kNoteHeight);
    mNoteLB->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    mNoteLB->setWordWrap(true);
    mTimer1 = new QTimer(this);
    mTimer1->setObjectName(QStringLiteral("Timer1"));
    mTimer1->setInterval(kTimerMs);
}

void PlayWin::DoSound(SoundPlayer *snd, const QString &title)
{
    setWindowTitle(title);
    delete mSnd;
    mSnd = snd;
    if (mSnd) {
        mSnd->setParent(this);
        // A play that cannot start, or breaks off, says why under the button.
        connect(mSnd, &SoundPlayer::StateChanged, this, &PlayWin::ShowState);
        connect(mSnd, &SoundPlayer::Decoded, this, &PlayWin::ShowState);
        mSnd->Play(kFullVolume);
    }
    show();
    raise();
    activateWindow();
}

void PlayWin::PushButton1_Action()
{
    if (!mSnd)
        return;
    // What the sound does decides, not the caption, which the timer may not
    // have caught up with: a sound that ended since its last tick plays again.
    if (mSnd->IsPlaying())
        mSnd->Stop();
    else
        mSnd->Play(kFullVolume);
    ShowCaption();
}

void PlayWin::Timer1_Action()
{
    if (!mSnd)
        return;
    ShowCaption();
    // A sound read in a moment never shows this.
    if (mSnd->IsLoading() && mSnd->Problem().isEmpty())
        SetNote(mSnd->LoadingText());
}

void PlayWin::ShowCaption()
{
    if (mSnd)
        mPushButton1->setText(mSnd->IsPlaying() ? kStop : kPlay);
}

void PlayWin::ShowState()
{
    // A long sound is read off the window thread; meanwhile the window says
    // how far (from its next tick), and closing it abandons the reading.
    if (mSnd->IsLoading())
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    if (!mSnd->IsLoading() || !mSnd->Problem().isEmpty())
        SetNote(mSnd->Problem());
    ShowCaption();
}

void PlayWin::SetNote(const QString &text)
{
    mNote = text;
    LayOutNote();
}

void PlayWin::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayOutNote();
}

void PlayWin::LayOutNote()
{
    if (!mNoteLB)
        return;
    mPushButton1->move((this->width() - kButtonWidth) / 2, kButtonTop);
    // Broken into lines of the window's width, at blanks where it can be, so
    // a long file name is not cut either.
    const int width = std::max(1, this->width() - 2 * kNoteMargin);
    const NoticeLine::Broken shown = NoticeLine::Break(mNote, mNoteLB->font(), width);
    mNoteLB->setGeometry(
        kNoteMargin, kNoteTop, width, std::max(kNoteHeight, shown.height + kNotePadding));
    if (mNoteLB->text() != shown.text)
        mNoteLB->setText(shown.text);
    // A note longer than the window makes it taller, and the user cannot
    // drag it shorter than the note's lines at its width; it never gets
    // narrower or shorter than the user left it otherwise.
    setMinimumHeight(std::max(kHeight, mNoteLB->geometry().bottom() + 1 + kNoteMargin));
}
