/*
 * Tests the voice player window through clicks and keys only, on card folders built in temporary
 * directories. Its sounds go to a private audio server whose output is recorded, so a test can
 * measure how much of a tone was heard. Helpers open the window on a card root, select rows by
 * their tag, and write tone files in the forms ToneFiles knows. cleanup closes the window and
 * resets the shared globals after every test, so each test opens its own window. The card in mCard
 * is built once in initTestCase and shared read-only by most tests.
 */
#include "voice/RecWrdPlyWin.h"

#include "NoteCheck.h"
#include "Screenshot.h"
#include "VoiceTestKit.h"
#include "WithoutEvents.h"
#include "app/App.h"
#include "app/TestFiles.h"
#include "app/ToolWindows.h"
#include "common/Common.h"
#include "shell/MenuBar1.h"
#include "shell/MessageText.h"
#include "support/AudioRecorder.h"
#include "support/AudioServer.h"
#include "support/ReplayCheck.h"
#include "support/SoundRows.h"
#include "support/StallCheck.h"
#include "support/ToneFiles.h"
#include "voice/SoundOutput.h"
#include "voice/SoundPlayer.h"
#include "voice/SoundSeam.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using ToneFiles::Form;

namespace {

// Waits on the window's 200 ms tick, which a busy machine may hold up.
constexpr int kPatienceMs = ReplayCheck::kPatienceMs;

// What comes between a play and the next click on Play, with no tick of the
// window's timer in between.
enum class Between {
    // Another row is chosen between the two clicks.
    AnotherRow, // another row is chosen
    SoundEnded, // the sound is heard to its end
    Nothing, // the click follows at once
};

// What a row's file on the card holds.
enum class Holds { Tone, LongTone, NoSound, TooLong, Mpeg };

} // namespace

// QTest data columns of these types need them registered as metatypes.
Q_DECLARE_METATYPE(Between)
Q_DECLARE_METATYPE(Holds)
Q_DECLARE_METATYPE(std::optional<SoundOutput::Phase>)

// The voice player window driven through its own controls, on card trees made
// for each test, playing on a private audio server whose output is recorded.
class tst_RecWrdPlyWin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these private slots in the order declared. initTestCase runs once before all of
    // them, cleanup runs after each one, and each *_data slot supplies the rows of the test named
    // after it.
    void initTestCase();
    void cleanup();
    void freshWindow();
    void categoryRowCounts_data();
    void categoryRowCounts();
    void oneCategoryAcrossTheBoxes();
    void tableSwitchKeepsTheCategory();
    void wordOnTheCard();
    void voicePhraseInASubFolder();
    void rowsWithoutAPlayableFile_data();
    void rowsWithoutAPlayableFile();
    void missingSoundIsNamed_data();
    void missingSoundIsNamed();
    void listStaysPutAsTheNoteComesAndGoes_data();
    void listStaysPutAsTheNoteComesAndGoes();
    void clearingTheSelectionDropsTheSound();
    void refillStopsThePlayingSound_data();
    void refillStopsThePlayingSound();
    void playClickIsNeverLost_data();
    void playClickIsNeverLost();
    void notesShownWhole_data();
    void notesShownWhole();
    void tonesHeardWhole_data();
    void tonesHeardWhole();
    void replaysHeardWhole();
    void busyWindowThreadCutsNoHole_data();
    void busyWindowThreadCutsNoHole();
    void longSoundReadWhileTheWindowAnswers();
    void formsPlayedOrRefused_data();
    void formsPlayedOrRefused();
    void missingTableFolderClearsTheLastFile();
    void unsafePathIsNotCopied();
    void folderChoice_data();
    void folderChoice();
    void refusedFolderSaysWhatItLacks_data();
    void refusedFolderSaysWhatItLacks();
    void cancelledFolderChoiceChangesNothing();
    void unwritablePreferenceIsReported();
    void reachableFromTheWindowMenu();

private:
    RecWrdPlyWin *Open(const QString &root);
    void Click(QAbstractButton *button);
    void SelectTag(const QString &tag);
    // Chooses another row of the list, then the row with `tag` again.
    void ChooseAgain(const QString &tag);
    QString SelectedTag() const;
    // A card whose first recognition word (NF23.wav) is `form` of a 1 kHz
    // tone; the window open on it with that row selected.
    bool OpenOnTone(Form form, const ToneFiles::Tone &tone);

    // The server is started before anything opens an audio device, and the recorder is built on
    // it. A test finds what was heard through the recorder.
    AudioServer mServer;
    std::unique_ptr<AudioRecorder> mRecorder;
    // Holds the card that OpenOnTone writes NF23.wav into; each call overwrites that file.
    QTemporaryDir mToneCard;
    QTemporaryDir mDocuments;
    QTemporaryDir mCard; // voice/Ninshiki and voice with a few files
    // The window of the running test; cleanup resets it.
    RecWrdPlyWin *mWin = nullptr;
};

void tst_RecWrdPlyWin::initTestCase()
{
    // Before anything opens an audio device.
    QVERIFY2(mServer.Start(), qPrintable(mServer.Error()));
    // Built only after the server has started, since it records that server.
    mRecorder = std::make_unique<AudioRecorder>(mServer);
    QVERIFY2(mRecorder->Start(), qPrintable(mRecorder->Error()));
    QVERIFY(mToneCard.isValid());
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(mDocuments.isValid());
    QVERIFY(mCard.isValid());
    Common::ResetGlobals();
    Common::OverrideDocumentsFolder(mDocuments.path());
    App::Get(); // the Window menu's entries
    // Long enough for the caption's 200 ms tick to see it play, also when a
    // busy machine holds the tick up for a second.
    const QByteArray tone = VoiceTestKit::ToneWav(3000);
    WriteTestFile(mCard, "voice/Ninshiki/NF23.wav", tone);
    // Stored as nf24.WAV, so wordOnTheCard can show that the tag NF24.wav still finds it.
    WriteTestFile(mCard, "voice/Ninshiki/nf24.WAV", tone); // stored in another case
    WriteTestFile(mCard, "voice/english/roru_selif_05.wav", tone);
    // Text rather than a sound: the row that notes "not a WAV sound file".
    WriteTestFile(mCard, "voice/670.wav", "not a sound");
    WriteTestFile(mCard, "voice/Music/timer.wav", tone);
    // A folder and a named pipe where word files belong, for the rows that note "not a file but a
    // folder" and "not a file but a pipe". mkfifo returns 0 on success.
    QVERIFY(QDir(mCard.path()).mkpath("voice/Ninshiki/NF02.wav"));
    QCOMPARE(::mkfifo(QFile::encodeName(mCard.filePath("voice/Ninshiki/NF09.wav")), 0600), 0);
}

void tst_RecWrdPlyWin::cleanup()
{
    // QTRY polls the event loop until no window is open, so no test starts with the one before
    // still on screen.
    if (RecWrdPlyWin *w = RecWrdPlyWin::IfOpen())
        w->close();
    QTRY_VERIFY(!RecWrdPlyWin::IfOpen());
    mWin = nullptr;
    // Undoes the forced failure that notesShownWhole may set, so later plays start normally.
    SoundSeam::SetFailedStart(std::nullopt);
    Common::G().HartFolder.clear();
    // Copy checks compare against an empty clipboard, or against text they set themselves.
    QApplication::clipboard()->clear();
}

RecWrdPlyWin *tst_RecWrdPlyWin::Open(const QString &root)
{
    // Set before Get so the window opens on this card; an empty root means no card.
    Common::G().HartFolder = root;
    mWin = RecWrdPlyWin::Get();
    // Returns null when the window never shows; callers wrap this in QVERIFY.
    if (!QTest::qWaitForWindowExposed(mWin))
        return nullptr;
    return mWin;
}

