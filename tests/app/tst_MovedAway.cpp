/*
 * Checks that when a file a window read is moved away or deleted, the window asks before saving.
 * The program editor, motion script, start-up settings and character file windows are each
 * checked; Cancel must leave the folder untouched, and Save must write a new file that lets no
 * listed user open it in a way the old file did not. Running as root, each row makes the file and
 * its folder with a set owner, mode and ACL, and records each user's access through MayOpen.
 * Acting as the saver through ActAs, it opens and edits the file, then moves or removes it. It
 * clicks save twice under the same identity, answering Cancel and then Save. Window hides the
 * per-kind file name, starting bytes, controls and check for the edit.
 */
#include "ActAs.h"
#include "ChangedOnDisk.h"
#include "FileProtection.h"
#include "app/QuestionAnswers.h"
#include "app/TestFiles.h"
#include "cardtools/CharacterFile.h"
#include "cardtools/FileDialogAnswer.h"
#include "cardtools/RoruCharWin.h"
#include "cardtools/StartupEditor.h"
#include "cardtools/StartupTemplate.h"
#include "common/CardText.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/PanelControls.h"
#include "do4/model/Do4Document.h"
#include "motion/MotionTestKit.h"
#include "shell/MenuBar1.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The users of a shared machine. The program q is the owner's and its group
// is the team's. Its ACL names carol, whose window saves it, or shuts out
// deny, a member of the team, and the group narrow; then a member of the
// team saves it.
struct User
{
    // Label used both as the key of the before map and in failure messages.
    const char *name;
    uid_t uid;
    gid_t group;
    // Supplementary groups handed to ActAs besides the primary group.
    QList<gid_t> groups;
};

// q is chowned to kOwner:kTeam, and Users lists these ids so their access is measured.
constexpr uid_t kOwner = 1000;
constexpr gid_t kTeam = 1000;
constexpr uid_t kCarol = 4322;
constexpr gid_t kCarolsGroup = 4322;
constexpr uid_t kDeny = 4324;
constexpr gid_t kNarrow = 4330;

const QList<User> &Users()
{
    // Order matters: Carol() and TeamMember() pick entries by index 2 and 1.
    static const QList<User> users {
        {"the owner", kOwner, kTeam, {}},
        {"a team member", 1001, 1001, {kTeam}},
        {"carol", kCarol, kCarolsGroup, {}},
        {"a member of carol's own group", 4323, 4323, {kCarolsGroup}},
        {"deny, a member of the team", kDeny, kDeny, {kTeam}},
        {"a member of narrow", 4325, kNarrow, {}},
        // Named by the folder's default ACL: every new file there lets them in.
        {"anyone else", ActAs::kNobody, ActAs::kNoGroup, {}},
    };
    return users;
}

const User &Carol()
{
    return Users().at(2);
}

const User &TeamMember()
{
    return Users().at(1);
}

// What the kernel lets `user` open the file for: "read", "write", both or "".
QString MayOpen(const QString &path, const User &user)
{
    const QByteArray native = QFile::encodeName(path);
    // Access is tested by opening the file as the user, so the kernel's own check of mode and ACL
    // decides. qFatal stops the whole run if the switch fails, since every result after it would
    // be measured as the wrong user.
    ActAs as(user.uid, user.group, user.groups);
    if (!as.holds())
        qFatal("could not act as %s", user.name);
    QStringList may;
    // Read and write are tried separately, O_NOFOLLOW refuses a symlink at path, and each
    // descriptor is closed at once.
    for (const auto &[flag, name] : {std::pair {O_RDONLY, "read"}, std::pair {O_WRONLY, "write"}}) {
        const int fd = ::open(native.constData(), flag | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            may.append(QLatin1String(name));
            ::close(fd);
        }
    }
    // Read always comes before write, so results compare as plain strings such as "read,write",
    // "write" or "".
    return may.join(QLatin1Char(','));
}

