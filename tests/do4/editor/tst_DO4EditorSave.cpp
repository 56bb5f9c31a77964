/*
 * Exercises the DO4 editor's save paths against a temporary card directory: saving onto a full
 * card, over a read-only file, over a file changed on disk, under names typed into Save As, under
 * names too long for their backup, and past the reader's size limit, plus the busy cursor during
 * load and save. Each test writes a fixture, opens it in a fresh editor, renames block 2 to make
 * it dirty, drives the save through buttons, keys or actions, and then checks the files on the
 * card and the window's state. Modal dialogs block the test in their own event loop, so timers
 * armed before the click find and answer them from inside that loop.
 */
#include "ChangedOnDisk.h"
#include "FullCard.h"
#include "UnwritableFile.h"
#include "common/Common.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/PanelControls.h"
#include "do4/editor/ui/BlockListModel.h"
#include "do4/model/NewDocTemplate.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "shell/WindowMenuItem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Gives "<missing>" when the file cannot be read, so a vanished file never compares equal to an
// empty expected content.
QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed open or a short write aborts the whole run, since every test rests on the files it
// puts.
void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Closes the editor's message once it is up and keeps its text.
void CloseNextMessage(QString *text)
{
    // A zero-delay timer fires inside the message box's own modal loop; until that box is the
    // active modal widget it re-arms itself and polls again.
    QTimer::singleShot(0, [text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            CloseNextMessage(text);
            return;
        }
        *text = MessageText::Whole(box);
        box->accept();
    });
}

// The path is built from the compile-time fixture directory; an unreadable fixture yields an empty
// array rather than failing here.
QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(RORU_DO4_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types `name` into the next Save As dialog once it is up and accepts it.
void TypeInSaveAsDialog(const QString &name)
{
    // Polls every 5 ms, re-arming until a QFileDialog is the active modal widget; it must be armed
    // before the action that opens the dialog, because that action blocks until the dialog closes.
    QTimer::singleShot(5, [name] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            TypeInSaveAsDialog(name);
            return;
        }
        // The dialog follows what is typed only while its name field has the focus.
        QApplication::setActiveWindow(dialog);
        // Looks the name field up by its object name inside the dialog; the keys are then sent to
        // it one by one.
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->setFocus();
        edit->clear();
        // A character past ASCII comes as the text of a key no keyboard names.
        for (const QChar c : name) {
            // ASCII characters go as ordinary key clicks; a character such as one that takes three
            // UTF-8 bytes is sent as a key event carrying only its text.
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, char(c.unicode()));
            else
                QTest::sendKeyEvent(
                    QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        // QFileDialog's own accept checks the name typed.
        static_cast<QDialog *>(dialog)->accept();
    });
}

// The override cursor's shape when something happens; -1 for none.
int CursorShape()
{
    // Reads the top of the application's override cursor stack, so it reports what the editor has
    // set at the moment of the call.
    const QCursor *cursor = QApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

// Keeps the cursor's shape at each change of a button's enabled state.
class EnabledChangeCursor : public QObject
{
public:
    // The filter sees the button's events before the button does; the button must outlive this
    // object.
    explicit EnabledChangeCursor(QWidget *button) { button->installEventFilter(this); }
    QList<int> mShapes;

protected:
    // Returns false so every event still reaches the button; only EnabledChange events are
    // recorded.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            mShapes.append(CursorShape());
        return false;
    }
};

// Answers every message box the window shows with `button` while it lives,
// keeping each box's text.
class MessageAnswers
{
public:
    // The timer belongs to the object, so polling stops when it goes out of scope; answers start
    // within 5 ms of a box appearing.
    explicit MessageAnswers(QMessageBox::StandardButton button)
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A box that is not yet, or no longer, visible is skipped until a later tick.
            if (!box || !box->isVisible())
                return;
            mTexts.append(MessageText::Whole(box));
            // A box without the requested button is rejected instead, so the window is never left
            // waiting on it.
            if (QAbstractButton *b = box->button(button))
                b->click();
            else
                box->reject();
        });
        mTimer.start(5);
    }
    const QStringList &Texts() const { return mTexts; }

private:
    QTimer mTimer;
    QStringList mTexts;
};