void tst_RecWrdPlyWin::Click(QAbstractButton *button)
{
    // QVERIFY returns from this helper only, so the caller goes on; the test still counts as
    // failed.
    QVERIFY(button);
    // Clicks 8 pixels from the left edge, halfway down.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

void tst_RecWrdPlyWin::SelectTag(const QString &tag)
{
    QListWidget *list = mWin->wlb();
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // Rows are matched by the tag kept in UserRole, not by the caption shown.
        if (item->data(Qt::UserRole).toString() == tag) {
            // Scrolls first, because a row outside the viewport has a rect the click would miss.
            list->scrollToItem(item);
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            // Checks that the click really selected the row.
            QCOMPARE(SelectedTag(), tag);
            return;
        }
    }
    QFAIL(qPrintable("no row with the tag " + tag));
}

// Selecting some other row first means the tag's row becomes selected anew, so the window handles
// the choice again.
void tst_RecWrdPlyWin::ChooseAgain(const QString &tag)
{
    QListWidget *list = mWin->wlb();
    for (int i = 0; i < list->count(); ++i) {
        const QString other = list->item(i)->data(Qt::UserRole).toString();
        if (other != tag) {
            SelectTag(other);
            SelectTag(tag);
            return;
        }
    }
    QFAIL("the list has no other row");
}

bool tst_RecWrdPlyWin::OpenOnTone(Form form, const ToneFiles::Tone &tone)
{
    // Every call reuses mToneCard's NF23.wav, so the window reads the new content.
    const QDir card(mToneCard.path());
    if (!card.mkpath("voice/Ninshiki")
        || !ToneFiles::Write(card.filePath("voice/Ninshiki/NF23.wav"), form, tone)
        || !Open(card.path()))
        return false;
    SelectTag("NF23.wav");
    // A failed check inside SelectTag only returns from it, so the failure is read back here.
    return !QTest::currentTestFailed();
}

QString tst_RecWrdPlyWin::SelectedTag() const
{
    const QList<QListWidgetItem *> items = mWin->wlb()->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(Qt::UserRole).toString();
}

void tst_RecWrdPlyWin::freshWindow()
{
    // No card, so every row lacks a file and Play has nothing to play.
    QVERIFY(Open(QString()));
    QCOMPARE(mWin->windowTitle(), QStringLiteral("Voice Player"));
    const QWidget *content = mWin->findChild<QWidget *>("RecWrdPlyWinContent");
    QCOMPARE(content->width(), 450);
    // Under the columns the note has room for three lines before it shows any.
    const QLabel *note = mWin->NoteLB();
    // The layout is fixed: the note line starts 602 pixels down in the content.
    QCOMPARE(note->geometry().top(), 602);
    QVERIFY(content->rect().contains(note->geometry()));
    const QRect room = note->contentsRect();
    QVERIFY(room.contains(
        QFontMetrics(note->font())
            .boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, "X\nX\nX")));
    // Equal minimum and maximum sizes mean the window has a fixed size.
    QVERIFY(mWin->minimumSize() == mWin->maximumSize()); // not resizable
    QVERIFY(mWin->WrdTypRB(0)->isChecked());
    QVERIFY(mWin->VoiceTypeRB(0)->isChecked());
    QCOMPARE(mWin->WrdTypRB(20)->text(), QStringLiteral("直接命令"));
    QCOMPARE(mWin->VolSld()->value(), 50);
    QCOMPARE(mWin->VolLB()->text(), QStringLiteral("50"));
    QCOMPARE(mWin->RecEF()->text(), QString());
    QCOMPARE(mWin->RecEF()->placeholderText(), QStringLiteral("Select Roru hart folder…"));
    QCOMPARE(mWin->FolderBB()->text(), QStringLiteral("Select Zeze"));
    QVERIFY(!mWin->CopyBB()->isEnabled());
    // Polled, as the menu's Copy entry is read only once it has followed the window.
    QTRY_VERIFY(!MenuBar1::Get()->EditCopy()->isEnabled());
    QCOMPARE(mWin->PlayBB()->text(), QStringLiteral("Play"));
    // The first tick disables Play: no sound is open.
    QTRY_VERIFY_WITH_TIMEOUT(!mWin->PlayBB()->isEnabled(), kPatienceMs);
    QCOMPARE(mWin->PlayTimer()->interval(), 200);
    QVERIFY(mWin->PlayTimer()->isActive());
    QVERIFY(!mWin->PlayInterval()->isActive());
    // Widgets that are built but not shown.
    const QList<QWidget *> hiddenSet {mWin->FolderBB1(), mWin->FolderBB11(), mWin->Label2(),
        mWin->ComboBox1(), mWin->VoiceTypeRB(2)};
    for (QWidget *hidden : hiddenSet)
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
    QCOMPARE(mWin->ComboBox1()->currentText(), QStringLiteral("3秒"));
    // The sizes of the two row tables, and the 35 rows of category 0 in the recognition table.
    QCOMPARE(mWin->NData().size(), 276);
    QCOMPARE(mWin->VData().size(), 564);
    QCOMPARE(mWin->wlb()->count(), 35);
    QCOMPARE(mWin->wlb()->item(0)->text(), QStringLiteral("あいさつして"));
    QCOMPARE(mWin->wlb()->item(0)->data(Qt::UserRole).toString(), QStringLiteral("NF23.wav"));
    QVERIFY(mWin->wlb()->selectedItems().isEmpty());
    QVERIFY(Common::G().RecWrdPlyWinOpen);

    // Keyboard focus goes through the controls in the order they were laid out.
    const QStringList order {"wlb", "WrdTypRB0", "WrdTypRB9", "WrdTypRB10", "WrdTypRB20", "PlayBB",
        "VolSld", "FolderBB", "RecEF", "VoiceTypeRB0", "VoiceTypeRB1", "WrdTypRB22", "WrdTypRB21",
        "CopyBB"};
    QStringList chain;
    // Walks once round the focus chain from the list back to the list. It keeps the first visit of
    // each listed name and skips every other widget, so only the relative order of these controls
    // is compared.
    QWidget *w = mWin->wlb();
    do {
        if (order.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != mWin->wlb());
    QCOMPARE(chain, order);
    QVERIFY(SaveScreenshot(mWin, QStringLiteral("RecWrdPlyWin.png")));
}

void tst_RecWrdPlyWin::categoryRowCounts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("recognition");
    QTest::addColumn<int>("voice");
    // One row per category: {recognition-table rows, voice-table rows}. For example category 21
    // has 26 and 0, and category 22 has 272 and 563.
    const int counts[RecWrdPlyWin::kCategoryCount][2]
        = {{35, 34}, {11, 29}, {59, 110}, {8, 34}, {7, 23}, {7, 31}, {24, 42}, {34, 145}, {29, 70},
            {8, 45}, {31, 16}, {20, 7}, {17, 31}, {9, 9}, {9, 13}, {14, 42}, {14, 38}, {7, 37},
            {12, 14}, {21, 4}, {192, 15}, {26, 0}, {272, 563}};
    for (int type = 0; type < RecWrdPlyWin::kCategoryCount; ++type)
        QTest::addRow("category %d", type) << type << counts[type][0] << counts[type][1];
}

