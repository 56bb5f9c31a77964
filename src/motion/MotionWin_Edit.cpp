#include "motion/MotionWin.h"

#include "common/CardFieldText.h"
#include "common/Common.h"
#include "common/FileTypes.h"
#include "motion/ExportGate.h"
#include "motion/TestExport.h"
#include "pose/PoseMath.h"
#include "pose/PoseText.h"
#include "pose/PoseWin.h"
#include "shell/DialogFolder.h"
#include "voice/VoiceCard.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QSlider>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Opens a file dialog built by Qt itself, so it behaves alike everywhere.
QString AskFile(QWidget *parent, const QString &objectName, QFileDialog::FileMode mode,
    const QString &filter, const QStringList &near)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(objectName);
    dialog.setDirectory(DialogFolder::Start(near));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    else
        dialog.setNameFilter(filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void MotionWin::DoReadPose(const QString &s)
{
    // Text typed while no script is shown would belong to none.
    if (mTargetNum < 0)
        MakeNewData();
    QTextCursor cursor = mEditField->textCursor();
    cursor.insertText(s + QLatin1Char('\n'));
    mEditField->setTextCursor(cursor);
}

void MotionWin::PosePB_Action()
{
    DoReadPose(PoseWin::Get()->MakeTextPoseData());
}

void MotionWin::TorquePB_Action(int index)
{
    const PoseWin *pose = PoseWin::Get();
    QStringList fields;
    for (int k = 1; k <= MotionScript::kServoCount; ++k) {
        if (!pose->ServoCB(k - 1)->isChecked())
            fields << QStringLiteral("x");
        else
            fields << (index == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    const QString word = index == 1 ? QStringLiteral("TorqueON(") : QStringLiteral("TorqueOFF(");
    DoReadPose(word + fields.join(QLatin1Char(',')) + QLatin1Char(')'));
}

void MotionWin::SoundPB_Action()
{
    const QString file = AskFile(this, QStringLiteral("SoundDialog"), QFileDialog::ExistingFile,
        FileTypes::Filter(QStringLiteral("WAVEFILE")), {mTargetFile});
    if (file.isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(file);
    const QString problem = CardFieldText::Problem(CardField::SoundPath, path);
    if (!problem.isEmpty()) {
        ShowNote(QStringLiteral("SoundPathRefused"),
            QStringLiteral("A script line cannot name the sound \"%1\". %2 Rename the file or "
                           "its folder.")
                .arg(path, problem));
        return;
    }
    DoReadPose(VoiceCard::PlayLine(path));
}

void MotionWin::PosePB1_Action()
{
    const QString selected = mEditField->textCursor().selectedText();
    // QTextCursor hands a selection over several lines with U+2029 between them.
    if (!selected.contains(QStringLiteral("Move("), Qt::CaseSensitive))
        return;
    const QString from
        = selected.mid(selected.indexOf(QStringLiteral("Move("), 0, Qt::CaseInsensitive));
    const QString argument = from.mid(5, from.indexOf(QLatin1Char(')')) - 5);
    if (argument.split(QLatin1Char(',')).size() < MotionScript::kServoCount + 1)
        return;
    PoseWin *pose = PoseWin::Get();
    for (const PoseText::Field &field : PoseText::ServoFields(from)) {
        pose->ServoCB(field.index)->setChecked(field.inUse);
        if (!field.inUse)
            continue;
        const int direction = Common::G().ServoDirection[size_t(field.index)] < 0 ? -1 : 1;
        pose->ServoSL(field.index)->setValue(PoseMath::SliderFromRealAngle(field.angle, direction));
    }
}

struct MotionWin::ExportRun
{
    quint64 number = 0; // counts the exports the window began
    QString folder;
    std::shared_ptr<ExportGate> gate;
    QFutureWatcher<TestExport::Result> *watcher = nullptr;
    bool abandoned = false;
    // Abandoned past its last chance to heed it: it goes on to the end.
    bool tooLate = false;
};

void MotionWin::MakeTempSdMotion()
{
    EndPlayback();
    mStepper.Clear();
    // Players of an earlier run that are still heard play on; the rest let their samples go.
    PrepareSounds({}, {});
    const QString script = ScriptText();
    OpenedSounds opened;
    const MotionScript::ParseResult result = ParseOpening(script, opened);
    // The sounds are decoded to check them, off the window thread as Execute does.
    if (HasSamples(opened)) {
        ReadSounds(script, opened, SoundUse::Export);
        return;
    }
    ExportScript(result);
}

void MotionWin::ExportScript(const MotionScript::ParseResult &result)
{
    if (!result.ok()) {
        TellScriptError(result);
        return;
    }
    const TestExport::Program program = TestExport::Build(result.steps, Common::G().HomePosition);
    if (!program.ok()) {
        ShowNote(QStringLiteral("ExportRefused"), program.error);
        return;
    }
    // The program goes to the card root, with its sounds below it.
    const QString folder = AskFile(
        this, QStringLiteral("ExportFolderDialog"), QFileDialog::Directory, QString(), {});
    if (folder.isEmpty())
        return;
    if (!result.steps.isEmpty()) {
        const MotionScript::Step &last = result.steps.constLast();
        ShowLine(last.line, last.length);
    }
    WriteExport(folder, program);
}

void MotionWin::WriteExport(const QString &folder, const TestExport::Program &program)
{
    auto run = std::make_shared<ExportRun>();
    run->number = ++mExportsBegun;
    run->folder = folder;
    run->gate = std::make_shared<ExportGate>();
    auto promise = std::make_shared<QPromise<TestExport::Result>>();
    run->watcher = new QFutureWatcher<TestExport::Result>(this);
    connect(run->watcher, &QFutureWatcherBase::finished, this, [this, run] { ExportEnded(run); });
    run->watcher->setFuture(promise->future());
    mExports.append(run);
    setCursor(Qt::BusyCursor);
    SetExportLine({QStringLiteral("Writing the test program…"), QString()});
    mExportLv->show();
    mExportTimer->start();
    // Closing the window, Execute or another export abandons the write
    // through the gate: it stops at its next report, before the renames.
    QThreadPool::globalInstance()->start([folder, program, promise, gate = run->gate] {
        promise->start();
        promise->addResult(TestExport::Write(folder, program,
            [&gate](const TestExport::Progress &progress) { return gate->Tell(progress); }));
        promise->finish();
    });
}

void MotionWin::ShowExportProgress()
{
    if (mExports.isEmpty() || mExports.constLast()->abandoned)
        return;
    if (const std::optional<TestExport::Progress> told = mExports.constLast()->gate->Told())
        SetExportLine(TestExport::ProgressLine(*told));
}

void MotionWin::ExportEnded(std::shared_ptr<ExportRun> run)
{
    // Qt may report a finished future twice.
    if (!mExports.removeOne(run))
        return;
    run->watcher->deleteLater();
    const TestExport::Result result = run->watcher->future().resultCount() > 0
        ? run->watcher->future().result()
        : TestExport::Result {TestExport::Ended::Abandoned, QString(), false, 0};
    // The line tells of the latest export; one abandoned for a later one that
    // is writing by now says how it ended in a note of its own.
    const bool latest = run->number == mExportsBegun;
    if (latest && !run->abandoned) {
        mExportTimer->stop();
        unsetCursor();
    }
    if (result.ended == TestExport::Ended::Failed)
        ShowNote(QStringLiteral("ExportFailed"), result.problem);
    if (latest) {
        SetExportLine(TestExport::EndLine(result, run->folder, run->tooLate));
        return;
    }
    const QString earlier = TestExport::EarlierEndNote(result, run->folder);
    if (!earlier.isEmpty())
        ShowNote(QStringLiteral("EarlierExportEnded"), earlier);
}

void MotionWin::AbandonExportWrite()
{
    if (mExports.isEmpty() || mExports.constLast()->abandoned)
        return;
    ExportRun &run = *mExports.constLast();
    run.abandoned = true;
    run.tooLate = run.gate->Abandon();
    mExportTimer->stop();
    unsetCursor();
    SetExportLine({run.tooLate ? QStringLiteral("Too late to abandon: the card is being updated…")
                               : QStringLiteral("Abandoning the export…"),
        QString()});
}

void MotionWin::LetGoOfExports()
{
    for (const std::shared_ptr<ExportRun> &run : std::as_const(mExports)) {
        run->gate->Abandon();
        disconnect(run->watcher, nullptr, this, nullptr);
        run->watcher->deleteLater();
    }
    mExports.clear();
    mExportTimer->stop();
}

void MotionWin::SetExportLine(const TestExport::Line &line)
{
    mExportLine = line;
    ShowExportLine();
}

void MotionWin::ShowExportLine()
{
    // A long folder or file name gives way in its middle, the line's lead
    // only when the window is too narrow even for it; the tip then holds all
    // of it.
    const QFontMetrics metrics = mExportLv->fontMetrics();
    const int width = mExportLv->contentsRect().width();
    const QString whole = mExportLine.lead + mExportLine.tail;
    const int room = width - metrics.horizontalAdvance(mExportLine.lead);
    QString shown = mExportLine.lead
        + metrics.elidedText(mExportLine.tail, Qt::ElideMiddle, std::max(room, 0));
    if (metrics.horizontalAdvance(shown) > width)
        shown = metrics.elidedText(whole, Qt::ElideRight, width);
    mExportLv->setText(shown);
    mExportLv->setToolTip(shown == whole ? QString() : whole);
}