// The file's owner, group, mode and ACL, for a failure's message.
QString Protection(const QString &path)
{
    struct stat status = {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("no file");
    // The mode is printed in octal with the special bits, for example 0660 as "660"; simplified
    // puts the ACL on one line.
    return QStringLiteral("%1:%2 mode %3, ACL %4")
        .arg(status.st_uid)
        .arg(status.st_gid)
        .arg(status.st_mode & 07777, 0, 8)
        .arg(FileProtection::Acl(path).simplified());
}

using TestFiles::Contents;
using TestFiles::Fixture;

enum class Kind { Program, Script, Startup, Character };
enum class Away { Moved, Deleted };

// Drives one of the windows that save a file they read, as its user does.
class Window
{
public:
    // Only records the kind; nothing opens until OpenAndEdit.
    explicit Window(Kind kind)
        : mKind(kind)
    { }
    // Closing in the destructor keeps a failed row from leaving windows open for the next row.
    ~Window() { Close(); }
    // Not copyable, because each copy's destructor would delete the same editor and close the same
    // windows.
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    QString FileName() const
    {
        switch (mKind) {
        case Kind::Program:
            return QStringLiteral("q.DO4");
        case Kind::Script:
            return QStringLiteral("q.txt");
        case Kind::Startup:
            return QStringLiteral("STARTUP.XML");
        case Kind::Character:
            return QStringLiteral("CHAR.LOG");
        }
        return {};
    }

    // Starting contents written as root before the protection is set.
    QByteArray Bytes() const
    {
        switch (mKind) {
        case Kind::Program:
            return Fixture("every_type.DO4");
        case Kind::Script:
            return "TorqueON()";
        case Kind::Startup:
            return CardText::Encode(StartupTemplate()).bytes;
        case Kind::Character:
            return CharacterFile::Bytes(1);
        }
        return {};
    }

    // Reads `path` into the window and changes what it shows.
    void OpenAndEdit(const QString &path)
    {
        switch (mKind) {
        case Kind::Program: {
            // A failed QVERIFY returns only from OpenAndEdit; the caller checks currentTestFailed
            // afterwards.
            const Do4ReadResult read = Do4Document::ReadFile(path);
            QVERIFY2(read.ok(), qPrintable(read.error));
            mProgram = new DO4Editor;
            mProgram->ShowData(path, read.bytes);
            QVERIFY(QTest::qWaitForWindowExposed(mProgram));
            // The rename puts "edited" into the program, and HoldsTheEdit looks for it as a quoted
            // string.
            PanelControls::Rename(mProgram, 2, QStringLiteral("edited"));
            return;
        }
        case Kind::Script: {
            MotionWin *w = MotionWin::Get();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QApplication::setActiveWindow(w);
            w->OpenData(path);
            MotionTestKit::TypeScript(w, QStringLiteral("TorqueOFF()"));
            return;
        }
        case Kind::Startup: {
            StartupEditor *w = StartupEditor::Get();
            // AnswerFileDialog answers the next file dialog with path; seen->shown proves the open
            // went through the dialog.
            const auto seen = AnswerFileDialog(path);
            QTest::mouseClick(Find<QPushButton>(w, "OpenPB"), Qt::LeftButton);
            QVERIFY(seen->shown);
            QLineEdit *name = Find<QLineEdit>(w, "RbNameEf");
            // The name field is emptied and "Roru" typed; HoldsTheEdit looks for that text's
            // encoded bytes.
            name->selectAll();
            QTest::keyClick(name, Qt::Key_Delete);
            QTest::keyClicks(name, QStringLiteral("Roru"));
            return;
        }
        case Kind::Character: {
            RoruCharWin *w = RoruCharWin::Get();
            const auto seen = AnswerFileDialog(path);
            QTest::mouseClick(Find<QPushButton>(w, "PushButton3"), Qt::LeftButton);
            QVERIFY(seen->shown);
            // HoldsTheEdit expects the saved file to equal CharacterFile::Bytes(3) after this
            // choice.
            QTest::mouseClick(Find<QRadioButton>(w, "CharRb(3)"), Qt::LeftButton);
            return;
        }
        }
    }

    // The singleton windows are found again through IfOpen; Find stops the run if one is not open.
    void ClickSave()
    {
        switch (mKind) {
        case Kind::Program:
            QTest::mouseClick(mProgram->SaveBB(), Qt::LeftButton);
            return;
        case Kind::Script:
            QTest::mouseClick(MotionWin::IfOpen()->SaveBB(), Qt::LeftButton);
            return;
        case Kind::Startup:
            QTest::mouseClick(Find<QPushButton>(StartupEditor::IfOpen(), "SavePB"), Qt::LeftButton);
            return;
        case Kind::Character:
            QTest::mouseClick(
                Find<QPushButton>(RoruCharWin::IfOpen(), "PushButton2"), Qt::LeftButton);
            return;
        }
    }

    // Whether the file holds what the window changed.
    bool HoldsTheEdit(const QString &path) const
    {
        // Contents reads the file as root, after ActAs has ended.
        const QByteArray bytes = Contents(path);
        switch (mKind) {
        case Kind::Program:
            return bytes.contains("\"edited\"");
        case Kind::Script:
            return bytes == "TorqueOFF()";
        case Kind::Startup:
            return bytes.contains("0x52,0x6F,0x72,0x75");
        case Kind::Character:
            return bytes == CharacterFile::Bytes(3);
        }
        return false;
    }

private:
    template <typename T>
    static T *Find(QWidget *window, const char *name)
    {
        // A null window counts as a missing control, so qFatal stops the run naming the control.
        T *control = window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
        if (!control)
            qFatal("no control %s", name);
        return control;
    }

    void Close()
    {
        // What a failed row left unsaved is dropped.
        QuestionAnswers discard({QMessageBox::Discard});
        // Deleting a null QPointer does nothing, so kinds with no program editor pass here;
        // QuestionAnswers answers Discard while this function runs.
        delete mProgram;
        if (mKind == Kind::Script)
            MotionTestKit::CloseMotionWindows();
        if (StartupEditor *w = StartupEditor::IfOpen())
            w->close();
        if (RoruCharWin *w = RoruCharWin::IfOpen())
            w->close();
        // Flushes deleteLater so closed windows are really destroyed before the next row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Kind mKind;
    // QPointer turns null if the editor is destroyed elsewhere, so Close never deletes it twice.
    QPointer<DO4Editor> mProgram;
};

} // namespace

// Lets Kind and Away serve as QTest data columns.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Away)

// A file a window read is moved away or deleted behind it: the window's save
// asks before it makes the file anew, and the new file lets in no one the
// file kept out.
class tst_MovedAway : public QObject
{
    Q_OBJECT

    QTemporaryDir mDocuments;

private slots:
    void initTestCase()
    {
        QVERIFY(mDocuments.isValid());
        // The file dialogs, opened as another user, may look in.
        QVERIFY(QFile::setPermissions(mDocuments.path(),
            QFile::permissions(mDocuments.path()) | QFile::ReadOther | QFile::ExeOther));
        MotionTestKit::UseDocuments(mDocuments.path());
    }
    // Releases the MenuBar1 singleton once all rows have run.
    void cleanupTestCase() { MenuBar1::Release(); }

    void saveAsksAndMakesNoWiderFile_data();
    void saveAsksAndMakesNoWiderFile();
};

void tst_MovedAway::saveAsksAndMakesNoWiderFile_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Away>("away");
    QTest::addColumn<bool>("teamFolder"); // the folder hands the team's group down to new files
    // The file's ACL shuts deny and narrow out (a member of the team saves
    // it), else it names carol (who saves it).
    QTest::addColumn<bool>("narrowing");
    // Each kind gets three rows: moved within a team folder, deleted from a folder open to all,
    // and moved with the narrowing ACL.
    const QList<std::pair<const char *, Kind>> kinds {{"program", Kind::Program},
        {"motion script", Kind::Script}, {"start-up settings", Kind::Startup},
        {"character file", Kind::Character}};
    for (const auto &[name, kind] : kinds) {
        QTest::addRow("%s moved away made anew silently and wider open", name)
            << kind << Away::Moved << true << false;
        QTest::addRow("%s deleted made anew silently and wider open", name)
            << kind << Away::Deleted << false << false;
        QTest::addRow("%s moved away made anew open to the users its ACL shut out", name)
            << kind << Away::Moved << true << true;
    }
}

