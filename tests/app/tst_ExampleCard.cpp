#include "app/ExampleCard.h"
#include "cardtools/CardFile.h"
#include "cardtools/CharacterFile.h"
#include "cardtools/StartupSettings.h"
#include "cardtools/StartupTemplate.h"
#include "common/CardText.h"
#include "common/Common.h"
#include "do4/editor/BlockActions.h"
#include "do4/model/Do4Document.h"
#include "motion/MotionScript.h"
#include "motion/ScriptFile.h"
#include "motion/TestExport.h"
#include "voice/SoundFile.h"
#include "voice/VoiceCard.h"
#include "voice/VoiceCategories.h"
#include "voice/VoiceTables.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The example card: the generator still makes exactly the committed files,
// and each of them is taken by the reader of the window that opens it.
class tst_ExampleCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void generatorMakesTheCommittedCard_data();
    void generatorMakesTheCommittedCard();
    void startupSettingsAreTheDefaultsStartingTheProgram();
    void programPlaysASoundOfTheCard();
    void characterFileIsTaken();
    void motionScriptRunsAndExports();
    void voicePlayerFindsTheSoundsOfItsFirstRows();

private:
    QString OnlyFile(const QString &pattern);

    QTemporaryDir mDocuments;
    QTemporaryDir mCopy;
    QString mCard;
};

namespace {

// Where two trees of entries first differ, for the failure message.
QString FirstDifference(const QMap<QString, ExampleCard::Entry> &made,
    const QMap<QString, ExampleCard::Entry> &committed)
{
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        if (!committed.contains(it.key()))
            return QStringLiteral("%1 is made but not committed").arg(it.key());
        const ExampleCard::Entry &other = committed[it.key()];
        if (it->folder != other.folder)
            return QStringLiteral("%1 is a folder in one and a file in the other").arg(it.key());
        if (it->bytes != other.bytes) {
            qsizetype at = 0;
            while (at < it->bytes.size() && at < other.bytes.size()
                && it->bytes[at] == other.bytes[at])
                ++at;
            return QStringLiteral("%1 differs from byte %2 on (%3 bytes made, %4 committed)")
                .arg(it.key())
                .arg(at)
                .arg(it->bytes.size())
                .arg(other.bytes.size());
        }
    }
    for (auto it = committed.cbegin(); it != committed.cend(); ++it) {
        if (!made.contains(it.key()))
            return QStringLiteral("%1 is committed but no longer made").arg(it.key());
    }
    return {};
}

QString RunGenerator(const QString &folder)
{
    QProcess generator;
    generator.start(QStringLiteral(RORU_MAKE_EXAMPLE_CARD), {folder});
    if (!generator.waitForFinished(-1))
        return QStringLiteral("The generator did not run: ") + generator.errorString();
    const QString said = QString::fromLocal8Bit(generator.readAllStandardError());
    if (generator.exitStatus() != QProcess::NormalExit || generator.exitCode() != 0)
        return QStringLiteral("The generator failed (%1): %2").arg(generator.exitCode()).arg(said);
    return said.isEmpty() ? QString() : QStringLiteral("The generator said: ") + said;
}

} // namespace

void tst_ExampleCard::initTestCase()
{
    QVERIFY(mDocuments.isValid());
    Common::ResetGlobals();
    Common::OverrideDocumentsFolder(mDocuments.path());
    Common::InitGlobals(); // the neck limits the script's poses are checked against
    QVERIFY(mCopy.isValid());
    QVERIFY(ExampleCard::CopyTo(mCopy.path()));
    mCard = mCopy.path();
}

QString tst_ExampleCard::OnlyFile(const QString &pattern)
{
    const QStringList files = ExampleCard::RootFiles(mCard, pattern);
    if (files.size() != 1)
        qWarning("The card holds %d files %s at its root, not one.", int(files.size()),
            qPrintable(pattern));
    return files.value(0);
}

void tst_ExampleCard::generatorMakesTheCommittedCard_data()
{
    QTest::addColumn<int>("runs");
    QTest::newRow("into an empty folder") << 1;
    // As a developer remakes the card in place: nothing may be left beside
    // it, such as a backup of the program it replaces.
    QTest::newRow("again over its own output") << 2;
}

