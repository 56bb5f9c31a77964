// The program as `roru` runs it, brought by the suite tst_EndBySignal into a
// state where a signal could leave work half done, through the same controls
// a user has. It prints "ready" on its standard output once there, and waits
// for the suite's signal; anything that goes wrong before is said on the
// standard error, with exit status 3.
//
//   export <card> <sound> <sound>   a test export of the two sounds to the card
//                                   folder, held while the second sound is to
//                                   be written (the first is a temporary by
//                                   then); the hold lets go once the motion
//                                   window is gone
//   export-held <card> <sound> <sound>
//                                   the same, but the hold lets go only when a
//                                   line comes on the standard input; it says
//                                   "closed" once the motion window is gone
//   unsaved <file.DO4>              the program open with a block renamed, and
//                                   then another name typed but not applied
//   asking <file.DO4>               the same, with Quit chosen: the question
//                                   about the page is up
#include "app/App.h"
#include "app/DO4Documents.h"
#include "app/EndSignals.h"
#include "app/ToolWindows.h"
#include "common/Common.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/PanelControls.h"
#include "motion/ExportThreads.h"
#include "motion/MotionTestKit.h"
#include "shell/MenuBar1.h"
#include "shell/WindowMenuItem.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

namespace {

const QString kPoseLine = QStringLiteral("Move(x,-80,100,-250,150,-20,-20,-100,250,-150,20,0,40,0,"
                                         "0,-30,600,400,30,-600,-400,x,x,x,400)");

void Say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

[[noreturn]] void Fail(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(3);
}

// Each action once the condition before it holds, in order, on a poll of the
// window thread: the program's own steps take what time they take.
class Steps
{
public:
    using Check = std::function<bool()>;
    using Act = std::function<void()>;

    void Then(Check ready, Act act) { mSteps.append({std::move(ready), std::move(act)}); }
    void Then(Act act)
    {
        Then([] { return true; }, std::move(act));
    }

    void Start()
    {
        mPoll.setInterval(5);
        QObject::connect(&mPoll, &QTimer::timeout, [this] {
            while (!mSteps.isEmpty() && mSteps.constFirst().first()) {
                // Taken first: an action may run a dialog, whose loop polls on.
                const Act act = mSteps.takeFirst().second;
                act();
            }
            if (mSteps.isEmpty())
                mPoll.stop();
        });
        mPoll.start();
    }

private:
    QList<std::pair<Check, Act>> mSteps;
    QTimer mPoll;
};

DO4Editor *Editor()
{
    for (WindowMenuItem *entry : WindowMenuEntries()) {
        if (auto *editor = qobject_cast<DO4Editor *>(entry->Window()))
            return editor;
    }
    return nullptr;
}

int RowNamed(DO4Editor *editor, const QString &name)
{
    for (int row = 0; row < editor->lbModel()->rowCount(); ++row) {
        if (editor->lbModel()->BlockAt(row)->mNameUTF == name)
            return row;
    }
    Fail(QStringLiteral("no block is named %1").arg(name));
}

void Export(Steps &steps, ExportThreads &writing, const QStringList &paths, bool heldToTheEnd)
{
    steps.Then([&writing, paths, heldToTheEnd] {
        ToolWindows::Open(Tool::Motion);
        MotionWin *motion = MotionWin::IfOpen();
        if (!motion)
            Fail(QStringLiteral("the motion window did not open"));
        QApplication::setActiveWindow(motion);
        QObject::connect(motion, &QObject::destroyed, [&writing, heldToTheEnd] {
            if (heldToTheEnd)
                Say("closed");
            else
                writing.Release();
        });
        MotionTestKit::TypeScript(motion,
            QStringLiteral("%1\nPLAY(%2,100)\nPLAY(%3,100)").arg(kPoseLine, paths[1], paths[2]));
        writing.HoldFrom(2);
        MotionTestKit::AnswerFileDialog(QStringLiteral("ExportFolderDialog"), paths[0]);
        if (!MenuBar1::Get()->Dispatch(QStringLiteral("FileExportAsTest")))
            Fail(QStringLiteral("the export did not start"));
    });
    steps.Then([&writing] { return writing.Holding(); }, [] { Say("ready"); });
}

void Unsaved(Steps &steps, const QString &path, bool quit)
{
    steps.Then([path] {
        OpenDO4File(path);
        DO4Editor *editor = Editor();
        if (!editor)
            Fail(QStringLiteral("%1 did not open").arg(path));
        QApplication::setActiveWindow(editor);
        PanelControls::ClickRow(editor, RowNamed(editor, QStringLiteral("POSE 0")));
        PanelControls::Type(editor->BlockNameEF(), QStringLiteral("Renamed"));
    });
    steps.Then([] { return Editor()->ApplyPB()->isEnabled(); },
        [] {
            DO4Editor *editor = Editor();
            QTest::mouseClick(editor->ApplyPB(), Qt::LeftButton);
            if (editor->lbModel()->BlockAt(editor->NowSelect())->mNameUTF != "Renamed")
                Fail(QStringLiteral("the new name was not applied"));
            PanelControls::Type(editor->BlockNameEF(), QStringLiteral("Typed"));
        });
    if (!quit) {
        steps.Then([] { return Editor()->ApplyPB()->isEnabled(); }, [] { Say("ready"); });
        return;
    }
    steps.Then([] { return Editor()->ApplyPB()->isEnabled(); },
        [] {
            QMetaObject::invokeMethod(
                qApp, [] { MenuBar1::Get()->Item(QStringLiteral("FileQuit"))->trigger(); },
                Qt::QueuedConnection);
        });
    steps.Then(
        [] {
            QWidget *modal = QApplication::activeModalWidget();
            return modal && modal->objectName() == QStringLiteral("PanelPendingMessage");
        },
        [] { Say("ready"); });
}

} // namespace

int main(int argc, char *argv[])
{
    EndSignals::Catch();
    Common::KeepLargeBuffersInHeap();
    Common::ResetGlobals();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QApplication::arguments().mid(1);
    const QString situation = arguments.value(0);
    const QStringList paths = arguments.mid(1);

    ExportThreads writing;
    std::thread release;
    Steps steps;
    if (situation == QStringLiteral("export") && paths.size() == 3) {
        Export(steps, writing, paths, false);
    } else if (situation == QStringLiteral("export-held") && paths.size() == 3) {
        Export(steps, writing, paths, true);
        release = std::thread([&writing] {
            std::string line;
            std::getline(std::cin, line);
            writing.Release();
        });
    } else if ((situation == QStringLiteral("unsaved") || situation == QStringLiteral("asking"))
        && paths.size() == 1) {
        Unsaved(steps, paths[0], situation == QStringLiteral("asking"));
    } else {
        Fail(QStringLiteral("unknown situation: %1").arg(arguments.join(u' ')));
    }
    // Queued twice: the program's own start (the palette) comes first.
    QMetaObject::invokeMethod(
        qApp,
        [&steps] {
            QMetaObject::invokeMethod(
                qApp, [&steps] { steps.Start(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    const int status = App::Run({});
    if (release.joinable())
        release.join();
    return status;
}