void tst_MovedAway::saveAsksAndMakesNoWiderFile()
{
    QFETCH(Kind, kind);
    QFETCH(Away, away);
    QFETCH(bool, teamFolder);
    QFETCH(bool, narrowing);
    // Switching to another uid needs root, so every row skips otherwise.
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user");
    QTemporaryDir team;
    QVERIFY(team.isValid());
    // Narrowing rows save as the team member, the others as carol; either must have "read,write"
    // before, as checked below.
    const User &saver = narrowing ? TeamMember() : Carol();
    Window window(kind);
    const QString path = team.filePath(window.FileName());
    {
        QFile made(path);
        QVERIFY(made.open(QIODevice::WriteOnly));
        QCOMPARE(made.write(window.Bytes()), window.Bytes().size());
    }
    const QByteArray native = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(team.path());
    // The file becomes the owner's with the team's group, readable and writable by both.
    QVERIFY(chown(native.constData(), kOwner, kTeam) == 0 && chmod(native.constData(), 0660) == 0);
    // With narrowing, --set replaces the whole ACL: deny and the narrow group get nothing, the
    // mask is rw- and others may read. Otherwise carol alone is added with rw-.
    const FileProtection::Run named = narrowing
        ? FileProtection::Tool(QStringLiteral("setfacl"),
            {QStringLiteral("--set"),
                QStringLiteral("u::rw-,u:%1:---,g::rw-,g:%2:---,m::rw-,o::r--")
                    .arg(kDeny)
                    .arg(kNarrow),
                path})
        : FileProtection::SetAcl(path, QStringLiteral("u:%1:rw-").arg(kCarol));
    // File systems without ACL support skip the row rather than fail it.
    if (named.unsupported)
        QSKIP("the file system keeps no ACLs here");
    QVERIFY2(named.problem.isEmpty(), qPrintable(named.problem));
    // The team's own folder, or one open to all.
    QVERIFY(chown(folder.constData(), narrowing ? kOwner : 0, teamFolder ? kTeam : 0) == 0
        && chmod(folder.constData(),
               narrowing        ? 02775
                   : teamFolder ? 02777
                                : 0777)
            == 0);
    // A default ACL (the true argument) lets kNobody read and write any new file made in the
    // folder, something the save must not let through.
    const FileProtection::Run folderDefault
        = FileProtection::SetAcl(team.path(), QStringLiteral("u:%1:rw-").arg(ActAs::kNobody), true);
    QVERIFY2(folderDefault.problem.isEmpty(), qPrintable(folderDefault.problem));

    // Each user's access to the file as read; the final loop allows nothing beyond it.
    QMap<QString, QString> before;
    for (const User &user : Users())
        before.insert(user.name, MayOpen(path, user));
    QCOMPARE(before.value(saver.name), QStringLiteral("read,write"));

    {
        ActAs as(saver.uid, saver.group, saver.groups);
        QVERIFY(as.holds());
        window.OpenAndEdit(path);
    }
    // Failures inside OpenAndEdit returned only from it, so the row stops here.
    if (QTest::currentTestFailed())
        return;
    // Moving renames within the same folder to an archived- name; either way path itself is left
    // free.
    if (away == Away::Moved)
        QVERIFY(QFile::rename(path, team.filePath("archived-" + window.FileName())));
    else
        QVERIFY(QFile::remove(path));
    // Taken after the move or delete and before any save, so Cancel can be checked to change
    // nothing.
    const auto behind = ChangedOnDisk::Snapshot(team.path());

    {
        ActAs as(saver.uid, saver.group, saver.groups);
        QVERIFY(as.holds());
        {
            // Answers the moved-or-deleted question with Cancel and records its text.
            ChangedOnDisk::Answer cancel(QMessageBox::Cancel);
            window.ClickSave();
            QVERIFY2(cancel.Text().startsWith(QDir::toNativeSeparators(path)
                         + QStringLiteral(" was moved or deleted after this window read")),
                qPrintable(cancel.Text()));
        }
        // Cancel must leave the folder exactly as it was, with no file made anew.
        QCOMPARE(ChangedOnDisk::Snapshot(team.path()), behind);
        {
            ChangedOnDisk::Answer save(QMessageBox::Save);
            window.ClickSave();
            // The question must come up again on the second click, this time answered Save.
            QVERIFY(save.Asked());
        }
    }
    QVERIFY(window.HoldsTheEdit(path));
    for (const User &user : Users()) {
        const QString now = MayOpen(path, user);
        const QString was = before.value(user.name);
        // Every access a user has now must have been there before; SkipEmptyParts means "" checks
        // nothing.
        for (const QString &access : now.split(QLatin1Char(','), Qt::SkipEmptyParts))
            QVERIFY2(was.contains(access),
                qPrintable(QStringLiteral("%1 may %2 the new file, not the one read (%3)")
                               .arg(user.name, access, Protection(path))));
    }
    // The saver keeps both read and write on the new file.
    QCOMPARE(MayOpen(path, saver), QStringLiteral("read,write"));
}

// QTEST_MAIN runs every row of the single data-driven test.
QTEST_MAIN(tst_MovedAway)
#include "tst_MovedAway.moc"
