#include "cardtools/EndBlockSearch.h"

#include "common/CardText.h"
#include "common/Common.h"
#include "common/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SameLetters(QByteArrayView bytes, QByteArrayView lowerAscii)
{
    for (qsizetype i = 0; i < lowerAscii.size(); ++i) {
        char c = bytes[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerAscii[i])
            return false;
    }
    return true;
}

// The name's bytes: ".DO4" is ASCII and begins with a dot, which is never the
// second byte of a Shift_JIS character, so the test holds for such names too.
bool IsProgramName(QByteArrayView name)
{
    return name.size() >= 4 && SameLetters(name.last(4), ".do4");
}

QString Reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

enum class Kind {
    Other, // passed over in silence: not named as a program
    Program,
    ProgramLink, // read as the file it names
    Folder,
    FolderLink, // not entered, and said so
};

struct Entry
{
    QByteArray name;
    QString shown;
    Kind kind = Kind::Other;
};

// What the entry `name` of the open folder `folder` is, from the type the
// listing gives where it gives one.
Kind Classify(int folder, const char *name, unsigned char type)
{
    struct stat status = {};
    if (type == DT_UNKNOWN && ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
    if (type == DT_DIR)
        return Kind::Folder;
    const bool program = IsProgramName(name);
    if (type != DT_LNK)
        return program ? Kind::Program : Kind::Other;
    if (program)
        return Kind::ProgramLink;
    return ::fstatat(folder, name, &status, 0) == 0 && S_ISDIR(status.st_mode) ? Kind::FolderLink
                                                                               : Kind::Other;
}

using FolderId = std::pair<dev_t, ino_t>;

struct Listing
{
    std::vector<Entry> entries; // by shown name, letter case ignored
    bool opened = false; // false also for a folder entered before
    int error = 0; // why it could not be read, or read to its end
};

// The entries of the folder at `path`, unless it was entered before (a folder
// mounted twice is searched once). A link in its place is followed only for
// the root: below it, a folder swapped for a link since the listing is refused.
Listing List(const QByteArray &path, bool followLink, std::set<FolderId> &entered)
{
    Listing listing;
    const int fd = ::open(path.constData(),
        O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    struct stat status = {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        listing.error = errno;
        if (fd >= 0)
            ::close(fd);
        return listing;
    }
    if (!entered.insert({status.st_dev, status.st_ino}).second) {
        ::close(fd);
        return listing;
    }
    DIR *folder = ::fdopendir(fd);
    if (folder == nullptr) {
        listing.error = errno;
        ::close(fd);
        return listing;
    }
    listing.opened = true;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(folder);
        if (entry == nullptr) {
            listing.error = errno;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        listing.entries.push_back({name, EndBlockSearch::ShownName(name),
            Classify(::dirfd(folder), entry->d_name, entry->d_type)});
    }
    ::closedir(folder);
    std::sort(listing.entries.begin(), listing.entries.end(), [](const Entry &a, const Entry &b) {
        const int order = a.shown.compare(b.shown, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return listing;
}

bool IsLink(const QByteArray &path)
{
    struct stat status = {};
    return ::lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A character that would end or shape a line of the result rather than show:
// C0 and C1 controls (line feed, carriage return, TAB, NEL, ...), the line
// and paragraph separators, and format characters, which show nothing of
// their own yet reorder or hide what follows (a right-to-left override
// reverses the rest of the line; a zero-width space or a byte-order mark
// cannot be seen at all).
bool IsControl(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format
        || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// `bytes` as "\xNN" each, as a name shows a byte that no encoding reads.
void AppendEscaped(QString &shown, const QByteArray &bytes)
{
    for (const char byte : bytes)
        shown += QStringLiteral("\\x")
            + QString::number(static_cast<unsigned char>(byte), 16)
                  .toUpper()
                  .rightJustified(2, u'0');
}

QString FolderNotRead(const QString &shown, int error)
{
    return QStringLiteral("%1: a folder that cannot be read (%2)").arg(shown, Reason(error));
}

} // namespace

bool EndBlockSearch::HasEndBlock(QByteArrayView program)
{
    // `="4" ` holds no letters, so it is found exactly; ` type` is checked before it.
    static constexpr QByteArrayView kTail = R"(="4" )";
    static constexpr QByteArrayView kHead = " type";
    for (qsizetype at = program.indexOf(kTail, kHead.size()); at >= 0;
         at = program.indexOf(kTail, at + 1)) {
        if (SameLetters(program.sliced(at - kHead.size(), kHead.size()), kHead))
            return true;
    }
    return false;
}

QString EndBlockSearch::ShownName(const QByteArray &name)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(name);
    const bool isUtf8 = !utf8.hasError();
    const QString read = isUtf8 ? text : CardText::Decode(name);
    QString shown;
    for (qsizetype at = 0; at < read.size();) {
        // A character past U+FFFF (a tag character is a format character) is
        // a surrogate pair, and only the pair tells what it is.
        const bool pair = read.at(at).isHighSurrogate() && at + 1 < read.size()
            && read.at(at + 1).isLowSurrogate();
        const QStringView c = QStringView(read).sliced(at, pair ? 2 : 1);
        at += c.size();
        if (!isUtf8 && CardText::IsUndecodable(c.front()))
            AppendEscaped(shown, QByteArray(1, static_cast<char>(c.front().unicode() - 0xDC00)));
        else if (IsControl(pair ? QChar::surrogateToUcs4(c[0], c[1]) : c.front().unicode()))
            AppendEscaped(shown, isUtf8 ? c.toUtf8() : CardText::Encode(c.toString()).bytes);
        else
            shown += c;
    }
    return shown;
}

EndBlockSearch::Found EndBlockSearch::FindPrograms(const QString &root)
{
    Found found;
    QByteArray native = QFile::encodeName(root);
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    struct stat status = {};
    if (::stat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        const QByteArray name = native.mid(native.lastIndexOf('/') + 1);
        const QString shown = ShownName(name);
        if (IsProgramName(name))
            found.programs.append({native, shown, shown, IsLink(native)});
        return found;
    }
    // One listing per open folder, with the place reached in it; `shown` is
    // the folder's path from the root.
    struct Level
    {
        QByteArray path;
        QString shown;
        std::vector<Entry> entries;
        size_t next = 0;
    };
    std::vector<Level> stack;
    std::set<FolderId> entered;
    const auto enter
        = [&](const QByteArray &path, const QString &shown, const QString &named, bool followLink) {
              Listing listing = List(path, followLink, entered);
              if (listing.error != 0)
                  found.passedOver.append(FolderNotRead(named, listing.error));
              if (listing.opened)
                  stack.push_back({path, shown, std::move(listing.entries)});
          };
    enter(native, QString(), ShownName(QFile::encodeName(QDir::toNativeSeparators(root))), true);
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.next >= level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const Entry entry = level.entries[level.next++];
        const QByteArray path = level.path + (level.path.endsWith('/') ? "" : "/") + entry.name;
        const QString shown
            = level.shown.isEmpty() ? entry.shown : level.shown + u'/' + entry.shown;
        switch (entry.kind) {
        case Kind::Folder:
            enter(path, shown, shown, false);
            break;
        case Kind::FolderLink:
            // Never entered: what it names may lie off the card or above it,
            // and a folder on the card is searched at its own place.
            found.passedOver.append(QStringLiteral("%1: a link to a folder, not searched "
                                                   "(links are not followed, so the search stays "
                                                   "on the card and reads no folder twice)")
                                        .arg(shown));
            break;
        case Kind::Program:
        case Kind::ProgramLink:
            found.programs.append({path, entry.shown, shown, entry.kind == Kind::ProgramLink});
            break;
        case Kind::Other:
            break;
        }
    }
    return found;
}

void EndBlockSearch::Start(const QString &root)
{
    mFndFile.clear();
    mFndRes.clear();
    mFndStp = false;
    mFndCnt = 0;
    mTtlCnt = 0;
    if (root.isEmpty())
        return;
    Found found = FindPrograms(root);
    mFndFile = std::move(found.programs);
    for (const QString &line : std::as_const(found.passedOver))
        mFndRes += line + QLatin1Char('\n');
}

bool EndBlockSearch::Tick()
{
    if (!Pending())
        return false;
    const Program program = mFndFile.takeFirst();
    ++mTtlCnt;
    // The editor's own limit, so that every program listed can be opened.
    const RegularFile::Result read
        = RegularFile::ReadNative(program.path, Common::kMaxProgramBytes);
    if (read.problem == RegularFile::Problem::TooLarge) {
        mFndRes += QStringLiteral("%1: too large for a DO4 program (the limit is %2 MiB)\n")
                       .arg(program.shownPath)
                       .arg(Common::kMaxProgramBytes / (1024 * 1024));
    } else if (!read.ok()) {
        // A link says so: the reason (a loop, a folder, nothing at its end)
        // concerns what it names.
        const QString what = program.link ? QStringLiteral("a link that cannot be read")
                                          : QStringLiteral("cannot be read");
        mFndRes += QStringLiteral("%1: %2 (%3)\n").arg(program.shownPath, what, read.reason);
    } else if (!HasEndBlock(read.bytes)) {
        mFndRes += program.name + QLatin1Char('\n');
        ++mFndCnt;
    }
    return Pending();
}

QString EndBlockSearch::ProgressText() const
{
    return QStringLiteral("%1/%2").arg(mFndCnt).arg(mTtlCnt);
}

QString EndBlockSearch::ResultText() const
{
    return mFndRes + ProgressText();
}
