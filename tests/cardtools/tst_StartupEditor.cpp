/*
 * Drives the start-up editor window as a user would, through its named child controls. QTest
 * supplies keys and clicks, AnswerFileDialog answers the file dialogs, and QuestionAnswers or
 * ChangedOnDisk answer the message boxes. Each test writes STARTUP.XML variants into the temporary
 * card folder mCard, mostly the built-in template bytes with one or two text replacements. It
 * loads them through OpenPB, then checks the fields, whether Save is enabled, the status line and
 * the bytes left on disk. Open must run before any control lookup, because Control searches
 * mWindow. cleanup closes whatever window a test left open, discarding its changes, and flushes
 * deferred deletions.
 */
#include "cardtools/StartupEditor.h"

#include "ChangedOnDisk.h"
#include "FullCard.h"
#include "Screenshot.h"
#include "app/QuestionAnswers.h"
#include "app/TestFiles.h"
#include "cardtools/FileDialogAnswer.h"
#include "cardtools/StartupTemplate.h"
#include "cardtools/StatusLine.h"
#include "common/CardText.h"
#include "common/Common.h"
#include "shell/MenuBar1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

// The start-up editor window, driven through its controls.
class tst_StartupEditor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, so no window from one row
    // reaches the next.
    void cleanup();
    // Runs once after the last test; MenuBar1 is released only here, not between tests.
    void cleanupTestCase() { MenuBar1::Release(); }
    void freshWindow();
    // Each _data function fills the rows that QFETCH reads in the test of the same name; the test
    // runs once per row, with cleanup after each row.
    void arrowsStepTheFieldBesideThem_data();
    void arrowsStepTheFieldBesideThem();
    void tabRunsFromCycleToTheFirstOffset();
    void onlyDefaultFollowsTheRightEdge();
    void loadThenSaveUnchangedKeepsEveryByte();
    void editsAreSavedAndClamped();
    void fileIsBuiltOnlyBySave();
    void saveStaysDisabledWhileASettingCannotBeWritten();
    void lineSaysWhySaveIsOff_data();
    void lineSaysWhySaveIsOff();
    void lineKeepsTheFailureAndTheReasonSaveIsOff();
    void failedLoadKeepsTheFileBefore();
    void saveTheEditorCouldNotOpenIsRefused();
    void defaultFillsTheBuiltInSettings();
    void referMakesThePathRelative();
    void fullCardKeepsTheFileAndShowsTheWholeReason();
    void repeatedSettingWithOtherValueDisablesSave();
    void dialogsStartOnTheCardOfTheLoadedFile();
    void loadedFileIsNamedAndSaveIsConfirmed();
    void longMessageShowsWholeAtTheWindowsSize();
    void changedFileIsNotOverwrittenSilently_data();
    void changedFileIsNotOverwrittenSilently();
    void changedSettingsAreAskedAbout_data();
    void changedSettingsAreAskedAbout();

private:
    // Keeps the window in mWindow, which every lookup below searches, so it must come first in
    // each test.
    StartupEditor *Open();
    template <typename T>
    T *Control(const QString &name) const
    {
        // Searches all descendants by object name, not only direct children.
        T *control = mWindow->findChild<T *>(name);
        // qFatal stops the whole run rather than failing one test, so a renamed control is
        // reported by name instead of as a null dereference.
        if (!control)
            qFatal("no control %s", qPrintable(name));
        return control;
    }
    QLineEdit *Field(const QString &name) const { return Control<QLineEdit>(name); }
    QPushButton *Button(const QString &name) const { return Control<QPushButton>(name); }
    // The full message is taken from the status label's tooltip rather than its shown text; every
    // status comparison goes through this.
    QString Status() const { return Control<QLabel>(QStringLiteral("StatusLv"))->toolTip(); }
    void Load(const QString &path);
    void Type(const QString &field, const QString &text);
    QStringList Shown() const; // every edited field's text

    // QPointer becomes null once the window is deleted, so cleanup and the "kept" checks can test
    // it after a close.
    QPointer<StartupEditor> mWindow;
    // One temporary card folder serves the whole run, so files from earlier tests remain; tests
    // mostly write under their own subfolder names.
    QTemporaryDir mCard;
};

static QByteArray TemplateBytes()
{
    // The bytes of the built-in start-up file; unchanged loads and saves are compared against them
    // byte for byte.
    return CardText::Encode(StartupTemplate()).bytes;
}

// The built-in text with the start tags at each of `addresses` ("0x1500")
// moved to an address nothing is edited at: a file that lacks those elements.
static QByteArray Lacking(const QList<QByteArray> &addresses)
{
    QByteArray bytes = TemplateBytes();
    for (const QByteArray &address : addresses) {
        // Matches only the start tag of an element, for example adr="0x1500", not other
        // occurrences of the number.
        const QByteArray tag = "adr=\"" + address + "\"";
        // Each address must occur exactly once, or the replacement would move the wrong element or
        // none; the run stops instead.
        if (bytes.count(tag) != 1)
            qFatal("no single start tag at %s", address.constData());
        // Prefixing a 9 turns adr="0x1500" into adr="90x1500", so the element stays in the file
        // but at an address the editor does not read.
        bytes.replace(tag, "adr=\"9" + address + "\"");
    }
    return bytes;
}

// What the line adds where the file itself keeps Save off.
static const QString kLoadAnother = QStringLiteral(
    " To save, Load a STARTUP.XML that holds every setting once; Default only fills the fields.");

