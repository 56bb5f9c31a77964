#pragma once

#include "common/FileAcl.h"

#include <QByteArray>
#include <QList>

#include <sys/types.h>

struct stat;

// Who may open a file, as the kernel judges it, and how open a file a save
// makes may be: the access a file's mode and ACL give, what a user with given
// groups may do under it, the access of a backup that another user than the
// program's owner makes, whether an older backup still fits the program, and
// what a file made anew is given. No file is read or written here.
namespace FileAccess {

using FileAcl::Access;

// The access of a file of status `status` and stored ACL `acl` ("" for none);
// false when the ACL is of a form not known here.
bool Of(const struct stat &status, const QByteArray &acl, Access &access);

// The mode that repeats what the entries give: the group bits are the mask's.
mode_t ModeOf(const Access &access);

// Whether `access` lets `user`, a member of `groups`, do all of `wanted`, as
// the kernel decides it: the owner by their entry; a named user by theirs
// within the mask; a member of a group the entries name by the first such
// entry that has all of `wanted`, within the mask, and not at all when none
// has; anyone else by the others' entry.
bool Lets(const Access &access, uid_t user, const QList<gid_t> &groups, mode_t wanted);

// The access ACL of a backup of `program` that its saver owns (`owner`,
// `group`) where the program's owner or group is another: it lets no one
// but its owner in further than the program did. The program's owner and
// group are named with what they had; every named entry keeps what it had
// within the program's mask, so the mask the owner's entry raises widens
// none; and the backup's own group, which the program never gave anything,
// gets the least the program gave any group or others.
Access BackupAccess(const Access &program, uid_t owner, gid_t group);

// What a backup another user owns would do once it holds the program.
enum class Fit { Fits, ClosedToItsOwner, Wider };
constexpr int kMostGroupsWeighed = 12;

// Whether `backup` lets no one in whom `program` keeps out, but its owner,
// who may read it always and so must be let read the program: weighed for
// each user either names (and one they do not), as a member of each
// combination of the groups they name; the backup's owner as a member of
// its group at least.
Fit BackupFits(const Access &program, const Access &backup);

// The permissions a new file in a folder is given: where the folder has a
// default ACL (`folderDefault`, stored; "" for none), what that gives the
// file's owner, owning group (within its mask) and others, as the mask of
// creation does not apply there; else what `creationMask` leaves.
mode_t NewFileMode(const QByteArray &folderDefault, mode_t creationMask);

// How open a file `saver` makes anew, of the group `newGroup`, may be where
// it stands for a file of `mode` (its owning group's bits what its own ACL
// entry gave), `owner` and `group`: where `newGroup` is another, that group
// gets no more than both the file's group and everyone else got, and a
// set-ID bit for another owner or group is dropped.
unsigned NewFileLimit(unsigned mode, uid_t owner, gid_t group, uid_t saver, gid_t newGroup);

} // namespace FileAccess
