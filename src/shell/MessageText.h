#pragma once

#include <QString>

class QFont;
class QMessageBox;
class QWidget;

// What a message box says, read whole however long a file name in it is. A
// box breaks its text only at blanks, and widens no further than part of the
// screen, so a long name or path, which has no blank, would be cut at its
// right edge. Every box whose text can name a file sets it through here.
namespace MessageText {

// `text` with each run of it between blanks and line ends that is wider than
// `width` in `font` (a long file name or path) broken into lines no wider:
// after a '/' or another break opportunity where it can be, else anywhere.
// The rest is left as it is, for the box to wrap at its blanks.
QString BreakLongRuns(const QString &text, const QFont &font, int width);

// The width the text of `box` is sure to get, whatever else the box holds:
// the box widens at least that far before it wraps its text.
int SureWidth(const QMessageBox *box);

// Sets `text` as the message of `box`, as plain text (a name that looks like
// markup is shown as it is), with its long runs broken. Ctrl+C in the box
// copies the message as given, a long name unbroken.
void Set(QMessageBox *box, const QString &text);

// The message and the informative text `box` was made with, set again as Set
// does.
void Fit(QMessageBox *box);

// The message `box` was given, long names unbroken (its text as shown where
// it was not set through here).
QString Whole(const QMessageBox *box);

// A warning with OK, as QMessageBox::warning shows it, its text fitted.
void Warn(QWidget *parent, const QString &title, const QString &text);

// Whether `file`, a name longer than the one typed in a save dialog (which
// asked only about the name as typed), may be replaced: "<file> already
// exists. Replace it?", with Save and Cancel, Cancel by default.
bool MayReplace(QWidget *parent, const QString &title, const QString &file);

} // namespace MessageText
