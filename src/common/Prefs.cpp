#include "common/Common.h"

#include "common/AtomicSave.h"
#include "common/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Common {

namespace {

const QString kHomeDataName = QStringLiteral("HomeData01.txt");
const QString kHartFolderName = QStringLiteral("HartFolder01.txt");
constexpr qint64 kMaxPrefsBytes = 64 * 1024; // both files hold one short line
constexpr int kHomeFieldCount = kServoCount;
// The pose slider's range around its centre: a home angle beyond it would
// become a goal position the servo was never meant to reach.
constexpr int kHomeMin = -1500;
constexpr int kHomeMax = 1500;

QString &DocumentsOverride()
{
    static QString folder;
    return folder;
}

// The first line of a preference file, whatever its line end (CR LF, CR or LF).
// Empty optional when the file is missing or unreadable.
std::optional<QByteArray> ReadFirstLine(const QString &path)
{
    // A pipe or a device by that name would block the start-up.
    const RegularFile::Result read
        = RegularFile::Read(path, kMaxPrefsBytes, RegularFile::Beyond::Cut);
    if (!read.ok())
        return std::nullopt;
    const QByteArray &head = read.bytes;
    const auto end
        = std::find_if(head.begin(), head.end(), [](char c) { return c == '\r' || c == '\n'; });
    return QByteArray(head.constData(), qsizetype(end - head.begin()));
}

bool WriteLine(const QString &fileName, const QByteArray &line, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QString why;
    const QString folder = PrefsFolder(&why);
    if (folder.isEmpty())
        return fail(why);
    const QString problem
        = AtomicSave::Write(QDir(folder).filePath(fileName), line + QByteArray("\n"));
    if (!problem.isEmpty())
        return fail(problem);
    return true;
}

} // namespace

QString DocumentsFolder()
{
    if (!DocumentsOverride().isEmpty())
        return DocumentsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void OverrideDocumentsFolder(const QString &folder)
{
    DocumentsOverride() = folder;
}

QString PrefsFolder(QString *error)
{
    const QString documents = DocumentsFolder();
    if (documents.isEmpty()) {
        if (error)
            *error = QStringLiteral("No Documents folder is known for this user.");
        return QString();
    }
    const QString folder = QDir(documents).filePath(QStringLiteral("TAVELIN/Roru"));
    // Made here rather than with QDir::mkpath, which cannot say why it failed.
    std::error_code failure;
    std::filesystem::create_directories(
        std::filesystem::path(QFile::encodeName(folder).toStdString()), failure);
    if (failure || !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("The folder %1 could not be made: %2.")
                         .arg(QDir::toNativeSeparators(folder),
                             QString::fromLocal8Bit(
                                 failure ? failure.message() : std::string("it is not a folder")));
        return QString();
    }
    return folder;
}

void LoadPrefs()
{
    LoadHomeData();
    LoadHartFolder();
}

void LoadHomeData()
{
    const QString folder = PrefsFolder();
    if (folder.isEmpty())
        return;
    const std::optional<QByteArray> line = ReadFirstLine(QDir(folder).filePath(kHomeDataName));
    if (!line)
        return;
    const QStringList fields = QString::fromLatin1(*line).split(QLatin1Char(','));
    if (fields.size() != kHomeFieldCount)
        return;
    for (int i = 0; i < kHomeFieldCount; ++i)
        G().HomePosition[std::size_t(i)]
            = std::clamp(TextToInt(fields.at(i).trimmed()), kHomeMin, kHomeMax);
}

bool SaveHomeData(QString *error)
{
    QStringList fields;
    for (int angle : G().HomePosition)
        fields << QString::number(angle);
    return WriteLine(kHomeDataName, fields.join(QLatin1Char(',')).toLatin1(), error);
}

QString HomeDataFile()
{
    const QString folder = PrefsFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(kHomeDataName);
}

void LoadHartFolder()
{
    const QString folder = PrefsFolder();
    if (folder.isEmpty())
        return;
    const std::optional<QByteArray> line = ReadFirstLine(QDir(folder).filePath(kHartFolderName));
    if (!line || line->isEmpty())
        return;
    const QString path = QString::fromUtf8(*line);
    // Only a folder can be the card root: the voice player lists its children.
    if (QFileInfo(path).isDir())
        G().HartFolder = path;
}

bool SaveHartFolder(QString *error)
{
    const QString path = G().HartFolder;
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return true;
    if (path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n'))) {
        if (error)
            *error = QStringLiteral("A folder whose name holds a line break cannot be remembered.");
        return false;
    }
    return WriteLine(kHartFolderName, path.toUtf8(), error);
}

} // namespace Common
