#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

// Extended attributes, and the access ACL as the file system stores it in
// one, read and built without a library of the system's: the save keeps a
// file's ACL on its replacement and builds the ACL of a file that stands for
// another, and a window's stamp keeps the ACL of the file it read.
namespace FileAcl {

// The access ACL is kept by the file system as this extended attribute: a
// copy of the attributes copies the users and groups it names as well.
constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr int kAttributeTries = 4; // an attribute that keeps growing while read is left out

// The value of the attribute `name` of `file` (its path in the system's
// bytes); false when it has none or it could not be read.
bool AttributeValue(const QByteArray &file, const QByteArray &name, QByteArray &value);

// An access ACL in its stored form: a version, then entries of tag,
// permissions and ID, sorted by tag and then ID.
constexpr quint32 kAclVersion = 2;
constexpr quint16 kOwnerEntry = 0x01;
constexpr quint16 kUserEntry = 0x02;
constexpr quint16 kOwningGroupEntry = 0x04;
constexpr quint16 kGroupEntry = 0x08;
constexpr quint16 kMaskEntry = 0x10;
constexpr quint16 kOthersEntry = 0x20;
constexpr quint32 kNoId = 0xFFFFFFFF;
constexpr qsizetype kAclHeader = 4;
constexpr qsizetype kAclEntry = 8;

struct AclEntry
{
    quint16 tag = 0;
    mode_t rights = 0;
    quint32 id = kNoId;
};

// Who a file lets in: its owner, its owning group and the entries of its
// access ACL (a file without one has the three of its mode).
struct Access
{
    uid_t owner = 0;
    gid_t group = 0;
    QList<AclEntry> entries;

    mode_t Rights(quint16 tag) const
    {
        for (const AclEntry &entry : entries) {
            if (entry.tag == tag)
                return entry.rights;
        }
        return tag == kMaskEntry ? 07 : 0;
    }
};

// The entries of a stored ACL; false when it is of a form not known here.
bool ParseAcl(const QByteArray &stored, QList<AclEntry> &entries);
// The stored form of `entries`, sorted as the file system keeps them.
QByteArray StoredAcl(QList<AclEntry> entries);

} // namespace FileAcl
