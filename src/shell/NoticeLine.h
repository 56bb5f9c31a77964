#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

class QLabel;
class QToolButton;

// Notices that stay readable at any window width: their first lines are
// shown, the last of them cut with "…" when more follows, and a button opens
// them all in place, one below the other (and closes them again).
class NoticeLine : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kShortLines = 2;

    // `labelName` names the text label, so a window's tests and screenshots find it.
    explicit NoticeLine(const QString &labelName, QWidget *parent = nullptr);

    void SetNotes(const QStringList &notes);
    QStringList Notes() const { return mNotes; }
    // Whether the short form leaves part of the text out.
    bool IsCut() const { return mCut; }

    // `text` broken into lines no wider than `width` in `font`, at blanks
    // where it can be, each line trimmed unless `trim` is false (a name cut
    // into pieces keeps every character).
    static QStringList Lines(const QString &text, const QFont &font, int width, bool trim = true);
    // Those lines one below the other, for a word-wrapping label as wide as
    // `width`, and the height they take there.
    struct Broken
    {
        QString text;
        int height = 0;
    };
    static Broken Break(const QString &text, const QFont &font, int width);
    // The first `count` of those lines, the last one ending in "…" when text
    // is left out.
    static QStringList ShortLines(const QString &text, const QFont &font, int width, int count);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void MoreBB_Action();
    void Refresh();

    QStringList mNotes;
    bool mOpen = false;
    bool mCut = false;
    QLabel *mTextLB = nullptr;
    QToolButton *mMoreBB = nullptr;
};