void tst_ExampleCard::generatorMakesTheCommittedCard()
{
    QFETCH(int, runs);
    const QString build = qEnvironmentVariable("RORU_BUILD_DIR");
    QVERIFY(!build.isEmpty());
    QTemporaryDir scratch(QDir(build).filePath(QStringLiteral("example-card-XXXXXX")));
    QVERIFY(scratch.isValid());
    const QString card = scratch.filePath(QStringLiteral("card"));
    for (int run = 0; run < runs; ++run) {
        const QString failed = RunGenerator(card);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    const QString difference = FirstDifference(
        ExampleCard::Entries(card), ExampleCard::Entries(ExampleCard::CommittedFolder()));
    QVERIFY2(difference.isEmpty(),
        qPrintable(difference
            + QStringLiteral(": remake examples/card with roru_make_example_card, or mend it")));
}

// What the start-up editor's Load reads; Save would be offered, and the
// initial motion names the card's program.
void tst_ExampleCard::startupSettingsAreTheDefaultsStartingTheProgram()
{
    const QString file = OnlyFile(QStringLiteral("STARTUP.XML"));
    QByteArray bytes;
    const QString failed = CardFile::Read(file, bytes, StartupSettings::kFileBytesMax);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const StartupSettings::Document startup(bytes);
    QCOMPARE(startup.Settings().missing, QStringList());
    QCOMPARE(startup.Settings().unreadable, QString());
    const StartupSettings::Review review = startup.Check(startup.Settings().fields);
    QCOMPARE(review.problem, QString());
    QVERIFY(!review.changes);

    // Every setting but the initial motion is the built-in default's.
    StartupSettings::Fields defaults
        = StartupSettings::Read(CardText::Encode(StartupTemplate()).bytes).fields;
    defaults.initialMotion = startup.Settings().fields.initialMotion;
    QCOMPARE(startup.Settings().fields, defaults);
    const QString program = QDir(mCard).filePath(startup.Settings().fields.initialMotion);
    QCOMPARE(program, OnlyFile(QStringLiteral("*.DO4")));
    QVERIFY2(Do4Document::ReadFile(program).ok(), qPrintable(Do4Document::ReadFile(program).error));
}

// What the DO4 editor's Open reads, without a note; its START goes on to a
// Play block whose double-click plays a sound of this card.
void tst_ExampleCard::programPlaysASoundOfTheCard()
{
    const QString file = OnlyFile(QStringLiteral("*.DO4"));
    const Do4ReadResult read = Do4Document::ReadFile(file);
    QVERIFY2(read.ok(), qPrintable(read.error));
    Do4Document doc;
    doc.ShowData(file, read.bytes);
    QCOMPARE(doc.mLoadNotes, QStringList());
    QCOMPARE(doc.mRewrittenOnLoad, QList<qint32>());
    QCOMPARE(doc.DanglingJumpBlocks(), QList<qint32>());
    QVERIFY(!doc.IsDirty());
    QCOMPARE(doc.WriteProblem(), QString());

    Do4Document::Block start;
    QList<Do4Document::Block> plays;
    for (const Do4Document::Block &block : std::as_const(doc.mBlock)) {
        if (block->mType == MEditClass::kTypeStart)
            start = block;
        if (block->mType == MEditClass::kTypePlay)
            plays.append(block);
    }
    QVERIFY(start);
    QCOMPARE(plays.size(), 1);
    const MEditClass &play = *plays.first();
    QCOMPARE(start->mJumpID, QList<qint32>({play.mID}));

    const BlockActions::Action action
        = BlockActions::ForDoubleClick(doc, play, 0, play.mNameUTF, {});
    QCOMPARE(action.problem, QString());
    QCOMPARE(action.kind, BlockActions::Action::PlaySound);
    const QString sound = QFileInfo(action.file).canonicalFilePath();
    const QString sounds = QFileInfo(
        QDir(mCard).filePath(VoiceCard::kVoiceFolder + u'/' + VoiceCard::kRecognitionFolder))
                               .canonicalFilePath();
    QVERIFY2(QFileInfo(sound).isFile() && QFileInfo(sound).absolutePath() == sounds,
        qPrintable(play.mExecFile + QStringLiteral(" names no sound of the card's ")
            + VoiceCard::kVoiceFolder + u'/' + VoiceCard::kRecognitionFolder));
    QCOMPARE(SoundFile::Check(sound), QString());
}

// What the character window's Load takes, with nothing to say about it.
void tst_ExampleCard::characterFileIsTaken()
{
    const CharacterFile::Loaded loaded = CharacterFile::Load(OnlyFile(QStringLiteral("*.LOG")));
    QCOMPARE(loaded.error, QString());
    QVERIFY(loaded.selection.has_value());
    QVERIFY(*loaded.selection > 0); // a character is set
    QCOMPARE(CharacterFile::ReservedNote(loaded.reserved), QString());
}

// What the motion window opens; Execute's parse takes it whole, and its test
// export, which needs no robot, makes a program of it.
void tst_ExampleCard::motionScriptRunsAndExports()
{
    const ScriptFile::ReadResult read = ScriptFile::Read(OnlyFile(QStringLiteral("*.TXT")));
    QVERIFY2(read.ok(), qPrintable(read.error));
    const MotionScript::ParseResult parsed = MotionScript::Parse(read.text);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QVERIFY(!parsed.steps.isEmpty());
    for (const MotionScript::Step &step : parsed.steps)
        QCOMPARE(step.command, MotionScript::Command::Move);
    const TestExport::Program program = TestExport::Build(parsed.steps, {});
    QVERIFY2(program.ok(), qPrintable(program.error));
}

// The voice player takes the card as its root, and every sound on it is one
// the rows of its first category (shown when it opens) play: short, and
// played without a problem. The first row has its sound.
void tst_ExampleCard::voicePlayerFindsTheSoundsOfItsFirstRows()
{
    VoiceCard card;
    QCOMPARE(card.Choose(mCard), VoiceCard::Choice::Applied);
    const QList<VoiceCategories::ListRow> rows
        = VoiceCategories::SelectRows(VoiceTables::LoadTable(VoiceTables::RecognitionWordTable()),
            VoiceCategories::kRecognitionTable, 0);
    QVERIFY(!rows.isEmpty());
    QVERIFY(!card.FindRowFile(VoiceCategories::kRecognitionTable, rows.first().tag).isEmpty());

    const QDir folder(card.TableFolder(VoiceCategories::kRecognitionTable));
    const QStringList sounds = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QVERIFY(!sounds.isEmpty());
    for (const QString &name : sounds) {
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
            [&](const VoiceCategories::ListRow &r) { return r.tag == name; });
        QVERIFY2(row != rows.cend(), qPrintable(name + " is played by no row of the category"));
        const QString file = card.FindRowFile(VoiceCategories::kRecognitionTable, row->tag);
        QCOMPARE(file, folder.filePath(name));
        QCOMPARE(SoundFile::Check(file), QString());
        SoundFile::Reader reader(file);
        QVERIFY2(reader.DurationUs() < 1000000, qPrintable(name + " lasts a second or more"));
    }
}

QTEST_GUILESS_MAIN(tst_ExampleCard)
#include "tst_ExampleCard.moc"
