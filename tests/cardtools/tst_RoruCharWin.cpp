/*
 * Drives the character window only through its radio buttons, its Load and Save buttons and its
 * labels. Message boxes and file dialogs are answered in advance with QuestionAnswers and
 * AnswerFileDialog. Files are written into the shared temporary card mCard or into a per-test
 * QTemporaryDir, then read back byte for byte to see what Load and Save did. The tests cover which
 * file a Save targets, when the window asks before overwriting or dropping a choice, how reserved
 * bytes are reported and kept, which files are refused, and where the dialogs open. Each test
 * takes a window from RoruCharWin::Get, and cleanup discards any unsaved choice, closes the window
 * and flushes deferred deletes.
 */
#include "cardtools/RoruCharWin.h"

#include "ChangedOnDisk.h"
#include "FullCard.h"
#include "Screenshot.h"
#include "app/QuestionAnswers.h"
#include "app/TestFiles.h"
#include "cardtools/FileDialogAnswer.h"
#include "cardtools/StatusLine.h"
#include "common/Common.h"
#include "shell/MenuBar1.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The character window, driven through its controls.
class tst_RoruCharWin : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void cleanupTestCase() { MenuBar1::Release(); }
    void freshWindow();
    void saveWithoutALoadedFileAsksEveryTime();
    void loadedFileIsTheSaveTarget();
    void reservedBytesAreSaidAndKept();
    void notSetFileSelectsNotSet();
    void otherFileIsNeitherReadNorRemembered();
    void reopenedWindowStartsAgain();
    void fullCardKeepsTheFileAndShowsTheWholeReason();
    void dialogsStartOnTheCardThenBesideTheLoadedFile();
    void changedFileIsNotOverwrittenSilently_data();
    void changedFileIsNotOverwrittenSilently();
    void changedCharacterIsAskedAbout_data();
    void changedCharacterIsAskedAbout();
    void newWindowChoiceIsSavedIntoAChosenFile();
    void newWindowSaveNeverDestroysAFileItDidNotRead_data();
    void newWindowSaveNeverDestroysAFileItDidNotRead();
    void typedNameGetsTheCharacterKind_data();
    void typedNameGetsTheCharacterKind();
    void dialogsOpenBesideTheFileInHand_data();
    void dialogsOpenBesideTheFileInHand();

private:
    // The radio buttons are found by the object names CharRb(0) to CharRb(3). freshWindow shows
    // their captions in order: Not Set, Naughty, Normal, Optimistic.
    QRadioButton *Radio(int i) const
    {
        return mWindow->findChild<QRadioButton *>(QStringLiteral("CharRb(%1)").arg(i));
    }
    // PushButton3 is Load and PushButton2 is Save, as freshWindow checks by their texts.
    QPushButton *Button(const char *name) const
    {
        return mWindow->findChild<QPushButton *>(QLatin1String(name));
    }
    // Reads the status label's tooltip, not its text; reservedBytesAreSaidAndKept compares this
    // tooltip as a whole.
    QString Status() const
    {
        return mWindow->findChild<QLabel *>(QStringLiteral("StatusLv"))->toolTip();
    }
    // Clicks a button whose handler must open the file dialog, and answers that dialog with the
    // given path. The cancelled Save in saveWithoutALoadedFileAsksEveryTime passes an empty
    // QString here and nothing is written.
    void Click(const char *button, const QString &answer);

    QPointer<RoruCharWin> mWindow;
    // One temporary card is shared by every test of the class, so each test writes under its own
    // subfolder name.
    QTemporaryDir mCard;
};