static QByteArray ReadBack(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads back as empty, so it compares equal to an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

StartupEditor *tst_StartupEditor::Open()
{
    // The returned window is also kept in the QPointer so helpers can find its controls.
    mWindow = StartupEditor::Get();
    return mWindow;
}

void tst_StartupEditor::cleanup()
{
    // Settings a test left changed are dropped.
    QuestionAnswers discard({QMessageBox::Discard});
    if (mWindow)
        mWindow->close();
    // Processes pending deleteLater calls now, so the next test does not meet a window that is
    // only scheduled for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_StartupEditor::Load(const QString &path)
{
    // The next file dialog returns path; seen->shown confirms a dialog really opened, because a
    // Load refused before the dialog would otherwise pass unnoticed.
    const auto seen = AnswerFileDialog(path);
    QTest::mouseClick(Button(QStringLiteral("OpenPB")), Qt::LeftButton);
    QVERIFY(seen->shown);
}

void tst_StartupEditor::Type(const QString &field, const QString &text)
{
    QLineEdit *f = Field(field);
    // Select all and Delete empties the field the way a user would, so validators also see the
    // empty intermediate text.
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Delete);
    // Typed as the keyboard delivers text, so characters beyond ASCII come in too.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, f, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QStringList tst_StartupEditor::Shown() const
{
    // The order is fixed: name, cycle and initial motion, then the volume text, then offsets 1 to
    // 20, making 24 strings that are compared as a whole.
    QStringList texts;
    for (const char *name : {"RbNameEf", "FqEf", "InitFileEf"})
        texts << Field(QLatin1String(name))->text();
    texts << Control<QComboBox>(QStringLiteral("VolPm"))->currentText();
    for (int i = 1; i <= 20; ++i)
        texts << Field(QStringLiteral("SvEf(%1)").arg(i))->text();
    return texts;
}

void tst_StartupEditor::freshWindow()
{
    // With no file loaded, the window shows the built-in settings.
    Open();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    QCOMPARE(mWindow->windowTitle(), QStringLiteral("STARTUP EDITOR"));
    // The shared flag is set while the window is open; the check after close() shows it is cleared
    // again.
    QVERIFY(Common::G().StartupEditorOpen);
    QCOMPARE(Field(QStringLiteral("RbNameEf"))->text(), QStringLiteral("dedad4"));
    QCOMPARE(Field(QStringLiteral("FqEf"))->text(), QStringLiteral("16667"));
    QCOMPARE(Control<QComboBox>(QStringLiteral("VolPm"))->currentText(), QStringLiteral("0"));
    // The volume choice offers eight entries, and index 0 shows "0".
    QCOMPARE(Control<QComboBox>(QStringLiteral("VolPm"))->count(), 8);
    QCOMPARE(Field(QStringLiteral("InitFileEf"))->text(),
        QString::fromUtf8("main5_InitFlag確認補完無し_シーン1固定0415_test2.DO4"));
    for (int i = 1; i <= 20; ++i)
        QCOMPARE(Field(QStringLiteral("SvEf(%1)").arg(i))->text(), QStringLiteral("0"));
    // Offsets are numbered from 1; there is no field 0.
    QVERIFY(!mWindow->findChild<QLineEdit *>(QStringLiteral("SvEf(0)")));
    // Save needs a loaded file to write into, so it starts disabled, and the line explains this as
    // a Note, not a Problem.
    QVERIFY(!Button(QStringLiteral("SavePB"))->isEnabled());
    QCOMPARE(
        Status(), QStringLiteral("No STARTUP.XML is loaded: Load one to save settings into it."));
    QCOMPARE(Control<StatusLine>(QStringLiteral("StatusLv"))->Shown(), StatusLine::Kind::Note);
    // Refer stays off until a file is loaded; the paths it picks are made relative to that file's
    // folder.
    QVERIFY(!Button(QStringLiteral("InitFilePB"))->isEnabled());
    QVERIFY(Button(QStringLiteral("OpenPB"))->isEnabled());
    // Fixed pixel sizes pin the layout, and the resize test below depends on the 777 width.
    QCOMPARE(Control<QWidget>(QStringLiteral("mContent"))->size(), QSize(777, 448));
    QCOMPARE(Button(QStringLiteral("SavePB"))->geometry(), QRect(235, 14, 80, 20));
    QCOMPARE(Control<QLabel>(QStringLiteral("AreaLv(4)"))->text(), QStringLiteral("R-Leg"));
    QCOMPARE(Control<QLabel>(QStringLiteral("AreaLv(5)"))->text(), QStringLiteral("L-Leg"));
    QVERIFY(Control<QLabel>(QStringLiteral("VolLv1"))->font().underline());
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("StartupEditor.png")));

    mWindow->close();
    QVERIFY(!Common::G().StartupEditorOpen);
}

void tst_StartupEditor::arrowsStepTheFieldBesideThem_data()
{
    // Each row names an offset field by its index, the body-area heading of its row, and the help
    // its arrows show.
    QTest::addColumn<int>("member");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("help");
    // Help for members 1 to 20 in order, indexed by member - 1; member 8 has an empty help string.
    const char *const help[] = {"＋:内転、ー：外転", "＋:股屈曲、ー：股伸展",
        "＋:膝伸展、ー：膝屈曲", "＋:底屈、ー：背屈", "＋:外反、ー：内反", "＋:股外転、ー：股内転",
        "＋:股伸展、ー：股屈曲", "", "＋:足背屈、ー：底屈", "＋:外反、ー：内反",
        "＋:右回旋、ー：左回旋", "＋:右回旋、ー：左回旋", "＋:右屈、ー：左屈", "＋:後屈、ー：前屈",
        "＋:肩屈曲、ー：肩伸展", "＋:内転、ー：外転", "＋:肘屈曲、ー：伸展", "＋:伸展、ー：屈曲",
        "＋:外転、ー：内転", "＋:伸展、ー：屈曲"};
    // Members 1 to 5 are R-Leg, 6 to 10 L-Leg, 11 Waist, 12 to 14 Head, 15 to 17 R-Arm and 18 to
    // 20 L-Arm; for example member 16 gives R-Arm.
    const auto area = [](int member) -> QString {
        if (member <= 5)
            return "R-Leg";
        if (member <= 10)
            return "L-Leg";
        if (member == 11)
            return "Waist";
        if (member <= 14)
            return "Head";
        return member <= 17 ? "R-Arm" : "L-Arm";
    };
    // The row tag uses member + 1 to match the label, so member 1 runs as row "ID2".
    for (int member = 1; member <= 20; ++member)
        QTest::addRow("ID%d", member + 1)
            << member << area(member) << QString::fromUtf8(help[member - 1]);
}

// The arrows right of each field step that very field, carry that joint's help,
// and sit in the row of their body area with the field's ID label before them.
void tst_StartupEditor::arrowsStepTheFieldBesideThem()
{
    QFETCH(int, member);
    QFETCH(QString, area);
    QFETCH(QString, help);
    Open();
    QLineEdit *field = Field(QStringLiteral("SvEf(%1)").arg(member));
    auto *arrows = Control<QWidget>(QStringLiteral("SvUd(%1)").arg(member));
    auto *label = Control<QLabel>(QStringLiteral("SvLv(%1)").arg(member));
    // QRect::right() is left + width - 1, so adding 1 gives the first pixel after the field, and
    // the arrows start 4 pixels beyond it.
    QCOMPARE(arrows->geometry().left(), field->geometry().right() + 1 + 4);
    QCOMPARE(arrows->geometry().top(), field->geometry().top());
    QCOMPARE(label->text(), QStringLiteral("ID%1:").arg(member + 1));
    // The label ends 5 pixels before the field begins, using the same + 1 for right().
    QCOMPARE(label->geometry().right() + 1 + 5, field->geometry().left());
    QCOMPARE(arrows->toolTip(), help);
    QLabel *heading = nullptr;
    // The heading is whichever AreaLv label shares the field's top edge; if several did, the last
    // one found would be used.
    for (QLabel *l : mWindow->findChildren<QLabel *>()) {
        if (l->objectName().startsWith(QLatin1String("AreaLv"))
            && l->geometry().top() == field->geometry().top())
            heading = l;
    }
    QVERIFY(heading);
    QCOMPARE(heading->text(), area);

    auto *up = arrows->findChild<QToolButton *>(QStringLiteral("UpArrow"));
    auto *down = arrows->findChild<QToolButton *>(QStringLiteral("DownArrow"));
    // Two steps up from 0 give 2 and one down gives 1, so each click moves by exactly 1.
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(field->text(), QStringLiteral("2"));
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(field->text(), QStringLiteral("1"));
    // Only the field beside the arrows changes; every other offset keeps its 0.
    for (int i = 1; i <= 20; ++i) {
        if (i != member)
            QCOMPARE(Field(QStringLiteral("SvEf(%1)").arg(i))->text(), QStringLiteral("0"));
    }
}

void tst_StartupEditor::tabRunsFromCycleToTheFirstOffset()
{
    Open();
    // Focus and Tab only act in the active window, so the test waits for activation before setting
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(mWindow));
    Field(QStringLiteral("FqEf"))->setFocus();
    // Tab from the cycle field lands on the first offset, and from there on the second.
    QTest::keyClick(Field(QStringLiteral("FqEf")), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Field(QStringLiteral("SvEf(1)")));
    QTest::keyClick(Field(QStringLiteral("SvEf(1)")), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Field(QStringLiteral("SvEf(2)")));
}

