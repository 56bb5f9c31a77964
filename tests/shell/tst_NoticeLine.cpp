/*
 * Checks NoticeLine, a widget holding a label named by its first argument and a MoreBB tool
 * button. ShortLines is tested directly on texts and widths, and must return at most the asked
 * number of lines, each fitting, ending in an ellipsis when cut. The widget tests place a
 * NoticeLine in a window, wait until it is exposed, and count the lines of the label's text before
 * and after the button is clicked.
 */
#include "shell/NoticeLine.h"

#include "Screenshot.h"

#include <QFontMetrics>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

namespace {

// Three notices that together run well past two 300-pixel lines.
const QString kSaveNote = QStringLiteral(
    "A save adds the two empty lines that end a program, which this file lacks, and writes "
    "every line end as CR LF.");
const QString kJumpNote = QStringLiteral(
    "Block 7 jumps to the address 0x00000007, where no block starts; the jump is kept as it "
    "stands and written back unchanged.");
const QString kBytesNote = QStringLiteral(
    "The card's encoding cannot read the bytes FF FE in the name of block 3; they are kept and "
    "written back as they are.");

// Splits the shown text of the NotesLB label at its line breaks.
QStringList ShownLines(const NoticeLine &line)
{
    return line.findChild<QLabel *>(QStringLiteral("NotesLB"))->text().split(QLatin1Char('\n'));
}

} // namespace

class tst_NoticeLine : public QObject
{
    Q_OBJECT
private slots:
    void shortLinesFitAndSayMoreFollows_data();
    void shortLinesFitAndSayMoreFollows();
    void longNoticesShowTwoLinesAndTheRestOnDemand();
    void shortNoticeNeedsNoButton();
};

void tst_NoticeLine::shortLinesFitAndSayMoreFollows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("cut");
    QTest::newRow("a short text is shown whole") << QStringLiteral("Saved.") << 300 << false;
    QTest::newRow("a long text is cut with an ellipsis")
        << (kSaveNote + ' ' + kJumpNote + ' ' + kBytesNote) << 300 << true;
    // Two hundred x's with no blank: the only way to fit 120 pixels is to break inside the run.
    QTest::newRow("a word longer than the line is broken, not clipped")
        << QString(200, QLatin1Char('x')) << 120 << true;
}

void tst_NoticeLine::shortLinesFitAndSayMoreFollows()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, cut);
    const QFont font;
    const QFontMetrics metrics(font);
    // At most two lines, each no wider than the given width, are asked for.
    const QStringList lines = NoticeLine::ShortLines(text, font, width, 2);
    QVERIFY(!lines.isEmpty() && lines.size() <= 2);
    for (const QString &line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    // A cut text ends its last line with U+2026, the ellipsis; a whole one does not.
    QCOMPARE(lines.constLast().endsWith(QChar(0x2026)), cut);
    // What is shown is the start of the text.
    QString shown = lines.join(QLatin1Char(' '));
    // The ellipsis is chopped, and blanks are removed on both sides, because a line end may take
    // the place of a blank.
    if (cut)
        shown.chop(1);
    QVERIFY2(QString(text).remove(QLatin1Char(' ')).startsWith(shown.remove(QLatin1Char(' '))),
        qPrintable(shown));
}

void tst_NoticeLine::longNoticesShowTwoLinesAndTheRestOnDemand()
{
    QWidget window;
    auto *line = new NoticeLine(QStringLiteral("NotesLB"), &window);
    // At 420 pixels the three notices cannot fit in kShortLines lines, so the button must appear
    // and the line must report itself cut.
    line->setGeometry(0, 0, 420, 200);
    line->SetNotes({kSaveNote, kJumpNote, kBytesNote});
    window.resize(420, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *more = line->findChild<QToolButton *>(QStringLiteral("MoreBB"));
    QVERIFY(more);
    // The button may show only after layout, so its visibility is polled.
    QTRY_VERIFY(more->isVisible());
    QCOMPARE(ShownLines(*line).size(), NoticeLine::kShortLines);
    QVERIFY(line->IsCut());

    // The first click opens the full text.
    QTest::mouseClick(more, Qt::LeftButton);
    const QStringList lines = ShownLines(*line);
    const QString open = lines.join(QLatin1Char(' ')).remove(QLatin1Char(' '));
    // Every notice is there in full, each beginning a line of its own.
    for (const QString &note : {kSaveNote, kJumpNote, kBytesNote}) {
        QVERIFY2(open.contains(QString(note).remove(QLatin1Char(' '))), qPrintable(note));
        // The first three words of each notice must begin some line.
        const QString start = note.section(QLatin1Char(' '), 0, 2);
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                     [&](const QString &l) { return l.startsWith(start); }),
            qPrintable(start));
    }
    QVERIFY(SaveScreenshot(&window, QStringLiteral("NoticeLine_open.png")));

    // A second click folds it back to kShortLines lines.
    QTest::mouseClick(more, Qt::LeftButton);
    QCOMPARE(ShownLines(*line).size(), NoticeLine::kShortLines);
}

void tst_NoticeLine::shortNoticeNeedsNoButton()
{
    QWidget window;
    auto *line = new NoticeLine(QStringLiteral("NotesLB"), &window);
    line->setGeometry(0, 0, 600, 60);
    // Short enough for one line at 600 pixels.
    line->SetNotes({QStringLiteral("One line end is CR alone.")});
    window.resize(600, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(ShownLines(*line), QStringList {QStringLiteral("One line end is CR alone.")});
    // The button exists but stays hidden when nothing is cut.
    QVERIFY(!line->findChild<QToolButton *>(QStringLiteral("MoreBB"))->isVisible());
}

QTEST_MAIN(tst_NoticeLine)
#include "tst_NoticeLine.moc"
