#include "cardtools/FileNameLine.h"

#include <QDir>
#include <QFontMetrics>

FileNameLine::FileNameLine(QWidget *content, const QString &name, const QRect &place)
    : QLabel(content)
{
    setObjectName(name);
    setGeometry(place);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
}

void FileNameLine::ShowFile(const QString &path)
{
    mFile = path;
    setToolTip(QDir::toNativeSeparators(path));
    Elide();
}

void FileNameLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void FileNameLine::Elide()
{
    // The file's own name is at the end and matters most, so the folders give way.
    setText(fontMetrics().elidedText(QDir::toNativeSeparators(mFile), Qt::ElideMiddle, width()));
}
