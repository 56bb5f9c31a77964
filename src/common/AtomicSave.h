#pragma once

#include "common/FileAccess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct stat;

// The one way a file on the card or a preference file is written. Each file
// is first written whole to a short-named temporary file in its own folder,
// open to its owner alone until it has the owner, group, access ACL and
// extended attributes of the file it replaces, and given that file's
// permissions once written (a write clears the set-ID bits), every step and
// every write's byte count checked, then synced; only when every file of the
// save is staged are they renamed over their targets, in the order they were
// added. Until then nothing the user has is touched: on any failure the
// targets stay as they were, the temporary files are removed, and the
// system's reason is kept. (A buffered writer that commits after a failed
// write would leave an empty or cut file behind on a full card, so the writes
// are made and checked here.)
//
// A file whose owner or group the saver cannot give a new file (a member of
// its group, or a user its ACL names, saving another user's file) is not
// replaced, as that would make the saver its owner: its new bytes are written
// into the file itself, which keeps its owner, group, mode, ACL, attributes
// and other links, once its old bytes are safe and synced in a copy (the
// backup staged in the same save, else a private copy beside it, its folder
// synced, that a save which succeeds removes). A write that fails puts the
// old bytes back from that copy. The kernel takes the set-ID bits off a file
// another user writes. A backup is never written in place: its name is
// replaced, or left alone where the saver may not replace it (AddBackup).
class AtomicSave
{
public:
    AtomicSave() = default;
    ~AtomicSave(); // removes whatever temporary files were not committed
    AtomicSave(const AtomicSave &) = delete;
    AtomicSave &operator=(const AtomicSave &) = delete;

    // Whose name a target is. A name the user chose is the file they mean: a
    // link there is written through and stays a link, and a link to nothing
    // is refused. A name the program makes up itself (a backup, a fixed name
    // of an export) is written as that very name: a link there is replaced by
    // the file, and whatever it named stays as it was.
    enum class Name { Chosen, Own };

    // Stages `bytes` for `path`. False, with the file and the reason kept,
    // when the target may not be replaced or the temporary file cannot be
    // written whole; nothing is staged after a failure.
    bool Add(const QString &path, const QByteArray &bytes, Name name = Name::Chosen);
    // Stages a copy of the present content of `source` for `target`, a name
    // of the program's own (a backup made only when the save it belongs to is
    // sure to be written in full). Only a regular file is read, and at most
    // `limit` bytes of it.
    bool AddCopy(const QString &source, const QString &target, qint64 limit);
    // As AddCopy, and the copy gets the owner, group (where the system
    // permits), permissions, access ACL and extended attributes of `source`:
    // a backup holds the same text as the file and is no more open than it.
    // A backup whose owner or group is then not the source's stands for it as
    // FileAccess::StandIn says: it lets no one but its owner do more than the
    // source let them, and the source's owner may read it. An older backup is
    // replaced whatever its mode. Where whatever stands at `target` (a file,
    // or a link of any kind) may not be replaced by the saver (a shared
    // folder with the sticky bit lets only a file's owner, the folder's and
    // the super-user replace it), it is never written into or through: with
    // Held::Refuse the save fails before anything is staged, with
    // Held::Leave the save goes on without a backup; either way HeldBackup()
    // names it.
    enum class Held { Refuse, Leave };
    bool AddBackup(
        const QString &source, const QString &target, qint64 limit, Held held = Held::Refuse);
    // The backup name AddBackup found held by another user, as it was given
    // ("" when none), and that user: "the user <name>", or "the user <ID>"
    // where no name leads to them.
    const QString &HeldBackup() const { return mHeldBackup; }
    QString HeldBackupOwner() const;
    // Replaces every staged target. False when one could not be replaced; the
    // targets before it in order stand replaced (see Written()).
    bool Commit();

    bool ok() const { return mReason.isEmpty(); }
    // The file a failure concerns and the system's reason ("" while none failed).
    const QString &FailedFile() const { return mFailedFile; }
    const QString &Reason() const { return mReason; }
    // The targets replaced by Commit, in order.
    const QStringList &Written() const { return mWritten; }
    // The temporary files that could not be removed after a failure (the
    // folder turned read-only between the write and the rename).
    const QStringList &LeftBehind() const { return mLeftBehind; }
    // "Cannot write <file>: <reason>" ("Cannot read <file>: <reason>" when a
    // copy's source could not be read) for the window's message, naming any
    // temporary file left behind.
    QString Message() const;