void tst_RecWrdPlyWin::categoryRowCounts()
{
    QFETCH(int, type);
    QFETCH(int, recognition);
    QFETCH(int, voice);
    QVERIFY(Open(QString()));
    // Picks the category in the recognition table, then switches tables with the category kept.
    Click(mWin->WrdTypRB(type));
    QVERIFY(mWin->WrdTypRB(type)->isChecked());
    QCOMPARE(mWin->Type(), type);
    QCOMPARE(mWin->wlb()->count(), recognition);
    Click(mWin->VoiceTypeRB(1));
    QCOMPARE(mWin->VType(), 1);
    QCOMPARE(mWin->wlb()->count(), voice);
    // Every row, in both tables, has a caption.
    for (int i = 0; i < mWin->wlb()->count(); ++i)
        QVERIFY(!mWin->wlb()->item(i)->text().isEmpty());
}

void tst_RecWrdPlyWin::oneCategoryAcrossTheBoxes()
{
    QVERIFY(Open(QString()));
    // Lists every checked category button across all group boxes; exactly one should be on.
    auto checked = [this] {
        QList<int> on;
        for (int i = 0; i < RecWrdPlyWin::kCategoryCount; ++i) {
            if (mWin->WrdTypRB(i)->isChecked())
                on << i;
        }
        return on;
    };
    Click(mWin->WrdTypRB(10));
    QCOMPARE(checked(), QList<int> {10});
    // The buttons sit in different group boxes but still exclude each other.
    QCOMPARE(mWin->WrdTypRB(10)->parentWidget(), mWin->GroupBox2());
    Click(mWin->WrdTypRB(22));
    QCOMPARE(checked(), QList<int> {22});
    QCOMPARE(mWin->WrdTypRB(22)->parentWidget(), mWin->GroupBox3());
    QCOMPARE(mWin->wlb()->item(0)->text(), QStringLiteral("あいこ"));
    // The button already on stays on.
    Click(mWin->WrdTypRB(22));
    QCOMPARE(checked(), QList<int> {22});
    QCOMPARE(mWin->wlb()->count(), 272);
    Click(mWin->WrdTypRB(20));
    // Category 20 holds control rows, whose tags such as 903 have no .wav.
    QCOMPARE(mWin->wlb()->item(2)->data(Qt::UserRole).toString(), QStringLiteral("903"));
}

void tst_RecWrdPlyWin::tableSwitchKeepsTheCategory()
{
    QVERIFY(Open(QString()));
    Click(mWin->WrdTypRB(4));
    QCOMPARE(mWin->WrdTypRB(4)->text(), QStringLiteral("天気"));
    Click(mWin->VoiceTypeRB(1));
    // The switch keeps category 4 checked and refills the list from the voice table.
    QVERIFY(mWin->WrdTypRB(4)->isChecked());
    QCOMPARE(mWin->Type(), 4);
    QCOMPARE(mWin->wlb()->count(), 23);
    const QStringList voiceCaptions {
        "歌/天気", "ロボット/状態", "誕生/アクション", "英語", "誕生", "おそうじ", "プレイリスト"};
    // These seven categories get other captions in the voice table; switching back restores the
    // recognition captions.
    const int members[] = {4, 5, 6, 9, 16, 20, 21};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(mWin->WrdTypRB(members[i])->text(), voiceCaptions.at(i));
    Click(mWin->VoiceTypeRB(0));
    QCOMPARE(mWin->WrdTypRB(20)->text(), QStringLiteral("直接命令"));
    QCOMPARE(mWin->WrdTypRB(21)->text(), QStringLiteral("その他"));
}

void tst_RecWrdPlyWin::wordOnTheCard()
{
    QVERIFY(Open(mCard.path()));
    // The card path is shown in the platform's separators.
    QCOMPARE(mWin->RecEF()->text(), QDir::toNativeSeparators(mCard.path()));
    SelectTag("NF23.wav");
    const QString file = mCard.filePath("voice/Ninshiki/NF23.wav");
    QCOMPARE(mWin->SoundFile(), file);
    QVERIFY(mWin->Sound());
    QCOMPARE(mWin->Sound()->FilePath(), file);
    QVERIFY(mWin->CopyBB()->isEnabled());
    QVERIFY(MenuBar1::Get()->EditCopy()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);
    QCOMPARE(mWin->PlayBB()->text(), QStringLiteral("Play"));

    Click(mWin->CopyBB());
    // Copy puts a PLAY line with the file's path and 1000.
    QCOMPARE(QApplication::clipboard()->text(), "PLAY(" + file + ",1000)");
    QApplication::clipboard()->clear();
    // The Edit menu's Copy does the same as the button.
    QVERIFY(MenuBar1::Get()->Dispatch(QStringLiteral("EditCopy")));
    QCOMPARE(QApplication::clipboard()->text(), "PLAY(" + file + ",1000)");

    // Volume by keyboard on the slider: a page up and three steps.
    mWin->VolSld()->setFocus();
    // From 50, a page up and three single steps reach 73. The label shows it, the window keeps it,
    // and the open sound gets it.
    QTest::keyClick(mWin->VolSld(), Qt::Key_PageUp);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(mWin->VolSld(), Qt::Key_Up);
    QCOMPARE(mWin->VolLB()->text(), QStringLiteral("73"));
    QCOMPARE(mWin->Vol(), 73);
    QCOMPARE(mWin->Sound()->Volume(), 73);

    // Until the sound is read the note line says how far the reading is.
    QTRY_VERIFY_WITH_TIMEOUT(!mWin->Sound()->IsLoading(), kPatienceMs);
    Click(mWin->PlayBB());
    QCOMPARE(mWin->Sound()->Volume(), 73);
    QVERIFY2(mWin->NoteLB()->text().isEmpty(), qPrintable(mWin->NoteLB()->text()));
    // The 3000 ms tone plays long enough for a tick to show Stop, then ends and the caption
    // returns to Play.
    QTRY_COMPARE_WITH_TIMEOUT(mWin->PlayBB()->text(), QStringLiteral("Stop"), kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(mWin->PlayBB()->text(), QStringLiteral("Play"), kPatienceMs);

    // The row stored in another case on the card is found all the same.
    Click(mWin->WrdTypRB(0));
    SelectTag("NF24.wav");
    QCOMPARE(mWin->SoundFile(), mCard.filePath("voice/Ninshiki/nf24.WAV"));
}

void tst_RecWrdPlyWin::voicePhraseInASubFolder()
{
    QVERIFY(Open(mCard.path()));
    Click(mWin->VoiceTypeRB(1));
    Click(mWin->WrdTypRB(9));
    // A backslash in a voice tag names a sub-folder under voice.
    SelectTag("english\\roru_selif_05.wav");
    const QString file = mCard.filePath("voice/english/roru_selif_05.wav");
    QVERIFY(mWin->CopyBB()->isEnabled());
    Click(mWin->CopyBB());
    QCOMPARE(QApplication::clipboard()->text(), "PLAY(" + file + ",1000)");
    QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);

    Click(mWin->WrdTypRB(4));
    // Music\timer.wav is found in the category-4 list of the voice table.
    SelectTag("Music\\timer.wav");
    QCOMPARE(mWin->SoundFile(), mCard.filePath("voice/Music/timer.wav"));
    QVERIFY(SaveScreenshot(mWin, QStringLiteral("RecWrdPlyWin-voice-selected.png")));
}

