#pragma once

#include <QLabel>

// The line of a card tool that names the file it has loaded: the whole path
// when it fits, else its middle left out; the whole path as its help text.
class FileNameLine : public QLabel
{
public:
    FileNameLine(QWidget *content, const QString &name, const QRect &place);

    // `path` as the loaded file; empty for none.
    void ShowFile(const QString &path);
    const QString &File() const { return mFile; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Elide();

    QString mFile;
};