// Drops the spaces and turns text such as "01 02 00" into the raw bytes 0x01, 0x02, 0x00.
static QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// An empty array comes back both for an empty file and for one that cannot be opened. Tests that
// need to tell these apart also check QFileInfo::exists.
static QByteArray ReadBack(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_RoruCharWin::cleanup()
{
    // A choice a test left unsaved is dropped.
    QuestionAnswers discard({QMessageBox::Discard});
    // The Discard answer has to be in place before close, because a window with a changed choice
    // asks before it closes.
    if (mWindow)
        mWindow->close();
    // Destroys the closed window now, so the next test's Get builds a new window with no file or
    // choice carried over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_RoruCharWin::Click(const char *button, const QString &answer)
{
    // The answer must be registered before the click, since the dialog opens and is answered
    // during the click.
    const auto seen = AnswerFileDialog(answer);
    QTest::mouseClick(Button(button), Qt::LeftButton);
    QVERIFY(seen->shown);
    QCOMPARE(seen->title, QString::fromUtf8("Select charactor file…"));
    // Only the Save dialog's accept button is required to carry the caption Save.
    if (QByteArray(button) == "PushButton2")
        QCOMPARE(seen->acceptCaption, QStringLiteral("Save"));
}

void tst_RoruCharWin::freshWindow()
{
    mWindow = RoruCharWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    QCOMPARE(mWindow->windowTitle(), QStringLiteral("Roru Charactor"));
    QVERIFY(Common::G().RoruCharWinOpen);
    const QStringList captions = {"Not Set", "Naughty", "Normal", "Optimistic"};
    // Not Set sits alone on the first row. The three characters share a second row, 130 pixels
    // apart.
    const QList<QRect> places
        = {{30, 15, 100, 20}, {30, 58, 100, 20}, {160, 58, 100, 20}, {290, 58, 100, 20}};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(Radio(i)->text(), captions.at(i));
        QCOMPARE(Radio(i)->geometry(), places.at(i));
        // Only Not Set starts checked.
        QCOMPARE(Radio(i)->isChecked(), i == 0);
    }
    QCOMPARE(Button("PushButton3")->text(), QStringLiteral("Load"));
    QCOMPARE(Button("PushButton2")->text(), QStringLiteral("Save"));
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("RoruCharWin.png")));
    mWindow->close();
    QVERIFY(!Common::G().RoruCharWinOpen);
}

void tst_RoruCharWin::saveWithoutALoadedFileAsksEveryTime()
{
    const QString path
        = WriteTestFile(mCard, QStringLiteral("one/CHAR.LOG"), Hex("00 00 00 00 00 00 00 00"));
    mWindow = RoruCharWin::Get();
    QTest::mouseClick(Radio(3), Qt::LeftButton);
    {
        // An existing file of 8 zero bytes holds a character, so writing over it brings one
        // question; the Save answer lets the write happen.
        QuestionAnswers replace({QMessageBox::Save});
        Click("PushButton2", path);
        QCOMPARE(replace.Asked().size(), 1);
    }
    // Optimistic (radio 3) is written as 01 02, and the six zero bytes after it stay as they were.
    QCOMPARE(ReadBack(path), Hex("01 02 00 00 00 00 00 00"));
    QTest::mouseClick(Radio(0), Qt::LeftButton);
    QuestionAnswers replace({QMessageBox::Save});
    Click("PushButton2", path); // asked again, the file still not taken as loaded
    QCOMPARE(replace.Asked().size(), 1);
    // Not Set writes all eight bytes as zero.
    QCOMPARE(ReadBack(path), Hex("00 00 00 00 00 00 00 00"));
    Click("PushButton2", QString()); // cancelled: nothing written
    QCOMPARE(ReadBack(path), Hex("00 00 00 00 00 00 00 00"));
}

void tst_RoruCharWin::loadedFileIsTheSaveTarget()
{
    const QString path
        = WriteTestFile(mCard, QStringLiteral("two/CHAR.LOG"), Hex("01 01 00 00 00 00 00 00"));
    mWindow = RoruCharWin::Get();
    // A file holding 01 01 loads as Normal, which is radio 2.
    Click("PushButton3", path);
    QVERIFY(Radio(2)->isChecked());
    QTest::mouseClick(Radio(1), Qt::LeftButton);
    QTest::mouseClick(Button("PushButton2"), Qt::LeftButton); // no dialog
    // Naughty is saved as 01 00, straight into the loaded file.
    QCOMPARE(ReadBack(path), Hex("01 00 00 00 00 00 00 00"));
    QCOMPARE(Status(), QStringLiteral("Saved %1.").arg(path));
    // The FileLv tooltip holds the full path of the loaded file.
    QCOMPARE(mWindow->findChild<QLabel *>(QStringLiteral("FileLv"))->toolTip(), path);
}

