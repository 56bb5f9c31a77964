/*
 * A single-instance tool window that runs an EndBlockSearch over the card folder held in
 * Common::G().HartFolder. OK starts a search. A single-shot timer then calls Tick once per
 * interval and rearms itself while Tick reports more to read, showing the progress after each
 * program and the full result when done. Stop only sets the search's flag, which the next tick
 * obeys by printing the result. Closing clears gWindow, so Get builds a new window next time.
 */
#include "cardtools/DebugFindWin.h"

#include "cardtools/ToolFrame.h"
#include "common/Common.h"

#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Null while no window is open; being a QPointer, it also becomes null if the window is deleted.
QPointer<DebugFindWin> gWindow;

constexpr int kContentWidth = 600;
constexpr int kContentHeight = 400;
constexpr int kFontPixels = 11;
constexpr int kTextTop = 46;
constexpr int kTextBottomGap = 20; // the text area's distance to the bottom edge

} // namespace

DebugFindWin *DebugFindWin::Get()
{
    return ToolFrame::Shown(gWindow, [] { return new DebugFindWin; });
}

DebugFindWin *DebugFindWin::IfOpen()
{
    return gWindow;
}

DebugFindWin::DebugFindWin()
{
    Layout();
    CreateControls();
}

DebugFindWin::~DebugFindWin() = default;

void DebugFindWin::Layout()
{
    mContent = ToolFrame::Build(this, QStringLiteral("DebugFindWin"), QStringLiteral("Find"),
        {kContentWidth, kContentHeight});
}

void DebugFindWin::CreateControls()
{
    QFont font = this->font();
    font.setPixelSize(kFontPixels);
    StartPB = new QPushButton(QStringLiteral("OK"), mContent);
    StartPB->setObjectName(QStringLiteral("StartPB"));
    StartPB->setGeometry(500, 14, 80, 20);
    // The text area grows and shrinks with the window, below the buttons.
    auto *textLayout = new QVBoxLayout(mContent);
    // The top margin keeps the text below the two buttons, which are placed by hand at y 14 with
    // height 20.
    textLayout->setContentsMargins(0, kTextTop, 0, kTextBottomGap);
    fta = new QTextEdit(mContent);
    fta->setObjectName(QStringLiteral("fta"));
    fta->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fta->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fta->setTabChangesFocus(true);
    textLayout->addWidget(fta);
    StopPB = new QPushButton(QStringLiteral("Stop"), mContent);
    StopPB->setObjectName(QStringLiteral("StopPB"));
    StopPB->setGeometry(388, 14, 80, 20);
    for (QWidget *w : {static_cast<QWidget *>(StartPB), static_cast<QWidget *>(fta),
             static_cast<QWidget *>(StopPB)})
        w->setFont(font);
    StartPB->setAutoDefault(false);
    StopPB->setAutoDefault(false);
    setTabOrder(StartPB, fta);
    setTabOrder(fta, StopPB);
    FndTmr = new QTimer(this);
    FndTmr->setObjectName(QStringLiteral("FndTmr"));
    // Single-shot, so the next tick is scheduled only after the current one has finished reading
    // its program.
    FndTmr->setSingleShot(true);
    FndTmr->setInterval(kTickMs);

    connect(StartPB, &QPushButton::clicked, this, &DebugFindWin::StartPB_Action);
    connect(StopPB, &QPushButton::clicked, this, &DebugFindWin::StopPB_Action);
    connect(FndTmr, &QTimer::timeout, this, &DebugFindWin::FndTmr_Action);
}

void DebugFindWin::closeEvent(QCloseEvent *event)
{
    if (gWindow == this)
        gWindow = nullptr;
    // Stops a pending tick from reading on after the window has closed.
    FndTmr->stop();
    event->accept();
}

void DebugFindWin::StartPB_Action()
{
    FndTmr->stop(); // a tick of an earlier search must not run
    const QString root = Common::G().HartFolder;
    if (root.isEmpty()) {
        fta->setPlainText(QStringLiteral(
            "No robot card is known yet: open a program from the card, or choose the card in the "
            "voice player."));
        return;
    }
    mSearch.Start(root);
    // When nothing was queued, no tick is scheduled. Text appears only if folders were passed
    // over; otherwise the text area keeps its earlier content.
    if (mSearch.Pending())
        FndTmr->start();
    else if (mSearch.HasLines()) // folders passed over, and no program to read
        fta->setPlainText(mSearch.ResultText());
}

void DebugFindWin::StopPB_Action()
{
    // Only flags the search; a running timer's next tick then finds nothing pending and shows the
    // result so far.
    mSearch.Stop();
}

void DebugFindWin::FndTmr_Action()
{
    // Tick reads one program. True means more remain, so the progress replaces the text and the
    // timer is rearmed.
    if (mSearch.Tick()) {
        fta->setPlainText(mSearch.ProgressText());
        FndTmr->start();
        return;
    }
    fta->setPlainText(mSearch.ResultText());
}