    // Told, on the saving thread, between the parts (a mebibyte each) of a
    // file staged, how many bytes the part just written held; a file of one
    // part is not told of. False abandons the save: it fails as Abandoned()
    // says, and no target is touched.
    using Progress = std::function<bool(qint64 bytes)>;
    void SetProgress(Progress progress) { mProgress = std::move(progress); }
    bool Abandoned() const { return mAbandoned; }

    // For a save to the name of a file the window read that has since been
    // moved away or deleted: a target that does not exist when it is staged
    // is made as `limit` says (see FileAccess::Limit), with none of what the
    // folder's default ACL would add but what StandIn gives. Without a limit,
    // a new file gets, once written, what the kernel gives a file made in its
    // folder (FileAccess::NewFileAccess).
    void LimitNewFiles(const FileAccess::Limit &limit) { mNewFileLimit = limit; }

    // One file on its own: "" when written, else the message naming the file
    // and the reason. `newFileLimit` as LimitNewFiles takes it.
    static QString Write(
        const QString &path, const QByteArray &bytes, const FileAccess::Limit &newFileLimit = {});

    // For tests: called on the saving thread before each step a save takes
    // on a temporary file ("owner", "acl", "write", "mode", "rename", and
    // "copy" of a file's old bytes into a private one), before a write in
    // place ("write", on the file itself) and before a folder is synced
    // ("sync-folder", on the folder). A nonzero result fails the "acl" and
    // "mode" steps with that system error, as though the system refused them.
    // Unset in the program.
    using StepSeam = std::function<int(const QString &file, const char *step)>;
    static void SetStepSeam(StepSeam seam);

private:
    struct Staged
    {
        QString path; // as the caller named it
        QString target; // the file replaced
        QString temporary; // "" once there is none to remove
        // A backup's: the canonical path of the file it copies, and its own
        // descriptor, from which a save of that file in place can put it back.
        QString backupOf;
        int fd = -1; // the backup's; the target's for a write in place
        // A write in place: its bytes and the copy of the old ones.
        bool inPlace = false;
        QByteArray bytes;
        int copyFd = -1;
        QString copy; // `temporary` itself where the copy is a private one
    };
    // `protection`, when given, is that of `protectionFile`, whose protection
    // the file takes instead of the target's.
    bool Stage(const QString &path, const QByteArray &bytes, Name name,
        const struct stat *protection, const QString &protectionFile);
    bool FindTarget(const QString &path, Name name, bool backup, QString &target,
        struct stat &existing, bool &exists);
    bool MakeTemporary(const QString &path, const QString &target, int &fd, QString &temporary);
    bool StageInPlace(Staged staged, const struct stat &existing, int temporaryFd);
    static bool MayReplace(const QString &target, const struct stat &existing);
    QString WriteStaged(int fd, const QByteArray &bytes);
    bool WriteInPlace(Staged &staged);
    bool StageCopy(const QString &source, const QString &target, qint64 limit, bool keepSource);
    bool Fail(const QString &file, const QString &reason);
    bool FailStaging(int fd, const QString &temporary, const QString &path, const QString &reason);
    void RemoveStaged();
    void RemoveTemporary(const QString &temporary);
    static void Release(Staged &staged);

    QList<Staged> mStaged;
    QStringList mWritten;
    QString mFailedFile;
    QString mReason;
    bool mReadFailed = false; // the failure was reading a copy's source
    QStringList mLeftBehind;
    QString mLeftBehindReason;
    // After a write in place failed: the copy that holds the old bytes, and
    // why they could not be put back ("" when they were).
    QString mKeptCopy;
    QString mRestoreReason;
    QString mHeldBackup;
    uid_t mHeldOwner = 0;
    Progress mProgress;
    bool mAbandoned = false;
    FileAccess::Limit mNewFileLimit;
};