// A new program as File > New opens it: the template, untitled, listed in the
// Window menu.
DO4Editor *NewProgram()
{
    // An empty path marks the document as never saved; the title and the Window menu entry are set
    // afterwards, as File > New does.
    auto *w = new DO4Editor;
    w->ShowData(QString(), NewDocumentText());
    w->setWindowTitle(QStringLiteral("Untitled 001.DO4"));
    AddWindowMenuItem(w);
    return w;
}

// Activates the window and refreshes the shared menu bar before Ctrl+S goes to the block list, the
// same order the Save As tests use before triggering FileSaveAs.
void PressSave(DO4Editor *w)
{
    QApplication::setActiveWindow(w);
    MenuBar1::Get()->Refresh();
    QTest::keyClick(w->lb(), Qt::Key_S, Qt::ControlModifier);
}

} // namespace

using ChangedOnDisk::Change;

// Saving from the DO4 editor: onto a card that has no room left, over a file
// changed behind the window, under a name typed without the program's extension.
class tst_DO4EditorSave : public QObject
{
    Q_OBJECT

private slots:
    // Resetting before initialising starts the run from fresh global settings, which
    // newProgramSavedWithSaveGoesByItsName later reads and changes.
    void initTestCase()
    {
        Common::ResetGlobals();
        Common::InitGlobals();
    }
    void cleanupTestCase() { MenuBar1::Release(); }