void tst_RecWrdPlyWin::rowsWithoutAPlayableFile_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("note"); // what the line under the controls says
    // The note for a missing file gives its full path in native separators; other notes give only
    // the file name.
    const auto missing = [this](const char *path) {
        return "\"" + QDir::toNativeSeparators(mCard.filePath(path)) + "\" is missing.";
    };
    // A control row names no sound, but its file text is looked for all the same.
    QTest::newRow("control row") << 0 << 20 << "901" << false << missing("voice/Ninshiki/901");
    QTest::newRow("word missing on the card")
        << 0 << 0 << "NF01.wav" << false << missing("voice/Ninshiki/NF01.wav");
    QTest::newRow("sub-folder missing") << 1 << 9 << "english\\roru_selif_06.wav" << false
                                        << missing("voice/english/roru_selif_06.wav");
    QTest::newRow("Ninshiki sound missing")
        << 1 << 2 << "Ninshiki\\NF255.wav" << false << missing("voice/Ninshiki/NF255.wav");
    QTest::newRow("no sound in the file")
        << 1 << 2 << "670.wav" << true << "\"670.wav\" is not a WAV sound file.";
    QTest::newRow("a folder where the word belongs")
        << 0 << 0 << "NF02.wav" << false << "\"NF02.wav\" is not a file but a folder.";
    QTest::newRow("a pipe where the word belongs")
        << 0 << 0 << "NF09.wav" << false << "\"NF09.wav\" is not a file but a pipe.";
}

void tst_RecWrdPlyWin::rowsWithoutAPlayableFile()
{
    QFETCH(int, table);
    QFETCH(int, category);
    QFETCH(QString, tag);
    QFETCH(bool, copy);
    QFETCH(QString, note);
    QVERIFY(Open(mCard.path()));
    Click(mWin->VoiceTypeRB(table));
    Click(mWin->WrdTypRB(category));
    SelectTag(tag);
    QCOMPARE(mWin->CopyBB()->isEnabled(), copy);
    QCOMPARE(MenuBar1::Get()->EditCopy()->isEnabled(), copy);
    // None of these rows gives the window a sound to play.
    QVERIFY(!mWin->Sound());
    QTRY_VERIFY_WITH_TIMEOUT(!mWin->PlayBB()->isEnabled(), kPatienceMs);
    // The menu's Copy is dispatched even when disabled; with no file it must leave the clipboard
    // empty, which cleanup made it.
    QVERIFY(MenuBar1::Get()->Dispatch(QStringLiteral("EditCopy")));
    QCOMPARE(QApplication::clipboard()->text().isEmpty(), !copy);
    // What is there but cannot be played says why; a missing file is named,
    // its path broken into lines where it is longer than the line.
    QCOMPARE(NoteCheck::Squeezed(mWin->NoteLB()->text()), NoteCheck::Squeezed(note));
    const QString cut = NoteCheck::Cut(mWin->NoteLB(), mWin);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
}

void tst_RecWrdPlyWin::missingSoundIsNamed_data()
{
    QTest::addColumn<QString>("folder"); // the card's folder in a temporary one
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("file"); // where the row's file belongs on the card
    QTest::addColumn<bool>("there"); // the file is there when the row is chosen
    QTest::addColumn<bool>("then"); // ... and when it is chosen again
    const QString card = QStringLiteral("card");
    const QString word = QStringLiteral("voice/Ninshiki/NF23.wav");
    QTest::newRow("sound present") << card << 0 << 0 << "NF23.wav" << word << true << true;
    QTest::newRow("sound missing") << card << 0 << 0 << "NF23.wav" << word << false << false;
    QTest::newRow("sound appears") << card << 0 << 0 << "NF23.wav" << word << false << true;
    QTest::newRow("sound disappears") << card << 0 << 0 << "NF23.wav" << word << true << false;
    // The name shown is the folder as the card stores it, not as the table writes it.
    QTest::newRow("phrase in a folder stored in another case")
        << card << 1 << 9 << "english\\roru_selif_05.wav"
        << "voice/ENGLISH/roru_selif_05.wav" << false << true;
    // A path longer than the line is broken, never cut.
    QTest::newRow("card deep in long folder names")
        << QStringLiteral("a-card-folder-whose-name-is-long/and-lies-in-another-folder-with-a-long-"
                          "name/roru_card_copied_for_the_first_day_of_the_year")
        << 0 << 0 << "NF23.wav" << word << false << true;
}

// A row whose file is not on the card says which file it looked for, and Play
// stays grey; each choice of the row looks again.
void tst_RecWrdPlyWin::missingSoundIsNamed()
{
    QFETCH(QString, folder);
    QFETCH(int, table);
    QFETCH(int, category);
    QFETCH(QString, tag);
    QFETCH(QString, file);
    QFETCH(bool, there);
    QFETCH(bool, then);
    QTemporaryDir temp;
    // The folder column may hold several levels, so the card lies deep inside temp.
    const QDir card(temp.filePath(folder));
    QVERIFY(card.mkpath(QFileInfo(file).path()));
    QVERIFY(card.mkpath(QStringLiteral("voice/Ninshiki")));
    const QString path = card.filePath(file);
    const QString missing = "\"" + QDir::toNativeSeparators(path) + "\" is missing.";
    // Writes the row's file when onCard holds, else removes it if it is there.
    auto place = [&](bool onCard) {
        if (onCard)
            WriteTestFile(temp, folder + '/' + file, VoiceTestKit::ToneWav(100));
        else if (QFileInfo::exists(path))
            QVERIFY(QFile::remove(path));
    };
    // QVERIFY in this lambda returns only from the lambda, so the test reads the failure back
    // after each call.
    auto check = [&](bool onCard) {
        if (onCard) {
            QVERIFY(mWin->Sound());
            QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);
            QTRY_VERIFY_WITH_TIMEOUT(!mWin->Sound()->IsLoading(), kPatienceMs);
            QVERIFY2(mWin->NoteLB()->text().isEmpty(), qPrintable(mWin->NoteLB()->text()));
            return;
        }
        QVERIFY(!mWin->Sound());
        QVERIFY(!mWin->PlayBB()->isEnabled());
        // Squeezed ignores the line breaks put into a long path.
        QCOMPARE(NoteCheck::Squeezed(mWin->NoteLB()->text()), NoteCheck::Squeezed(missing));
        const QString cut = NoteCheck::Cut(mWin->NoteLB(), mWin);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    };

    place(there);
    QVERIFY(Open(card.path()));
    Click(mWin->VoiceTypeRB(table));
    Click(mWin->WrdTypRB(category));
    SelectTag(tag);
    check(there);
    // Stops after the first check fails, so the second choice is not tried on a broken state.
    if (QTest::currentTestFailed())
        return;
    // The screenshot is named after the data tag, with dashes for blanks.
    if (!there)
        QVERIFY(SaveScreenshot(mWin,
            QStringLiteral("RecWrdPlyWin-missing-%1.png")
                .arg(QTest::currentDataTag())
                .replace(' ', '-')));
    // Changes what is on the card, then makes the window look the row up anew.
    place(then);
    ChooseAgain(tag);
    check(then);
}

void tst_RecWrdPlyWin::listStaysPutAsTheNoteComesAndGoes_data()
{
    QTest::addColumn<int>("nameLength"); // of the folder the card lies in
    QTest::addColumn<bool>("fits"); // the note fits the room kept for it
    QTest::newRow("note of more than one line") << 60 << true;
    QTest::newRow("note longer than the room kept") << 400 << false;
}

