#include "common/FileAccess.h"

#include <QMap>

#include <sys/stat.h>

namespace FileAccess {

using namespace FileAcl;

namespace {

bool HasMask(const Access &access)
{
    for (const AclEntry &entry : access.entries) {
        if (entry.tag == kMaskEntry)
            return true;
    }
    return false;
}

} // namespace

bool Of(const struct stat &status, const QByteArray &acl, Access &access)
{
    access.owner = status.st_uid;
    access.group = status.st_gid;
    access.entries.clear();
    if (!acl.isEmpty())
        return ParseAcl(acl, access.entries);
    const mode_t mode = status.st_mode;
    access.entries = {{kOwnerEntry, (mode >> 6) & 07}, {kOwningGroupEntry, (mode >> 3) & 07},
        {kOthersEntry, mode & 07}};
    return true;
}

mode_t ModeOf(const Access &access)
{
    const mode_t group = access.Rights(HasMask(access) ? kMaskEntry : kOwningGroupEntry);
    return (access.Rights(kOwnerEntry) << 6) | (group << 3) | access.Rights(kOthersEntry);
}

namespace {

// StandIn where an ACL is kept.
Access StandInAcl(const Access &program, uid_t owner, gid_t group)
{
    const mode_t mask = program.Rights(kMaskEntry);
    const mode_t programGroup = program.Rights(kOwningGroupEntry) & mask;
    mode_t least = program.Rights(kOthersEntry) & programGroup;
    QMap<quint32, mode_t> users;
    QMap<quint32, mode_t> groups;
    for (const AclEntry &entry : program.entries) {
        if (entry.tag == kUserEntry && entry.id != owner)
            users.insert(entry.id, entry.rights & mask);
        if (entry.tag == kGroupEntry) {
            groups.insert(entry.id, entry.rights & mask);
            least &= entry.rights & mask;
        }
    }
    if (owner != program.owner)
        users.insert(program.owner, program.Rights(kOwnerEntry));
    mode_t ownGroup = programGroup;
    if (group != program.group) {
        ownGroup = least;
        groups.insert(program.group, groups.value(program.group, 07) & programGroup);
    }
    Access backup {owner, group, {{kOwnerEntry, program.Rights(kOwnerEntry)}}};
    mode_t backupMask = ownGroup;
    for (auto user = users.cbegin(); user != users.cend(); ++user) {
        backup.entries.append({kUserEntry, user.value(), user.key()});
        backupMask |= user.value();
    }
    backup.entries.append({kOwningGroupEntry, ownGroup});
    for (auto named = groups.cbegin(); named != groups.cend(); ++named) {
        backup.entries.append({kGroupEntry, named.value(), named.key()});
        backupMask |= named.value();
    }
    backup.entries.append({kMaskEntry, backupMask});
    // With an empty mask the kernel reads none of the named entries, and
    // those they kept out would fall to others.
    const bool named = !users.isEmpty() || !groups.isEmpty();
    backup.entries.append(
        {kOthersEntry, backupMask == 0 && named ? mode_t(0) : program.Rights(kOthersEntry)});
    return backup;
}

// StandIn where only a mode is kept: whoever may fall into its group or
// others (any user the ACL names but its owner, `read`'s owner, members of
// any group) gets no more there than the least of them had.
Access StandInMode(const Access &read, uid_t owner, gid_t group)
{
    const mode_t mask = read.Rights(kMaskEntry);
    const mode_t readGroup = read.Rights(kOwningGroupEntry) & mask;
    const bool sameGroup = group == read.group;
    // Its group: `read`'s own, or a group whose members may be anyone.
    mode_t ownGroup = sameGroup ? readGroup : readGroup & read.Rights(kOthersEntry);
    // Others: members of `read`'s group too, where that is not its group.
    mode_t others = read.Rights(kOthersEntry) & (sameGroup ? 07 : readGroup);
    if (owner != read.owner) {
        ownGroup &= read.Rights(kOwnerEntry);
        others &= read.Rights(kOwnerEntry);
    }
    for (const AclEntry &entry : read.entries) {
        const mode_t had = entry.rights & mask;
        if (entry.tag == kUserEntry && entry.id != owner) {
            ownGroup &= had;
            others &= had;
        }
        if (entry.tag == kGroupEntry && gid_t(entry.id) != group)
            others &= had;
        if (entry.tag == kGroupEntry && !sameGroup)
            ownGroup &= had;
    }
    return {owner, group,
        {{kOwnerEntry, read.Rights(kOwnerEntry)}, {kOwningGroupEntry, ownGroup},
            {kOthersEntry, others}}};
}

} // namespace

Access StandIn(const Access &read, uid_t owner, gid_t group, bool aclKept)
{
    if (!aclKept)
        return StandInMode(read, owner, group);
    if (owner == read.owner && group == read.group)
        return read;
    return StandInAcl(read, owner, group);
}

NewFile NewFileAccess(const QByteArray &folderDefault, mode_t creationMask)
{
    constexpr mode_t kCreated = 06; // each class's bits of 0666
    NewFile made;
    if (folderDefault.isEmpty()) {
        made.mode = 0666 & ~creationMask;
        return made;
    }
    Access given;
    made.known = ParseAcl(folderDefault, given.entries);
    // The entry that bounds the group class: the mask, else the owning group's.
    const quint16 groupClass = HasMask(given) ? kMaskEntry : kOwningGroupEntry;
    bool extended = false;
    int base = 0;
    for (AclEntry &entry : given.entries) {
        if (entry.tag == kOwnerEntry || entry.tag == groupClass || entry.tag == kOthersEntry)
            entry.rights &= kCreated;
        base += entry.tag == kOwnerEntry || entry.tag == kOwningGroupEntry
            || entry.tag == kOthersEntry;
        extended = extended || entry.tag == kUserEntry || entry.tag == kGroupEntry
            || entry.tag == kMaskEntry;
    }
    // The kernel refuses to make a file where any of the three is missing.
    made.known = made.known && base == 3;
    made.mode = ModeOf(given);
    if (made.known && extended)
        made.acl = given.entries;
    return made;
}

} // namespace FileAccess
