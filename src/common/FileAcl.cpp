/*
 * Reads extended attributes and converts an access ACL between its stored bytes and a list of
 * entries. AttributeValue asks for the value's size, then reads it. ParseAcl checks the version
 * and length, then decodes each eight-byte entry. StoredAcl sorts and encodes entries in the same
 * little-endian way, so parsing what it built gives the entries back, with rights cut to three
 * bits.
 */
#include "common/FileAcl.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>

#include <sys/xattr.h>

namespace FileAcl {

bool AttributeValue(const QByteArray &file, const QByteArray &name, QByteArray &value)
{
    for (int tries = 0; tries < kAttributeTries; ++tries) {
        // A null buffer of size zero asks only for the value's size.
        const ssize_t size = ::getxattr(file.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(size);
        const ssize_t read
            = ::getxattr(file.constData(), name.constData(), value.data(), size_t(value.size()));
        // ERANGE here means the value grew after its size was asked, so the size is asked again,
        // at most kAttributeTries times.
        if (read < 0 && errno == ERANGE)
            continue;
        if (read < 0)
            return false;
        // The value may have shrunk between the two calls.
        value.truncate(read);
        return true;
    }
    return false;
}

bool ParseAcl(const QByteArray &stored, QList<AclEntry> &entries)
{
    if (stored.size() < kAclHeader || (stored.size() - kAclHeader) % kAclEntry != 0
        || qFromLittleEndian<quint32>(stored.constData()) != kAclVersion)
        return false;
    for (qsizetype at = kAclHeader; at < stored.size(); at += kAclEntry) {
        const char *entry = stored.constData() + at;
        entries.append(
            {qFromLittleEndian<quint16>(entry), mode_t(qFromLittleEndian<quint16>(entry + 2) & 07),
                qFromLittleEndian<quint32>(entry + 4)});
    }
    return true;
}

QByteArray StoredAcl(QList<AclEntry> entries)
{
    std::sort(entries.begin(), entries.end(), [](const AclEntry &a, const AclEntry &b) {
        return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });
    QByteArray stored(kAclHeader + entries.size() * kAclEntry, '\0');
    qToLittleEndian<quint32>(kAclVersion, stored.data());
    char *entry = stored.data() + kAclHeader;
    for (const AclEntry &kept : std::as_const(entries)) {
        qToLittleEndian<quint16>(kept.tag, entry);
        qToLittleEndian<quint16>(quint16(kept.rights), entry + 2);
        qToLittleEndian<quint32>(kept.id, entry + 4);
        entry += kAclEntry;
    }
    return stored;
}

} // namespace FileAcl
