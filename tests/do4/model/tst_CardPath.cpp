#include "do4/model/CardPath.h"

#include "common/CardFieldText.h"
#include "do4/model/MEditClass.h"

#include <QtTest>

namespace {

const QString kYen = QString::fromUtf8("\u00a5");

bool Touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

} // namespace

class tst_CardPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(mDir.isValid()); }
    void relativePaths_data();
    void relativePaths();
    void rootIsSearchedTwentyLevelsUp();
    void fileOutsideAnyCard();
    void resolves_data();
    void resolves();
    void linkOutOfTheCardIsRefused();
    void browseThroughALink_data();
    void browseThroughALink();
    void fieldRuleAndResolverAgree_data();
    void fieldRuleAndResolverAgree();

private:
    QTemporaryDir mDir;
};

void tst_CardPath::relativePaths_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected"); // "!" = refused
    QTest::newRow("in the root") << "card/tempsdmotion.DO4"
                                 << "tempsdmotion.DO4";
    QTest::newRow("two levels down") << "card/motion/sub/a.DO4"
                                     << "motion" + kYen + "sub" + kYen + "a.DO4";
    QTest::newRow("japanese folder") << QString::fromUtf8("card/\u58f0/001a.wav")
                                     << QString::fromUtf8("\u58f0") + kYen + "001a.wav";
    QTest::newRow("backslash in a name") << "card/voice/a\\b.wav"
                                         << "!";
    QTest::newRow("yen in a name") << "card/voice/a" + kYen + "b.wav"
                                   << "!";
    QTest::newRow("quote in a name") << "card/voice/a\"b.wav"
                                     << "!";
}

void tst_CardPath::relativePaths()
{
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QVERIFY(Touch(mDir.filePath("card/STARTUP.XML")));
    QVERIFY(Touch(mDir.filePath(file)));
    const CardPath::Result r = CardPath::RelativePath(mDir.filePath(file));
    if (expected == "!") {
        QVERIFY(!r.ok());
    } else {
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.path, expected);
    }
}

void tst_CardPath::rootIsSearchedTwentyLevelsUp()
{
    const QString root = mDir.filePath("deep");
    QVERIFY(Touch(root + "/STARTUP.XML"));
    QString folder = root;
    for (int level = 1; level < 20; ++level)
        folder += QStringLiteral("/d%1").arg(level);
    QVERIFY(Touch(folder + "/at20.DO4"));
    QVERIFY(Touch(folder + "/d20/at21.DO4"));
    const CardPath::Result found = CardPath::RelativePath(folder + "/at20.DO4");
    QVERIFY2(found.ok(), qPrintable(found.error));
    QVERIFY(found.path.startsWith("d1" + kYen + "d2" + kYen));
    QVERIFY(found.path.endsWith(kYen + "at20.DO4"));
    QVERIFY(!CardPath::RelativePath(folder + "/d20/at21.DO4").ok());
}

void tst_CardPath::fileOutsideAnyCard()
{
    QVERIFY(Touch(mDir.filePath("loose/a.DO4")));
    QVERIFY(!CardPath::RelativePath(mDir.filePath("loose/a.DO4")).ok());
}

void tst_CardPath::resolves_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    QTest::newRow("file below the root") << "voice" + kYen + "001a.wav" << true;
    QTest::newRow("backslash where the separator belongs") << "voice\\001a.wav" << false;
    QTest::newRow("parent part") << ".." + kYen + "outside.wav" << false;
    QTest::newRow("dot part") << "." + kYen + "voice" + kYen + "001a.wav" << false;
    QTest::newRow("empty part") << "voice" + kYen + kYen + "001a.wav" << false;
    QTest::newRow("slash inside a part") << "voice/../../outside.wav" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("missing file") << "voice" + kYen + "none.wav" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_CardPath::resolves()
{
    QFETCH(QString, path);
    QFETCH(bool, found);
    const QString root = mDir.filePath("res/card");
    QVERIFY(Touch(root + "/STARTUP.XML"));
    QVERIFY(Touch(root + "/voice/001a.wav"));
    QVERIFY(Touch(mDir.filePath("res/outside.wav")));
    const CardPath::Result r = CardPath::Resolve(root, path);
    QCOMPARE(r.ok(), found);
    if (found)
        QCOMPARE(r.path, QFileInfo(root + "/voice/001a.wav").canonicalFilePath());
}

