#pragma once

#include <QLabel>
#include <QPalette>
#include <QRect>

// The line of a card tool that says why the last action failed or why Save is
// off (in red), or what the last action did. It wraps the whole message, paths
// included (they may break after a separator), taking up to `maxHeight` pixels
// below its place; where the window's content ends above that, the window
// grows to show every line.
class StatusLine : public QLabel
{
public:
    enum class Kind { Problem, Note };

    StatusLine(QWidget *content, const QString &name, const QRect &place, int maxHeight);

    void Show(const QString &text, Kind kind = Kind::Problem);
    Kind Shown() const { return mKind; }
    // The message as given, without the break marks added for wrapping.
    const QString &Message() const { return mMessage; }

private:
    QPalette Colours(Kind kind) const;

    QRect mPlace;
    int mMaxHeight;
    QString mMessage;
    Kind mKind = Kind::Problem;
    QPalette mNormal;
};