void tst_RoruCharWin::reservedBytesAreSaidAndKept()
{
    const QString path
        = WriteTestFile(mCard, QStringLiteral("six/CHAR.LOG"), Hex("01 01 FF 00 00 00 00 00"));
    mWindow = RoruCharWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    auto *status = mWindow->findChild<StatusLine *>(QStringLiteral("StatusLv"));
    auto *file = mWindow->findChild<QLabel *>(QStringLiteral("FileLv"));
    // Before any load the file label is empty.
    QCOMPARE(file->text(), QString());
    Click("PushButton3", path);
    QVERIFY(Radio(2)->isChecked());
    QCOMPARE(file->toolTip(), path);
    // Only the end of the label text must match; the full path is checked on the tooltip.
    QVERIFY2(file->text().endsWith(QLatin1String("/six/CHAR.LOG")), qPrintable(file->text()));
    const QString note = QStringLiteral(
        "The reserved bytes 3 to 8 are not 0 (FF 00 00 00 00 00); a save keeps them.");
    QCOMPARE(Status(), note);
    // The reserved-bytes report is shown with the Note kind of status line.
    QCOMPARE(status->Shown(), StatusLine::Kind::Note);
    QTest::mouseClick(Radio(3), Qt::LeftButton);
    QTest::mouseClick(Button("PushButton2"), Qt::LeftButton);
    // The save changes only byte 2, to 02, and keeps FF and the rest.
    QCOMPARE(ReadBack(path), Hex("01 02 FF 00 00 00 00 00"));
    // After a save, the reserved-bytes note follows the Saved message, separated by one space.
    QCOMPARE(Status(), QStringLiteral("Saved %1. ").arg(path) + note);
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("RoruCharWin-reserved.png")));
}

void tst_RoruCharWin::notSetFileSelectsNotSet()
{
    const QString path
        = WriteTestFile(mCard, QStringLiteral("three/CHAR.LOG"), QByteArray(8, '\0'));
    mWindow = RoruCharWin::Get();
    QTest::mouseClick(Radio(1), Qt::LeftButton);
    // Choosing Naughty first makes the Load ask about the unsaved choice; Discard lets the load go
    // on.
    QuestionAnswers discard({QMessageBox::Discard});
    Click("PushButton3", path);
    QCOMPARE(discard.Asked().size(), 1);
    QVERIFY(Radio(0)->isChecked());
    QVERIFY(!Radio(1)->isChecked());
}

void tst_RoruCharWin::otherFileIsNeitherReadNorRemembered()
{
    const QByteArray log("2026-12-12 walked\n");
    // A short text log, not 8 bytes, which Load must refuse.
    const QString other = WriteTestFile(mCard, QStringLiteral("four/SYSTEM.LOG"), log);
    const QString target
        = WriteTestFile(mCard, QStringLiteral("four/CHAR.LOG"), QByteArray(8, '\0'));
    mWindow = RoruCharWin::Get();
    QTest::mouseClick(Radio(2), Qt::LeftButton);
    QuestionAnswers discard({QMessageBox::Discard});
    Click("PushButton3", other);
    // The question about the unsaved choice is still asked once, even though the load is then
    // refused.
    QCOMPARE(discard.Asked().size(), 1);
    // The refused load leaves the Normal choice in place.
    QVERIFY(Radio(2)->isChecked());
    QVERIFY2(Status().contains(QLatin1String("not a character file")), qPrintable(Status()));
    QuestionAnswers replace({QMessageBox::Save});
    Click("PushButton2", target); // still asks: the log was not taken
    QCOMPARE(replace.Asked().size(), 1);
    QCOMPARE(ReadBack(other), log);
    // Normal is written to the chosen target, and the log stays byte for byte as it was.
    QCOMPARE(ReadBack(target), Hex("01 01 00 00 00 00 00 00"));
}

void tst_RoruCharWin::reopenedWindowStartsAgain()
{
    const QString path
        = WriteTestFile(mCard, QStringLiteral("five/CHAR.LOG"), Hex("01 02 00 00 00 00 00 00"));
    mWindow = RoruCharWin::Get();
    Click("PushButton3", path);
    // Nothing was chosen after the load, so closing needs no answer.
    mWindow->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mWindow = RoruCharWin::Get();
    // The new window starts at Not Set again.
    QVERIFY(Radio(0)->isChecked());
    QuestionAnswers replace({QMessageBox::Save});
    Click("PushButton2", path); // no remembered file
    QCOMPARE(replace.Asked().size(), 1);
    // Not Set overwrites the file that was loaded earlier with eight zero bytes.
    QCOMPARE(ReadBack(path), QByteArray(8, '\0'));
}

void tst_RoruCharWin::dialogsStartOnTheCardThenBesideTheLoadedFile()
{
    const QString path = WriteTestFile(
        mCard, QStringLiteral("card/chars/CHAR.LOG"), Hex("01 01 00 00 00 00 00 00"));
    // HartFolder is the card folder a dialog opens in while no file is in hand. It is global, so
    // it is cleared at the end.
    Common::G().HartFolder = mCard.filePath(QStringLiteral("card"));
    mWindow = RoruCharWin::Get();
    auto seen = AnswerFileDialog(path);
    QTest::mouseClick(Button("PushButton3"), Qt::LeftButton);
    QVERIFY(seen->shown);
    // With no file in hand, the Load dialog opens on HartFolder.
    QCOMPARE(seen->directory, mCard.filePath(QStringLiteral("card")));
    // The second Load is cancelled. Only its starting folder matters here, which is now the folder
    // of the loaded file.
    seen = AnswerFileDialog(QString());
    QTest::mouseClick(Button("PushButton3"), Qt::LeftButton);
    QVERIFY(seen->shown);
    QCOMPARE(seen->directory, mCard.filePath(QStringLiteral("card/chars")));
    Common::G().HartFolder.clear();
}

