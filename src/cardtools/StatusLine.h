#pragma once

#include <QLabel>
#include <QRect>

// The red line of a card tool that says why the last action failed or why
// Save is off. It wraps the whole message, paths included (they may break
// after a separator), taking up to `maxHeight` pixels below its place; where
// the window's content ends above that, the window grows to show every line.
class StatusLine : public QLabel
{
public:
    StatusLine(QWidget *content, const QString &name, const QRect &place, int maxHeight);

    void Show(const QString &text);
    // The message as given, without the break marks added for wrapping.
    const QString &Message() const { return mMessage; }

private:
    QRect mPlace;
    int mMaxHeight;
    QString mMessage;
};
