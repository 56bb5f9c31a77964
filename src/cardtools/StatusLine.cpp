/*
 * A red or plain message label at a fixed rectangle inside the content widget, wrapping its plain
 * text. Show picks the palette from mNormal, sets the text with break points after path separators
 * and keeps the raw text for the tooltip and Message. It then sizes the label's height between its
 * place's height and maxHeight, and grows the window when the label's bottom plus a margin passes
 * the content's height. The constructor saves the starting palette before switching to Problem
 * colours, matching mKind's starting value.
 */
#include "cardtools/StatusLine.h"

#include <QPalette>

#include <algorithm>

namespace {

constexpr int kFontPixels = 11;
constexpr int kBottomMargin = 2;

// Lets a path wrap: a word break is only taken at a blank, so a zero-width
// space follows every separator.
QString Breakable(const QString &text)
{
    QString shown = text;
    // A zero-width space after each separator lets the word wrap break inside a path; only the
    // shown text gets these marks.
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    shown.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
    return shown;
}

} // namespace

StatusLine::StatusLine(QWidget *content, const QString &name, const QRect &place, int maxHeight)
    : QLabel(content)
    , mPlace(place)
    , mMaxHeight(maxHeight)
{
    setObjectName(name);
    setGeometry(place);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    QFont small = font();
    small.setPixelSize(kFontPixels);
    setFont(small);
    mNormal = palette();
    // Starts in Problem colours to match mKind's default, so a first Show of a problem does not
    // reset the palette.
    setPalette(Colours(Kind::Problem));
}

QPalette StatusLine::Colours(Kind kind) const
{
    QPalette colours = mNormal;
    // Only Problem changes a colour, the text colour; Note keeps the saved palette unchanged.
    if (kind == Kind::Problem)
        colours.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    return colours;
}

void StatusLine::Show(const QString &text, Kind kind)
{
    if (kind != mKind)
        setPalette(Colours(kind));
    mKind = kind;
    mMessage = text;
    setText(Breakable(text));
    setToolTip(text);
    // std::clamp needs the place's height to be no more than mMaxHeight. With a height of 14, a
    // maximum of 60 and 40 pixels of wrapped text, the label becomes 40 high; 100 pixels of text
    // is cut to 60.
    const int height = std::clamp(heightForWidth(mPlace.width()), mPlace.height(), mMaxHeight);
    setGeometry(mPlace.x(), mPlace.y(), mPlace.width(), height);
    QWidget *content = parentWidget();
    // For example, y 300, height 40 and margin 2 against content 330 high give 12, so the window
    // grows by 12.
    const int missing = mPlace.y() + height + kBottomMargin - content->height();
    if (missing > 0)
        window()->resize(window()->width(), window()->height() + missing);
}