void tst_StartupEditor::onlyDefaultFollowsTheRightEdge()
{
    Open();
    QWidget *content = Control<QWidget>(QStringLiteral("mContent"));
    QMap<QString, QRect> before;
    // Records every direct child of the content by object name before the resize.
    for (QWidget *w : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        before.insert(w->objectName(), w->geometry());
    // 100 pixels wider and 50 shorter; the height change must move nothing either.
    mWindow->resize(mWindow->width() + 100, mWindow->height() - 50);
    // QTRY_COMPARE waits for the layout to follow the resize; 777 + 100 = 877.
    QTRY_COMPARE(content->width(), 877);
    // Default's right edge is 768 + 89 = 857, keeping the same 20-pixel margin to 877 as before
    // the resize.
    QCOMPARE(Button(QStringLiteral("DefaultPB"))->geometry(), QRect(768, 14, 89, 20));
    for (QWidget *w : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->objectName() != QLatin1String("DefaultPB"))
            QCOMPARE(w->geometry(), before.value(w->objectName()));
    }
}

void tst_StartupEditor::loadThenSaveUnchangedKeepsEveryByte()
{
    // An unmodified template is the baseline: load and save must change nothing.
    const QString path = WriteTestFile(mCard, QStringLiteral("a/STARTUP.XML"), TemplateBytes());
    Open();
    Load(path);
    // A clean load leaves the line empty; QVERIFY2 prints the line whenever Save is unexpectedly
    // off.
    QCOMPARE(Status(), QString());
    QVERIFY2(Button(QStringLiteral("SavePB"))->isEnabled(), qPrintable(Status()));
    QVERIFY(Button(QStringLiteral("InitFilePB"))->isEnabled());
    // Loaded values differ from the built-in fields shown before the load; for example offset 3 is
    // -300.
    QCOMPARE(Field(QStringLiteral("SvEf(3)"))->text(), QStringLiteral("-300"));
    QCOMPARE(Field(QStringLiteral("SvEf(20)"))->text(), QStringLiteral("-415"));
    QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
    QCOMPARE(Status(), QStringLiteral("Saved %1.").arg(path));
    // Save rebuilds the file from the fields, and with nothing edited the result is identical byte
    // for byte.
    QCOMPARE(ReadBack(path), TemplateBytes());

    // Bytes the card encoding cannot read, in the name and the motion, are said and kept.
    QByteArray odd = TemplateBytes();
    // The name's byte list receives bytes that the card text cannot read.
    odd.replace("0x64,0x65,0x64,0x61,0x64,0x34", "0x64,0x80,0xff");
    // A raw 0x80 byte is placed at the start of the initial motion's name.
    odd.replace("\"main5_", "\"\x80main5_");
    const QString oddPath = WriteTestFile(mCard, QStringLiteral("a2/STARTUP.XML"), odd);
    Load(oddPath);
    // The line reports the unreadable byte and its offset, but Save stays enabled.
    QVERIFY2(Status().contains(QLatin1String("80 at offset")), qPrintable(Status()));
    QVERIFY(Button(QStringLiteral("SavePB"))->isEnabled());
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("StartupEditor-unreadable.png")));
    QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
    // Saving without edits writes the unreadable bytes back unchanged.
    QCOMPARE(ReadBack(oddPath), odd);
}

void tst_StartupEditor::editsAreSavedAndClamped()
{
    const QString path = WriteTestFile(mCard, QStringLiteral("b/STARTUP.XML"), TemplateBytes());
    Open();
    Load(path);
    Type(QStringLiteral("RbNameEf"), QStringLiteral("Roru"));
    // 1000 is clamped to 999 while typing, and the up arrow at 999 leaves it there.
    Type(QStringLiteral("SvEf(1)"), QStringLiteral("1000"));
    QCOMPARE(Field(QStringLiteral("SvEf(1)"))->text(), QStringLiteral("999"));
    auto *up = Control<QWidget>(QStringLiteral("SvUd(1)"))
                   ->findChild<QToolButton *>(QStringLiteral("UpArrow"));
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(Field(QStringLiteral("SvEf(1)"))->text(), QStringLiteral("999"));
    // -2000 is clamped to -999 at the lower end.
    Type(QStringLiteral("SvEf(2)"), QStringLiteral("-2000"));
    QCOMPARE(Field(QStringLiteral("SvEf(2)"))->text(), QStringLiteral("-999"));
    auto *volume = Control<QComboBox>(QStringLiteral("VolPm"));
    volume->setCurrentIndex(3);
    QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
    QCOMPARE(Status(), QStringLiteral("Saved %1.").arg(path));

    // The expected file is the template with four replacements: the name's bytes; the first
    // offset, whose 25 is 0x0019 and becomes 999 = 0x03E7; the second offset, with -999 written as
    // 16-bit two's complement 65536 - 999 = 64537 = 0xFC19; and volume index 3 in the 0x0046
    // element.
    QByteArray expected = TemplateBytes();
    expected.replace("0x64,0x65,0x64,0x61,0x64,0x34", "0x52,0x6F,0x72,0x75");
    expected.replace(",0x0100,0x0019,", ",0x0100,0x03E7,");
    expected.replace(",0x0100,0x0078,", ",0x0100,0xFC19,");
    expected.replace("adr=\"0x0046\">0x0000<", "adr=\"0x0046\">0x0003<");
    QCOMPARE(ReadBack(path), expected);
}

// A large start-up file made every keystroke slow when each one built the
// whole file again: Load reads the file once, a field change checks the
// settings alone, and Save builds the file once.
void tst_StartupEditor::fileIsBuiltOnlyBySave()
{
    const QString path = WriteTestFile(mCard, QStringLiteral("once/STARTUP.XML"), TemplateBytes());
    Open();
    // The pass counters are cumulative across tests, so only differences from a reading taken here
    // are compared.
    const StartupSettings::Passes before = StartupSettings::WholeFilePasses();
    Load(path);
    const StartupSettings::Passes loaded = StartupSettings::WholeFilePasses();
    // A Load parses the whole file once and builds nothing.
    QCOMPARE(loaded.parses, before.parses + 1);
    QCOMPARE(loaded.builds, before.builds);

    QPushButton *save = Button(QStringLiteral("SavePB"));
    Type(QStringLiteral("FqEf"), QStringLiteral("8000"));
    Type(QStringLiteral("SvEf(1)"), QStringLiteral("12"));
    QTest::mouseClick(Control<QWidget>(QStringLiteral("SvUd(1)"))
                          ->findChild<QToolButton *>(QStringLiteral("UpArrow")),
        Qt::LeftButton);
    Control<QComboBox>(QStringLiteral("VolPm"))->setCurrentIndex(5);
    // An empty name is still caught at each keystroke, without parsing or building the file.
    Type(QStringLiteral("RbNameEf"), QString());
    QVERIFY(!save->isEnabled()); // still checked at every keystroke
    QVERIFY2(Status().contains(QLatin1String("robot name is empty")), qPrintable(Status()));
    Type(QStringLiteral("RbNameEf"), QStringLiteral("Roru"));
    QVERIFY(save->isEnabled());
    QCOMPARE(Status(), QString());
    // None of the edits above parsed or built the whole file, and nothing was written.
    const StartupSettings::Passes typed = StartupSettings::WholeFilePasses();
    QCOMPARE(typed.parses, loaded.parses);
    QCOMPARE(typed.builds, loaded.builds);
    QCOMPARE(ReadBack(path), TemplateBytes());

    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(Status(), QStringLiteral("Saved %1.").arg(path));
    // One Save builds the file exactly once.
    QCOMPARE(StartupSettings::WholeFilePasses().builds, typed.builds + 1);
    // Expected: the new name's bytes, cycle 8000 in decimal, the first offset 12 plus one arrow
    // step = 13 = 0x000D, and volume index 5.
    QByteArray expected = TemplateBytes();
    expected.replace("0x64,0x65,0x64,0x61,0x64,0x34", "0x52,0x6F,0x72,0x75");
    expected.replace("adr=\"0x0040\">16667<", "adr=\"0x0040\">8000<");
    expected.replace(",0x0100,0x0019,", ",0x0100,0x000D,");
    expected.replace("adr=\"0x0046\">0x0000<", "adr=\"0x0046\">0x0005<");
    QCOMPARE(ReadBack(path), expected);

    // The saved file is checked from then on without building it again.
    const StartupSettings::Passes saved = StartupSettings::WholeFilePasses();
    // Typing 8001 and then 8000 returns to the saved state, so the "Saved" confirmation stands and
    // no pass is run.
    Type(QStringLiteral("FqEf"), QStringLiteral("8001"));
    Type(QStringLiteral("FqEf"), QStringLiteral("8000"));
    QCOMPARE(Status(), QStringLiteral("Saved %1.").arg(path)); // nothing changed since
    QCOMPARE(StartupSettings::WholeFilePasses().builds, saved.builds);
    QCOMPARE(StartupSettings::WholeFilePasses().parses, saved.parses);
}

