/*
 * Loads picture files from the program's resources folder and keeps each one once loaded. On a
 * miss, PictureStore asks its folder function for the folder, loads the file from there, and holds
 * it by file name. Only successful loads are held, so a missing file is tried again on the next
 * call. The Pictures functions share one store whose folder is ResourcesFolder, and Release
 * empties it.
 */
#include "shell/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

PictureStore::PictureStore(std::function<QString()> folder)
    : mFolder(std::move(folder))
{ }

QPixmap PictureStore::Get(const QString &fileName)
{
    const auto held = mHeld.constFind(fileName);
    if (held != mHeld.constEnd())
        return *held;
    // The folder is asked for on every miss, not once, so a folder that appears later is still
    // found.
    const QString folder = mFolder ? mFolder() : QString();
    if (folder.isEmpty())
        return QPixmap();
    QPixmap picture;
    if (!picture.load(QDir(folder).filePath(fileName)))
        return QPixmap();
    // QPixmap is implicitly shared, so the held picture and the returned one share their pixel
    // data.
    mHeld.insert(fileName, picture);
    return picture;
}

void PictureStore::Clear()
{
    mHeld.clear();
}

namespace {
PictureStore &Store()
{
    // Built on first use, with ResourcesFolder as its folder function.
    static PictureStore store(&Pictures::ResourcesFolder);
    return store;
}
} // namespace

QString Pictures::ResourcesFolder()
{
    const QDir exeDir(QCoreApplication::applicationDirPath());
    // Both are relative to the executable's folder and tried in order; the first that is a folder
    // wins, with its path cleaned of "..".
    const QStringList candidates = {
        exeDir.filePath(QStringLiteral("../Resources")),
        exeDir.filePath(QStringLiteral("../share/roru/Resources")),
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    // An empty folder makes every Get return a null pixmap.
    return QString();
}

void Pictures::Release()
{
    // Only the held pictures go; the store stays, and later loads read the files again.
    Store().Clear();
}

QPixmap Pictures::Load(const char *fileName)
{
    return Store().Get(QLatin1String(fileName));
}

// clang-format off
QPixmap Pictures::IMG_3109() { return Load("IMG_3109.png"); }
QPixmap Pictures::LED() { return Load("LED.png"); }
QPixmap Pictures::tsb() { return Load("tsb.png"); }
QPixmap Pictures::upb() { return Load("upb.png"); }
QPixmap Pictures::dwb() { return Load("dwb.png"); }
QPixmap Pictures::roru() { return Load("roru.jpg"); }
QPixmap Pictures::ziverararezozo() { return Load("ziverararezozo.png"); }
QPixmap Pictures::hud_close_pressed() { return Load("hud_close_pressed.png"); }
QPixmap Pictures::tbsPlus() { return Load("tbsPlus.png"); }
QPixmap Pictures::tbsBack() { return Load("tbsBack.png"); }
QPixmap Pictures::tbsBackD() { return Load("tbsBackD.png"); }
QPixmap Pictures::tbsFore() { return Load("tbsFore.png"); }
QPixmap Pictures::tbsForeD() { return Load("tbsForeD.png"); }
QPixmap Pictures::tbsTrash() { return Load("tbsTrash.png"); }
QPixmap Pictures::tbsTrashD() { return Load("tbsTrashD.png"); }
QPixmap Pictures::tbsUp() { return Load("tbsUp.png"); }
QPixmap Pictures::tbsUpD() { return Load("tbsUpD.png"); }
QPixmap Pictures::tbsDown() { return Load("tbsDown.png"); }
QPixmap Pictures::tbsDownD() { return Load("tbsDownD.png"); }
QPixmap Pictures::rbsSave() { return Load("rbsSave.png"); }
QPixmap Pictures::rbsSaveG() { return Load("rbsSaveG.png"); }
QPixmap Pictures::rbsFolder() { return Load("rbsFolder.png"); }
QPixmap Pictures::rbsAutoOrder() { return Load("rbsAutoOrder.png"); }
QPixmap Pictures::rbsReorder() { return Load("rbsReorder.png"); }
QPixmap Pictures::rbsDbg() { return Load("rbsDbg.png"); }
QPixmap Pictures::rbsTbtn() { return Load("rbsTbtn.png"); }
QPixmap Pictures::rbsFndbtn() { return Load("rbsFndbtn.png"); }
// clang-format on
