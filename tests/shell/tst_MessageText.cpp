/*
 * Checks that message texts naming very long file names stay readable. MessageText::BreakLongRuns
 * is tested on its own for which runs it breaks, and MessageText::Fit for keeping markup as plain
 * text. longNamesReadWhole brings up four real boxes, from a sound Play failure, a program open
 * failure, the changed-on-disk question and the unsaved-work question, each naming a file of 255
 * UTF-8 bytes. A BoxWatch timer started before the box finds it once shown, checks it with Unread,
 * saves a screenshot and rejects it so the code that raised it can return. Editors opened for a
 * row are kept in mWins and deleted in cleanup after every row.
 */
#include "shell/MessageText.h"

#include "Screenshot.h"
#include "app/DO4Documents.h"
#include "common/Common.h"
#include "common/FileStamp.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/ui/BlockListModel.h"
#include "do4/model/MEditClass.h"
#include "shell/ChangedFileQuestion.h"
#include "shell/UnsavedWork.h"
#include "voice/NoteCheck.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

namespace {

// A file name of 255 bytes, the most a name may have: `letter` repeated,
// filled up with ASCII, and an extension.
QString NameOf255Bytes(const QString &letter, const QString &extension)
{
    // Room is 255 bytes less the dot and the extension in UTF-8; "wav" leaves 251.
    const int room = 255 - 1 - int(extension.toUtf8().size());
    // Whole copies of the letter that fit: the three-byte U+97F3 fits 83 times in 251, using 249
    // bytes.
    const int letters = room / int(letter.toUtf8().size());
    // The 2 bytes left over are filled with one-byte 'n', so the total comes to exactly 255.
    const int rest = room - letters * int(letter.toUtf8().size());
    const QString name
        = letter.repeated(letters) + QString(rest, QLatin1Char('n')) + QLatin1Char('.') + extension;
    Q_ASSERT(name.toUtf8().size() == 255);
    return name;
}

void Write(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are made first; any failure to write aborts the whole run, since
    // later steps depend on the file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray Fixture(const QString &name)
{
    // Fixtures are read from the folder RORU_DO4_FIXTURES names at build time; a missing one
    // aborts the run.
    QFile file(QStringLiteral(RORU_DO4_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return file.readAll();
}

// What was found wrong with a message box as shown; empty when it reads whole.
QString Unread(QMessageBox *box, const QString &name)
{
    // Both the main and the informative label of the box are checked, found by Qt's internal
    // object names; an absent or empty label is skipped.
    for (const char *labelName : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        const auto *label = box->findChild<QLabel *>(QLatin1String(labelName));
        if (!label || label->text().isEmpty())
            continue;
        // A non-empty result from NoteCheck::Cut is taken as the problem, prefixed with the
        // label's object name.
        const QString cut = NoteCheck::Cut(label, box);
        if (!cut.isEmpty())
            return QStringLiteral("%1: %2").arg(QLatin1String(labelName), cut);
    }
    const QString text = box->text();
    // Line breaks are taken out first, since a long name may be broken across lines; the name must
    // still be there whole once they are gone.
    if (!QString(text).remove(QLatin1Char('\n')).contains(name))
        return QStringLiteral("the name is not in the text: ") + text;
    // The whole frame, not just the inner area, must fit the available geometry of the box's own
    // screen.
    const QRect screen = box->screen()->availableGeometry();
    if (!screen.contains(box->frameGeometry()))
        return QStringLiteral("the box (%1 wide at %2) is not inside the screen (%3 wide)")
            .arg(box->frameGeometry().width())
            .arg(box->frameGeometry().x())
            .arg(screen.width());
    // Copied, the message holds the name whole.
    QGuiApplication::clipboard()->clear();
    // Ctrl+C only reaches the box when it is the active window, so the test waits for that before
    // pressing.
    QApplication::setActiveWindow(box);
    if (!QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }))
        return QStringLiteral("the box never became the active window");
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    // The clipboard was cleared just before, so a name found here came from this copy.
    if (!QGuiApplication::clipboard()->text().contains(name))
        return QStringLiteral("the copy does not hold the name whole: ")
            + QGuiApplication::clipboard()->text();
    return QString();
}

// Looks at the first message box that comes up, modal or not, once it is
// shown, then closes it.
class BoxWatch
{
public:
    BoxWatch(const QString &name, const QString &picture)
    {
        // Polls every 5 ms; a modal box runs its own event loop, in which the timer still fires
        // and can find and close it.
        mPoll.setInterval(5);
        QObject::connect(&mPoll, &QTimer::timeout, [this, name, picture] {
            // Only the first box is examined; later ticks return at once.
            if (mSeen)
                return;
            QMessageBox *box = nullptr;
            // If several boxes are visible, the last one in the top-level list is taken.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *shown = qobject_cast<QMessageBox *>(top); shown && shown->isVisible())
                    box = shown;
            if (!box)
                return;
            mSeen = true;
            mText = box->text();
            mProblem = Unread(box, name);
            // The box's text is added to any problem, so a failure shows what was displayed.
            if (!mProblem.isEmpty())
                mProblem += QStringLiteral(" in the box %1: %2").arg(box->objectName(), mText);
            if (!SaveScreenshot(box, picture))
                mProblem += QStringLiteral(" (no screenshot)");
            // Rejecting closes the box and ends a modal exec, so the call that raised it returns.
            box->reject();
        });
        mPoll.start();
    }

    bool Seen() const { return mSeen; }
    QString Problem() const { return mProblem; }
    QString Text() const { return mText; }

private:
    // Owned by the watch, so polling ends when the watch goes out of scope at the end of the test
    // function.
    QTimer mPoll;
    bool mSeen = false;
    QString mProblem;
    QString mText;
};

} // namespace

class tst_MessageText : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Guarded pointers: a window that was deleted elsewhere reads as null in cleanup.
    QList<QPointer<QWidget>> mWins;