void tst_CardPath::linkOutOfTheCardIsRefused()
{
    const QString root = mDir.filePath("lnk/card");
    QVERIFY(Touch(root + "/STARTUP.XML"));
    QVERIFY(Touch(mDir.filePath("lnk/secret.txt")));
    QVERIFY(QFile::link(mDir.filePath("lnk"), root + "/up"));
    QVERIFY(!CardPath::Resolve(root, "up" + kYen + "secret.txt").ok());
}

// A file chosen through a link is offered only under a path the resolver
// finds: one that leads out of the card gives none.
void tst_CardPath::browseThroughALink_data()
{
    QTest::addColumn<QString>("link"); // made below the test folder
    QTest::addColumn<QString>("target"); // the folder the link leads to
    QTest::addColumn<QString>("expected"); // "!" = refused
    QTest::newRow("link within the card") << "brw/card/alias"
                                          << "brw/card/voice"
                                          << "alias" + kYen + "001a.wav";
    QTest::newRow("link out of the card") << "brw/card/up"
                                          << "brw/outside"
                                          << "!";
}

void tst_CardPath::browseThroughALink()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    const QString root = mDir.filePath("brw/card");
    QVERIFY(Touch(root + "/STARTUP.XML"));
    QVERIFY(Touch(mDir.filePath(target + "/001a.wav")));
    QVERIFY(QFile::link(mDir.filePath(target), mDir.filePath(link)));
    const CardPath::Result browsed = CardPath::RelativePath(mDir.filePath(link + "/001a.wav"));
    if (expected == "!") {
        QVERIFY(!browsed.ok());
        QVERIFY2(browsed.error.contains("lies outside the card"), qPrintable(browsed.error));
        return;
    }
    QVERIFY2(browsed.ok(), qPrintable(browsed.error));
    QCOMPARE(browsed.path, expected);
    QVERIFY(CardPath::Resolve(root, browsed.path).ok());
}

