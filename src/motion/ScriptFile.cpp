#include "motion/ScriptFile.h"

#include "common/AtomicSave.h"

#include <QFile>
#include <QFileInfo>

namespace ScriptFile {

ReadResult Read(const QString &path)
{
    ReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("\"%1\" cannot be read: %2").arg(path, file.errorString());
        return result;
    }
    result.text = QString::fromUtf8(file.readAll());
    result.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QString Write(const QString &path, const QString &text)
{
    return AtomicSave::Write(path, text.toUtf8());
}

QString NewRowName(const QString &untitled, int rows)
{
    return untitled + QString::number(rows + 1) + QStringLiteral(".txt");
}

QString Identity(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace ScriptFile
