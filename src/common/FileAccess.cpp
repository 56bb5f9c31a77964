#include "common/FileAccess.h"

#include <QMap>

#include <sys/stat.h>

namespace FileAccess {

using namespace FileAcl;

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
    bool masked = false;
    for (const AclEntry &entry : access.entries)
        masked = masked || entry.tag == kMaskEntry;
    const mode_t group = access.Rights(masked ? kMaskEntry : kOwningGroupEntry);
    return (access.Rights(kOwnerEntry) << 6) | (group << 3) | access.Rights(kOthersEntry);
}

bool Lets(const Access &access, uid_t user, const QList<gid_t> &groups, mode_t wanted)
{
    const mode_t mask = access.Rights(kMaskEntry);
    bool member = false;
    for (const AclEntry &entry : access.entries) {
        const bool all = (entry.rights & wanted) == wanted;
        if (entry.tag == kOwnerEntry && user == access.owner)
            return all;
        if (entry.tag == kUserEntry && entry.id == user)
            return (entry.rights & mask & wanted) == wanted;
        const bool groupEntry = entry.tag == kOwningGroupEntry || entry.tag == kGroupEntry;
        if (groupEntry
            && groups.contains(entry.tag == kOwningGroupEntry ? access.group : gid_t(entry.id))) {
            member = true;
            if (all)
                return (entry.rights & mask & wanted) == wanted;
        }
        if (entry.tag == kOthersEntry)
            return !member && all;
    }
    return false;
}

Access BackupAccess(const Access &program, uid_t owner, gid_t group)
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
    backup.entries.append({kOthersEntry, program.Rights(kOthersEntry)});
    return backup;
}

Fit BackupFits(const Access &program, const Access &backup)
{
    QList<uid_t> users {program.owner};
    QList<gid_t> groups {program.group};
    for (const Access *access : {&program, &backup}) {
        if (!users.contains(access->owner))
            users.append(access->owner);
        if (!groups.contains(access->group))
            groups.append(access->group);
        for (const AclEntry &entry : access->entries) {
            if (entry.tag == kUserEntry && !users.contains(uid_t(entry.id)))
                users.append(uid_t(entry.id));
            if (entry.tag == kGroupEntry && !groups.contains(gid_t(entry.id)))
                groups.append(gid_t(entry.id));
        }
    }
    uid_t stranger = 0x7FFFFFFE;
    while (users.contains(stranger))
        --stranger;
    users.append(stranger);
    if (groups.size() > kMostGroupsWeighed)
        return Fit::Wider;
    bool closed = false;
    bool wider = false;
    for (quint32 chosen = 0; chosen < (1U << groups.size()); ++chosen) {
        QList<gid_t> member;
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (chosen & (1U << i))
                member.append(groups[i]);
        }
        for (const uid_t user : std::as_const(users)) {
            if (user == backup.owner) {
                closed
                    = closed || (member.contains(backup.group) && !Lets(program, user, member, 04));
                continue;
            }
            for (const mode_t wanted : {mode_t(04), mode_t(02), mode_t(06)})
                wider = wider
                    || (Lets(backup, user, member, wanted) && !Lets(program, user, member, wanted));
        }
    }
    return closed ? Fit::ClosedToItsOwner : wider ? Fit::Wider : Fit::Fits;
}

mode_t NewFileMode(const QByteArray &folderDefault, mode_t creationMask)
{
    constexpr mode_t kNewFile = 0666;
    Access given;
    if (folderDefault.isEmpty() || !ParseAcl(folderDefault, given.entries))
        return kNewFile & ~creationMask;
    const mode_t group = given.Rights(kOwningGroupEntry) & given.Rights(kMaskEntry);
    return ((given.Rights(kOwnerEntry) << 6) | (group << 3) | given.Rights(kOthersEntry))
        & kNewFile;
}

unsigned NewFileLimit(unsigned mode, uid_t owner, gid_t group, uid_t saver, gid_t newGroup)
{
    unsigned limit = mode;
    if (saver != owner)
        limit &= ~unsigned(S_ISUID);
    if (newGroup != group)
        limit = (limit & ~unsigned(S_ISGID | 070)) | ((limit & (limit >> 3) & 07) << 3);
    return limit;
}

} // namespace FileAccess