    // Loads the file's bytes into a new, shown editor and makes it active; the window is recorded
    // for cleanup.
    DO4Editor *OpenEditor(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("no %s", qPrintable(file));
        auto *w = new DO4Editor;
        w->ShowData(file, f.readAll());
        w->show();
        mWins.append(w);
        QApplication::setActiveWindow(w);
        return w;
    }

    // Brings up the row's box.
    void Provoke(const QString &box, const QString &name)
    {
        const QString card = mDir.filePath(QStringLiteral("card"));
        // Writes a file under the long name that is not a sound, points the first Play block of
        // the fixture at it, and clicks then double-clicks that block's third column.
        if (box == QLatin1String("sound window Play failure")) {
            Write(card + QStringLiteral("/voice/") + name, "not a sound");
            DO4Editor *w = OpenEditor(card + QStringLiteral("/prog.DO4"));
            int play = 0;
            while (w->lbModel()->BlockAt(play)->mType != MEditClass::kTypePlay)
                ++play;
            w->lbModel()->BlockAt(play)->mExecFile = QString::fromUtf8("voice¥") + name;
            QTableView *list = w->lb();
            const QModelIndex cell = list->model()->index(play, 2);
            // Scrolled into view first, so the cell's rectangle is on screen and the clicks land
            // on it.
            list->scrollTo(cell);
            const QPoint at = list->visualRect(cell).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else if (box == QLatin1String("program open failure")) {
            const QString path = mDir.filePath(name);
            // Any earlier file is removed so mkfifo can make a named pipe under the long name,
            // which OpenDO4File is then given.
            QFile::remove(path);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            OpenDO4File(path);
        } else if (box == QLatin1String("changed-on-disk question")) {
            const QString path = mDir.filePath(name);
            Write(path, "as read");
            // The stamp is taken between two writes, so the file on disk no longer matches it;
            // with the question rejected, MaySave is expected to return false.
            const FileStamp stamp = FileStamp::Take(path);
            Write(path, "written by another program meanwhile");
            QWidget parent;
            parent.setWindowTitle(name);
            parent.show();
            QVERIFY(!ChangedFileQuestion::MaySave(&parent, stamp, path));
        } else if (box == QLatin1String("unsaved-work question")) {
            QWidget parent;
            parent.show();
            const QString question
                = QStringLiteral("Do you want to save the changes to \"%1\"?").arg(name);
            // The callback given returns true, yet with the box rejected AskToSave is still
            // expected to return false.
            QVERIFY(!UnsavedWork::AskToSave(&parent, question, [] { return true; }));
        } else {
            QFAIL("no such box");
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        // Reset before Init, so state from other tests does not carry into the boxes.
        Common::ResetGlobals();
        Common::InitGlobals();
        // card holds a STARTUP.XML and, as prog.DO4, the every_type.DO4 fixture that the sound row
        // opens.
        Write(mDir.filePath(QStringLiteral("card/STARTUP.XML")), "x");
        Write(mDir.filePath(QStringLiteral("card/prog.DO4")), Fixture("every_type.DO4"));
    }

    void cleanup()
    {
        // Windows still alive are deleted after every row, so the next row starts with no editor
        // open.
        for (const QPointer<QWidget> &w : std::as_const(mWins))
            if (w) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                delete w.data();
            }
        mWins.clear();
    }

    void runsBrokenWhereTooWide_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("broken");
        // A 255-byte name of ASCII n with .wav, far wider than the 300-pixel line used below.
        const QString name = NameOf255Bytes(QStringLiteral("n"), QStringLiteral("wav"));
        QTest::newRow("a short text is left as it is")
            << QStringLiteral("The file \"a.wav\" cannot be played.") << false;
        // Sixty four-letter words joined by blanks wrap at the blanks, so no run needs breaking.
        QTest::newRow("words wrap at their blanks, not broken")
            << QStringLiteral("word ").repeated(60).trimmed() << false;
        QTest::newRow("a long name between words")
            << QStringLiteral("The sound \"%1\" cannot be played. It is no sound.").arg(name)
            << true;
        QTest::newRow("a long path on a line of its own")
            << QStringLiteral("Its path is:\n\n/media/card/voice/%1").arg(name) << true;
        QTest::newRow("a name of wide letters")
            << QStringLiteral("Cannot open %1")
                   .arg(NameOf255Bytes(QString::fromUtf8("\u97f3"), QStringLiteral("DO4")))
            << true;
        QTest::newRow("a quoted name ending a question")
            << QStringLiteral("Do you want to save the changes to \"%1\"?")
                   .arg(NameOf255Bytes(QStringLiteral("p"), QStringLiteral("DO4")))
            << true;
        QTest::newRow("two names") << QStringLiteral("%1 replaces %2").arg(name, name) << true;
    }