void tst_RoruCharWin::fullCardKeepsTheFileAndShowsTheWholeReason()
{
    // The long path makes the failure message run over several lines of the status label.
    const QString path = WriteTestFile(mCard,
        QStringLiteral("a card folder with a long name/and another one below it/CHAR.LOG"),
        Hex("01 01 00 00 00 00 00 00"));
    mWindow = RoruCharWin::Get();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    Click("PushButton3", path);
    QTest::mouseClick(Radio(3), Qt::LeftButton);
    {
        // Inside this scope the file-size limit is lowered, as the check's message says, so the
        // Save fails.
        FullCard full(4);
        QVERIFY2(full.holds(), "the file-size limit could not be lowered");
        QTest::mouseClick(Button("PushButton2"), Qt::LeftButton);
    }
    // The status gives the full path followed by FullCard's whole reason text.
    QCOMPARE(Status(), QStringLiteral("Cannot write %1: %2").arg(path, FullCard::Reason()));
    QCOMPARE(ReadBack(path), Hex("01 01 00 00 00 00 00 00"));
    // The failed write leaves the old bytes in place and no other file beside CHAR.LOG.
    QCOMPARE(FullCard::Entries(QFileInfo(path).absolutePath()), QStringList {"CHAR.LOG"});
    // Every line of the message lies inside the window.
    auto *line = mWindow->findChild<QLabel *>(QStringLiteral("StatusLv"));
    auto *content = mWindow->findChild<QWidget *>(QStringLiteral("mContent"));
    // The label is at least as tall as its text needs at its current width, and taller than 16
    // pixels.
    QVERIFY(line->height() >= line->heightForWidth(line->width()));
    QVERIFY(line->height() > 16);
    // QTRY waits for the layout to settle before requiring the label's bottom to lie inside
    // mContent.
    QTRY_VERIFY(line->geometry().bottom() < content->height());
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("RoruCharWin-full-card.png")));
}

void tst_RoruCharWin::changedFileIsNotOverwrittenSilently_data()
{
    // ChangedOnDisk supplies the rows, one for each kind of change made to the file after it is
    // loaded.
    ChangedOnDisk::AddChangeRows();
}

void tst_RoruCharWin::changedFileIsNotOverwrittenSilently()
{
    QFETCH(ChangedOnDisk::Change, change);
    QTemporaryDir card;
    const QString path
        = WriteTestFile(card, QStringLiteral("CHAR.LOG"), Hex("01 01 00 00 00 00 00 00"));
    // Prepare runs before the load and Make runs after Optimistic is chosen, so the file changes
    // behind the window's back between Load and Save.
    ChangedOnDisk::Prepare(path, change);
    mWindow = RoruCharWin::Get();
    Click("PushButton3", path);
    QTest::mouseClick(Radio(3), Qt::LeftButton);
    ChangedOnDisk::Make(path, change);
    // For kinds that ask, a first Save is cancelled. The question must name the file, and the card
    // folder must match its snapshot exactly.
    if (ChangedOnDisk::Asks(change)) {
        const auto behind = ChangedOnDisk::Snapshot(card.path());
        ChangedOnDisk::Answer cancel(QMessageBox::Cancel);
        QTest::mouseClick(Button("PushButton2"), Qt::LeftButton);
        QVERIFY2(ChangedOnDisk::Names(cancel.Text(), path), qPrintable(cancel.Text()));
        QCOMPARE(ChangedOnDisk::Snapshot(card.path()), behind);
    }
    {
        ChangedOnDisk::Answer save(QMessageBox::Save);
        QTest::mouseClick(Button("PushButton2"), Qt::LeftButton);
        // The Save answer is used only by the kinds that ask; for the other kinds the save goes
        // through with no question.
        QCOMPARE(save.Asked(), ChangedOnDisk::Asks(change));
    }
    // In every row, Optimistic ends up in the file.
    QCOMPARE(ReadBack(path), Hex("01 02 00 00 00 00 00 00"));
    // The window's own save is no change behind its back.
    QTest::mouseClick(Radio(1), Qt::LeftButton);
    {
        ChangedOnDisk::Answer none(QMessageBox::Cancel);
        QTest::mouseClick(Button("PushButton2"), Qt::LeftButton);
        // A Cancel here would block the save, so the window's own earlier write must not bring a
        // question.
        QVERIFY2(!none.Asked(), qPrintable(none.Text()));
    }
    QCOMPARE(ReadBack(path), Hex("01 00 00 00 00 00 00 00"));
}

