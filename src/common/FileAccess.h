#pragma once

#include "common/FileAcl.h"

#include <QByteArray>
#include <QList>

#include <sys/types.h>

struct stat;

// How open a file a save makes may be: the access a file's mode and ACL
// give, the access of a file the saver makes that stands for a file read (a
// backup of another user's program, a file made anew for one moved away), and
// what a new file is given. No file is read or written here, and no user
// database is asked.
namespace FileAccess {

using FileAcl::Access;

// The access of a file of status `status` and stored ACL `acl` ("" for none);
// false when the ACL is of a form not known here.
bool Of(const struct stat &status, const QByteArray &acl, Access &access);

// The mode that repeats what the entries give: the group bits are the mask's.
mode_t ModeOf(const Access &access);

// Who a file the saver makes in place of `read` may let in, where it belongs
// to `owner` and `group` (as far as the system let the saver give it those
// of `read`): a backup of another user's program, or a file made anew at the
// name of one moved away. It lets no one but its owner do more than `read`
// let them. Where `aclKept`, `read`'s owner and group are named with what
// they had, every named entry keeps what it had within `read`'s mask (so an
// entry that narrows stays, and the mask the owner's entry raises widens
// none), and its own group, where not `read`'s, gets the least `read` gave
// any group or others. Where no ACL can be kept, its mode alone says it:
// each of its group and others gets the most that every user who may fall
// there had under `read`, so it is its owner's alone where nothing else can
// be said.
Access StandIn(const Access &read, uid_t owner, gid_t group, bool aclKept);

// How a file a save makes anew at the name of a file a window read is made:
// it stands for that file (StandIn), given that file's owner and group as far
// as the saver may, and where they are not, the access StandIn makes. Made
// empty (the default), the new file is a new file of its folder.
struct Limit
{
    static Limit StandingFor(uid_t owner, gid_t group, unsigned mode, const QByteArray &acl)
    {
        Limit limit;
        limit.standsFor = true;
        limit.owner = owner;
        limit.group = group;
        limit.mode = mode & 07777;
        limit.acl = acl;
        return limit;
    }

    bool standsFor = false; // the owner, group, mode and ACL of the file read follow
    uid_t owner = 0;
    gid_t group = 0;
    unsigned mode = 0; // permission and set-ID bits
    QByteArray acl; // its access ACL, stored; "" for none
};

// What a file made anew in a folder is given, as the kernel gives a file
// made there with open(O_CREAT, 0666): where the folder has a default ACL
// (`folderDefault`, stored; "" for none), that ACL with its owner's, mask's
// (the owning group's where it has no mask) and others' entries each narrowed
// to the bits of 0666, the mask of creation not applying, and the mode that
// repeats those three; where the ACL holds only the entries of a mode, that
// mode alone. Without one, what `creationMask` leaves of 0666.
struct NewFile
{
    QList<FileAcl::AclEntry> acl; // its access ACL; empty where its mode says all
    mode_t mode = 0;
    bool known = true; // false where the folder's default ACL is of a form not known here
};
NewFile NewFileAccess(const QByteArray &folderDefault, mode_t creationMask);

} // namespace FileAccess