void tst_StartupEditor::saveStaysDisabledWhileASettingCannotBeWritten()
{
    const QString path = WriteTestFile(mCard, QStringLiteral("c/STARTUP.XML"), TemplateBytes());
    Open();
    Load(path);
    QPushButton *save = Button(QStringLiteral("SavePB"));
    // Each refused setting turns Save off and clearing it turns Save back on, shown one field at a
    // time.
    Type(QStringLiteral("RbNameEf"), QString());
    QVERIFY(!save->isEnabled());
    QVERIFY2(Status().contains(QLatin1String("robot name is empty")), qPrintable(Status()));
    Type(QStringLiteral("RbNameEf"), QStringLiteral("R"));
    QVERIFY(save->isEnabled());
    // A cycle that is not a number is named in the line.
    Type(QStringLiteral("FqEf"), QStringLiteral("abc"));
    QVERIFY(!save->isEnabled());
    QVERIFY2(Status().contains(QLatin1String("control cycle")), qPrintable(Status()));
    Type(QStringLiteral("FqEf"), QStringLiteral("8000"));
    // A character the file cannot hold is refused, and the line gives its code point.
    Type(QStringLiteral("InitFileEf"), QString::fromUtf8("한.DO4"));
    QVERIFY(!save->isEnabled());
    QVERIFY2(Status().contains(QLatin1String("U+D55C")), qPrintable(Status()));
    Type(QStringLiteral("InitFileEf"), QStringLiteral("walk.DO4"));
    QVERIFY(save->isEnabled());
    QCOMPARE(Status(), QString());

    // A file that lacks an element cannot be saved at all.
    QByteArray lacking = TemplateBytes();
    // Changing 0x1500 to 0x1501 leaves the file without that single element.
    lacking.replace("adr=\"0x1500\"", "adr=\"0x1501\"");
    // The edits above are unsaved, so loading another file asks once; Discard lets it go ahead.
    QuestionAnswers discard({QMessageBox::Discard});
    Load(WriteTestFile(mCard, QStringLiteral("d/STARTUP.XML"), lacking));
    QCOMPARE(discard.Asked().size(), 1);
    QVERIFY(!save->isEnabled());
    // The lacking element's field shows 0. Field 20 is labelled ID21, which is the servo ID the
    // line names.
    QCOMPARE(Field(QStringLiteral("SvEf(20)"))->text(), QStringLiteral("0"));
    QVERIFY2(Status().contains(QLatin1String("servo ID 21")), qPrintable(Status()));
}

// Save is off while the file lacks an element, whatever the fields show,
// the built-in settings of Default among them; the line says so in words that
// name what the file lacks and what to do, and never keeps a reason that no
// longer holds. A file that holds every element is the control.
void tst_StartupEditor::lineSaysWhySaveIsOff_data()
{
    QTest::addColumn<bool>("loaded"); // the file is loaded first
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("action"); // "load" alone, "default", or "edit" a field
    QTest::addColumn<QString>("line"); // the line's whole text
    QTest::addColumn<bool>("saveOn");
    // The expected whole lines: one element missing, several missing, a file with none of them,
    // and no file loaded.
    const QString one = QStringLiteral(
        "This STARTUP.XML has no usable element for the motor block of servo ID 21, so Save "
        "cannot write every setting into it.");
    const QString several = QStringLiteral(
        "This STARTUP.XML has no usable elements for the robot name, the control cycle and the "
        "motor block of servo ID 21, so Save cannot write every setting into it.");
    const QString none = QStringLiteral(
        "This file holds none of the 24 elements of STARTUP.XML that the settings are written "
        "into (it is empty, or no start-up file), so Save cannot write the settings into it.");
    const QString nothing
        = QStringLiteral("No STARTUP.XML is loaded: Load one to save settings into it.");
    // Each case is a file, whether it is loaded, the line expected after any action, and whether
    // Save is on.
    const struct
    {
        const char *name;
        bool loaded;
        QByteArray bytes;
        QString line; // after any action
        bool saveOn;
    } files[] = {
        {"one missing", true, Lacking({"0x1500"}), one + kLoadAnother, false},
        {"several missing", true, Lacking({"0x0020", "0x0040", "0x1500"}), several + kLoadAnother,
            false},
        {"empty file", true, QByteArray(), none + kLoadAnother, false},
        {"complete", true, TemplateBytes(), QString(), true},
        {"nothing loaded", false, QByteArray(), nothing, false},
    };
    // Five files times three actions, minus "nothing loaded, load", which would do nothing at all:
    // 14 rows.
    for (const auto &file : files) {
        for (const char *action : {"load", "default", "edit"}) {
            if (!file.loaded && QByteArrayView(action) == "load")
                continue;
            QTest::addRow("%s, %s", file.name, action)
                << file.loaded << file.bytes << action << file.line << file.saveOn;
        }
    }
}

