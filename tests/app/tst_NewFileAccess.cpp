#include "ActAs.h"
#include "FileProtection.h"
#include "SharedFile.h"
#include "app/QuestionAnswers.h"
#include "app/TestFiles.h"
#include "cardtools/FileDialogAnswer.h"
#include "common/AtomicSave.h"
#include "do4/editor/DO4Editor.h"
#include "do4/model/Do4Document.h"
#include "shell/MenuBar1.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The users of a shared machine, by number alone: the kernel needs no names
// to judge who may open a file, and a number taken by someone else on the
// machine changes nothing in a private temporary folder.
struct User
{
    const char *name;
    uid_t uid;
    gid_t group;
    QList<gid_t> groups;
};

constexpr gid_t kTeam = 6100; // the folder's group
constexpr uid_t kSaver = 6101; // whose own group is 6101 too
constexpr uid_t kCoworker = 6102; // the user the folders' default ACLs name
constexpr gid_t kNamedGroup = 6110; // the group they name

const QList<User> &Users()
{
    static const QList<User> users {
        {"the owner", kSaver, kSaver, {}},
        {"the user the ACL names", kCoworker, kCoworker, {}},
        // The saver's group owns a new file, or the team's in a folder that hands its own down.
        {"a member of the owning group", 6103, 6103, {kSaver, kTeam}},
        {"a member of the group the ACL names", 6104, 6104, {kNamedGroup}},
        {"an outsider", 6105, 6105, {}},
    };
    return users;
}

// What the kernel lets `user` open the file for ("rw", "r-", "-w" or "--").
QString MayOpen(const QString &path, const User &user)
{
    return SharedFile::MayOpen(path, user.uid, QList<gid_t> {user.group} + user.groups);
}

// The file's owner, group and mode, its access ACL as getfacl shows it, and
// whether it holds one at all (a mode alone shows as the three entries).
QString Protection(const QString &path)
{
    struct stat status = {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("no file");
    const bool stored = FileProtection::Attribute(path, FileAcl::kAccessAcl) != "<none>";
    return QStringLiteral("%1:%2 mode %3, %4ACL %5")
        .arg(status.st_uid)
        .arg(status.st_gid)
        .arg(status.st_mode & 07777, 0, 8)
        .arg(stored ? QString() : QStringLiteral("no stored "))
        .arg(FileProtection::Acl(path).simplified());
}

// The mask of creation of the whole process, for one row.
class CreationMask
{
public:
    explicit CreationMask(mode_t mask)
        : mBefore(umask(mask))
    { }
    ~CreationMask() { umask(mBefore); }
    CreationMask(const CreationMask &) = delete;
    CreationMask &operator=(const CreationMask &) = delete;

private:
    mode_t mBefore;
};

} // namespace

// A file saved under a new name lets each user do exactly what a file the
// same user makes in that folder with open(O_CREAT, 0666) lets them: the
// folder's default ACL where it has one, the mask of creation where not.
class tst_NewFileAccess : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { MenuBar1::Release(); }

    void newFileAsTheKernelMakesOne_data();
    void newFileAsTheKernelMakesOne();

private:
    void SaveAsInProgramEditor(const QString &read, const QString &path);
};

void tst_NewFileAccess::newFileAsTheKernelMakesOne_data()
{
    QTest::addColumn<QString>("folderDefault"); // for `setfacl -d --set`; "" none
    QTest::addColumn<uint>("mask"); // of creation
    QTest::addColumn<bool>("handsDownGroup"); // the folder has its set-group-ID bit
    QTest::addColumn<bool>("window"); // saved through the program editor's Save As
    QTest::newRow("no default: the mask of creation applies") << "" << 022u << false << false;
    QTest::newRow("no default: a private mask of creation applies") << "" << 077u << false << false;
    QTest::newRow("default keeping others out overruled by the mask of creation")
        << "u::rw-,g::r--,o::---" << 022u << false << false;
    QTest::newRow("coworker held to reading and others let read by the mask of creation")
        << "u::rw-,u:6102:rw-,g::r--,m::rw-,o::---" << 022u << false << false;
    QTest::newRow("team shut out by a private mask of creation")
        << "u::rw-,g::rw-,o::r--" << 077u << false << false;
    QTest::newRow("named user and group with execute bits shut out by a private mask of creation")
        << "u::rwx,u:6102:rwx,g::r-x,g:6110:rw-,m::rwx,o::r-x" << 077u << false << false;
    QTest::newRow("mask narrower than the named entries, others let read by the mask of creation")
        << "u::rw-,u:6102:rw-,g::rw-,g:6110:rw-,m::r--,o::---" << 022u << false << false;
    QTest::newRow("default of a mode's three entries narrowed by a private mask of creation")
        << "u::rwx,g::r-x,o::r-x" << 077u << false << false;
    QTest::newRow("folder handing its group down, held to reading by the mask of creation")
        << "u::rw-,g::rw-,g:6110:r--,m::rw-,o::---" << 022u << true << false;
    QTest::newRow("folder handing its group down without a default") << "" << 002u << true << false;
    QTest::newRow("Save As: coworker held to reading and others let read by the mask of creation")
        << "u::rw-,u:6102:rw-,g::r--,m::rw-,o::---" << 022u << false << true;
    QTest::newRow("Save As: team shut out by a private mask of creation")
        << "u::rw-,g::rw-,o::r--" << 077u << true << true;
}