// Load of another file and closing the window ask before a changed character
// goes; Save writes it first, Cancel keeps the window, its file and the choice.
void tst_RoruCharWin::changedCharacterIsAskedAbout_data()
{
    QTest::addColumn<QList<int>>("clicks"); // radio buttons clicked in turn after the Load
    QTest::addColumn<QString>("moment"); // "close", or "load" of a second file
    QTest::addColumn<int>("answer"); // NoButton where no question may come
    QTest::addColumn<QByteArray>("first"); // the first file afterwards
    QTest::addColumn<bool>("kept"); // the window stays on the first file and the choice
    // The buttons are stored as plain ints so that they fit the int column.
    const int save = QMessageBox::Save;
    const int discard = QMessageBox::Discard;
    const int cancel = QMessageBox::Cancel;
    const int none = QMessageBox::NoButton;
    const QByteArray normal = Hex("01 01 00 00 00 00 00 00");
    const QByteArray naughty = Hex("01 00 00 00 00 00 00 00");
    const QList<int> one {1};
    // Clicking Naughty and then Normal returns to the loaded Normal, so there is nothing to ask
    // about.
    const QList<int> back {1, 2};
    // With Save, Naughty (01 00) is written before the close or load. Discard and Cancel leave the
    // file at Normal.
    QTest::newRow("close: Save writes, then closes") << one << "close" << save << naughty << false;
    QTest::newRow("close: Discard closes") << one << "close" << discard << normal << false;
    QTest::newRow("close: Cancel keeps the choice") << one << "close" << cancel << normal << true;
    QTest::newRow("load: Save writes, then loads") << one << "load" << save << naughty << false;
    QTest::newRow("load: Discard loads") << one << "load" << discard << normal << false;
    QTest::newRow("load: Cancel keeps the choice") << one << "load" << cancel << normal << true;
    QTest::newRow("close: chosen back, no question") << back << "close" << none << normal << false;
    QTest::newRow("load: chosen back, no question") << back << "load" << none << normal << false;
}

void tst_RoruCharWin::changedCharacterIsAskedAbout()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QString, moment);
    QFETCH(int, answer);
    QFETCH(QByteArray, first);
    QFETCH(bool, kept);
    const QString path
        = WriteTestFile(mCard, QStringLiteral("ask/CHAR.LOG"), Hex("01 01 00 00 00 00 00 00"));
    const QString second
        = WriteTestFile(mCard, QStringLiteral("ask2/CHAR.LOG"), Hex("01 02 00 00 00 00 00 00"));
    mWindow = RoruCharWin::Get();
    Click("PushButton3", path);
    for (int radio : clicks)
        QTest::mouseClick(Radio(radio), Qt::LeftButton);

    // With no answers, the count check below requires that no question was asked.
    QList<QMessageBox::StandardButton> answers;
    if (answer != QMessageBox::NoButton)
        answers << QMessageBox::StandardButton(answer);
    QuestionAnswers questions(answers);
    if (moment == QLatin1String("close")) {
        mWindow->close();
    } else if (kept) {
        FileDialogRefused refused;
        QTest::mouseClick(Button("PushButton3"), Qt::LeftButton);
        QVERIFY(!refused.Shown());
    } else {
        Click("PushButton3", second);
    }

    QCOMPARE(questions.Asked().size(), answers.size());
    if (!answers.isEmpty()) {
        // The question ends with "closing" or "loading another file", depending on the moment.
        const QString when = moment == QLatin1String("close") ? "closing" : "loading another file";
        QCOMPARE(questions.Asked().first().text,
            QStringLiteral("Save the changed character to \"%1\" before %2?").arg(path, when));
    }
    QCOMPARE(ReadBack(path), first);
    // No row ever writes the second file.
    QCOMPARE(ReadBack(second), Hex("01 02 00 00 00 00 00 00"));
    if (kept) {
        QCOMPARE(RoruCharWin::IfOpen(), mWindow.data());
        QVERIFY(Radio(clicks.last())->isChecked());
        QCOMPARE(mWindow->findChild<QLabel *>(QStringLiteral("FileLv"))->toolTip(), path);
    } else if (moment == QLatin1String("close")) {
        QVERIFY(!RoruCharWin::IfOpen());
    } else {
        // After the second load, the window shows that file's Optimistic (01 02) and points FileLv
        // at it.
        QVERIFY(Radio(3)->isChecked());
        QCOMPARE(mWindow->findChild<QLabel *>(QStringLiteral("FileLv"))->toolTip(), second);
    }
}