void tst_StartupEditor::lineSaysWhySaveIsOff()
{
    QFETCH(bool, loaded);
    QFETCH(QByteArray, file);
    QFETCH(QString, action);
    QFETCH(QString, line);
    QFETCH(bool, saveOn);
    // The file is written even when it is not loaded, so the byte check at the end holds for every
    // row.
    const QString path = WriteTestFile(mCard, QStringLiteral("lack/STARTUP.XML"), file);
    Open();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    // The size is taken after the window is exposed, so a long line can be shown not to grow the
    // window.
    const QSize size = mWindow->size();
    if (loaded)
        Load(path);
    if (action == QLatin1String("default")) {
        QTest::mouseClick(Button(QStringLiteral("DefaultPB")), Qt::LeftButton);
        // Every field shows the built-in settings; only the line speaks of the file.
        QCOMPARE(Field(QStringLiteral("RbNameEf"))->text(), QStringLiteral("dedad4"));
        QCOMPARE(Field(QStringLiteral("FqEf"))->text(), QStringLiteral("16667"));
        QCOMPARE(Field(QStringLiteral("SvEf(20)"))->text(), QStringLiteral("-415"));
    } else if (action == QLatin1String("edit")) {
        Type(QStringLiteral("FqEf"), QStringLiteral("8000"));
    }
    // The whole text is compared, so a stale reason left over from before the action would fail
    // the row.
    QCOMPARE(Status(), line);
    QCOMPARE(Button(QStringLiteral("SavePB"))->isEnabled(), saveOn);
    auto *status = Control<StatusLine>(QStringLiteral("StatusLv"));
    if (!line.isEmpty()) {
        // When a file is loaded, the reason is a Problem; with nothing loaded, it is only a Note.
        QCOMPARE(status->Shown(), loaded ? StatusLine::Kind::Problem : StatusLine::Kind::Note);
        QVERIFY(status->isVisible());
    }
    // The whole text shows above the initial motion, the window keeping its size.
    QVERIFY(status->height() >= status->heightForWidth(status->width()));
    QVERIFY(status->geometry().bottom() < Field(QStringLiteral("InitFileEf"))->y());
    QCOMPARE(mWindow->size(), size);
    // Screenshots are taken only for three chosen rows.
    if (QTest::currentDataTag() == QLatin1String("several missing, default"))
        QVERIFY(SaveScreenshot(mWindow, QStringLiteral("StartupEditor-lacking-default.png")));
    if (QTest::currentDataTag() == QLatin1String("empty file, edit"))
        QVERIFY(SaveScreenshot(mWindow, QStringLiteral("StartupEditor-empty-file.png")));
    if (QTest::currentDataTag() == QLatin1String("nothing loaded, default"))
        QVERIFY(SaveScreenshot(mWindow, QStringLiteral("StartupEditor-nothing-loaded.png")));
    if (saveOn) { // the control: Save writes the fields into the file
        QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
        QCOMPARE(Status(), QStringLiteral("Saved %1.").arg(path));
        QCOMPARE(Field(QStringLiteral("FqEf"))->text(),
            QString::fromLatin1(action == QLatin1String("edit") ? "8000" : "16667"));
        // The read-back fields must equal the template's fields with the cycle shown in the
        // window, because both Load and Default show template values and only "edit" changes the
        // cycle.
        QCOMPARE(StartupSettings::Read(ReadBack(path)).fields, [this] {
            StartupSettings::Fields shown = StartupSettings::Read(TemplateBytes()).fields;
            shown.cycle = Field(QStringLiteral("FqEf"))->text();
            return shown;
        }());
    } else {
        // When Save is off, the file on disk is left exactly as written.
        QCOMPARE(ReadBack(path), file);
    }
}

// A failure of the last action stays said until the next one, and a reason
// Save is off that arose since is said beside it rather than hidden by it.
void tst_StartupEditor::lineKeepsTheFailureAndTheReasonSaveIsOff()
{
    const QString path = WriteTestFile(mCard, QStringLiteral("both/STARTUP.XML"), TemplateBytes());
    // A motion file outside the STARTUP.XML folder, for Refer to refuse.
    const QString outside = WriteTestFile(mCard, QStringLiteral("elsewhere/run.DO4"), "x");
    Open();
    Load(path);
    const auto seen = AnswerFileDialog(outside);
    QTest::mouseClick(Button(QStringLiteral("InitFilePB")), Qt::LeftButton);
    QVERIFY(seen->shown);
    const QString refused
        = QStringLiteral("The initial motion must lie in the folder of STARTUP.XML or below it.");
    QCOMPARE(Status(), refused);
    // A refused Refer is a failure of that action only; Save stays enabled.
    QVERIFY(Button(QStringLiteral("SavePB"))->isEnabled());
    Type(QStringLiteral("FqEf"), QStringLiteral("abc"));
    QVERIFY(!Button(QStringLiteral("SavePB"))->isEnabled());
    // The new reason is appended after a space, and the earlier failure is kept.
    QCOMPARE(Status(),
        refused
            + QStringLiteral(" The control cycle must be a whole number from 1 to 2147483647."));
    // Default both ends the last action's failure and removes the cycle reason, so the line
    // empties.
    QTest::mouseClick(Button(QStringLiteral("DefaultPB")), Qt::LeftButton);
    QCOMPARE(Status(), QString());
    QVERIFY(Button(QStringLiteral("SavePB"))->isEnabled());
}

void tst_StartupEditor::failedLoadKeepsTheFileBefore()
{
    const QString good = WriteTestFile(mCard, QStringLiteral("e/STARTUP.XML"), TemplateBytes());
    const QString big = WriteTestFile(mCard, QStringLiteral("f/STARTUP.XML"), QByteArray());
    QFile bigFile(big);
    QVERIFY(bigFile.open(QIODevice::ReadWrite));
    // The file is created empty and then resized to 17 MiB, sparse on disk, so it exceeds the 16
    // MiB Load accepts.
    QVERIFY(bigFile.resize(17 * 1024 * 1024)); // sparse, larger than any start-up file
    bigFile.close();
    Open();
    Load(good);
    // The oversized Load is refused, and the good file stays loaded.
    Load(big);
    QVERIFY2(Status().contains(QLatin1String("larger than")), qPrintable(Status()));
    Type(QStringLiteral("FqEf"), QStringLiteral("8000"));
    // Save writes into the file still loaded; the refused file keeps its size.
    QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
    QCOMPARE(QFileInfo(big).size(), 17 * 1024 * 1024);
    QVERIFY(ReadBack(good).contains(">8000<"));
}

// A file just under the 16 MiB Load takes grew past it by a Save, and Load then
// refused it: such a Save is refused with the size, the file left as it was;
// a Save that reaches the limit exactly opens again.
void tst_StartupEditor::saveTheEditorCouldNotOpenIsRefused()
{
    const qint64 limit = 16 * 1024 * 1024;
    const QByteArray open = "<!--";
    const QByteArray close = "-->\r";
    QByteArray original = TemplateBytes();
    // The comment padding is sized so that the total is limit - 3: 16777216 - 3 = 16777213 bytes,
    // just under what Load accepts.
    original
        += open + QByteArray(limit - 3 - original.size() - open.size() - close.size(), ' ') + close;
    QCOMPARE(original.size(), 16'777'213);
    const QString path = WriteTestFile(mCard, QStringLiteral("big/STARTUP.XML"), original);
    Open();
    Load(path);
    QCOMPARE(Status(), QString());
    // The five added letters each add a five-byte "0xNN," entry to the name's list, giving
    // 16777213 + 25 = 16777238, over the limit.
    Type(QStringLiteral("RbNameEf"), QStringLiteral("dedad4abcde")); // 5 letters, 25 bytes
    QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
    QCOMPARE(Status(),
        QStringLiteral("Not saved: with these settings STARTUP.XML would be 16777238 bytes, more "
                       "than the 16777216 bytes (16 MiB) the editor can open. The file is "
                       "unchanged."));
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("StartupEditor-too-large.png")));
    QVERIFY(ReadBack(path) == original); // QCOMPARE would print 16 MiB on a failure
    // Besides STARTUP.XML, no other file, hidden ones included, is left in the folder after the
    // refused Save.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
        QStringList {"STARTUP.XML"});

    // With the name restored, the cycle 16667000 is three digits longer than 16667, so the file
    // grows to 16777213 + 3 = 16777216, exactly the limit.
    Type(QStringLiteral("RbNameEf"), QStringLiteral("dedad4"));
    Type(QStringLiteral("FqEf"), QStringLiteral("16667000")); // 3 digits more
    QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
    QCOMPARE(Status(), QStringLiteral("Saved %1.").arg(path));
    QCOMPARE(QFileInfo(path).size(), limit);
    // An unsaved cycle change makes the reload ask, and Discard lets it load.
    Type(QStringLiteral("FqEf"), QStringLiteral("8000"));
    QuestionAnswers discard({QMessageBox::Discard});
    Load(path);
    QCOMPARE(Status(), QString());
    // A file of exactly 16 MiB loads cleanly, and the saved cycle is shown.
    QCOMPARE(Field(QStringLiteral("FqEf"))->text(), QStringLiteral("16667000"));
}

