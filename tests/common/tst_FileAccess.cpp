/*
 * Tests two calculations of file rights in FileAccess without touching a file. StandIn gives the
 * Access for a replacement file from the one read, its new owner and group, and whether the file
 * system keeps ACLs. NewFileAccess gives the rights a new file gets from its folder's stored
 * default ACL and the creation mask. Rights are written in setfacl's short form: AccessOf parses
 * such text into an Access and Text writes one back sorted by tag and id, so expected and actual
 * entries compare as plain strings whatever order they were produced in.
 */
#include "common/FileAccess.h"

#include <QtTest>

#include <algorithm>

#include <sys/stat.h>

using FileAcl::Access;
using FileAcl::AclEntry;

// The rules of who may open a file, each weighed without a file: what the
// kernel lets a user do under an access, how open a backup another user
// makes is, what a new file is given.
class tst_FileAccess : public QObject
{
    Q_OBJECT

private slots:
    void standInLetsNoOneFurther_data();
    void standInLetsNoOneFurther();
    void newFileMode_data();
    void newFileMode();
};

namespace {

struct Tag
{
    const char *text;
    quint16 tag;
};
// The first prefix an entry starts with wins, so "u::" must stay before "u:" and "g::" before
// "g:": otherwise "u::rw-" would be read as a named user with no id.
constexpr Tag kTags[] = {{"u::", FileAcl::kOwnerEntry}, {"u:", FileAcl::kUserEntry},
    {"g::", FileAcl::kOwningGroupEntry}, {"g:", FileAcl::kGroupEntry}, {"m::", FileAcl::kMaskEntry},
    {"o::", FileAcl::kOthersEntry}};

// An access written as setfacl takes it: "u::rw-,u:4321:r--,g::r--,m::rw-,o::---".
Access AccessOf(uid_t owner, gid_t group, const QString &text)
{
    Access access {owner, group, {}};
    for (const QString &entry : text.split(QLatin1Char(','))) {
        // The rights are taken as the last three characters, e.g. "u:4321:r--" gives "r--" and so
        // the bits 04.
        const QString rights = entry.right(3);
        const mode_t bits = (rights[0] == 'r' ? 04 : 0) | (rights[1] == 'w' ? 02 : 0)
            | (rights[2] == 'x' ? 01 : 0);
        // An entry matching no prefix is dropped without notice.
        for (const Tag &tag : kTags) {
            if (!entry.startsWith(QLatin1String(tag.text)))
                continue;
            // What lies between the prefix and the rights: "u:4321:r--" leaves "4321:", whose
            // separator is then chopped to give "4321", while "u::rw-" leaves nothing and so gets
            // kNoId.
            QString id = entry.mid(qstrlen(tag.text)).chopped(3);
            id.chop(id.endsWith(QLatin1Char(':')) ? 1 : 0);
            access.entries.append(
                {tag.tag, bits, id.isEmpty() ? FileAcl::kNoId : quint32(id.toUInt())});
            break;
        }
    }
    return access;
}

// The entries in the same form, in the order the file system keeps them.
QString Text(const Access &access)
{
    QList<AclEntry> entries = access.entries;
    // Sorting by tag, then by id, makes the text independent of the order the entries were built
    // in.
    std::sort(entries.begin(), entries.end(), [](const AclEntry &a, const AclEntry &b) {
        return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });
    QStringList shown;
    for (const AclEntry &entry : std::as_const(entries)) {
        QString text;
        for (const Tag &tag : kTags) {
            if (tag.tag == entry.tag)
                text = QLatin1String(tag.text);
        }
        // A named entry gets its id and a colon after the prefix, e.g. "u:" + "4321:" + "r--".
        if (entry.id != FileAcl::kNoId)
            text += QString::number(entry.id) + QLatin1Char(':');
        text += QLatin1Char(entry.rights & 04 ? 'r' : '-');
        text += QLatin1Char(entry.rights & 02 ? 'w' : '-');
        text += QLatin1Char(entry.rights & 01 ? 'x' : '-');
        shown.append(text);
    }
    return shown.join(QLatin1Char(','));
}

} // namespace