// What a Call, Play, Read or Write block may hold as its file is what can be
// looked up on the card: the page and the save check refuse exactly the paths
// the resolver refuses, with the same words. Every refused path would reach a
// file that exists, so only the rule can refuse it.
void tst_CardPath::fieldRuleAndResolverAgree_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file"); // the file below the card root it names; "" when refused
    QTest::addColumn<QString>("named"); // what the refusal must name
    const QString jp = QString::fromUtf8("\u6027\u683c.LOG");
    const QString kanji1 = QString::fromUtf8("\u6027");
    const QString kanji85 = kanji1.repeated(85);
    QTest::newRow("file in the root") << "tempsdmotion.DO4"
                                      << "tempsdmotion.DO4"
                                      << "";
    QTest::newRow("file in a folder") << "voice" + kYen + "001a.wav"
                                      << "voice/001a.wav"
                                      << "";
    QTest::newRow("japanese name") << jp << jp << "";
    QTest::newRow("dots inside a name") << "voice" + kYen + "..001a.wav"
                                        << "voice/..001a.wav"
                                        << "";
    QTest::newRow("slash where the separator belongs") << "voice/001a.wav"
                                                       << ""
                                                       << "\"/\"";
    QTest::newRow("backslash where the separator belongs") << "voice\\001a.wav"
                                                           << ""
                                                           << "\"\\\"";
    QTest::newRow("absolute path of the computer")
        << QFileInfo(mDir.filePath("agree/card/voice/001a.wav")).absoluteFilePath() << ""
        << "\"/\"";
    QTest::newRow("empty") << ""
                           << ""
                           << "must not be empty";
    QTest::newRow("separator first") << kYen + "voice" + kYen + "001a.wav"
                                     << ""
                                     << "start with \"" + kYen + "\"";
    QTest::newRow("separator last, naming the folder") << "voice" + kYen << ""
                                                       << "end with \"" + kYen + "\"";
    QTest::newRow("empty part") << "voice" + kYen + kYen + "001a.wav"
                                << ""
                                << "\"" + kYen + kYen + "\"";
    QTest::newRow("dot part") << "." + kYen + "voice" + kYen + "001a.wav"
                              << ""
                              << "part \".\"";
    QTest::newRow("parent part staying on the card")
        << "voice" + kYen + ".." + kYen + "tempsdmotion.DO4"
        << ""
        << "part \"..\"";
    QTest::newRow("parent part leaving the card") << ".." + kYen + "outside.wav"
                                                  << ""
                                                  << "part \"..\"";
    QTest::newRow("zero character ends the name the system sees")
        << "tempsdmotion.DO4" + QString(QChar(0)) + "x"
        << ""
        << "U+0000";
    QTest::newRow("name the card encoding cannot write")
        << "voice" + kYen + QString::fromUtf8("\U0001F600.wav") << ""
        << "encoding";
    QTest::newRow("name of blanks only") << "   "
                                         << ""
                                         << "blanks only";
    QTest::newRow("folder of blanks only") << " " + kYen + "001a.wav"
                                           << ""
                                           << "blanks only";
    QTest::newRow("name of ideographic blanks only") << QString::fromUtf8("\u3000") << ""
                                                     << "blanks only";
    QTest::newRow("blank inside a name") << "voice" + kYen + "a b.wav"
                                         << "voice/a b.wav"
                                         << "";
    QTest::newRow("name starting with a colon taken for a built-in file") << ":a.wav"
                                                                          << ""
                                                                          << "\":\"";
    QTest::newRow("colon inside a name") << "voice" + kYen + "a:b.wav"
                                         << "voice/a:b.wav"
                                         << "";
    QTest::newRow("name of 255 bytes") << QString(251, u'a') + ".wav" << QString(251, u'a') + ".wav"
                                       << "";
    QTest::newRow("name of 256 bytes no file system holds")
        << "voice" + kYen + QString(252, u'a') + ".wav"
        << ""
        << "takes 256";
    // 85 and 86 kanji: 170 and 172 bytes on the card, 255 and 258 as the file system names them.
    QTest::newRow("japanese name of 255 bytes") << kanji85 << kanji85 << "";
    QTest::newRow("japanese name the card's bytes allow but no file system holds")
        << kanji85 + kanji1 << ""
        << "takes 258";
}

void tst_CardPath::fieldRuleAndResolverAgree()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    QFETCH(QString, named);
    const QString root = mDir.filePath("agree/card");
    for (const QString &f : {QStringLiteral("STARTUP.XML"), QStringLiteral("tempsdmotion.DO4"),
             QStringLiteral("voice/001a.wav"), QStringLiteral("voice/..001a.wav"),
             QString::fromUtf8("\u6027\u683c.LOG"), QString::fromUtf8("voice/\U0001F600.wav"),
             QStringLiteral("   "), QStringLiteral(" /001a.wav"), QString::fromUtf8("\u3000"),
             QStringLiteral("voice/a b.wav"), QStringLiteral(":a.wav"),
             QStringLiteral("voice/a:b.wav"), QString(251, u'a') + ".wav",
             QString::fromUtf8("\u6027").repeated(85)})
        QVERIFY(Touch(root + "/" + f));
    QVERIFY(Touch(mDir.filePath("agree/outside.wav")));

    const QString problem = CardFieldText::Problem(CardField::FileName, path);
    MEditClass play(QStringLiteral("PLAY"), MEditClass::kTypePlay, 1, 2);
    play.mExecFile = path;
    const QString saveCheck = play.CheckFields();
    const CardPath::Result resolved = CardPath::Resolve(root, path);
    if (file.isEmpty()) {
        QVERIFY2(problem.contains(named), qPrintable(problem));
        QVERIFY2(saveCheck.endsWith(problem), qPrintable(saveCheck));
        QVERIFY(!resolved.ok());
        QVERIFY2(resolved.error.contains(problem), qPrintable(resolved.error));
    } else {
        QCOMPARE(problem, QString());
        QCOMPARE(saveCheck, QString());
        QVERIFY2(resolved.ok(), qPrintable(resolved.error));
        QCOMPARE(resolved.path, QFileInfo(root + "/" + file).canonicalFilePath());
    }
}

QTEST_GUILESS_MAIN(tst_CardPath)
#include "tst_CardPath.moc"