void tst_StartupEditor::defaultFillsTheBuiltInSettings()
{
    // This file differs from the template in its first offset (1) and its cycle (20000).
    QByteArray other = TemplateBytes();
    other.replace(",0x0100,0x0019,", ",0x0100,0x0001,");
    other.replace(">16667<", ">20000<");
    const QString path = WriteTestFile(mCard, QStringLiteral("g/STARTUP.XML"), other);
    Open();
    // Default works without a file and fills in 25, but Save stays off.
    QTest::mouseClick(Button(QStringLiteral("DefaultPB")), Qt::LeftButton);
    QCOMPARE(Field(QStringLiteral("SvEf(1)"))->text(), QStringLiteral("25"));
    QVERIFY(!Button(QStringLiteral("SavePB"))->isEnabled()); // nothing loaded to save into
    Load(path);
    QCOMPARE(Field(QStringLiteral("SvEf(1)"))->text(), QStringLiteral("1"));
    // After a Load, Default restores the built-in settings, and saving them writes the template
    // bytes exactly.
    QTest::mouseClick(Button(QStringLiteral("DefaultPB")), Qt::LeftButton);
    QCOMPARE(Field(QStringLiteral("FqEf"))->text(), QStringLiteral("16667"));
    QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
    QCOMPARE(ReadBack(path), TemplateBytes());
}

void tst_StartupEditor::referMakesThePathRelative()
{
    const QString path = WriteTestFile(mCard, QStringLiteral("h/STARTUP.XML"), TemplateBytes());
    const QString inside = WriteTestFile(mCard, QStringLiteral("h/MOTION/walk.DO4"), "x");
    const QString outside = WriteTestFile(mCard, QStringLiteral("elsewhere/run.DO4"), "x");
    Open();
    Load(path);
    auto seen = AnswerFileDialog(inside);
    QTest::mouseClick(Button(QStringLiteral("InitFilePB")), Qt::LeftButton);
    QVERIFY(seen->shown);
    // A motion inside the folder of STARTUP.XML is stored relative to that folder.
    QCOMPARE(Field(QStringLiteral("InitFileEf"))->text(), QStringLiteral("MOTION/walk.DO4"));
    seen = AnswerFileDialog(outside);
    QTest::mouseClick(Button(QStringLiteral("InitFilePB")), Qt::LeftButton);
    // A motion outside the folder is refused, and the field keeps its previous value.
    QCOMPARE(Field(QStringLiteral("InitFileEf"))->text(), QStringLiteral("MOTION/walk.DO4"));
    QVERIFY2(Status().contains(QLatin1String("folder of STARTUP.XML")), qPrintable(Status()));
    // An empty answer acts as a cancelled dialog; the dialog still opens.
    seen = AnswerFileDialog(QString()); // cancelled: nothing changes
    QTest::mouseClick(Button(QStringLiteral("InitFilePB")), Qt::LeftButton);
    QVERIFY(seen->shown);
    QCOMPARE(Field(QStringLiteral("InitFileEf"))->text(), QStringLiteral("MOTION/walk.DO4"));
}

void tst_StartupEditor::dialogsStartOnTheCardOfTheLoadedFile()
{
    const QString path = WriteTestFile(mCard, QStringLiteral("h/STARTUP.XML"), TemplateBytes());
    WriteTestFile(mCard, QStringLiteral("other/STARTUP.XML"), TemplateBytes());
    // Before any Load: the card found last.
    Common::G().HartFolder = mCard.filePath(QStringLiteral("h"));
    Open();
    auto seen = AnswerFileDialog(path);
    QTest::mouseClick(Button(QStringLiteral("OpenPB")), Qt::LeftButton);
    QVERIFY(seen->shown);
    QCOMPARE(seen->directory, mCard.filePath(QStringLiteral("h")));
    // Once a file is loaded, Refer and Load start beside it, whatever card
    // another window found since.
    Common::G().HartFolder = mCard.filePath(QStringLiteral("other"));
    for (const QString &button : {QStringLiteral("InitFilePB"), QStringLiteral("OpenPB")}) {
        seen = AnswerFileDialog(QString());
        QTest::mouseClick(Button(button), Qt::LeftButton);
        QVERIFY(seen->shown);
        QCOMPARE(seen->directory, mCard.filePath(QStringLiteral("h")));
    }
    // Clears the shared folder so later tests start without it.
    Common::G().HartFolder.clear();
}

void tst_StartupEditor::fullCardKeepsTheFileAndShowsTheWholeReason()
{
    // The deep folder names make the error message wrap over several lines.
    const QString path = WriteTestFile(mCard,
        QStringLiteral("a card folder with a rather long name/and another one below it/"
                       "and a third folder to make the path run past one line/STARTUP.XML"),
        TemplateBytes());
    Open();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    const QSize size = mWindow->size();
    Load(path);
    Type(QStringLiteral("FqEf"), QStringLiteral("8000"));
    {
        // The file-size limit is lowered only inside this block, which ends before any of the
        // checks.
        FullCard full(4096);
        QVERIFY2(full.holds(), "the file-size limit could not be lowered");
        QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
    }
    // The line gives the path and the system's reason for the failed write.
    QCOMPARE(Status(), QStringLiteral("Cannot write %1: %2").arg(path, FullCard::Reason()));
    QCOMPARE(ReadBack(path), TemplateBytes());
    // The failed write leaves the file unchanged and no other file beside it.
    QCOMPARE(FullCard::Entries(QFileInfo(path).absolutePath()), QStringList {"STARTUP.XML"});
    // Save stays enabled, so the same settings can be saved again later.
    QVERIFY(Button(QStringLiteral("SavePB"))->isEnabled());
    // The whole message shows above the offset grid, the window keeping its size.
    auto *line = Control<QLabel>(QStringLiteral("StatusLv"));
    QVERIFY(line->height() >= line->heightForWidth(line->width()));
    // Taller than 20 pixels, so the long message takes more than a single row.
    QVERIFY(line->height() > 20);
    QVERIFY(line->geometry().bottom() < Control<QWidget>(QStringLiteral("SvEf(12)"))->y());
    QCOMPARE(mWindow->size(), size);
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("StartupEditor-full-card.png")));
}