// Choosing a row whose sound is missing shows the note and choosing one whose
// sound is there hides it; either way the list stays where it was, so a click
// at the same place picks the row that was under it.
void tst_RecWrdPlyWin::listStaysPutAsTheNoteComesAndGoes()
{
    QFETCH(int, nameLength);
    QFETCH(bool, fits);
    QTemporaryDir temp;
    // Folder names of at most 100 characters, as any file system takes them.
    QStringList parts;
    // Splits the length into names of 100 characters: 400 gives four of 100, and 60 gives one of
    // 60.
    for (int left = nameLength; left > 0; left -= 100)
        parts << QString(std::min(left, 100), QLatin1Char('c'));
    const QString folder = parts.join(QLatin1Char('/'));
    WriteTestFile(temp, folder + "/voice/Ninshiki/NF23.wav", VoiceTestKit::ToneWav(100));
    QVERIFY(Open(temp.filePath(folder)));
    QListWidget *list = mWin->wlb();
    QVERIFY(list->count() >= 2);
    QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("NF23.wav"));
    // Row 0 is the only file on the card, so row 1's sound is missing.
    const QString missingTag = list->item(1)->data(Qt::UserRole).toString();
    // Where the list and the two rows lie in the window before any note.
    const auto place
        = [this, list] { return QRect(list->mapTo(mWin, QPoint(0, 0)), list->size()); };
    // Positions are taken before any note, so a list moved by the note would send the same click
    // to another row.
    const QRect listPlace = place();
    const QSize windowSize = mWin->size();
    const auto centre = [this, list](int row) {
        return list->viewport()->mapTo(mWin, list->visualItemRect(list->item(row)).center());
    };
    const QPoint present = centre(0);
    const QPoint missing = centre(1);
    const auto clickAt = [this, list](QPoint inWindow) {
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->viewport()->mapFrom(mWin, inWindow));
    };

    clickAt(missing);
    QCOMPARE(SelectedTag(), missingTag);
    const QString note = mWin->NoteLB()->text();
    QVERIFY2(note.contains(QLatin1Char('\n')), qPrintable(note));
    // A note with fewer line breaks than kNoteLines fits the room kept for it.
    QCOMPARE(note.count(QLatin1Char('\n')) < RecWrdPlyWin::kNoteLines, fits);
    const QString cut = NoteCheck::Cut(mWin->NoteLB(), mWin);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    QCOMPARE(place(), listPlace);
    // A note longer than the room kept makes the window taller once, and no more.
    if (fits)
        QCOMPARE(mWin->size(), windowSize);
    else
        QVERIFY(mWin->height() > windowSize.height());
    // The size after the first note; neither later choice may change it.
    const QSize shownSize = mWin->size();
    QVERIFY(SaveScreenshot(
        mWin, QStringLiteral("RecWrdPlyWin-note-in-place-%1.png").arg(fits ? "fits" : "longer")));

    clickAt(present);
    QCOMPARE(SelectedTag(), QStringLiteral("NF23.wav"));
    // The note is empty only once the sound is read.
    QTRY_VERIFY_WITH_TIMEOUT(!mWin->Sound()->IsLoading(), kPatienceMs);
    QVERIFY2(mWin->NoteLB()->text().isEmpty(), qPrintable(mWin->NoteLB()->text()));
    QCOMPARE(place(), listPlace);
    QCOMPARE(mWin->size(), shownSize);

    clickAt(missing);
    QCOMPARE(SelectedTag(), missingTag);
    QCOMPARE(mWin->NoteLB()->text(), note);
    QCOMPARE(place(), listPlace);
    QCOMPARE(mWin->size(), shownSize);
}

void tst_RecWrdPlyWin::clearingTheSelectionDropsTheSound()
{
    QVERIFY(Open(mCard.path()));
    SelectTag("NF23.wav");
    QVERIFY(mWin->Sound());
    QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);
    // A Ctrl-click on the selected row clears the selection.
    QListWidget *list = mWin->wlb();
    // Ctrl-click toggles the selected row off, leaving no row selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
        list->visualItemRect(list->selectedItems().first()).center());
    QVERIFY(list->selectedItems().isEmpty());
    QVERIFY(!mWin->Sound());
    QTRY_VERIFY_WITH_TIMEOUT(!mWin->PlayBB()->isEnabled(), kPatienceMs);
    // Copy still names the last file found.
    QVERIFY(mWin->CopyBB()->isEnabled());
    Click(mWin->CopyBB());
    QCOMPARE(QApplication::clipboard()->text(),
        "PLAY(" + mCard.filePath("voice/Ninshiki/NF23.wav") + ",1000)");
    // So does a refill of the list.
    Click(mWin->WrdTypRB(1));
    QVERIFY(mWin->wlb()->selectedItems().isEmpty());
    QVERIFY(mWin->CopyBB()->isEnabled());
}

void tst_RecWrdPlyWin::refillStopsThePlayingSound_data()
{
    QTest::addColumn<QString>("button"); // the control that refills the list
    QTest::newRow("another category") << "WrdTypRB1";
    QTest::newRow("another table") << "VoiceTypeRB1";
}

void tst_RecWrdPlyWin::refillStopsThePlayingSound()
{
    QFETCH(QString, button);
    // A 10000 ms tone, long enough to be still playing when the list is refilled.
    QVERIFY(OpenOnTone(Form::Pcm16, {10000}));
    QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);
    // Recording times mark where the play began and where the refill stopped it.
    const qint64 from = AudioRecorder::NowNs();
    Click(mWin->PlayBB());
    QTRY_COMPARE_WITH_TIMEOUT(mWin->PlayBB()->text(), QStringLiteral("Stop"), kPatienceMs);
    QVERIFY(mWin->Sound()->IsPlaying());
    // The refill leaves no row selected, so the sound goes.
    Click(mWin->findChild<QAbstractButton *>(button));
    const qint64 refilled = AudioRecorder::NowNs();
    QVERIFY(mWin->wlb()->selectedItems().isEmpty());
    QVERIFY(!mWin->Sound());
    // Nothing plays, so the button neither acts nor names an action it cannot take.
    QTRY_VERIFY_WITH_TIMEOUT(!mWin->PlayBB()->isEnabled(), kPatienceMs);
    QCOMPARE(mWin->PlayBB()->text(), QStringLiteral("Play"));
    // Silent from where the stop took effect in the recording.
    const AudioRecorder::Stopped after = mRecorder->HeardUntilStopped(from, refilled, 1000, 1000);
    // Nothing is heard past the stop, and less than the whole tone is heard before it.
    QCOMPARE(after.afterMs, 0.0);
    QVERIFY2(after.heard.ms < 10000, after.heard.Text().constData());
}

void tst_RecWrdPlyWin::playClickIsNeverLost_data()
{
    QTest::addColumn<Between>("between");
    QTest::addColumn<bool>("plays"); // after the second click
    QTest::newRow("another row chosen") << Between::AnotherRow << true;
    QTest::newRow("the sound ended since the last tick") << Between::SoundEnded << true;
    // The second click comes before any tick, so it stops what the first started.
    QTest::newRow("Stop right after Play") << Between::Nothing << false;
}