    // With the file-size limit lowered to 512 bytes, Save must report the path and FullCard's
    // reason, and leave the program, its older backup and the card's entries as they were, with
    // the window still dirty and Save still enabled.
    void fullCardKeepsTheProgramUnsaved()
    {
        QTemporaryDir card;
        const QString path = card.filePath("prog.DO4");
        const QString backup = card.filePath("progx.DO4");
        QFile fixture(QStringLiteral(RORU_DO4_FIXTURES "/every_type.DO4"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray original = fixture.readAll();
        Put(path, original);
        Put(backup, "older");
        QPointer<DO4Editor> w = new DO4Editor;
        w->ShowData(path, original);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PanelControls::Rename(w, 2, QStringLiteral("edited"));
        QVERIFY(w->SaveBB()->isEnabled());
        const QStringList before = FullCard::Entries(card.path());
        QString message;
        {
            // The limit holds only inside this block, so the checks below read the files back
            // without it.
            FullCard full(512);
            QVERIFY2(full.holds(), "the file-size limit could not be lowered");
            CloseNextMessage(&message);
            QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
        }
        // Both the path and the failure's reason must appear in the message; the message itself is
        // printed when either is missing.
        QVERIFY2(
            message.contains(path) && message.contains(FullCard::Reason()), qPrintable(message));
        QVERIFY(w->SaveBB()->isEnabled());
        QVERIFY(w->IsDirty(false));
        QCOMPARE(Contents(path), original);
        QCOMPARE(Contents(backup), QByteArray("older"));
        // Comparing the card's entries against those taken before the save also catches any
        // temporary or partial file left behind.
        QCOMPARE(FullCard::Entries(card.path()), before);
        delete w;
    }

    // A program the user may read but not write: Save says so and changes
    // nothing, the older backup included, and the window keeps the edit.
    void readOnlyProgramKeepsItsOlderBackup()
    {
        QTemporaryDir card;
        const QString path = card.filePath("prog.DO4");
        const QString backup = card.filePath("progx.DO4");
        const QByteArray original = Fixture("every_type.DO4");
        Put(path, original);
        Put(backup, "the version before");
        QPointer<DO4Editor> w = new DO4Editor;
        w->ShowData(path, original);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PanelControls::Rename(w, 2, QStringLiteral("edited"));
        const QStringList before = FullCard::Entries(card.path());
        QString message;
        {
            // The file is unwritable only while readOnly lives; the click must happen inside this
            // block.
            UnwritableFile readOnly(path);
            QVERIFY2(readOnly.holds(), "could not make a read-only file");
            CloseNextMessage(&message);
            QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
        }
        QCOMPARE(message,
            QStringLiteral("prog.DO4 is not Writeable: its permissions do not let you write it. "
                           "Save As under another name works."));
        QVERIFY(w->IsDirty(false));
        QVERIFY(w->SaveBB()->isEnabled());
        QCOMPARE(Contents(path), original);
        QCOMPARE(Contents(backup), QByteArray("the version before"));
        QCOMPARE(FullCard::Entries(card.path()), before);
        delete w;
    }

    // Each row is one kind of change that ChangedOnDisk can make to the file behind the open
    // window.
    void changedFileIsNotOverwrittenSilently_data() { ChangedOnDisk::AddChangeRows(); }
    void changedFileIsNotOverwrittenSilently()
    {
        QFETCH(Change, change);
        QTemporaryDir card;
        const QString path = card.filePath("prog.DO4");
        const QByteArray original = Fixture("every_type.DO4");
        Put(path, original);
        // Prepare runs before the file is opened and Make after the edit, so the window loads the
        // file as it was before the change.
        ChangedOnDisk::Prepare(path, change);
        QPointer<DO4Editor> w = new DO4Editor;
        w->ShowData(path, original);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PanelControls::Rename(w, 2, QStringLiteral("edited"));
        ChangedOnDisk::Make(path, change);
        // For changes that raise a question, a first Save answered with Cancel must name the file,
        // write nothing to the card and keep the window dirty.
        if (ChangedOnDisk::Asks(change)) {
            const auto behind = ChangedOnDisk::Snapshot(card.path());
            ChangedOnDisk::Answer cancel(QMessageBox::Cancel);
            QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
            QVERIFY2(ChangedOnDisk::Names(cancel.Text(), path), qPrintable(cancel.Text()));
            QCOMPARE(ChangedOnDisk::Snapshot(card.path()), behind);
            QVERIFY(w->IsDirty(false));
        }
        {
            ChangedOnDisk::Answer save(QMessageBox::Save);
            QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
            // A question is expected exactly for the changes that Asks reports; for the others the
            // Save goes through without one.
            QCOMPARE(save.Asked(), ChangedOnDisk::Asks(change));
        }
        QVERIFY(Contents(path).contains("edited"));
        // After its own save the window is clean, and a further save must not mistake that write
        // for an outside change.
        QVERIFY(!w->IsDirty(false));
        // The window's own save is no change behind its back.
        PanelControls::Rename(w, 2, QStringLiteral("again"));
        {
            ChangedOnDisk::Answer none(QMessageBox::Cancel);
            QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
            QVERIFY2(!none.Asked(), qPrintable(none.Text()));
        }
        QVERIFY(Contents(path).contains("again"));
        delete w;
    }

    // Rows map the typed name to the file expected on the card: a bare name gets .DO4, a name
    // ending in .DO4 in any case is kept as typed, and any other extension gets .DO4 appended, as
    // with walk.v2 becoming walk.v2.DO4.
    void saveAsAddsTheProgramExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare name written without an extension") << "walk2"
                                                                << "walk2.DO4";
        QTest::newRow("lower-case extension doubled") << "walk2.do4"
                                                      << "walk2.do4";
        QTest::newRow("mixed-case extension doubled") << "Walk2.Do4"
                                                      << "Walk2.Do4";
        QTest::newRow("other extension kept alone") << "walk.v2"
                                                    << "walk.v2.DO4";
    }
    void saveAsAddsTheProgramExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir card;
        const QString path = card.filePath("prog.DO4");
        const QByteArray original = Fixture("every_type.DO4");
        Put(path, original);
        QPointer<DO4Editor> w = new DO4Editor;
        w->ShowData(path, original);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PanelControls::Rename(w, 2, QStringLiteral("edited"));
        TypeInSaveAsDialog(typed);
        QApplication::setActiveWindow(w);
        MenuBar1::Get()->Refresh();
        w->FileSaveAs()->trigger();
        // Only the original and the one new file may be on the card; sorting both lists makes the
        // comparison independent of directory order.
        QStringList files = QDir(card.path()).entryList(QDir::Files);
        QStringList expected({"prog.DO4", written});
        files.sort();
        expected.sort();
        QCOMPARE(files, expected);
        QCOMPARE(w->File(), card.filePath(written));
        QVERIFY(!w->IsDirty(false));
        // Opened again, it is the program saved.
        const Do4ReadResult read = Do4Document::ReadFile(card.filePath(written));
        QVERIFY2(read.ok(), qPrintable(read.error));
        Do4Document again;
        again.ShowData(card.filePath(written), read.bytes);
        QStringList names;
        QStringList shown;
        for (const auto &block : std::as_const(again.mBlock))
            names.append(block->mNameUTF);
        for (const auto &block : w->Doc().mBlock)
            shown.append(block->mNameUTF);
        QCOMPARE(names, shown);
        QVERIFY(names.contains(QStringLiteral("edited")));
        delete w;
    }

