#include "motion/MotionWin.h"

#include "common/CardFieldText.h"
#include "common/Common.h"
#include "common/FileTypes.h"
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

#include <memory>
#include <utility>

namespace {

constexpr int kKiB = 1024;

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
    auto promise = std::make_shared<QPromise<QString>>();
    mExportWrite = new QFutureWatcher<QString>(this);
    connect(mExportWrite, &QFutureWatcherBase::finished, this, &MotionWin::ExportWritten);
    mExportWrite->setFuture(promise->future());
    setCursor(Qt::BusyCursor);
    mExportLv->setText(QStringLiteral("Writing the test program…"));
    mExportLv->show();
    mExportTimer->start();
    // Closing the window, Execute or another export cancels the future, and
    // the write stops before its next file or mebibyte. Progress goes in KiB, as the
    // future counts in int.
    QThreadPool::globalInstance()->start([folder, program, promise] {
        promise->start();
        const QString problem
            = TestExport::Write(folder, program, [&promise](qint64 written, qint64 total) {
                  promise->setProgressRange(0, int(total / kKiB));
                  promise->setProgressValue(int(written / kKiB));
                  return !promise->isCanceled();
              });
        promise->addResult(problem);
        promise->finish();
    });
}

void MotionWin::ShowExportProgress()
{
    if (!mExportWrite || mExportWrite->progressMaximum() <= 0)
        return;
    const auto mib = [](int kib) { return QString::number(double(kib) / kKiB, 'f', 1); };
    mExportLv->setText(
        QStringLiteral("Writing the test program: %1 of %2 MiB")
            .arg(mib(mExportWrite->progressValue()), mib(mExportWrite->progressMaximum())));
}

void MotionWin::ExportWritten()
{
    // Qt may report a finished future twice.
    if (!mExportWrite)
        return;
    QFutureWatcher<QString> *write = EndExportWrite();
    const QString problem
        = write->future().resultCount() > 0 ? write->future().result() : QString();
    if (!problem.isEmpty())
        ShowNote(QStringLiteral("ExportFailed"), problem);
}

void MotionWin::AbandonExportWrite()
{
    if (mExportWrite)
        EndExportWrite()->cancel();
}

QFutureWatcher<QString> *MotionWin::EndExportWrite()
{
    QFutureWatcher<QString> *write = std::exchange(mExportWrite, nullptr);
    disconnect(write, nullptr, this, nullptr);
    write->deleteLater();
    mExportTimer->stop();
    mExportLv->hide();
    mExportLv->clear();
    unsetCursor();
    return write;
}
