/*
 * Shows a list of notices in a label beside a More/Less button, breaking the text itself to the
 * width it has. Refresh joins the notices with blanks and breaks them with Lines. It shows all the
 * lines, or only the first kShortLines ended with an ellipsis, or, once opened, each notice broken
 * on lines of its own. It runs again on SetNotes, on every resize and on each button click. Lines,
 * Break and ShortLines are static and take no state.
 */
#include "shell/NoticeLine.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextLayout>
#include <QToolButton>

namespace {
const QString kMore = QStringLiteral("More");
const QString kLess = QStringLiteral("Less");
const QChar kEllipsis(0x2026);
} // namespace

NoticeLine::NoticeLine(const QString &labelName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(labelName + QStringLiteral("Line"));
    mTextLB = new QLabel(this);
    mTextLB->setObjectName(labelName);
    mTextLB->setTextFormat(Qt::PlainText);
    mTextLB->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mTextLB->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // However long the text, it never widens the window: it is broken into
    // lines of the width it is given.
    mTextLB->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mMoreBB = new QToolButton(this);
    mMoreBB->setObjectName(QStringLiteral("MoreBB"));
    mMoreBB->setText(kMore);
    mMoreBB->hide();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mTextLB, 1);
    layout->addWidget(mMoreBB, 0, Qt::AlignTop);
    connect(mMoreBB, &QToolButton::clicked, this, &NoticeLine::MoreBB_Action);
}

void NoticeLine::SetNotes(const QStringList &notes)
{
    mNotes = notes;
    // New notes always start closed, in their short form.
    mOpen = false;
    // Each notice on a line of its own, however narrow the window.
    mTextLB->setToolTip(notes.join(QLatin1Char('\n')));
    Refresh();
}

NoticeLine::Broken NoticeLine::Break(const QString &text, const QFont &font, int width)
{
    Broken broken;
    broken.text = Lines(text, font, width).join(QLatin1Char('\n'));
    // The height is measured as a word-wrapping label of that width would lay out the broken text.
    broken.height
        = QFontMetrics(font)
              .boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap, broken.text)
              .height();
    return broken;
}

QStringList NoticeLine::Lines(const QString &text, const QFont &font, int width, bool trim)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(width, 1));
        const QString shown = text.mid(line.textStart(), line.textLength());
        // Untrimmed pieces keep their blanks at the line ends, so joining them without separators
        // gives the text back unchanged.
        lines << (trim ? shown.trimmed() : shown);
    }
    layout.endLayout();
    return lines;
}

QStringList NoticeLine::ShortLines(const QString &text, const QFont &font, int width, int count)
{
    QStringList lines = Lines(text, font, width);
    if (lines.size() <= count)
        return lines;
    lines = lines.mid(0, count);
    // The last line shown says that more follows.
    const QFontMetrics metrics(font);
    QString last = lines.constLast() + kEllipsis;
    // Drops the character before the ellipsis until the line fits, keeping the ellipsis. For
    // example, "abcd…" that is too wide becomes "abc…", then "ab…", and at worst "…" alone.
    while (last.size() > 1 && metrics.horizontalAdvance(last) > width)
        last.remove(last.size() - 2, 1);
    lines.last() = last;
    return lines;
}

void NoticeLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Refresh();
}

void NoticeLine::MoreBB_Action()
{
    mOpen = !mOpen;
    Refresh();
}

void NoticeLine::Refresh()
{
    // The button's room is kept free, so showing it never breaks the lines anew.
    const int room = width() - mMoreBB->sizeHint().width() - layout()->spacing();
    const QString text = mNotes.join(QLatin1Char(' '));
    // Example: with kShortLines at 2, text that breaks into 3 lines is cut and the button shows; 2
    // lines are shown whole with no button.
    mCut = Lines(text, mTextLB->font(), room).size() > kShortLines;
    QStringList shown;
    if (!mCut)
        shown = Lines(text, mTextLB->font(), room);
    else if (!mOpen)
        shown = ShortLines(text, mTextLB->font(), room, kShortLines);
    else {
        for (const QString &note : mNotes)
            shown << Lines(note, mTextLB->font(), room);
    }
    const QString joined = shown.join(QLatin1Char('\n'));
    // The label is set only when its text changes, so a resize that leaves the lines as they were
    // does not set it again.
    if (mTextLB->text() != joined)
        mTextLB->setText(joined);
    mMoreBB->setVisible(mCut);
    mMoreBB->setText(mOpen ? kLess : kMore);
}