// Each row reads a file of owner 1000 and group 1000 and expects the entries of the replacement
// made for the given owner and group, with or without ACL support.
void tst_FileAccess::standInLetsNoOneFurther_data()
{
    // The file read is 1000's, of the group 1000.
    QTest::addColumn<QString>("read");
    QTest::addColumn<uint>("owner"); // the file made for it
    QTest::addColumn<uint>("group");
    QTest::addColumn<bool>("aclKept");
    QTest::addColumn<QString>("made");
    // The replacement's owner 65534 loses its named entry, while 1000, the read file's owner and
    // group, keep their rights as named entries and the owning group gets none.
    QTest::newRow("user the ACL names: the program's owner and group lost")
        << "u::rw-,u:4321:r--,u:65534:rw-,g::r--,m::rw-,o::---" << 65534u << 65534u << true
        << "u::rw-,u:1000:rw-,u:4321:r--,g::---,g:1000:r--,m::rw-,o::---";
    QTest::newRow("member of the group: the program's owner lost")
        << "u::rw-,u:4321:r--,g::rw-,m::rw-,o::r--" << 65534u << 1000u << true
        << "u::rw-,u:1000:rw-,u:4321:r--,g::rw-,m::rw-,o::r--";
    QTest::newRow("mask narrower than a named group's entry widened by the owner's")
        << "u::rw-,u:65534:r--,g::r--,g:2000:rw-,m::r--,o::---" << 65534u << 65534u << true
        << "u::rw-,u:1000:rw-,g::---,g:1000:r--,g:2000:r--,m::rw-,o::---";
    QTest::newRow("file made anew by a member lost the entries that narrowed")
        << "u::rw-,u:4324:---,g::rw-,g:4330:---,m::rw-,o::r--" << 1001u << 1000u << true
        << "u::rw-,u:1000:rw-,u:4324:---,g::rw-,g:4330:---,m::rw-,o::r--";
    QTest::newRow("file of the same owner and group changed")
        << "u::rw-,u:4324:---,g::rw-,m::rw-,o::r--" << 1000u << 1000u << true
        << "u::rw-,u:4324:---,g::rw-,m::rw-,o::r--";
    QTest::newRow("empty mask let those the entries kept out in as others")
        << "u::rw-,u:4321:---,g::---,g:2000:---,m::---,o::r--" << 1000u << 65534u << true
        << "u::rw-,u:4321:---,g::---,g:1000:---,g:2000:---,m::---,o::---";
    // Where the file system keeps no ACL.
    QTest::newRow("without ACLs a member's backup its saver's alone")
        << "u::rw-,g::rw-,o::r--" << 65534u << 1000u << false << "u::rw-,g::rw-,o::r--";
    QTest::newRow("without ACLs the saver's group let in as the program's")
        << "u::rw-,g::rw-,o::r--" << 65534u << 65534u << false << "u::rw-,g::r--,o::r--";
    QTest::newRow("without ACLs the group shut out let in as others")
        << "u::rw-,g::---,o::r--" << 65534u << 65534u << false << "u::rw-,g::---,o::---";
    // Without ACLs nothing can keep 4324 and 4330 out by name, so group and others lose all
    // rights.
    QTest::newRow("without ACLs the entries that narrowed lost")
        << "u::rw-,u:4324:---,g::rw-,g:4330:---,m::rw-,o::r--" << 1001u << 1000u << false
        << "u::rw-,g::---,o::---";
    QTest::newRow("without ACLs the owner's own file widened for a named user")
        << "u::rw-,u:4321:---,g::r--,m::r--,o::r--" << 1000u << 1000u << false
        << "u::rw-,g::---,o::---";
}

void tst_FileAccess::standInLetsNoOneFurther()
{
    QFETCH(QString, read);
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(bool, aclKept);
    QFETCH(QString, made);
    const Access standIn
        = FileAccess::StandIn(AccessOf(1000, 1000, read), uid_t(owner), gid_t(group), aclKept);
    QCOMPARE(standIn.owner, uid_t(owner));
    QCOMPARE(standIn.group, gid_t(group));
    QCOMPARE(Text(standIn), made);
}