// The button acts on what the sound does, and its caption says it at once:
// a click that follows a change before the timer's next tick is not lost.
void tst_RecWrdPlyWin::playClickIsNeverLost()
{
    QFETCH(Between, between);
    QFETCH(bool, plays);
    QTemporaryDir card;
    const QDir root(card.path());
    QVERIFY(root.mkpath("voice/Ninshiki"));
    // The first sound at another pitch, so only the second is heard at 1 kHz.
    const int firstHz = between == Between::AnotherRow ? 500 : 1000;
    QVERIFY(
        ToneFiles::Write(root.filePath("voice/Ninshiki/NF23.wav"), Form::Pcm16, {3000, firstHz}));
    QVERIFY(ToneFiles::Write(root.filePath("voice/Ninshiki/NF24.wav"), Form::Pcm16, {1000}));
    QVERIFY(Open(card.path()));
    SelectTag("NF23.wav");
    QTRY_VERIFY_WITH_TIMEOUT(!mWin->Sound()->IsLoading(), kPatienceMs);
    QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);
    Click(mWin->PlayBB());
    // Waits for a tick to show Stop, except in the Nothing case, which clicks again at once.
    if (between != Between::Nothing)
        QTRY_COMPARE_WITH_TIMEOUT(mWin->PlayBB()->text(), QStringLiteral("Stop"), kPatienceMs);

    // From here the event loop does not run: no tick comes in between.
    QSignalSpy ticks(mWin->PlayTimer(), &QTimer::timeout);
    int toneMs = 3000;
    QString chosenCaption;
    if (between == Between::AnotherRow) {
        SelectTag("NF24.wav");
        toneMs = 1000;
        // The caption read straight after the row changed, with no tick in between.
        chosenCaption = mWin->PlayBB()->text();
    } else if (between == Between::SoundEnded) {
        SoundPlayer *sound = mWin->Sound();
        // Polls the sound itself without running the event loop, so the caption still says Stop
        // from before the sound ended.
        QVERIFY(WaitWithoutEvents([sound] { return !sound->IsPlaying(); }, kPatienceMs));
    }
    const qint64 from = AudioRecorder::NowNs();
    Click(mWin->PlayBB());
    // No tick came, so the caption was set by the click itself.
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(mWin->Sound()->IsPlaying(), plays);
    QCOMPARE(mWin->PlayBB()->text(), plays ? QStringLiteral("Stop") : QStringLiteral("Play"));
    // The new row's sound was not playing, and the caption said so at once.
    if (between == Between::AnotherRow)
        QCOMPARE(chosenCaption, QStringLiteral("Play"));
    if (plays) {
        // The recorder must hear 95 % of the tone: 2850 of 3000 ms, or 950 of 1000.
        QVERIFY(StallCheck::WaitUntilHeard(*mRecorder, from, toneMs * 95 / 100));
        return;
    }
    // Stopped, and the timer's next tick agrees.
    QVERIFY(ticks.wait(kPatienceMs));
    QCOMPARE(mWin->PlayBB()->text(), QStringLiteral("Play"));
    QVERIFY(!mWin->Sound()->IsPlaying());
}

void tst_RecWrdPlyWin::notesShownWhole_data()
{
    using Phase = SoundOutput::Phase;
    // An empty phase means Play is not clicked for that row.
    const std::optional<Phase> none;
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<Holds>("holds");
    QTest::addColumn<std::optional<Phase>>("output"); // how Play ends, if it is clicked
    QTest::addColumn<QString>("note");
    QTest::newRow("reading a long sound")
        << 0 << 0 << "NF23.wav" << Holds::LongTone << none << "Reading the sound: 0 %";
    QTest::newRow("output refused")
        << 0 << 0 << "NF23.wav" << Holds::Tone << std::optional(Phase::Refused)
        << "The audio output refused the sound.";
    QTest::newRow("output broke off")
        << 0 << 0 << "NF23.wav" << Holds::Tone << std::optional(Phase::Broken)
        << "The audio output broke off the sound.";
    QTest::newRow("server unreachable")
        << 0 << 0 << "NF23.wav" << Holds::Tone << std::optional(Phase::Unreachable)
        << "The audio server cannot be reached; once it runs again, restart the program to "
           "hear sounds.";
    QTest::newRow("not a sound") << 1 << 2 << "670.wav" << Holds::NoSound << none
                                 << "\"670.wav\" is not a WAV sound file.";
    QTest::newRow("samples no decoder knows")
        << 0 << 0 << "NF23.wav" << Holds::Mpeg << none
        << "\"NF23.wav\" holds samples that cannot be decoded (MPEG audio, format 0x0055).";
    // The longest file name of the tables.
    QTest::newRow("too long to play")
        << 1 << 9 << "english\\roru_selif_35.wav" << Holds::TooLong << none
        << "\"roru_selif_35.wav\" is too long to play: its samples take 65 MiB, more than the "
           "64 MiB a sound may take.";
}

// Every text the line under the controls can show is read whole in the
// window as it stands, broken into lines at blanks.
void tst_RecWrdPlyWin::notesShownWhole()
{
    QFETCH(int, table);
    QFETCH(int, category);
    QFETCH(QString, tag);
    QFETCH(Holds, holds);
    QFETCH(std::optional<SoundOutput::Phase>, output);
    QFETCH(QString, note);
    QTemporaryDir card;
    // Word rows lie in voice/Ninshiki, phrase rows in voice with their backslashes as slashes.
    const QString relative = (table == 0 ? "voice/Ninshiki/" : "voice/")
        + QString(tag).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The card's folders, and an empty file where the row's goes.
    const QString file = WriteTestFile(card, relative, {});
    // Phrase rows need voice/Ninshiki too, since the card in missingTableFolderClearsTheLastFile,
    // which lacks it, is not taken.
    QVERIFY(QDir(card.path()).mkpath("voice/Ninshiki"));
    // 1 << 20 = 1048576 bytes.
    const qint64 mib = qint64(1) << 20;
    switch (holds) {
    case Holds::Tone:
        QVERIFY(ToneFiles::Write(file, Form::Pcm16, {300}));
        break;
    case Holds::LongTone:
        // One second of 1 kHz at 44100 Hz stereo, then silence up to 60 MiB: about 357 s at 176400
        // bytes a second.
        QVERIFY(ToneFiles::WriteLong(file, {1000, 1000, 44100, 2}, 60 * mib));
        break;
    case Holds::NoSound:
        WriteTestFile(card, relative, "not a sound");
        break;
    case Holds::TooLong:
        // No tone at all, only the declared 65 MiB of silence, over the 64 MiB limit.
        QVERIFY(ToneFiles::WriteLong(file, {0, 1000, 44100, 2}, 65 * mib));
        break;
    case Holds::Mpeg:
        QVERIFY(ToneFiles::Write(file, Form::Mpeg, {300}));
        break;
    }
    QVERIFY(Open(card.path()));
    const QSize windowSize = mWin->size();
    Click(mWin->VoiceTypeRB(table));
    Click(mWin->WrdTypRB(category));
    // Held back after a chunk, the reading is seen however fast the machine.
    StallCheck::DecodeThreads decoding;
    if (holds == Holds::LongTone)
        decoding.Hold();
    SelectTag(tag);
    if (output) {
        // Set only once the sound is read, so the forced failure hits the start of Play.
        SoundSeam::SetFailedStart(output);
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->Sound()->IsLoading(), kPatienceMs);
        Click(mWin->PlayBB());
    }
    QLabel *line = mWin->NoteLB();
    QTRY_COMPARE_WITH_TIMEOUT(
        NoteCheck::Squeezed(line->text()), NoteCheck::Squeezed(note), kPatienceMs);
    // With its line breaks as blanks the text equals the note exactly, so lines were broken only
    // at blanks.
    QCOMPARE(line->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), note);
    const QString cut = NoteCheck::Cut(line, mWin);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    QVERIFY(line->isVisible());
    QVERIFY(SaveScreenshot(mWin,
        QStringLiteral("RecWrdPlyWin-note-%1.png")
            .arg(QString::fromUtf8(QTest::currentDataTag())
                     .replace(QLatin1Char(' '), QLatin1Char('-')))));
    // With the note gone the window is as it was.
    decoding.Release();
    Click(mWin->WrdTypRB(1));
    QCOMPARE(line->text(), QString());
    QCOMPARE(mWin->size(), windowSize);
}

void tst_RecWrdPlyWin::tonesHeardWhole_data()
{
    SoundRows::ToneLengths();
}

