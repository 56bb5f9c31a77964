#include "Screenshot.h"
#include "app/App.h"
#include "app/DO4Documents.h"
#include "app/ExampleCard.h"
#include "app/QuestionAnswers.h"
#include "app/TestFiles.h"
#include "cardtools/FileDialogAnswer.h"
#include "cardtools/RoruCharWin.h"
#include "cardtools/StartupEditor.h"
#include "cardtools/StatusLine.h"
#include "common/Common.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/ui/BlockListModel.h"
#include "link/ServoWin.h"
#include "motion/MotionWin.h"
#include "pose/PoseWin.h"
#include "shell/MenuBar1.h"
#include "support/AudioServer.h"
#include "voice/RecWrdPlyWin.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// A newcomer's first day: each offline window opens its file of a copy of the
// example card through its own Open or Load and shows it without a problem.
// Each window is pictured with the card open (screenshots/ExampleCard_*.png).
class tst_ExampleCardWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void do4EditorShowsTheProgram();
    void startupEditorLoadsTheSettings();
    void characterWindowLoadsTheCharacter();
    void motionWindowOpensAndExportsTheScript();
    void firstScriptIsANewFileBesideTheExample();
    void voicePlayerPlaysTheFirstRows();

private:
    QString CardFile(const QString &relative) const { return QDir(mCard).filePath(relative); }
    // The messages shown: a window with the card open shows none.
    static QStringList VisibleMessages();

    QTemporaryDir mDocuments;
    QTemporaryDir mCopy;
    QString mCard;
};

namespace {

template <typename T>
T *Control(QWidget *window, const QString &name)
{
    T *control = window->findChild<T *>(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}

} // namespace

QStringList tst_ExampleCardWindows::VisibleMessages()
{
    QStringList shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            shown.append(box->text());
    }
    return shown;
}

void tst_ExampleCardWindows::initTestCase()
{
    QVERIFY(mDocuments.isValid());
    // Before anything opens an audio device: no sound is played here.
    AudioServer::PointAtNoServer(mDocuments.path());
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
    Common::ResetGlobals();
    Common::OverrideDocumentsFolder(mDocuments.filePath(QStringLiteral("documents")));
    App::Get();
    QVERIFY(mCopy.isValid());
    // The copy has the card's own folder name, as a newcomer's copy would.
    mCard = mCopy.filePath(QStringLiteral("card"));
    QVERIFY(QDir().mkpath(mCard));
    QVERIFY(ExampleCard::CopyTo(mCard));
}

