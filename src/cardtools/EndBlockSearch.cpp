#include "cardtools/EndBlockSearch.h"

#include "common/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <vector>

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
    return QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDir::Name | QDir::IgnoreCase);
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
        if (entry.isSymLink()) {
            // A link is read as the program it names, never entered as a
            // folder: a link back to an ancestor would never end.
            if (IsProgramName(entry.fileName()))
                programs.append(entry.filePath());
        } else if (entry.isDir()) {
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
    const RegularFile::Result read = RegularFile::Read(path, kProgramLimit);
    if (!read.ok()) {
        // A link says so: the reason (a loop, a folder, nothing at its end)
        // concerns what it names.
        const QString what = QFileInfo(path).isSymLink()
            ? QStringLiteral("a link that cannot be read")
            : QStringLiteral("cannot be read");
        mFndRes += QStringLiteral("%1: %2 (%3)\n").arg(name, what, read.reason);
    } else if (!HasEndBlock(read.bytes)) {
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