// A new window starts at Not Set with no file: another choice is asked
// about, its Save asks for the file, and a Save not done keeps the window.
void tst_RoruCharWin::newWindowChoiceIsSavedIntoAChosenFile()
{
    // Only the folder exists here; the target file is created by the final Save.
    QVERIFY(QDir(mCard.path()).mkpath(QStringLiteral("new")));
    const QString target = mCard.filePath(QStringLiteral("new/CHAR.LOG"));
    mWindow = RoruCharWin::Get();
    QTest::mouseClick(Radio(3), Qt::LeftButton);
    {
        QuestionAnswers questions({QMessageBox::Save});
        const auto seen = AnswerFileDialog(QString());
        // close() returns false because the window stays open: Save was answered, but the file
        // dialog was cancelled.
        QVERIFY(!mWindow->close());
        QVERIFY(seen->shown);
        QCOMPARE(questions.Asked().size(), 1);
        QCOMPARE(questions.Asked().first().text,
            QStringLiteral("The chosen character is not saved in a character file. Save it "
                           "before closing?"));
    }
    QCOMPARE(RoruCharWin::IfOpen(), mWindow.data());
    QVERIFY(Radio(3)->isChecked());
    // Nothing was written, so reading the missing file gives an empty array.
    QCOMPARE(ReadBack(target), QByteArray());
    QuestionAnswers questions({QMessageBox::Save});
    const auto seen = AnswerFileDialog(target);
    // This time the dialog gives a path, so Optimistic is written there and the close goes
    // through.
    QVERIFY(mWindow->close());
    QVERIFY(seen->shown);
    QCOMPARE(questions.Asked().size(), 1);
    QCOMPARE(ReadBack(target), Hex("01 02 00 00 00 00 00 00"));
    QVERIFY(!RoruCharWin::IfOpen());
}

// A Save in a new window writes into the file chosen for it: a new name is
// made, a character file is replaced only when the user agrees and keeps the
// robot's reserved bytes, and any other file is refused as Load refuses it.
void tst_RoruCharWin::newWindowSaveNeverDestroysAFileItDidNotRead_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("answer"); // NoButton where no question may come
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("status"); // %1 the file
    const QByteArray log
        = QByteArray("2026-12-12 10:41:07 servo 5 did not answer\r\n").repeated(60);
    const QString notCharacter = QStringLiteral("%1 is not a character file: it should hold 8 "
                                                "bytes, the first 0 or 1, the second 0, 1 or 2.");
    const int none = QMessageBox::NoButton;
    // A character file whose reserved bytes are not zero, so replacing it must keep them.
    const QByteArray robot = Hex("01 02 AA BB CC DD EE FF");
    QTest::newRow("text file: refused, nothing written")
        << true << log << none << log << notCharacter;
    // The second byte is 05, outside 0 to 2, so these 8 bytes are refused like text.
    QTest::newRow("8 bytes that hold no character: refused")
        << true << Hex("01 05 00 00 00 00 00 00") << none << Hex("01 05 00 00 00 00 00 00")
        << notCharacter;
    QTest::newRow("empty file: refused")
        << true << QByteArray() << none << QByteArray() << notCharacter;
    // Naughty writes 01 00 over 01 02, and AA to FF stay.
    QTest::newRow("character file: Save keeps its reserved bytes")
        << true << robot << int(QMessageBox::Save) << Hex("01 00 AA BB CC DD EE FF")
        << QStringLiteral("Saved %1. The reserved bytes 3 to 8 are not 0 (AA BB CC DD EE FF); a "
                          "save keeps them.");
    // Cancel writes nothing and leaves the status empty.
    QTest::newRow("character file: Cancel writes nothing")
        << true << robot << int(QMessageBox::Cancel) << robot << QString();
    // With no file at the path, the Save creates it without a question.
    QTest::newRow("new name: made")
        << false << QByteArray() << none << Hex("01 00 00 00 00 00 00 00")
        << QStringLiteral("Saved %1.");
}