void tst_ExampleCardWindows::cleanup()
{
    QCOMPARE(VisibleMessages(), QStringList());
    // Whatever a failed test left open, and changed, is dropped.
    QuestionAnswers discard({QMessageBox::Discard, QMessageBox::Discard, QMessageBox::Discard});
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<DO4Editor *>(w) || qobject_cast<QMessageBox *>(w))
            w->close();
    }
    const QList<QWidget *> windows = {StartupEditor::IfOpen(), RoruCharWin::IfOpen(),
        MotionWin::IfOpen(), PoseWin::IfOpen(), ServoWin::IfOpen(), RecWrdPlyWin::IfOpen()};
    for (QWidget *w : windows) {
        if (w)
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_ExampleCardWindows::cleanupTestCase()
{
    MenuBar1::Release();
}

// Open finds the card root above the program; the program shows without a
// note, unchanged, with its Play block naming a sound of the card.
void tst_ExampleCardWindows::do4EditorShowsTheProgram()
{
    const QString file = CardFile(QStringLiteral("HELLO.DO4"));
    OpenDO4File(file);
    DO4Editor *editor = OpenDO4Window(file);
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QCOMPARE(Common::G().HartFolder, mCard);
    QCOMPARE(editor->windowTitle(), QStringLiteral("/HELLO.DO4"));
    QVERIFY(!editor->statusBar()->isVisibleTo(editor));
    QVERIFY(!editor->SaveBB()->isEnabled());

    int playRow = -1;
    for (int row = 0; row < editor->lbModel()->rowCount(); ++row) {
        if (editor->lbModel()->BlockAt(row)->mType == MEditClass::kTypePlay)
            playRow = row;
    }
    QVERIFY(playRow >= 0);
    QTableView *list = editor->lb();
    const QRect cell = list->visualRect(editor->lbModel()->index(playRow, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(editor->NowSelect(), playRow);
    QCOMPARE(editor->FileNameEF()->toPlainText(), QString::fromUtf8("voice¥Ninshiki¥NF23.wav"));
    QVERIFY(!editor->ApplyPB()->isEnabled());
    QVERIFY(SaveScreenshot(editor, QStringLiteral("ExampleCard_DO4Editor.png")));
    editor->close();
}

// Load takes STARTUP.XML: the fields show its settings, Save is offered and
// the status line has nothing to say. They are what Default fills in but for
// the initial motion, offsets included, which are 0 before a Load.
void tst_ExampleCardWindows::startupEditorLoadsTheSettings()
{
    StartupEditor *window = StartupEditor::Get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto fields = [window] {
        QStringList texts;
        for (auto *field : window->findChildren<QLineEdit *>(Qt::FindChildrenRecursively))
            texts.append(field->objectName() + u'=' + field->text());
        for (auto *choice : window->findChildren<QComboBox *>(Qt::FindChildrenRecursively))
            texts.append(choice->objectName() + u'=' + choice->currentText());
        texts.sort();
        return texts;
    };
    auto *offset = Control<QLineEdit>(window, QStringLiteral("SvEf(1)")); // servo ID 2
    QCOMPARE(offset->text(), QStringLiteral("0"));
    const auto seen = AnswerFileDialog(CardFile(QStringLiteral("STARTUP.XML")));
    QTest::mouseClick(Control<QPushButton>(window, QStringLiteral("OpenPB")), Qt::LeftButton);
    QVERIFY(seen->shown);
    QCOMPARE(Control<StatusLine>(window, QStringLiteral("StatusLv"))->Message(), QString());
    QVERIFY(Control<QPushButton>(window, QStringLiteral("SavePB"))->isEnabled());
    QCOMPARE(
        Control<QLineEdit>(window, QStringLiteral("RbNameEf"))->text(), QStringLiteral("dedad4"));
    QCOMPARE(Control<QLineEdit>(window, QStringLiteral("InitFileEf"))->text(),
        QStringLiteral("HELLO.DO4"));
    QCOMPARE(offset->text(), QStringLiteral("25"));
    QVERIFY(SaveScreenshot(window, QStringLiteral("ExampleCard_StartupEditor.png")));
    const QStringList loaded = fields();
    QTest::mouseClick(Control<QPushButton>(window, QStringLiteral("DefaultPB")), Qt::LeftButton);
    QVERIFY(Control<QLineEdit>(window, QStringLiteral("InitFileEf"))->text()
        != QStringLiteral("HELLO.DO4"));
    Control<QLineEdit>(window, QStringLiteral("InitFileEf"))->setText(QStringLiteral("HELLO.DO4"));
    QCOMPARE(fields(), loaded);
    // Back to the loaded fields: closing asks nothing.
    window->close();
}

void tst_ExampleCardWindows::characterWindowLoadsTheCharacter()
{
    RoruCharWin *window = RoruCharWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto seen = AnswerFileDialog(CardFile(QString::fromUtf8("性格.LOG")));
    QTest::mouseClick(Control<QPushButton>(window, QStringLiteral("PushButton3")), Qt::LeftButton);
    QVERIFY(seen->shown);
    QCOMPARE(Control<StatusLine>(window, QStringLiteral("StatusLv"))->Message(), QString());
    QVERIFY(Control<QRadioButton>(window, QStringLiteral("CharRb(2)"))->isChecked()); // Normal
    QVERIFY(SaveScreenshot(window, QStringLiteral("ExampleCard_RoruCharWin.png")));
    window->close();
}

// File > Open shows the script as it is on disk; the test export, which
// needs no robot, writes its program into the card copy.
void tst_ExampleCardWindows::motionWindowOpensAndExportsTheScript()
{
    MotionWin *window = MotionWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QString file = CardFile(QStringLiteral("WAVE.TXT"));
    QApplication::setActiveWindow(window);
    auto seen = AnswerFileDialog(file);
    QVERIFY(MenuBar1::Get()->Dispatch(QStringLiteral("FileOpen")));
    QVERIFY(seen->shown);
    QCOMPARE(VisibleMessages(), QStringList());
    QFile script(file);
    QVERIFY(script.open(QIODevice::ReadOnly));
    QCOMPARE(window->mEF()->toPlainText(), QString::fromUtf8(script.readAll()));
    QCOMPARE(window->filenamelv()->text(), QStringLiteral("WAVE.TXT"));
    QVERIFY(SaveScreenshot(window, QStringLiteral("ExampleCard_MotionWin.png")));

    seen = AnswerFileDialog(mCard);
    QApplication::setActiveWindow(window);
    QVERIFY(MenuBar1::Get()->Dispatch(QStringLiteral("FileExportAsTest")));
    // A long folder name is shortened in the line's middle; the whole line is its tooltip then.
    QTRY_VERIFY_WITH_TIMEOUT(
        window->ExportLv()->text().startsWith(QStringLiteral("Program written into ")), 60000);
    QVERIFY(seen->shown);
    QVERIFY(QFileInfo(CardFile(QStringLiteral("tempsdmotion.DO4"))).isFile());
    window->close();
}

// The README's first script, after WAVE.TXT was opened: New shows an empty
// script without a question, so Write Pose leaves WAVE.TXT alone; Save… asks
// for the new script's name and adds ".TXT". On a script that has a file,
// Save… writes it in place without a dialog, and there is no Save As.
void tst_ExampleCardWindows::firstScriptIsANewFileBesideTheExample()
{
    const QString wave = CardFile(QStringLiteral("WAVE.TXT"));
    const QByteArray waveBytes = TestFiles::Contents(wave);
    MotionWin *window = MotionWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *open = Control<QToolButton>(window, QStringLiteral("BevelButton2"));
    QCOMPARE(open->text(), QStringLiteral("Open"));
    auto seen = AnswerFileDialog(wave);
    QTest::mouseClick(open, Qt::LeftButton);
    QVERIFY(seen->shown);
    QCOMPARE(window->filenamelv()->text(), QStringLiteral("WAVE.TXT"));

    auto *newScript = Control<QToolButton>(window, QStringLiteral("BevelButton1"));
    QCOMPARE(newScript->text(), QStringLiteral("New"));
    const int rows = window->flb()->count();
    QTest::mouseClick(newScript, Qt::LeftButton);
    QCOMPARE(VisibleMessages(), QStringList());
    QCOMPARE(window->flb()->count(), rows + 1);
    QVERIFY(window->filenamelv()->text().startsWith(QStringLiteral("Untitled")));
    QCOMPARE(window->mEF()->toPlainText(), QString());

    QPushButton *writePose = PoseWin::Get()->SetMovePB();
    QCOMPARE(writePose->text(), QStringLiteral("Write Pose"));
    QTest::mouseClick(writePose, Qt::LeftButton);
    const QString script = window->mEF()->toPlainText();
    QVERIFY2(script.startsWith(QStringLiteral("Move(")), qPrintable(script));

    QToolButton *save = window->SaveBB();
    QCOMPARE(save->text(), QString::fromUtf8("Save…"));
    seen = AnswerFileDialog(CardFile(QStringLiteral("first")));
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(seen->shown);
    QCOMPARE(window->filenamelv()->text(), QStringLiteral("first.TXT"));
    QCOMPARE(TestFiles::Contents(CardFile(QStringLiteral("first.TXT"))), script.toUtf8());
    QCOMPARE(TestFiles::Contents(wave), waveBytes);

    // A dialog or a question now would be a fault: it is cancelled and counted.
    {
        const FileDialogRefused dialogs;
        const QuestionAnswers questions({QMessageBox::Cancel});
        window->mEF()->appendPlainText(script);
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!dialogs.Shown());
        QCOMPARE(questions.Asked().size(), 0);
    }
    QCOMPARE(TestFiles::Contents(CardFile(QStringLiteral("first.TXT"))),
        window->mEF()->toPlainText().toUtf8());

    QApplication::setActiveWindow(window);
    MenuBar1::Get()->Refresh();
    QAction *saveAs = MenuBar1::Get()->Item(QStringLiteral("FileSaveAs"));
    QCOMPARE(saveAs->text(), QString::fromUtf8("Save As…"));
    QVERIFY(!saveAs->isEnabled());
    QVERIFY(MenuBar1::Get()->Item(QStringLiteral("FileSave"))->isEnabled());
    window->close();
}

// Select Zeze takes the card; the rows that have a sound on it offer Play and
// say nothing under the lists.
void tst_ExampleCardWindows::voicePlayerPlaysTheFirstRows()
{
    RecWrdPlyWin *window = RecWrdPlyWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->FolderBB(), Qt::LeftButton);
    auto *dialog = window->findChild<QFileDialog *>(QStringLiteral("FolderDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    dialog->selectFile(mCard);
    QMetaObject::invokeMethod(dialog, "accept");
    QCOMPARE(window->RecEF()->text(), QDir::toNativeSeparators(mCard));
    QCOMPARE(VisibleMessages(), QStringList());

    const QDir sounds(CardFile(QStringLiteral("voice/Ninshiki")));
    QListWidget *list = window->wlb();
    int played = 0;
    for (int row = list->count() - 1; row >= 0; --row) {
        const QString tag = list->item(row)->data(Qt::UserRole).toString();
        if (!sounds.exists(tag))
            continue;
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        QCOMPARE(window->SoundFile(), sounds.filePath(tag));
        QCOMPARE(window->NoteLB()->text(), QString());
        QVERIFY(window->PlayBB()->isEnabled());
        QVERIFY(window->CopyBB()->isEnabled());
        ++played;
    }
    QCOMPARE(played, int(sounds.entryList(QDir::Files).size()));
    QCOMPARE(list->currentRow(), 0); // the last one clicked
    QVERIFY(SaveScreenshot(window, QStringLiteral("ExampleCard_RecWrdPlyWin.png")));
    window->close();
}

QTEST_MAIN(tst_ExampleCardWindows)
#include "tst_ExampleCardWindows.moc"
