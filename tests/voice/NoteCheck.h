#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QString>

// A window's note line read as the user sees it: whether its whole text shows
// and what it says, whatever lines it was broken into.
namespace NoteCheck {

// Empty when the label's text, measured as the label lays it out, lies inside
// the label's contents and the label inside every widget up to `window`, so
// nothing of it is cut; else what is cut.
inline QString Cut(const QLabel *label, const QWidget *window)
{
    const QRect contents = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect text = QFontMetrics(label->font()).boundingRect(contents, flags, label->text());
    auto shown = [](const QRect &r) {
        return QStringLiteral("%1x%2 at %3,%4")
            .arg(r.width())
            .arg(r.height())
            .arg(r.x())
            .arg(r.y());
    };
    if (!contents.contains(text))
        return QStringLiteral("the text takes %1, the label's contents are %2")
            .arg(shown(text), shown(contents));
    for (const QWidget *w = label; w != window; w = w->parentWidget()) {
        if (!w->parentWidget())
            return QStringLiteral("the label is not in the window");
        if (!w->parentWidget()->rect().contains(w->geometry()))
            return QStringLiteral("%1 (%2) reaches out of %3 (%4)")
                .arg(w->objectName(), shown(w->geometry()), w->parentWidget()->objectName(),
                    shown(w->parentWidget()->rect()));
    }
    return QString();
}

// The text with every blank and line break taken out, so a text and the lines
// it was broken into compare equal when no character was lost.
inline QString Squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace NoteCheck