    // Only a run too wide for the line is broken, into lines no wider, and
    // no character is lost or added but the line breaks.
    void runsBrokenWhereTooWide()
    {
        QFETCH(QString, text);
        QFETCH(bool, broken);
        const QFont font;
        // The default font and 300 pixels serve both for breaking and for measuring.
        const int width = 300;
        const QString shown = MessageText::BreakLongRuns(text, font, width);
        // Only line breaks may be added: with every newline removed, both texts must be equal.
        QCOMPARE(QString(shown).remove(QLatin1Char('\n')), QString(text).remove(QLatin1Char('\n')));
        // The text must change exactly in the rows marked broken.
        QCOMPARE(shown != text, broken);
        const QFontMetrics metrics(font);
        // Every blank-separated run of every line must fit the width.
        for (const QString &line : shown.split(QLatin1Char('\n')))
            for (const QString &run : line.split(QLatin1Char(' ')))
                QVERIFY2(metrics.horizontalAdvance(run) <= width, qPrintable(run));
    }

    void longNamesReadWhole_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("name");
        const QString wav = NameOf255Bytes(QStringLiteral("n"), QStringLiteral("wav"));
        const QString program = NameOf255Bytes(QStringLiteral("p"), QStringLiteral("DO4"));
        QTest::newRow("sound window Play failure") << "sound window Play failure" << wav;
        QTest::newRow("sound window Play failure, wide letters")
            << "sound window Play failure"
            << NameOf255Bytes(QString::fromUtf8("\u97f3"), QStringLiteral("wav"));
        QTest::newRow("program open failure") << "program open failure" << program;
        QTest::newRow("changed-on-disk question")
            << "changed-on-disk question"
            << NameOf255Bytes(QStringLiteral("c"), QStringLiteral("txt"));
        QTest::newRow("unsaved-work question") << "unsaved-work question" << program;
    }

    // Every box that names a file shows a name of 255 bytes whole, inside the
    // screen, and Ctrl+C copies it unbroken.
    void longNamesReadWhole()
    {
        QFETCH(QString, box);
        QFETCH(QString, name);
        // The screenshot is named after the data tag, with each run of non-word characters made a
        // dash: "sound window Play failure, wide letters" gives
        // MessageBox-sound-window-Play-failure-wide-letters.png.
        const QString picture = QStringLiteral("MessageBox-%1.png")
                                    .arg(QString::fromUtf8(QTest::currentDataTag())
                                             .replace(QRegularExpression(QStringLiteral("\\W+")),
                                                 QStringLiteral("-")));
        // The watch starts polling before the box is provoked, since a modal box holds Provoke
        // until it is closed.
        BoxWatch watch(name, picture);
        Provoke(box, name);
        // Spins the event loop until the watch has seen a box, which covers boxes that Provoke
        // leaves open.
        QTRY_VERIFY(watch.Seen());
        QVERIFY2(watch.Problem().isEmpty(), qPrintable(watch.Problem()));
    }

    // A name that looks like markup is shown as it is.
    void nameIsShownAsPlainText()
    {
        QMessageBox box(QMessageBox::Warning, QString(),
            QStringLiteral("<b>bold</b>.wav cannot be played."), QMessageBox::Ok);
        // Fit is expected to switch the box to plain text, so the markup shows as typed and the
        // text is unchanged.
        MessageText::Fit(&box);
        QCOMPARE(box.textFormat(), Qt::PlainText);
        QCOMPARE(box.text(), QStringLiteral("<b>bold</b>.wav cannot be played."));
    }
};

QTEST_MAIN(tst_MessageText)
#include "tst_MessageText.moc"