void tst_NewFileAccess::newFileAsTheKernelMakesOne()
{
    QFETCH(QString, folderDefault);
    QFETCH(uint, mask);
    QFETCH(bool, handsDownGroup);
    QFETCH(bool, window);
    if (geteuid() != 0)
        QSKIP("only the super-user may act as another user");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The users look in; only the shared folder takes their files.
    QCOMPARE(chmod(QFile::encodeName(root.path()).constData(), 0755), 0);
    const QString shared = root.filePath(QStringLiteral("team"));
    const QByteArray folder = QFile::encodeName(shared);
    QCOMPARE(mkdir(folder.constData(), 0700), 0);
    QCOMPARE(chown(folder.constData(), 0, kTeam), 0);
    QCOMPARE(chmod(folder.constData(), handsDownGroup ? 02777 : 0777), 0);
    if (!folderDefault.isEmpty()) {
        const FileProtection::Run set = FileProtection::Tool(QStringLiteral("setfacl"),
            {QStringLiteral("-d"), QStringLiteral("--set"), folderDefault, shared});
        if (set.unsupported)
            QSKIP("the file system keeps no ACLs here");
        QVERIFY2(set.problem.isEmpty(), qPrintable(set.problem));
    }
    const QByteArray program = TestFiles::Fixture(QStringLiteral("every_type.DO4"));
    const QString read = WriteTestFile(root, QStringLiteral("prog.DO4"), program);
    const QString saved = QDir(shared).filePath(QStringLiteral("first.DO4"));
    const QString touched = QDir(shared).filePath(QStringLiteral("touched.DO4"));
    QString message;
    {
        const CreationMask creation(mask);
        {
            ActAs as(kSaver, kSaver);
            QVERIFY(as.holds());
            if (window)
                SaveAsInProgramEditor(read, saved);
            else
                message = AtomicSave::Write(saved, program);
            const int fd = ::open(QFile::encodeName(touched).constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
    }
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(message, QString());
    QVERIFY(Do4Document::ReadFile(saved).ok());
    QCOMPARE(Protection(saved), Protection(touched));
    QCOMPARE(FileProtection::Attribute(saved, FileAcl::kAccessAcl),
        FileProtection::Attribute(touched, FileAcl::kAccessAcl));
    for (const User &user : Users())
        QVERIFY2(MayOpen(saved, user) == MayOpen(touched, user),
            qPrintable(QStringLiteral("%1 may open the saved file for \"%2\", one made there for "
                                      "\"%3\" (%4; %5)")
                           .arg(user.name, MayOpen(saved, user), MayOpen(touched, user),
                               Protection(saved), Protection(touched))));
}

// Reads `read` into a program editor and saves it as `path` through Save As,
// the file dialog answered as its user answers it.
void tst_NewFileAccess::SaveAsInProgramEditor(const QString &read, const QString &path)
{
    const Do4ReadResult opened = Do4Document::ReadFile(read);
    QVERIFY2(opened.ok(), qPrintable(opened.error));
    QPointer<DO4Editor> w = new DO4Editor;
    w->ShowData(read, opened.bytes);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    {
        // A failed save shows its message, which this takes and closes.
        QuestionAnswers messages({QMessageBox::Ok});
        const auto seen = AnswerFileDialog(path);
        QApplication::setActiveWindow(w);
        MenuBar1::Get()->Refresh();
        w->FileSaveAs()->trigger();
        QVERIFY(seen->shown);
        QVERIFY2(messages.Asked().isEmpty(), qPrintable(messages.Asked().value(0).text));
    }
    QCOMPARE(w->File(), path);
    delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(tst_NewFileAccess)
#include "tst_NewFileAccess.moc"