    // In both rows the typed name is not the file that would be written, so the replace question
    // can only come from the editor once it adds the extension.
    void saveAsAsksBeforeTheAddedExtensionReplacesAFile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("bare name replaced its program unasked") << "walk2";
        QTest::newRow("other extension replaced its program unasked") << "walk.v2";
    }
    void saveAsAsksBeforeTheAddedExtensionReplacesAFile()
    {
        QFETCH(QString, typed);
        QTemporaryDir card;
        const QString path = card.filePath("prog.DO4");
        const QString taken = card.filePath(typed + ".DO4");
        const QByteArray original = Fixture("every_type.DO4");
        Put(path, original);
        // The file that the added extension would hit already exists, so the editor must ask
        // before replacing it.
        Put(taken, "another program");
        QPointer<DO4Editor> w = new DO4Editor;
        w->ShowData(path, original);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PanelControls::Rename(w, 2, QStringLiteral("edited"));
        TypeInSaveAsDialog(typed);
        QString asked;
        QTimer poll;
        // Waits for the box whose object name is ReplaceQuestion, ignoring any other modal widget,
        // and answers Cancel just once.
        connect(&poll, &QTimer::timeout, &poll, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("ReplaceQuestion"))
                return;
            poll.stop();
            asked = MessageText::Whole(box);
            box->button(QMessageBox::Cancel)->click();
        });
        poll.start(5);
        QApplication::setActiveWindow(w);
        MenuBar1::Get()->Refresh();
        w->FileSaveAs()->trigger();
        // The question must name the full path that would be replaced; after Cancel that file
        // keeps its content and the window keeps its old name and its edit.
        QVERIFY2(asked.contains(taken), qPrintable(asked));
        QCOMPARE(Contents(taken), QByteArray("another program"));
        QStringList files = QDir(card.path()).entryList(QDir::Files);
        files.sort();
        QStringList expected({"prog.DO4", typed + ".DO4"});
        expected.sort();
        QCOMPARE(files, expected);
        QCOMPARE(w->File(), path);
        QVERIFY(w->IsDirty(false));
        delete w;
    }

    // Ctrl+S on a new program asks for a name as Save As does, and the
    // program then goes by it: title, Window menu, close question, card root.
    void newProgramSavedWithSaveGoesByItsName()
    {
        QTemporaryDir card;
        // The card gets a STARTUP.XML so that the folder holding it can be taken as the card root.
        Put(card.filePath("STARTUP.XML"), "<startup/>");
        // Clearing the card folder first lets the check below show that saving the new program set
        // it to this directory.
        Common::G().HartFolder.clear();
        QPointer<DO4Editor> w = NewProgram();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        TypeInSaveAsDialog(card.filePath("walk2"));
        PressSave(w);
        const QString written = card.filePath("walk2.DO4");
        QTRY_COMPARE(w->File(), written);
        QCOMPARE(Contents(written), NewDocumentText());
        QVERIFY(!w->IsDirty(false));
        // Title and Window menu show the path relative to the card root in native separators, not
        // the full path.
        QCOMPARE(w->windowTitle(), QDir::toNativeSeparators("/walk2.DO4"));
        QCOMPARE(Common::G().HartFolder, card.path());
        QStringList entries;
        for (WindowMenuItem *entry : WindowMenuEntries())
            if (entry->Window() == w)
                entries.append(entry->text());
        QCOMPARE(entries, QStringList({QDir::toNativeSeparators("/walk2.DO4")}));
        PanelControls::Rename(w, 2, QStringLiteral("edited"));
        {
            // Closing the edited window asks whether to save; answering Cancel must keep it open,
            // and the question must use the new name rather than the untitled one.
            MessageAnswers cancel(QMessageBox::Cancel);
            w->close();
            QTRY_COMPARE(cancel.Texts().size(), 1);
            QVERIFY2(cancel.Texts().constFirst().contains("walk2.DO4")
                    && !cancel.Texts().constFirst().contains("Untitled"),
                qPrintable(cancel.Texts().constFirst()));
        }
        QVERIFY(w->isVisible());
        delete w;
    }

    // A name whose backup name ("x" added) is longer than a file name may be
    // is refused where it is chosen, with the reason: every Save after the
    // first would fail making the backup.
    void nameTooLongForItsBackupIsRefused_data()
    {
        // newProgram picks Ctrl+S on an untitled program over Save As on an opened one; refused
        // tells whether a message is expected instead of a write.
        QTest::addColumn<bool>("newProgram");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        // 83 of these make 249 bytes; with "ab.DO4" that is 255 bytes in 89 characters, and the
        // backup's added "x" would make 256.
        const QString walk = QString::fromUtf8("\xe6\xad\xa9"); // three bytes in UTF-8
        // 251 letters plus ".DO4" is 255 bytes; its backup name would be 256.
        QTest::newRow("Save As took a 255-byte name")
            << false << QString(251, u'a') + ".DO4" << true;
        QTest::newRow("Save As took a name that .DO4 made 255 bytes")
            << false << QString(251, u'a') << true;
        QTest::newRow("Save As took 89 characters of 255 bytes")
            << false << walk.repeated(83) + "ab.DO4" << true;
        QTest::newRow("Save on a new program took a 255-byte name")
            << true << QString(251, u'a') << true;
        // 250 letters plus ".DO4" is 254 bytes, so its backup name is 255 and still allowed.
        QTest::newRow("254-byte name saved, and saved again beside its backup")
            << false << QString(250, u'a') + ".DO4" << false;
    }
    void nameTooLongForItsBackupIsRefused()
    {
        QFETCH(bool, newProgram);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QTemporaryDir card;
        const QString path = card.filePath("prog.DO4");
        const QByteArray original = Fixture("every_type.DO4");
        Put(path, original);
        QPointer<DO4Editor> w = newProgram ? NewProgram() : new DO4Editor;
        if (!newProgram)
            w->ShowData(path, original);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PanelControls::Rename(w, 2, QStringLiteral("edited"));
        // The expected file is computed through the document's own extension rule, so rows may
        // type names with or without .DO4.
        const QString chosen = card.filePath(Do4Document::WithProgramExtension(typed));
        {
            MessageAnswers ok(QMessageBox::Ok);
            TypeInSaveAsDialog(card.filePath(typed));
            if (newProgram) {
                PressSave(w);
            } else {
                QApplication::setActiveWindow(w);
                MenuBar1::Get()->Refresh();
                w->FileSaveAs()->trigger();
            }
            if (refused) {
                QTRY_COMPARE(ok.Texts().size(), 1);
                const QString message = ok.Texts().constFirst();
                // The refusal must name the file chosen, say it is too long and give the 255
                // limit.
                QVERIFY2(message.contains(QFileInfo(chosen).fileName())
                        && message.contains("too long") && message.contains("255"),
                    qPrintable(message));
            } else {
                QVERIFY2(ok.Texts().isEmpty(), qPrintable(ok.Texts().join('\n')));
            }
        }
        QStringList files = QDir(card.path()).entryList(QDir::Files);
        // On refusal nothing is written: only the original stays on the card, and the window keeps
        // its earlier file, empty for an untitled program, and its edit.
        if (refused) {
            QCOMPARE(files, QStringList({"prog.DO4"}));
            QCOMPARE(w->File(), newProgram ? QString() : path);
            QVERIFY(w->IsDirty(false));
            delete w;
            return;
        }
        QCOMPARE(w->File(), chosen);
        // A second Save must succeed, leaving the new edit in the file and the first save's
        // content in its backup, which shows the backup name was usable.
        PanelControls::Rename(w, 2, QStringLiteral("again"));
        QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
        QVERIFY(!w->IsDirty(false));
        QVERIFY(Contents(chosen).contains("again"));
        QVERIFY(Contents(Do4Document::BackupPath(chosen)).contains("edited"));
        delete w;
    }

    // Five letters typed into a program three bytes below the reader's limit:
    // the save is refused before anything is written, saying why.
    void saveTooLargeToOpenAgainIsRefused()
    {
        // The header is written back as read: a long one makes a large program
        // of the template's few blocks, whose jumps move with its length.
        const QByteArray head("<medit>\r\n\t<format data=\"1\"/>\r\n\t<note text=\"");
        const QByteArray tail("\"/>\r\n</medit>\r\n");
        // Drops the template's first 40 bytes; head, fill and tail take their place in front of
        // the blocks.
        QByteArray blocks = NewDocumentText().mid(40);
        // Sizes the fill so that head, fill, tail and blocks together come to three bytes below
        // kMaxFileBytes.
        const qsizetype fill
            = Do4Document::kMaxFileBytes - 3 - blocks.size() - head.size() - tail.size();
        // Moves an address by the length added in front of the blocks less the 40 bytes dropped,
        // then writes it back as "0x" and eight hex digits, the form of the literals replaced.
        const auto address = [&](qsizetype at) {
            return QByteArray::number(at + fill + head.size() + tail.size() - 40, 16)
                .rightJustified(8, '0')
                .prepend("0x");
        };
        blocks.replace("0x00000121", address(0x121));
        blocks.replace("0x000000a8", address(0xa8));
        const QByteArray original = head + QByteArray(fill, 'n') + tail + blocks;
        QCOMPARE(original.size(), Do4Document::kMaxFileBytes - 3);
        QTemporaryDir card;
        const QString path = card.filePath("big.DO4");
        const QString backup = card.filePath("bigx.DO4");
        Put(path, original);
        Put(backup, "older");
        const Do4ReadResult read = Do4Document::ReadFile(path);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QPointer<DO4Editor> w = new DO4Editor;
        w->ShowData(path, read.bytes);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The rename below lengthens block 2's name from "POSE 0" by five letters, taking the file
        // from three bytes below the limit to two bytes above it.
        QCOMPARE(w->lbModel()->BlockAt(2)->mNameUTF, QStringLiteral("POSE 0"));
        PanelControls::Rename(w, 2, QStringLiteral("POSE 0abcde"));
        QString message;
        CloseNextMessage(&message);
        QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
        // The message must give the file, the size the save would have, the limit and the reason,
        // and the save must not have touched the program, its backup or the directory, hidden and
        // system entries included.
        QVERIFY2(message.contains("big.DO4") && message.contains("16777218")
                && message.contains("16777216") && message.contains("could not be opened again"),
            qPrintable(message));
        QVERIFY(w->SaveBB()->isEnabled());
        QVERIFY(w->IsDirty(false));
        QCOMPARE(Contents(path), original);
        QCOMPARE(Contents(backup), QByteArray("older"));
        QCOMPARE(QDir(card.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList({"big.DO4", "bigx.DO4"}));
        delete w;
    }

    void longLoadAndSaveShowTheBusyCursor()
    {
        QTemporaryDir card;
        const QString path = card.filePath("prog.DO4");
        const QByteArray original = Fixture("every_type.DO4");
        Put(path, original);
        QPointer<DO4Editor> w = new DO4Editor;
        QList<int> loading;
        // The model is reset while data loads, so each reset records the cursor shape at that
        // moment; connecting before ShowData catches the load.
        connect(w->lbModel(), &QAbstractItemModel::modelReset, this,
            [&loading] { loading.append(CursorShape()); });
        w->ShowData(path, original);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(!loading.isEmpty());
        // Every reset during the load saw the wait cursor, and none remains once the load is over.
        QCOMPARE(loading, QList<int>(loading.size(), Qt::WaitCursor));
        QCOMPARE(CursorShape(), -1);

        PanelControls::Rename(w, 2, QStringLiteral("edited"));
        QVERIFY(w->SaveBB()->isEnabled());
        // The filter is installed after the edit enabled Save, so it records only the change the
        // save itself makes.
        EnabledChangeCursor saving(w->SaveBB());
        QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
        QVERIFY(!w->SaveBB()->isEnabled());
        // Exactly one change, Save going disabled, and it happened under the wait cursor, which is
        // gone once the save returns.
        QCOMPARE(saving.mShapes, QList<int>({Qt::WaitCursor}));
        QCOMPARE(CursorShape(), -1);
        delete w;
    }
};

// QTEST_MAIN builds the application object the widgets need and runs each private slot in turn,
// each _data slot feeding its rows to the test of the same name.
QTEST_MAIN(tst_DO4EditorSave)
#include "tst_DO4EditorSave.moc"