void tst_RecWrdPlyWin::tonesHeardWhole()
{
    QFETCH(int, ms);
    // Tone's first field is ms, so {ms} gives a 1 kHz tone at 0.5 of full scale.
    QVERIFY(OpenOnTone(Form::Pcm16, {ms}));
    QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);
    const qint64 from = AudioRecorder::NowNs();
    Click(mWin->PlayBB());
    QVERIFY(mWin->Sound()->IsPlaying());
    // The wait allows the tone's length, the player's stall margin and the patience for a slow
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(!mWin->Sound()->IsPlaying(), ms + SoundPlayer::kStallMs + kPatienceMs);
    // Extends the window past the end, so a late tail of the tone is still counted.
    const qint64 to = AudioRecorder::NowNs() + ReplayCheck::kTailMs * ReplayCheck::kMsNs;
    QVERIFY(mRecorder->WaitUntilRecorded(to));
    const AudioRecorder::Heard heard = mRecorder->HeardBetween(from, to, 1000);
    qInfo("voice player: %.0f of %d ms heard at 1 kHz", heard.ms, ms);
    QVERIFY2(heard.ms >= 0.95 * ms, heard.Text().constData());
    // 5 ms more than the tone means some of it was heard twice.
    QVERIFY2(heard.ms <= ms + 5, "the tone was heard more than once");
    // At the volume of 50 the tone is heard at half its level.
    QVERIFY(std::abs(heard.peak - 8192) < 8192 / 10);
}

void tst_RecWrdPlyWin::replaysHeardWhole()
{
    QVERIFY(OpenOnTone(Form::Pcm16, {1000}));
    QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);
    // The sound is captured here; the clock and duration come from this one sound during the
    // replays.
    SoundPlayer *sound = mWin->Sound();
    QVERIFY(sound);
    ReplayCheck::Check(
        *mRecorder, mWin->PlayBB(), mWin->PlayTimer(), 1000, 8, [this] { Click(mWin->PlayBB()); },
        [sound] { return sound->ClockUs(); }, sound->DurationUs());
}

void tst_RecWrdPlyWin::busyWindowThreadCutsNoHole_data()
{
    StallCheck::Rows();
}

void tst_RecWrdPlyWin::busyWindowThreadCutsNoHole()
{
    // Each row gives how long the window thread is kept busy.
    QFETCH(int, busyMs);
    QVERIFY(OpenOnTone(Form::Pcm16, {StallCheck::kToneMs}));
    QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);
    StallCheck::Check(
        *mRecorder, mWin->PlayBB(), mWin->PlayTimer(), busyMs, [this] { Click(mWin->PlayBB()); });
}

void tst_RecWrdPlyWin::longSoundReadWhileTheWindowAnswers()
{
    // A second of tone, then minutes of silence: seconds of decoding.
    const QDir card(mToneCard.path());
    QVERIFY(card.mkpath("voice/Ninshiki"));
    // 60 << 20 bytes is 60 MiB, as in notesShownWhole's long row.
    QVERIFY(ToneFiles::WriteLong(
        card.filePath("voice/Ninshiki/NF23.wav"), {1000, 1000, 44100, 2}, qint64(60) << 20));
    QVERIFY(Open(card.path()));
    // Held back after a chunk, the reading is seen however fast the machine.
    StallCheck::DecodeThreads decoding;
    decoding.Hold();
    SelectTag("NF23.wav");
    QVERIFY(mWin->Sound());
    // Play is enabled while the sound is still being read.
    QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);
    // Asked for while the sound is read, the play starts once it is.
    const qint64 from = AudioRecorder::NowNs();
    // Clicked while the reading is held, so the play waits for the reading to end.
    Click(mWin->PlayBB());
    QTRY_VERIFY2_WITH_TIMEOUT(
        mWin->NoteLB()->text().startsWith(QStringLiteral("Reading the sound: ")),
        qPrintable(mWin->NoteLB()->text()), kPatienceMs);
    decoding.Release();
    QTRY_VERIFY_WITH_TIMEOUT(!mWin->Sound()->IsLoading(), kPatienceMs);
    QVERIFY2(mWin->NoteLB()->text().isEmpty(), qPrintable(mWin->NoteLB()->text()));
    // 950 of the tone's 1000 ms must be heard once reading ends.
    QVERIFY(StallCheck::WaitUntilHeard(*mRecorder, from, 950));
    QTRY_COMPARE_WITH_TIMEOUT(mWin->PlayBB()->text(), QStringLiteral("Stop"), kPatienceMs);
    Click(mWin->PlayBB());
    QVERIFY(!mWin->Sound()->IsPlaying());
    // Every decoded chunk was read off the window thread.
    QCOMPARE(decoding.OnWindowThread(), 0);
    QVERIFY(decoding.Elsewhere() > 0);
}

void tst_RecWrdPlyWin::formsPlayedOrRefused_data()
{
    // The rows give form, rate and, for refused forms, the problem the note must name.
    SoundRows::Forms(true);
}

void tst_RecWrdPlyWin::formsPlayedOrRefused()
{
    QFETCH(Form, form);
    QFETCH(int, rate);
    QFETCH(QString, problem);
    // A 300 ms, 1 kHz tone at the row's rate.
    QVERIFY(OpenOnTone(form, {300, 1000, rate}));
    // The file exists whether or not it plays, so Copy can name it.
    QVERIFY(mWin->CopyBB()->isEnabled());
    if (!problem.isEmpty()) {
        QVERIFY(!mWin->Sound());
        QTRY_VERIFY_WITH_TIMEOUT(!mWin->PlayBB()->isEnabled(), kPatienceMs);
        // Line breaks become blanks so the problem is found across lines.
        const QString shown = mWin->NoteLB()->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
        QVERIFY2(shown.contains(problem), qPrintable(shown));
        const QString cut = NoteCheck::Cut(mWin->NoteLB(), mWin);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        QVERIFY(SaveScreenshot(mWin, QStringLiteral("RecWrdPlyWin-refused.png")));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!mWin->Sound()->IsLoading(), kPatienceMs);
    QVERIFY2(mWin->NoteLB()->text().isEmpty(), qPrintable(mWin->NoteLB()->text()));
    QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);
    const qint64 from = AudioRecorder::NowNs();
    Click(mWin->PlayBB());
    QTRY_VERIFY_WITH_TIMEOUT(
        !mWin->Sound()->IsPlaying(), 300 + SoundPlayer::kStallMs + kPatienceMs);
    const qint64 to = AudioRecorder::NowNs() + ReplayCheck::kTailMs * ReplayCheck::kMsNs;
    QVERIFY(mRecorder->WaitUntilRecorded(to));
    const AudioRecorder::Heard heard = mRecorder->HeardBetween(from, to, 1000);
    // 95 % of 300 ms, about 285 ms, must be heard at 1 kHz.
    QVERIFY2(heard.ms >= 0.95 * 300, heard.Text().constData());
}

void tst_RecWrdPlyWin::missingTableFolderClearsTheLastFile()
{
    // A card with "voice" but no "Ninshiki": phrases are found, words are not.
    QTemporaryDir card;
    WriteTestFile(card, "voice/670.wav", "not a sound");
    WriteTestFile(card, "voice/english/roru_selif_05.wav", VoiceTestKit::ToneWav(100));
    QVERIFY(Open(card.path()));
    // The folder is not shown, since the card lacks voice/Ninshiki.
    QCOMPARE(mWin->RecEF()->text(), QString());
    Click(mWin->VoiceTypeRB(1));
    Click(mWin->WrdTypRB(9));
    SelectTag("english\\roru_selif_05.wav");
    QVERIFY(mWin->CopyBB()->isEnabled());
    QVERIFY(mWin->Sound());

    Click(mWin->VoiceTypeRB(0));
    Click(mWin->WrdTypRB(0));
    // The word row has no table folder, so the last file found is cleared, along with Copy.
    SelectTag("NF23.wav");
    QCOMPARE(mWin->SoundFile(), QString());
    QVERIFY(!mWin->Sound());
    QVERIFY(!mWin->CopyBB()->isEnabled());
    QVERIFY(!MenuBar1::Get()->EditCopy()->isEnabled());
}

