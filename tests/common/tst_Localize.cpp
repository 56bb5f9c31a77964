/*
 * Checks the text constants of Localize. Each accessor in the data table must return its exact
 * default text, and one multi-line help text must keep its length and line layout. A translator
 * keyed by context "Localize" and the constant's qualified name must override only that constant,
 * and only while it is installed. Accessors pass through a QTest data column as plain function
 * pointers, so one test function covers every row.
 */
#include "common/Localize.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

// Texts whose exact code points are easy to lose: the ellipsis U+2026 with and
// without a blank before it, trailing blanks, quotes and doubled ampersands.
class tst_Localize : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void connectionHelpKeepsItsLayout();
    void translationReplacesDefaultByFullName();
};

using Accessor = QString (*)();
// Registers the function-pointer type with the meta-type system, which QTest::addColumn and QFETCH
// need in order to store it in a data row.
Q_DECLARE_METATYPE(Accessor)

void tst_Localize::defaults_data()
{
    QTest::addColumn<Accessor>("accessor");
    QTest::addColumn<QString>("expected");
    // The single code point U+2026 is kept apart so each row spells out whether a blank comes
    // before it: "Open …" has one, "Save…" does not.
    const QString ellipsis(QChar(0x2026));
    QTest::newRow("kOpenP blank + ellipsis") << &Localize::kOpenP << "Open " + ellipsis;
    QTest::newRow("kSave ellipsis only") << &Localize::kSave << "Save" + ellipsis;
    QTest::newRow("kSaveB no ellipsis") << &Localize::kSaveB << "Save";
    QTest::newRow("kOpen") << &Localize::kOpen << "Open";
    QTest::newRow("kSaveAsP") << &Localize::kSaveAsP << "Save As" + ellipsis;
    QTest::newRow("kTestSDMotionP")
        << &Localize::kTestSDMotionP << "Export Test SD motion" + ellipsis;
    QTest::newRow("kPortC trailing blank") << &Localize::kPortC << "Port: ";
    QTest::newRow("kFileC trailing blank") << &Localize::kFileC << "File: ";
    QTest::newRow("kTorqueC trailing blank") << &Localize::kTorqueC << "Torque: ";
    QTest::newRow("kIDcanbeknow trailing blank")
        << &Localize::kIDcanbeknow
        << "ID can be known when the half-duplex circuit is being used. ";
    QTest::newRow("kPoseAndMotion two ampersands") << &Localize::kPoseAndMotion << "Pose && Motion";
    QTest::newRow("kHomeSaveErrorMessage names the keys that work")
        << &Localize::kHomeSaveErrorMessage
        << "Rewrite Home data: Ctrl+Alt+click this button (Alt+click too, where the desktop "
           "lets it through).";
    QTest::newRow("kMsgNotUse") << &Localize::kMsgNotUse
                                << "The cause of not using the half-duplex circuit or two or "
                                   "more servos being connected can be considered"
            + ellipsis;
    QTest::newRow("kRoruChar typo kept") << &Localize::kRoruChar << "Roru Charactor";
    QTest::newRow("kSelectCharactorFile")
        << &Localize::kSelectCharactorFile << "Select charactor file" + ellipsis;
    QTest::newRow("kSelectRoruhartfolder")
        << &Localize::kSelectRoruhartfolder << "Select Roru hart folder" + ellipsis;
    QTest::newRow("kApplyPoseHelpTag")
        << &Localize::kApplyPoseHelpTag
        << "Move Roru to the pause changed with the slider" + ellipsis;
    QTest::newRow("kPoseReadHelpTag")
        << &Localize::kPoseReadHelpTag << "Read pose data from Vizodiduze POSE window" + ellipsis;
    QTest::newRow("kVizodiduzePOSE") << &Localize::kVizodiduzePOSE << "POSE";
    QTest::newRow("kVizodiduzeMOTION") << &Localize::kVizodiduzeMOTION << "Vizodiduze MOTION";
    QTest::newRow("kBasiccontrolcycleC") << &Localize::kBasiccontrolcycleC << "Control cycle:";
    QTest::newRow("kVoiceAttenuatorC") << &Localize::kVoiceAttenuatorC << "Voice Attntr:";
    QTest::newRow("kSelectHart") << &Localize::kSelectHart << "Select Zeze";
    QTest::newRow("kRecWrdPlayer") << &Localize::kRecWrdPlayer << "Recog. Word Player";
    QTest::newRow("kTorqueCOFF") << &Localize::kTorqueCOFF << "Torque: OFF";
    QTest::newRow("kArmR") << &Localize::kArmR << "R-Arm";
    QTest::newRow("kLegL") << &Localize::kLegL << "L-Leg";
    QTest::newRow("kScan") << &Localize::kScan << "Scan";
}

void tst_Localize::defaults()
{
    QFETCH(Accessor, accessor);
    QFETCH(QString, expected);
    QCOMPARE(accessor(), expected);
    // Two calls must give equal text, so with no translator installed an accessor's result does
    // not change from one call to the next.
    QCOMPARE(accessor(), accessor());
}

void tst_Localize::connectionHelpKeepsItsLayout()
{
    const QString text = Localize::kCnctExpl();
    // 396 characters with 10 line breaks and no break at the end make exactly 11 lines, so
    // lines.last() is the eleventh line and lines.at(5) the sixth.
    QCOMPARE(text.size(), 396);
    QCOMPARE(text.count(QLatin1Char('\n')), 10);
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The first line keeps one trailing blank, the third line is empty, and the sixth keeps three
    // trailing blanks, so trimming anywhere in the text fails here.
    QCOMPARE(lines.first(), QString("[Connection] "));
    QCOMPARE(lines.at(2), QString());
    QCOMPARE(lines.at(5),
        QString("(Selection of ID is unnecessary when the half-duplex circuit "
                "is being used)   "));
    QCOMPARE(lines.last(), QString("2.  Push TEST/SET Button until LED Blinks. "));
}

// A translation keyed by the constant's full name replaces its default; other
// constants keep theirs.
class FakeTranslator : public QTranslator
{
public:
    // A QTranslator with nothing loaded reports itself empty; returning false keeps this one from
    // being treated as empty, so its translate is consulted.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Only context "Localize" with source "Localize.kConnect" is translated; every other
        // lookup returns an empty string, which means no translation.
        if (QByteArray(context) == "Localize" && QByteArray(sourceText) == "Localize.kConnect")
            return QStringLiteral("Verbinden");
        return QString();
    }
};

void tst_Localize::translationReplacesDefaultByFullName()
{
    FakeTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString connect = Localize::kConnect();
    const QString disconnect = Localize::kDisconnect();
    // Removed before any QCOMPARE, because a failed comparison returns early and would leave this
    // stack object installed after it is destroyed.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(connect, QString("Verbinden"));
    QCOMPARE(disconnect, QString("Disconnect"));
    // Once the translator is removed, kConnect gives its default again, so the translated text is
    // looked up on each call rather than kept.
    QCOMPARE(Localize::kConnect(), QString("Connect"));
}

QTEST_GUILESS_MAIN(tst_Localize)
#include "tst_Localize.moc"