void tst_FileAccess::newFileMode_data()
{
    QTest::addColumn<QString>("folderDefault"); // "" for none
    QTest::addColumn<uint>("mask"); // of creation
    QTest::addColumn<QString>("acl"); // the new file's; "" none; "?" the default is not known
    QTest::addColumn<uint>("mode");
    // Without a default the mode is 0666 less the mask: 0666 & ~022 gives 0644, and 0666 & ~077
    // gives 0600.
    QTest::newRow("no default: the mask of creation applies") << "" << 022u << "" << 0644u;
    QTest::newRow("no default: a private mask of creation applies") << "" << 077u << "" << 0600u;
    QTest::newRow("default keeping others out overruled by the mask of creation")
        << "u::rw-,g::r--,o::---" << 022u << "" << 0640u;
    QTest::newRow("default of execute bits given to a file")
        << "u::rwx,g::r-x,o::---" << 022u << "" << 0640u;
    // With a default present, the mask of creation does not narrow the mode further: 077 still
    // gives 0664 from g::rw- and o::r--.
    QTest::newRow("default opening the group narrowed by a private mask of creation")
        << "u::rw-,g::rw-,o::r--" << 077u << "" << 0664u;
    QTest::newRow("named user held to reading by the mask of creation")
        << "u::rw-,u:2001:rw-,g::r--,m::rw-,o::---" << 022u
        << "u::rw-,u:2001:rw-,g::r--,m::rw-,o::---" << 0660u;
    // Only the owner's, the mask's and others' rights lose execute; the named entries and the
    // owning group keep theirs, and the mode's middle digit shows the mask, rw- as 6.
    QTest::newRow("named entries kept whole, their mask narrowed to 0666 alone")
        << "u::rwx,u:2001:rwx,g::r-x,g:3001:rw-,m::rwx,o::r-x" << 077u
        << "u::rw-,u:2001:rwx,g::r-x,g:3001:rw-,m::rw-,o::r--" << 0664u;
    QTest::newRow("mask narrower than a named entry kept as it is")
        << "u::rw-,u:2001:rw-,g::rw-,m::r--,o::---" << 022u
        << "u::rw-,u:2001:rw-,g::rw-,m::r--,o::---" << 0640u;
    // The group digit of the mode is the mask's r--, 4, not the owning group's rw-.
    QTest::newRow("mask without named entries kept, holding the owning group to it")
        << "u::rw-,g::rw-,m::r--,o::r--" << 022u << "u::rw-,g::rw-,m::r--,o::r--" << 0644u;
    QTest::newRow("default without an entry for others not taken as known")
        << "u::rw-,u:2001:rw-,g::r--,m::rw-" << 022u << "?" << 0u;
}

void tst_FileAccess::newFileMode()
{
    QFETCH(QString, folderDefault);
    QFETCH(uint, mask);
    QFETCH(QString, acl);
    QFETCH(uint, mode);
    // No default is passed as an empty byte array; otherwise the parsed entries are stored through
    // StoredAcl, and the owner and group of 0 given to AccessOf go unused.
    const QByteArray stored = folderDefault.isEmpty()
        ? QByteArray()
        : FileAcl::StoredAcl(AccessOf(0, 0, folderDefault).entries);
    const FileAccess::NewFile made = FileAccess::NewFileAccess(stored, mode_t(mask));
    // A result that is not known has no acl or mode worth comparing.
    QCOMPARE(made.known, acl != "?");
    if (!made.known)
        return;
    // An expected "" matches a result with no entries, since Text of an empty list is empty.
    QCOMPARE(Text({0, 0, made.acl}), acl);
    // Compared as octal text, so a failure shows e.g. 640 against 644.
    QCOMPARE(QString::number(made.mode, 8), QString::number(mode, 8));
}

QTEST_GUILESS_MAIN(tst_FileAccess)
#include "tst_FileAccess.moc"