void tst_RecWrdPlyWin::unsafePathIsNotCopied()
{
    QTemporaryDir temp;
    // A comma in the card folder's name.
    WriteTestFile(temp, "card,2/voice/Ninshiki/NF23.wav", VoiceTestKit::ToneWav(100));
    QVERIFY(Open(temp.filePath("card,2")));
    SelectTag("NF23.wav");
    QCOMPARE(mWin->SoundFile(), temp.filePath("card,2/voice/Ninshiki/NF23.wav"));
    // The file plays, but its path would split a PLAY line.
    QTRY_VERIFY_WITH_TIMEOUT(mWin->PlayBB()->isEnabled(), kPatienceMs);
    QVERIFY(!mWin->CopyBB()->isEnabled());
    QVERIFY(!MenuBar1::Get()->EditCopy()->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The disabled Copy leaves the clipboard as it was.
    MenuBar1::Get()->Dispatch(QStringLiteral("EditCopy"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
}

void tst_RecWrdPlyWin::folderChoice_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<bool>("applied");
    QTest::newRow("no voice") << QStringList {"other/x.wav"} << false;
    QTest::newRow("voice without Ninshiki") << QStringList {"voice/670.wav"} << false;
    QTest::newRow("both") << QStringList {"voice/Ninshiki/NF23.wav"} << true;
}

void tst_RecWrdPlyWin::folderChoice()
{
    QFETCH(QStringList, tree);
    QFETCH(bool, applied);
    QTemporaryDir chosen;
    for (const QString &path : tree)
        WriteTestFile(chosen, path, VoiceTestKit::ToneWav(100));
    // Removed first, so its existence afterwards shows whether the choice was saved.
    const QString prefs = QDir(Common::PrefsFolder()).filePath("HartFolder01.txt");
    QFile::remove(prefs);
    QVERIFY(Open(mCard.path()));
    SelectTag("NF23.wav");
    // The file in use before the choice, kept when the choice is refused.
    const QString before = mWin->SoundFile();

    Click(mWin->FolderBB());
    auto *dialog = mWin->findChild<QFileDialog *>("FolderDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    dialog->selectFile(chosen.path());
    // accept is a slot, so it is invoked by name, as the dialog's OK would.
    QMetaObject::invokeMethod(dialog, "accept");

    const QString root = applied ? chosen.path() : mCard.path();
    QCOMPARE(mWin->RecEF()->text(), QDir::toNativeSeparators(root));
    QCOMPARE(Common::G().HartFolder, root);
    // Only an accepted folder is saved.
    QCOMPARE(QFile::exists(prefs), applied);
    if (applied) {
        QFile file(prefs);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved file holds the chosen path, read back trimmed.
        QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), chosen.path());
        // The selected row was looked up again on the new card.
        QCOMPARE(mWin->SoundFile(), chosen.filePath("voice/Ninshiki/NF23.wav"));
    } else {
        QCOMPARE(mWin->SoundFile(), before);
    }
}

void tst_RecWrdPlyWin::refusedFolderSaysWhatItLacks_data()
{
    QTest::addColumn<QString>("chosen"); // below the card
    QTest::addColumn<QString>("lacks");
    QTest::newRow("the voice folder itself") << "voice"
                                             << "holds no \"voice\" folder";
    QTest::newRow("a card without recognition words")
        << "nocard"
        << "its \"voice\" folder holds no \"Ninshiki\" folder";
}

void tst_RecWrdPlyWin::refusedFolderSaysWhatItLacks()
{
    QFETCH(QString, chosen);
    QFETCH(QString, lacks);
    // nocard has voice but no voice/Ninshiki; voice itself has no voice folder inside.
    WriteTestFile(mCard, "nocard/voice/670.wav", "x");
    QVERIFY(Open(mCard.path()));
    Click(mWin->FolderBB());
    auto *dialog = mWin->findChild<QFileDialog *>("FolderDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // The dialog starts on the card in use.
    QCOMPARE(dialog->directory().absolutePath(), mCard.path());
    dialog->selectFile(mCard.filePath(chosen));
    QMetaObject::invokeMethod(dialog, "accept");

    auto *message = mWin->findChild<QMessageBox *>("FolderRefusedMessage");
    QVERIFY(message);
    QTRY_VERIFY(message->isVisible());
    // The message names both what the folder lacks and the folder's path.
    QVERIFY2(MessageText::Whole(message).contains(lacks), qPrintable(MessageText::Whole(message)));
    QVERIFY(MessageText::Whole(message).contains(QDir::toNativeSeparators(mCard.filePath(chosen))));
    message->close();
    // The card in use stays as it was.
    QCOMPARE(Common::G().HartFolder, mCard.path());
}

void tst_RecWrdPlyWin::cancelledFolderChoiceChangesNothing()
{
    QVERIFY(Open(QString()));
    Click(mWin->FolderBB());
    auto *dialog = mWin->findChild<QFileDialog *>("FolderDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // Cancelling leaves the folder text and HartFolder empty.
    dialog->reject();
    QCOMPARE(mWin->RecEF()->text(), QString());
    QCOMPARE(Common::G().HartFolder, QString());
}

void tst_RecWrdPlyWin::unwritablePreferenceIsReported()
{
    // A file where the preferences folder belongs: the path cannot be stored.
    QTemporaryDir documents;
    WriteTestFile(documents, "TAVELIN", "in the way");
    Common::OverrideDocumentsFolder(documents.path());
    QVERIFY(Open(QString()));
    Click(mWin->FolderBB());
    auto *dialog = mWin->findChild<QFileDialog *>("FolderDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    dialog->selectFile(mCard.path());
    QMetaObject::invokeMethod(dialog, "accept");
    // Restored at once, so tests that follow use the shared documents folder.
    Common::OverrideDocumentsFolder(mDocuments.path());

    // The choice holds for this session all the same.
    QCOMPARE(Common::G().HartFolder, mCard.path());
    QCOMPARE(mWin->RecEF()->text(), QDir::toNativeSeparators(mCard.path()));
    auto *message = mWin->findChild<QMessageBox *>("SaveHartFolderMessage");
    QVERIFY(message);
    QTRY_VERIFY(message->isVisible());
    QVERIFY(MessageText::Whole(message).contains(QStringLiteral("could not be remembered")));
    message->close();
}

void tst_RecWrdPlyWin::reachableFromTheWindowMenu()
{
    MenuBar1 *bar = MenuBar1::Get();
    QVERIFY(ToolWindows::Available(Tool::RecWrdPly));
    QVERIFY(!RecWrdPlyWin::IfOpen());
    bar->Refresh();
    // With no window open, the Window menu's entry is disabled.
    QVERIFY(!bar->WinRecWrdItem()->isEnabled());
    mWin = qobject_cast<RecWrdPlyWin *>(ToolWindows::Get(Tool::RecWrdPly));
    QVERIFY(mWin);
    QTRY_VERIFY(bar->WinRecWrdItem()->isEnabled());
    // The menu brings up the window already made, not another one.
    QVERIFY(bar->Dispatch(QStringLiteral("WinRecWrdItem")));
    QCOMPARE(RecWrdPlyWin::IfOpen(), mWin);
    mWin->close();
    QTRY_VERIFY(!bar->WinRecWrdItem()->isEnabled());
    // Closing clears the flag that freshWindow saw set.
    QVERIFY(!Common::G().RecWrdPlyWinOpen);
}

// Makes the application and runs every slot of the test object.
QTEST_MAIN(tst_RecWrdPlyWin)
#include "tst_RecWrdPlyWin.moc"