void tst_StartupEditor::repeatedSettingWithOtherValueDisablesSave()
{
    // RORU_CARDTOOLS_FIXTURES is a path prefix supplied by the build; the fixture sets servo ID
    // 2's offset more than once.
    QFile fixture(QStringLiteral(RORU_CARDTOOLS_FIXTURES "/repeated_offset.XML"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray original = fixture.readAll();
    const QString path = WriteTestFile(mCard, QStringLiteral("g/STARTUP.XML"), original);
    Open();
    Load(path);
    QCOMPARE(Field(QStringLiteral("SvEf(1)"))->text(), QStringLiteral("25"));
    // Editing that offset turns Save off, and the line names the repeated servo ID.
    Type(QStringLiteral("SvEf(1)"), QStringLiteral("100"));
    QVERIFY(!Button(QStringLiteral("SavePB"))->isEnabled());
    QVERIFY2(Status().contains(QLatin1String("servo ID 2 more than once")), qPrintable(Status()));
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("StartupEditor-repeated.png")));
}

void tst_StartupEditor::loadedFileIsNamedAndSaveIsConfirmed()
{
    const QString path = WriteTestFile(mCard, QStringLiteral("h/STARTUP.XML"), TemplateBytes());
    Open();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    auto *file = Control<QLabel>(QStringLiteral("FileLv"));
    auto *status = Control<StatusLine>(QStringLiteral("StatusLv"));
    // No file name is shown before a Load.
    QCOMPARE(file->text(), QString());
    Load(path);
    // The tooltip holds the full path, and the label shows its end.
    QCOMPARE(file->toolTip(), path);
    QVERIFY2(file->text().endsWith(QLatin1String("/h/STARTUP.XML")), qPrintable(file->text()));
    QCOMPARE(Status(), QString());
    Type(QStringLiteral("FqEf"), QStringLiteral("8000"));
    QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
    QCOMPARE(Status(), QStringLiteral("Saved %1.").arg(path));
    // A successful Save is confirmed as a Note, which stays visible.
    QCOMPARE(status->Shown(), StatusLine::Kind::Note);
    QVERIFY(status->isVisible());
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("StartupEditor-saved.png")));
    // Once a field differs from the saved file, the confirmation no longer holds.
    Type(QStringLiteral("FqEf"), QStringLiteral("9000"));
    QCOMPARE(Status(), QString());
    // A file that fails to load leaves the name of the one still loaded.
    const QString pipe = mCard.filePath(QStringLiteral("h/PIPE.XML"));
    // A named pipe cannot be loaded; mkfifo returns 0 when the pipe is created.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The unsaved 9000 makes the Load ask first; Discard lets the Load go on to its failure.
    QuestionAnswers discard({QMessageBox::Discard});
    Load(pipe);
    QCOMPARE(discard.Asked().size(), 1);
    // The failed Load leaves the earlier file named, and the line shows a Problem.
    QCOMPARE(file->toolTip(), path);
    QCOMPARE(status->Shown(), StatusLine::Kind::Problem);
}

void tst_StartupEditor::longMessageShowsWholeAtTheWindowsSize()
{
    // Six long folder names make the error message wrap over five lines or more.
    const QString folder = mCard.filePath(
        QStringLiteral("a card folder whose name runs on for a good while/"
                       "a second folder with a name just as long as the first one/"
                       "and a third one below it that makes the path longer still/"
                       "and a fourth folder to make the message wrap over many lines/"
                       "a fifth one because card folders can nest rather deeply/"
                       "and the sixth and last folder that holds the start-up file"));
    QVERIFY(QDir().mkpath(folder));
    const QString fifo = folder + QStringLiteral("/STARTUP.XML");
    // A pipe at the deepest level, so the Load fails with a message that puts the path first and
    // the reason last.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Open();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
    const QSize size = mWindow->size();
    Load(fifo);
    QCOMPARE(Status(), QStringLiteral("Cannot read %1: it is not a regular file.").arg(fifo));
    auto *line = Control<QLabel>(QStringLiteral("StatusLv"));
    // Five lines at least: the reason comes last and was cut off below the third.
    QVERIFY2(line->heightForWidth(line->width()) >= 5 * line->fontMetrics().lineSpacing(),
        "the message is too short to show the fault");
    QVERIFY(line->height() >= line->heightForWidth(line->width()));
    QVERIFY(line->geometry().bottom() < Field(QStringLiteral("InitFileEf"))->y());
    // The message also stays inside the content's right edge.
    QVERIFY(line->geometry().right() < mWindow->findChild<QWidget *>("mContent")->width());
    QCOMPARE(mWindow->size(), size);
    QVERIFY(SaveScreenshot(mWindow, QStringLiteral("StartupEditor-long-message.png")));
}

void tst_StartupEditor::changedFileIsNotOverwrittenSilently_data()
{
    // The rows are the kinds of change that ChangedOnDisk can make to the file on disk.
    ChangedOnDisk::AddChangeRows();
}

void tst_StartupEditor::changedFileIsNotOverwrittenSilently()
{
    QFETCH(ChangedOnDisk::Change, change);
    // A directory of its own, so Snapshot sees only this file and nothing from other tests.
    QTemporaryDir card;
    const QString path = WriteTestFile(card, QStringLiteral("STARTUP.XML"), TemplateBytes());
    // Prepare runs before the Load, and Make changes the file after the edit, behind the window's
    // back.
    ChangedOnDisk::Prepare(path, change);
    Open();
    Load(path);
    Type(QStringLiteral("RbNameEf"), QStringLiteral("Roru"));
    ChangedOnDisk::Make(path, change);
    // Only some kinds of change make Save ask; for those, Cancel must leave the directory and Save
    // as they were.
    if (ChangedOnDisk::Asks(change)) {
        const auto behind = ChangedOnDisk::Snapshot(card.path());
        ChangedOnDisk::Answer cancel(QMessageBox::Cancel);
        QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
        // The question has to name the changed file.
        QVERIFY2(ChangedOnDisk::Names(cancel.Text(), path), qPrintable(cancel.Text()));
        QCOMPARE(ChangedOnDisk::Snapshot(card.path()), behind);
        QVERIFY(Button(QStringLiteral("SavePB"))->isEnabled());
    }

    QByteArray expected = TemplateBytes();
    expected.replace("0x64,0x65,0x64,0x61,0x64,0x34", "0x52,0x6F,0x72,0x75");
    {
        // Answering Save writes anyway; a question must come exactly when Asks says so.
        ChangedOnDisk::Answer save(QMessageBox::Save);
        QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
        QCOMPARE(save.Asked(), ChangedOnDisk::Asks(change));
    }
    QCOMPARE(ReadBack(path), expected);
    QCOMPARE(Status(), QStringLiteral("Saved %1.").arg(path));

    // The window's own save is no change behind its back.
    Type(QStringLiteral("RbNameEf"), QStringLiteral("Robo"));
    {
        ChangedOnDisk::Answer none(QMessageBox::Cancel);
        QTest::mouseClick(Button(QStringLiteral("SavePB")), Qt::LeftButton);
        QVERIFY2(!none.Asked(), qPrintable(none.Text()));
    }
    expected.replace("0x52,0x6F,0x72,0x75", "0x52,0x6F,0x62,0x6F");
    QCOMPARE(ReadBack(path), expected);
}

