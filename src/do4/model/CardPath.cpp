#include "do4/model/CardPath.h"

#include "common/CardFieldText.h"
#include "common/CardText.h"
#include "do4/model/MEditClass.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace CardPath {

static constexpr char16_t kYen = 0x00A5;

QString FindCardRoot(const QString &file)
{
    QString folder = QFileInfo(file).absolutePath();
    for (int level = 1; level <= kMaxLevels; ++level) {
        // A folder that is missing or cannot be looked into counts as one
        // without the file: the search goes on upward.
        if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("STARTUP.XML"))))
            return folder;
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder || QDir(folder).isRoot())
            return QString();
        folder = parent;
    }
    return QString();
}

Result RelativePath(const QString &file)
{
    const QString root = FindCardRoot(file);
    if (root.isEmpty())
        return {QString(),
            QStringLiteral("No folder holding \"STARTUP.XML\" was found within %1 folders above "
                           "the file, so it is not on a robot card.")
                .arg(kMaxLevels)};
    const QStringList parts
        = QDir(root).relativeFilePath(QFileInfo(file).absoluteFilePath()).split(u'/');
    for (const QString &part : parts) {
        const QString problem = CardFieldText::Problem(CardField::EntryName, part);
        if (!problem.isEmpty())
            return {QString(),
                QStringLiteral("The name \"%1\" cannot stand in a card path. %2")
                    .arg(part, problem)};
    }
    const QString cardPath = parts.join(QChar(kYen));
    // Reached through a link, the file may lie outside the card, where no
    // program on the card can name it: what Browse offers must resolve.
    const Result resolved = Resolve(root, cardPath);
    if (!resolved.ok())
        return {QString(),
            QStringLiteral("The file \"%1\" cannot be named from the card. %2")
                .arg(QDir::toNativeSeparators(file), resolved.error)};
    return {cardPath, QString()};
}

Result Resolve(const QString &root, const QString &cardPath)
{
    // The rule every field that takes a card path applies, so that what the
    // editor accepts is exactly what can be looked up here.
    const QString problem = CardFieldText::Problem(CardField::FileName, cardPath);
    if (!problem.isEmpty())
        return {QString(),
            QStringLiteral("The path \"%1\" does not name a file on the card. %2")
                .arg(cardPath, problem)};
    if (root.isEmpty())
        return {QString(), QStringLiteral("The program is not on a robot card.")};
    const QStringList parts = cardPath.split(QChar(kYen));
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QFileInfo target(QDir(root).filePath(parts.join(u'/')));
    if (!target.exists())
        return {QString(), QStringLiteral("\"%1\" was not found on the card.").arg(cardPath)};
    const QString canonical = target.canonicalFilePath();
    const QString inside = canonicalRoot.endsWith(u'/') ? canonicalRoot : canonicalRoot + u'/';
    if (canonicalRoot.isEmpty() || !canonical.startsWith(inside))
        return {QString(), QStringLiteral("\"%1\" lies outside the card.").arg(cardPath)};
    return {canonical, QString()};
}

} // namespace CardPath
