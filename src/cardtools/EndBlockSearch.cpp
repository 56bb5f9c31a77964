#include "cardtools/EndBlockSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The card's programs are small; anything larger is not one of them.
constexpr qint64 kProgramLimit = 64 * 1024 * 1024;

bool IsProgramName(const QString &name)
{
    return name.endsWith(QLatin1String(".DO4"), Qt::CaseInsensitive);
}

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

QFileInfoList Children(const QString &folder)
{
    // Links are not followed: a link back to an ancestor would never end.
    return QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
        QDir::Name | QDir::IgnoreCase);
}

QString SystemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Reads a program whole, or says why not. Only a regular file is read: a
// pipe would block the window in open() and a device could be read without
// end, so the type is checked before opening, and again on what was opened
// (without blocking) in case the name was swapped in between.
QString ReadProgram(const QString &path, QByteArray &program)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(native.constData(), &status) != 0)
        return SystemReason();
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is not a regular file");
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SystemReason();
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return QStringLiteral("it is not a regular file");
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    program = file.read(kProgramLimit + 1);
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    if (program.size() > kProgramLimit)
        return QStringLiteral("larger than a program can be");
    return QString();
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

QStringList EndBlockSearch::FindPrograms(const QString &root)
{
    QStringList programs;
    const QFileInfo rootInfo(root);
    if (!rootInfo.isDir()) {
        if (IsProgramName(rootInfo.fileName()))
            programs.append(rootInfo.filePath());
        return programs;
    }
    // One listing per open folder, with the place reached in it.
    struct Level
    {
        QFileInfoList entries;
        qsizetype next = 0;
    };
    std::vector<Level> stack;
    QSet<QString> entered {rootInfo.canonicalFilePath()};
    stack.push_back({Children(root)});
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.next >= level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const QFileInfo entry = level.entries.at(level.next++);
        if (entry.isDir()) {
            // A folder mounted twice is entered once.
            const QString canonical = entry.canonicalFilePath();
            if (!canonical.isEmpty() && !entered.contains(canonical)) {
                entered.insert(canonical);
                stack.push_back({Children(entry.filePath())});
            }
        } else if (IsProgramName(entry.fileName())) {
            programs.append(entry.filePath());
        }
    }
    return programs;
}

void EndBlockSearch::Start(const QString &root)
{
    mFndFile.clear();
    mFndRes.clear();
    mFndStp = false;
    mFndCnt = 0;
    mTtlCnt = 0;
    if (!root.isEmpty())
        mFndFile = FindPrograms(root);
}

bool EndBlockSearch::Tick()
{
    if (!Pending())
        return false;
    const QString path = mFndFile.takeFirst();
    ++mTtlCnt;
    const QString name = QFileInfo(path).fileName();
    QByteArray program;
    const QString problem = ReadProgram(path, program);
    if (!problem.isEmpty()) {
        mFndRes += QStringLiteral("%1: cannot be read (%2)\n").arg(name, problem);
    } else if (!HasEndBlock(program)) {
        mFndRes += name + QLatin1Char('\n');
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
