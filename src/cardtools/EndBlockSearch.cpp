#include "cardtools/EndBlockSearch.h"

#include <QDir>
#include <QFile>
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
    // Links are not followed: a link back to an ancestor would never end.
    return QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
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
    QFile file(path);
    QByteArray program;
    QString problem;
    if (!file.open(QIODevice::ReadOnly))
        problem = file.errorString();
    else if (file.size() > kProgramLimit)
        problem = QStringLiteral("larger than a program can be");
    else {
        program = file.readAll();
        if (file.error() != QFileDevice::NoError)
            problem = file.errorString();
    }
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