void tst_RoruCharWin::newWindowSaveNeverDestroysAFileItDidNotRead()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(int, answer);
    QFETCH(QByteArray, after);
    QFETCH(QString, status);
    QTemporaryDir card;
    QVERIFY(QDir(card.path()).mkpath(QStringLiteral("LOG")));
    const QString path = card.filePath(QStringLiteral("LOG/ROBOT.LOG"));
    // Without exists, the LOG folder stays empty and the dialog names a new file.
    if (exists)
        WriteTestFile(card, QStringLiteral("LOG/ROBOT.LOG"), before);
    mWindow = RoruCharWin::Get();
    QTest::mouseClick(Radio(1), Qt::LeftButton);
    QList<QMessageBox::StandardButton> answers;
    if (answer != QMessageBox::NoButton)
        answers << QMessageBox::StandardButton(answer);
    {
        QuestionAnswers questions(answers);
        Click("PushButton2", path);
        QCOMPARE(questions.Asked().size(), answers.size());
        if (!answers.isEmpty()) {
            // The question's window field shows it came from RoruCharWin.
            QCOMPARE(questions.Asked().first().window, QStringLiteral("RoruCharWin"));
            QCOMPARE(questions.Asked().first().text,
                QStringLiteral("\"%1\" already holds a character. Replace it with the chosen "
                               "one? Its reserved bytes 3 to 8 are kept.")
                    .arg(path));
        }
    }
    // The file exists afterwards only if it was already there or this Save wrote it.
    QCOMPARE(QFileInfo::exists(path), exists || !after.isEmpty());
    QCOMPARE(ReadBack(path), after);
    // The path is filled in only for statuses that contain %1; an empty expected status stays
    // empty.
    QCOMPARE(Status(), status.contains(QLatin1String("%1")) ? status.arg(path) : status);
    // The file chosen serves this Save only.
    QCOMPARE(mWindow->findChild<QLabel *>(QStringLiteral("FileLv"))->toolTip(), QString());
}

// A Save in a new window adds ".LOG" to a name typed without an extension,
// so that Load lists the file; a name with any extension stays as typed. What
// stands at the longer name is judged as at any name chosen for a Save.
void tst_RoruCharWin::typedNameGetsTheCharacterKind_data()
{
    QTest::addColumn<QString>("typed"); // below the card folder
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("exists"); // `written`, holding `before`
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("answer"); // NoButton where no question may come
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("listed"); // by the Load dialog's filter
    const int none = QMessageBox::NoButton;
    const QByteArray naughty = Hex("01 00 00 00 00 00 00 00");
    const QByteArray robot = Hex("01 02 AA BB CC DD EE FF");
    const QByteArray log("2026-12-12 walked\n");
    QTest::newRow("CHAR: .LOG added")
        << "CHAR"
        << "CHAR.LOG" << false << QByteArray() << none << naughty << true;
    // CHAR.log is kept and is still listed, so the Load filter matches .LOG in either case.
    QTest::newRow("CHAR.log kept")
        << "CHAR.log"
        << "CHAR.log" << false << QByteArray() << none << naughty << true;
    // CHAR.bak is kept as typed, and the Load filter does not list it.
    QTest::newRow("CHAR.bak kept")
        << "CHAR.bak"
        << "CHAR.bak" << false << QByteArray() << none << naughty << false;
    // The dot in v1.2 belongs to a folder, so the name still gets .LOG.
    QTest::newRow("dot in a folder name: .LOG added")
        << "v1.2/CHAR"
        << "v1.2/CHAR.LOG" << false << QByteArray() << none << naughty << true;
    QTest::newRow("CHAR.LOG holds a character: asked, Save keeps its reserved bytes")
        << "CHAR"
        << "CHAR.LOG" << true << robot << int(QMessageBox::Save) << Hex("01 00 AA BB CC DD EE FF")
        << true;
    QTest::newRow("CHAR.LOG holds a character: asked, Cancel writes nothing")
        << "CHAR"
        << "CHAR.LOG" << true << robot << int(QMessageBox::Cancel) << robot << true;
    QTest::newRow("CHAR.LOG is another log: refused")
        << "CHAR"
        << "CHAR.LOG" << true << log << none << log << true;
}

