#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

#include <functional>

// Pictures read by file name from one folder: each is loaded on its first
// request and held from then on, so every later request gets the same picture
// without touching the disk. A failed load holds nothing and is tried again.
class PictureStore
{
public:
    // `folder` gives the folder to look in at each load; empty means none.
    explicit PictureStore(std::function<QString()> folder);

    QPixmap Get(const QString &fileName);
    void Clear();

private:
    std::function<QString()> mFolder;
    QHash<QString, QPixmap> mHeld;
};

// The program's 27 window pictures, one accessor each, from its "Resources" folder.
class Pictures
{
public:
    // "Resources" beside the executable's folder (a build tree), else
    // share/roru/Resources under the install prefix; empty when neither exists.
    static QString ResourcesFolder();
    // Lets the held pictures go; called before QApplication goes.
    static void Release();

    static QPixmap IMG_3109();
    static QPixmap LED();
    static QPixmap tsb();
    static QPixmap upb();
    static QPixmap dwb();
    static QPixmap roru();
    static QPixmap ziverararezozo();
    static QPixmap hud_close_pressed();
    static QPixmap tbsPlus();
    static QPixmap tbsBack();
    static QPixmap tbsBackD();
    static QPixmap tbsFore();
    static QPixmap tbsForeD();
    static QPixmap tbsTrash();
    static QPixmap tbsTrashD();
    static QPixmap tbsUp();
    static QPixmap tbsUpD();
    static QPixmap tbsDown();
    static QPixmap tbsDownD();
    static QPixmap rbsSave();
    static QPixmap rbsSaveG();
    static QPixmap rbsFolder();
    static QPixmap rbsAutoOrder();
    static QPixmap rbsReorder();
    static QPixmap rbsDbg();
    static QPixmap rbsTbtn();
    static QPixmap rbsFndbtn();

private:
    static QPixmap Load(const char *fileName);
};