// Load of another file and closing the window ask before changed settings
// go; Save writes them first, Cancel keeps the window, its file and the
// change. Where Save cannot write them (a setting it refuses, or a file that
// lacks an element), the question says why and offers no Save: Discard lets
// them go, Cancel keeps them.
void tst_StartupEditor::changedSettingsAreAskedAbout_data()
{
    QTest::addColumn<bool>("loaded"); // the first file is loaded before the change
    QTest::addColumn<QByteArray>("file"); // the first file's bytes
    QTest::addColumn<bool>("defaults"); // Default is clicked before the typing
    QTest::addColumn<QStringList>("typed"); // Robot Name, typed in turn
    QTest::addColumn<QString>("moment"); // "close", or "load" of a second file
    QTest::addColumn<int>("answer"); // NoButton where no question may come
    QTest::addColumn<QString>("refusal"); // why the question offers no Save, or empty
    QTest::addColumn<bool>("saved"); // the first file holds the typed name
    QTest::addColumn<bool>("kept"); // the window stays on the first file and the change
    // Stored as int, because the answer column is declared as int.
    const int save = QMessageBox::Save;
    const int discard = QMessageBox::Discard;
    const int cancel = QMessageBox::Cancel;
    const int none = QMessageBox::NoButton;
    const QByteArray whole = TemplateBytes();
    // Lacks the servo ID 21 element, so no settings can ever be saved into it.
    const QByteArray lacking = Lacking({"0x1500"});
    const QString lacks = QStringLiteral(
        "This STARTUP.XML has no usable element for the motor block of servo ID 21, so Save "
        "cannot write every setting into it.");
    const QString emptyName = QStringLiteral("The robot name is empty.");
    const QStringList roru {"Roru"};
    // Typing the name and then the loaded name back returns to the loaded state, so no question
    // may come.
    const QStringList back {"Roru", "dedad4"};
    // An empty name is a setting Save refuses.
    const QStringList empty {""};
    for (const char *moment : {"close", "load"}) {
        // Each row's tag starts with the moment, and the first column, loaded, is set to true.
        const auto row = [moment](const char *what) -> QTestData & {
            return QTest::addRow("%s: %s", moment, what) << true; // loaded
        };
        const bool close = QByteArrayView(moment) == "close";
        // Nine rows per moment, plus one final row: 19 rows in all.
        row(close ? "Save writes, then closes" : "Save writes, then loads")
            << whole << false << roru << moment << save << QString() << true << false;
        row(close ? "Discard closes" : "Discard loads")
            << whole << false << roru << moment << discard << QString() << false << false;
        row("Cancel keeps the change")
            << whole << false << roru << moment << cancel << QString() << false << true;
        row("typed back, no question")
            << whole << false << back << moment << none << QString() << false << false;
        row("name refused, no Save offered, Cancel keeps the change")
            << whole << false << empty << moment << cancel << emptyName << false << true;
        row("name refused, no Save offered, Discard lets it go")
            << whole << false << empty << moment << discard << emptyName << false << false;
        // Default fills the fields and so counts as a change; the lacking file means no Save is
        // offered.
        row("lacking file after Default, no Save offered, Discard lets it go")
            << lacking << true << QStringList() << moment << discard << lacks << false << false;
        row("lacking file after Default, no Save offered, Cancel keeps the change")
            << lacking << true << QStringList() << moment << cancel << lacks << false << true;
        row("lacking file, typed, no Save offered, Cancel keeps the change")
            << lacking << false << roru << moment << cancel << lacks << false << true;
    }
    // Before a Load there is no file to save into.
    QTest::newRow("close: nothing loaded, no question")
        << false << whole << false << roru << "close" << none << QString() << false << false;
}

void tst_StartupEditor::changedSettingsAreAskedAbout()
{
    QFETCH(bool, loaded);
    QFETCH(QByteArray, file);
    QFETCH(bool, defaults);
    QFETCH(QStringList, typed);
    QFETCH(QString, moment);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    QFETCH(bool, saved);
    QFETCH(bool, kept);
    const QString first = WriteTestFile(mCard, QStringLiteral("ask/STARTUP.XML"), file);
    QByteArray named = TemplateBytes();
    // The second file differs only in its name bytes, and loading it shows "B".
    named.replace("0x64,0x65,0x64,0x61,0x64,0x34", "0x42");
    const QString second = WriteTestFile(mCard, QStringLiteral("ask2/STARTUP.XML"), named);
    Open();
    if (loaded)
        Load(first);
    // Shown() is taken before and after the change, so a kept window must still show exactly the
    // changed values.
    const QStringList loadedFields = Shown();
    if (defaults)
        QTest::mouseClick(Button(QStringLiteral("DefaultPB")), Qt::LeftButton);
    for (const QString &name : typed)
        Type(QStringLiteral("RbNameEf"), name);
    const QStringList changedFields = Shown();
    // Save is enabled only when a file is loaded and nothing is refused.
    QCOMPARE(Button(QStringLiteral("SavePB"))->isEnabled(), loaded && refusal.isEmpty());

    QList<QMessageBox::StandardButton> answers;
    // NoButton rows give an empty answer list, so any question that comes fails the count below.
    if (answer != QMessageBox::NoButton)
        answers << QMessageBox::StandardButton(answer);
    QuestionAnswers questions(answers);
    if (moment == QLatin1String("close")) {
        mWindow->close();
    } else if (kept) {
        FileDialogRefused refused;
        QTest::mouseClick(Button(QStringLiteral("OpenPB")), Qt::LeftButton);
        QVERIFY(!refused.Shown());
    } else {
        Load(second);
    }

    // Exactly as many questions as answers prepared: one, or none.
    QCOMPARE(questions.Asked().size(), answers.size());
    if (!answers.isEmpty()) {
        const AskedQuestion &asked = questions.Asked().first();
        const QString when = moment == QLatin1String("close") ? "closing" : "loading another file";
        if (refusal.isEmpty()) {
            // Where Save is possible, the question offers Save, Discard and Cancel.
            QCOMPARE(asked.text,
                QStringLiteral("Save the changes to \"%1\" before %2?").arg(first, when));
            QCOMPARE(asked.offered, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        } else {
            // Where Save is refused, the question gives the reason and offers only Discard and
            // Cancel.
            QCOMPARE(asked.text,
                QStringLiteral("The changes to \"%1\" cannot be saved. %2\n\nDiscard them before "
                               "%3?")
                    .arg(first, refusal, when));
            QCOMPARE(asked.offered, QMessageBox::Discard | QMessageBox::Cancel);
        }
    }
    // Only a Save answer writes the typed name's bytes into the first file; the second file is
    // never written.
    QByteArray expected = file;
    if (saved)
        expected.replace("0x64,0x65,0x64,0x61,0x64,0x34", "0x52,0x6F,0x72,0x75");
    QCOMPARE(ReadBack(first), expected);
    QCOMPARE(ReadBack(second), named);
    // Cancel leaves the same window open on the first file, still showing the changed values.
    if (kept) {
        QCOMPARE(StartupEditor::IfOpen(), mWindow.data());
        QVERIFY(mWindow->isVisible());
        QCOMPARE(Control<QLabel>(QStringLiteral("FileLv"))->toolTip(), first);
        QCOMPARE(Shown(), changedFields);
        QVERIFY(changedFields != loadedFields);
    } else if (moment == QLatin1String("close")) {
        QVERIFY(!StartupEditor::IfOpen());
    } else {
        // A Load that goes ahead shows the second file, and Save is enabled for it.
        QCOMPARE(Control<QLabel>(QStringLiteral("FileLv"))->toolTip(), second);
        QCOMPARE(Field(QStringLiteral("RbNameEf"))->text(), QStringLiteral("B"));
        QVERIFY(Button(QStringLiteral("SavePB"))->isEnabled());
    }
}

// Creates the application object and runs every test function in declaration order.
QTEST_MAIN(tst_StartupEditor)
#include "tst_StartupEditor.moc"
