#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

// Window pictures go to one folder inside the build folder that CTest names,
// never beside the sources; without that folder nothing is written and the
// test fails.
inline QString ScreenshotPath(const QString &fileName)
{
    const QString build = qEnvironmentVariable("RORU_BUILD_DIR");
    if (build.isEmpty())
        return QString();
    const QString folder = QDir(build).filePath(QStringLiteral("screenshots"));
    if (!QDir().mkpath(folder))
        return QString();
    return QDir(folder).filePath(fileName);
}

inline bool SaveScreenshot(const QImage &image, const QString &fileName)
{
    const QString path = ScreenshotPath(fileName);
    return !path.isEmpty() && image.save(path);
}

inline bool SaveScreenshot(QWidget *window, const QString &fileName)
{
    return SaveScreenshot(window->grab().toImage(), fileName);
}