void tst_RoruCharWin::typedNameGetsTheCharacterKind()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(int, answer);
    QFETCH(QByteArray, after);
    QFETCH(bool, listed);
    QTemporaryDir card;
    // v1.2 is created in every row; the other rows write at the card's top level.
    QVERIFY(QDir(card.path()).mkpath(QStringLiteral("v1.2")));
    // The file checked is the written name, with .LOG added where that applies.
    const QFileInfo file(card.filePath(written));
    if (exists)
        WriteTestFile(card, written, before);
    mWindow = RoruCharWin::Get();
    QTest::mouseClick(Radio(1), Qt::LeftButton);
    QList<QMessageBox::StandardButton> answers;
    if (answer != QMessageBox::NoButton)
        answers << QMessageBox::StandardButton(answer);
    {
        QuestionAnswers questions(answers);
        // The dialog returns the name as typed, and the window adds .LOG itself.
        Click("PushButton2", card.filePath(typed));
        QCOMPARE(questions.Asked().size(), answers.size());
        if (!answers.isEmpty()) {
            QCOMPARE(questions.Asked().first().text,
                QStringLiteral("\"%1\" already holds a character. Replace it with the chosen "
                               "one? Its reserved bytes 3 to 8 are kept.")
                    .arg(file.filePath()));
        }
    }
    QCOMPARE(ReadBack(file.filePath()), after);
    // Nothing is written under the name as typed when it differs.
    QCOMPARE(QDir(file.path()).entryList(QDir::Files), QStringList {file.fileName()});
    // Refused and cancelled rows leave the file untouched and show no Saved status, so they end
    // here.
    if (exists && after == before)
        return;
    QVERIFY2(Status().startsWith(QStringLiteral("Saved %1.").arg(file.filePath())),
        qPrintable(Status()));
    // Load starts beside the file, and its filter lists a file of the added name.
    const auto seen = AnswerFileDialog(QString());
    QTest::mouseClick(Button("PushButton3"), Qt::LeftButton);
    QVERIFY(seen->shown);
    QCOMPARE(seen->directory, file.absolutePath());
    // Lists tells whether the Load dialog's filter shows the given file name.
    QCOMPARE(seen->Lists(file.fileName()), listed);
}

// The Load and Save dialogs open in the folder of the character file in hand:
// the one last loaded or saved, also one chosen for a single Save. A file Load
// refuses is not in hand; with none, the dialogs open on the card.
void tst_RoruCharWin::dialogsOpenBesideTheFileInHand_data()
{
    QTest::addColumn<QStringList>("steps"); // "load FILE" or "save FILE" in turn
    QTest::addColumn<QString>("button"); // whose dialog is then looked at
    QTest::addColumn<QString>("folder"); // where it opens; empty for the card
    const QString load("PushButton3");
    const QString save("PushButton2");
    // An empty folder means the card itself, which is set through HartFolder below.
    QTest::newRow("nothing in hand: Save on the card") << QStringList() << save << QString();
    QTest::newRow("saved: Save beside it")
        << QStringList {"save saved/CHAR.LOG"} << save << "saved";
    QTest::newRow("saved: Load beside it")
        << QStringList {"save saved/CHAR.LOG"} << load << "saved";
    QTest::newRow("loaded: Load beside it")
        << QStringList {"load chars/CHAR.LOG"} << load << "chars";
    QTest::newRow("saved, then loaded elsewhere: Load beside the loaded one")
        << QStringList {"save saved/CHAR.LOG", "load chars/CHAR.LOG"} << load << "chars";
    // The refused SYSTEM.LOG does not become the file in hand.
    QTest::newRow("loaded, then another log refused: Load beside the loaded one")
        << QStringList {"load chars/CHAR.LOG", "load logs/SYSTEM.LOG"} << load << "chars";
}

void tst_RoruCharWin::dialogsOpenBesideTheFileInHand()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, button);
    QFETCH(QString, folder);
    QTemporaryDir card;
    QVERIFY(QDir(card.path()).mkpath(QStringLiteral("saved")));
    WriteTestFile(card, QStringLiteral("chars/CHAR.LOG"), Hex("01 01 00 00 00 00 00 00"));
    WriteTestFile(card, QStringLiteral("logs/SYSTEM.LOG"), "2026-12-12 walked\n");
    // Dialogs open on this card folder while nothing is in hand.
    Common::G().HartFolder = card.path();
    mWindow = RoruCharWin::Get();
    for (const QString &step : steps) {
        // Each step is a verb and a card-relative path, split at its one space.
        const QStringList parts = step.split(QLatin1Char(' '));
        // In every row a save step comes before any load, so each step still opens the file dialog
        // that Click requires.
        Click(parts.first() == QLatin1String("save") ? "PushButton2" : "PushButton3",
            card.filePath(parts.last()));
    }
    const auto seen = AnswerFileDialog(QString());
    QTest::mouseClick(Button(button.toLatin1().constData()), Qt::LeftButton);
    // HartFolder is cleared right after the click, before the checks that could end the test
    // early.
    Common::G().HartFolder.clear();
    QVERIFY(seen->shown);
    // An empty folder means the card folder itself.
    QCOMPARE(seen->directory, folder.isEmpty() ? card.path() : card.filePath(folder));
}

QTEST_MAIN(tst_RoruCharWin)
#include "tst_RoruCharWin.moc"
