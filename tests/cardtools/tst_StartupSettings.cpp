/*
 * Tests the StartupSettings module: Read turns STARTUP.XML bytes into Fields, and Write, or a
 * Document's Check and Write, splice edited values back into those same bytes. Each test starts
 * from the built-in template or a fixture, reads it, changes some Fields, and compares the output
 * with the input bytes edited by hand through Replaced. Between them the tests cover round trips
 * that must be byte-identical, refusals for missing, repeated or unwritable elements, the 16 MiB
 * size limit, and the number parsing, offset clamping and motion-path helpers the editor uses.
 */
#include "cardtools/StartupSettings.h"
#include "cardtools/StartupTemplate.h"
#include "common/CardText.h"

#include <QFile>
#include <QtTest>

using namespace StartupSettings;

// Reading the six settings of STARTUP.XML and splicing them back into its bytes.
class tst_StartupSettings : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each slot once for every row its matching _data slot adds, and QFETCH reads that
    // row's columns by name.
    void unchangedFileSavesByteIdentical_data();
    void unchangedFileSavesByteIdentical();
    void editsChangeOnlyTheirValues();
    void oddSpacingIsReadAndKept();
    void missingElementRefusesSave_data();
    void missingElementRefusesSave();
    void refusalNamesWhatTheFileLacks_data();
    void refusalNamesWhatTheFileLacks();
    void fieldThatCannotBeWrittenBackRefusesSave_data();
    void fieldThatCannotBeWrittenBackRefusesSave();
    void checkTellsWhetherSaveChangesTheFile_data();
    void checkTellsWhetherSaveChangesTheFile();
    void nameBytes_data();
    void nameBytes();
    void repeatedElementIsWrittenEverywhere();
    void repeatSpelledAnotherWayIsWrittenToo_data();
    void repeatSpelledAnotherWayIsWrittenToo();
    void everyCopyIsWrittenInPlace_data();
    void everyCopyIsWrittenInPlace();
    void repeatedElementWithOtherValueRefusesSave_data();
    void repeatedElementWithOtherValueRefusesSave();
    void fileTheEditorCannotOpenIsNotWritten_data();
    void fileTheEditorCannotOpenIsNotWritten();
    void unreadableBytesAreReportedAndKept();
    void readNumber_data();
    void readNumber();
    void offsetFieldClampsAndSteps_data();
    void offsetFieldClampsAndSteps();
    void initialMotionPath_data();
    void initialMotionPath();
};

// The built-in STARTUP.XML text, turned into the bytes the card stores, is the baseline most tests
// edit.
static QByteArray Template()
{
    return CardText::Encode(StartupTemplate()).bytes;
}

// RORU_CARDTOOLS_FIXTURES must expand to a string literal so it can join "/" here; a missing
// fixture aborts the whole run instead of failing one test.
static QByteArray Fixture(const char *name)
{
    QFile file(QStringLiteral(RORU_CARDTOOLS_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Requiring exactly one match keeps each hand-made expected edit unambiguous: a pattern that
// appears twice or not at all aborts the run instead of silently editing the wrong place.
static QByteArray Replaced(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    if (bytes.count(from) != 1)
        qFatal("fixture edit %s does not match once", from.constData());
    return bytes.replace(from, to);
}

void tst_StartupSettings::unchangedFileSavesByteIdentical_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("built-in text") << Template();
    // The fixture mixes irregular spacing, CR LF line ends and bytes the card text cannot decode,
    // so an identical save shows that Write touches none of them.
    QTest::newRow("odd spacing, CR LF, unreadable bytes") << Fixture("odd_spacing.XML");
}

void tst_StartupSettings::unchangedFileSavesByteIdentical()
{
    QFETCH(QByteArray, bytes);
    const Reading reading = Read(bytes);
    QVERIFY2(reading.missing.isEmpty(), qPrintable(reading.missing.join(u'\n')));
    const Written once = Write(bytes, reading.fields);
    QVERIFY2(once.ok(), qPrintable(once.problem));
    QCOMPARE(once.bytes, bytes);
    // A second read-and-write of the first output must also reproduce the input, so writing is
    // stable over repeated saves.
    QCOMPARE(Write(once.bytes, Read(once.bytes).fields).bytes, bytes);
}

void tst_StartupSettings::editsChangeOnlyTheirValues()
{
    const QByteArray original = Template();
    Fields fields = Read(original).fields;
    fields.name = QStringLiteral("Roru");
    fields.cycle = QStringLiteral("20000");
    fields.attenuator = 5;
    fields.initialMotion = QString::fromUtf8("MOTION¥歩く.DO4");
    // Offsets are shown as decimal text and stored as 16-bit hex words; 100 is written as 0x0064,
    // as the expected edit below shows.
    fields.offsets[1] = QStringLiteral("100"); // servo ID 2, stored 0x0019
    // -1 becomes 0xFFFF in 16-bit two's complement; 0xfed4 is 65236 − 65536 = −300.
    fields.offsets[3] = QStringLiteral("-1"); // servo ID 4 at 0x10c0, stored 0xfed4
    const Written written = Write(original, fields);
    QVERIFY2(written.ok(), qPrintable(written.problem));

    QByteArray expected = original;
    // The name element holds one hex byte per character, so the four-letter name replaces the six
    // bytes and the element shrinks.
    expected = Replaced(expected, "0x64,0x65,0x64,0x61,0x64,0x34", "0x52,0x6F,0x72,0x75");
    expected = Replaced(expected, ">16667<", ">20000<");
    // The attenuator is a hex word at address 0x0046; position 5 is written as 0x0005.
    expected = Replaced(expected, "adr=\"0x0046\">0x0000<", "adr=\"0x0046\">0x0005<");
    expected = Replaced(expected, ",0x0100,0x0019,", ",0x0100,0x0064,");
    expected = Replaced(expected, ",0x0100,0xfed4,", ",0x0100,0xFFFF,");
    // The jump element's content is replaced only up to the closing quote, so the expected text
    // keeps the original "\"/>" ending.
    const qsizetype jump = expected.indexOf("<jump filename=\"");
    expected.replace(jump, expected.indexOf("\"/>", jump) - jump,
        "<jump filename=\"MOTION\\\x95\xe0\x82\xad.DO4");
    QCOMPARE(written.bytes, expected);

    // Read back, the edits come out as they went in.
    const Fields again = Read(written.bytes).fields;
    QCOMPARE(again.name, fields.name);
    QCOMPARE(again.initialMotion, fields.initialMotion);
    QCOMPARE(again.offsets[3], QStringLiteral("-1"));
}

void tst_StartupSettings::oddSpacingIsReadAndKept()
{
    const QByteArray original = Fixture("odd_spacing.XML");
    const Fields fields = Read(original).fields;
    QCOMPARE(fields.name, QStringLiteral("RORU"));
    QCOMPARE(fields.attenuator, 3);
    QCOMPARE(fields.initialMotion, QString::fromUtf8("MOTION¥歩く.DO4"));
    // Blanks and TABs before the offset do not zero it.
    QCOMPARE(fields.offsets[1], QStringLiteral("25"));
    QCOMPARE(fields.offsets[2], QStringLiteral("-300"));
    QCOMPARE(fields.offsets[3], QStringLiteral("1024"));
    QCOMPARE(fields.offsets[6], QStringLiteral("25"));

    Fields edited = fields;
    edited.offsets[1] = QStringLiteral("26");
    edited.offsets[2] = QStringLiteral("-1");
    edited.offsets[3] = QStringLiteral("999");
    const Written written = Write(original, edited);
    QVERIFY2(written.ok(), qPrintable(written.problem));
    QByteArray expected = original;
    // Only the hex digits of the word change; the blanks and TAB around it stay, and new values
    // use upper-case hex digits.
    expected = Replaced(expected, "0x0d02, 0x0100,\t0x0019 ,", "0x0d02, 0x0100,\t0x001A ,");
    expected = Replaced(expected, "0x0d84, 0x0000, 0x0000, 0x0d04, 0x0100, 0xfed4,",
        "0x0d84, 0x0000, 0x0000, 0x0d04, 0x0100, 0xFFFF,");
    expected = Replaced(expected, "0x0d06, 0x0100,\t0x0400 ,", "0x0d06, 0x0100,\t0x03E7 ,");
    QCOMPARE(written.bytes, expected);
}

void tst_StartupSettings::missingElementRefusesSave_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("offsetIndex"); // the offset shown as "0", or 0
    QTest::addColumn<QString>("element"); // as the refusal names it
    // This row does not go through Replaced: the test body cuts from filename=" to the end of the
    // first "\"/>" in the file, which leaves an empty jump.
    QTest::newRow("empty jump") << QByteArray("filename=\"main5") << QByteArray("filename=\"\"/>")
                                << 0 << "initial motion";
    // Moving an element's address by one makes it unrecognisable, so it counts as missing.
    QTest::newRow("no name element")
        << QByteArray("adr=\"0x0020\"") << QByteArray("adr=\"0x0021\"") << 0 << "robot name";
    // The file has no block at this address, so servo ID 21 has no offset to read; offsets index
    // 20 must then show "0".
    QTest::newRow("no block of servo ID 21")
        << QByteArray("adr=\"0x1500\"") << QByteArray("adr=\"0x1501\"") << 20
        << "motor block of servo ID 21";
    // The offset is the sixth word of a block, so a block cut down to five words gives servo ID 13
    // no usable offset.
    QTest::newRow("block with five fields") << QByteArray(
        "\t0x0d98,0x0c30,0x0c32,0x0d18,0x0100,0x0014,0x8001,0x7fff,\r\t0x0000,0x0000,"
        "0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,\r\t0x0000,0x0000,0x0000,0x0000,"
        "0x0000,0x003c,0x0000,0x0000,\r\t0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,"
        "0x0000,0x0000\r") << QByteArray("\t0x0d98,0x0c30,0x0c32,0x0d18,0x0100\r")
                                            << 12 << "motor block of servo ID 13";
    // Without its closing tag, the last block is not usable even though its words are still there.
    QTest::newRow("block without its end tag")
        << QByteArray("0x0000,0x0000\r</mem_w>\r\r#MOT21")
        << QByteArray("0x0000,0x0000\r\r\r#MOT21") << 20 << "motor block of servo ID 21";
    // Dropping the name's end tag lets its content run on into the next element, so the name is
    // not taken as usable.
    QTest::newRow("name running into the next element")
        << QByteArray("0x64,0x34</mem_w>") << QByteArray("0x64,0x34") << 0 << "robot name";
}

void tst_StartupSettings::missingElementRefusesSave()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, offsetIndex);
    QFETCH(QString, element);
    QByteArray bytes = Template();
    // A row whose from starts with filename cuts the whole jump content; any other row makes a
    // single textual edit.
    if (from.startsWith("filename")) // the whole jump content goes
        bytes.replace(bytes.indexOf(from), bytes.indexOf("\"/>") + 3 - bytes.indexOf(from), to);
    else
        bytes = Replaced(bytes, from, to);
    const Reading reading = Read(bytes);
    // Each row removes exactly one element, so Read reports exactly one missing item.
    QCOMPARE(reading.missing.size(), 1);
    QCOMPARE(reading.unsavable,
        QStringLiteral("This STARTUP.XML has no usable element for the %1, so Save cannot write "
                       "every setting into it.")
            .arg(element));
    if (offsetIndex > 0)
        QCOMPARE(reading.fields.offsets[offsetIndex], QStringLiteral("0"));
    const Written written = Write(bytes, reading.fields);
    QVERIFY(!written.ok());
    QCOMPARE(written.problem, reading.unsavable);
    // A refused Write returns no bytes at all, so the caller has nothing it could write over the
    // file.
    QVERIFY(written.bytes.isEmpty());
    QCOMPARE(Document(bytes).Check(reading.fields).problem, written.problem);
    // Whatever the fields then show, the built-in settings among them.
    const Fields defaults = Read(Template()).fields;
    // The refusal depends on the file alone: even the template's own settings cannot be saved into
    // it.
    QCOMPARE(Document(bytes).Check(defaults).problem, reading.unsavable);
    QVERIFY(!Write(bytes, defaults).ok());
}

// A file that lacks several elements names the first three and counts the
// rest, so that the refusal stays short enough to read; a file with none of
// them says so rather than listing twenty-four.
void tst_StartupSettings::refusalNamesWhatTheFileLacks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("unsavable");
    const QByteArray name = "adr=\"0x0020\"";
    const QByteArray cycle = "adr=\"0x0040\"";
    const QByteArray attenuator = "adr=\"0x0046\"";
    const QByteArray id21 = "adr=\"0x1500\"";
    const QByteArray id20 = "adr=\"0x14c0\"";
    // Prefixing the address with 9 (adr="0x0020" becomes adr="90x0020") leaves the element in
    // place but at an address no setting uses, so it reads as lacking.
    const auto without = [](QList<QByteArray> elements) {
        QByteArray bytes = Template();
        for (const QByteArray &element : elements) // to an address nothing is edited at
            bytes = Replaced(bytes, element, "adr=\"9" + element.mid(5));
        return bytes;
    };
    // A complete file has no refusal; an empty QString is expected.
    QTest::newRow("complete") << Template() << QString();
    // With more than one element lacking the message uses the plural "elements" and joins the last
    // two with "and".
    QTest::newRow("two")
        << without({cycle, id21})
        << "This STARTUP.XML has no usable elements for the control cycle and the "
           "motor block of servo ID 21, so Save cannot write every setting into it.";
    QTest::newRow("three") << without({name, cycle, id21})
                           << "This STARTUP.XML has no usable elements for the robot name, the "
                              "control cycle and the motor block of servo ID 21, so Save cannot "
                              "write every setting into it.";
    // Five lacking: the first three are named and the other two are counted as "2 more".
    QTest::newRow("five") << without({name, cycle, attenuator, id20, id21})
                          << "This STARTUP.XML has no usable elements for the robot name, the "
                             "control cycle, the voice attenuator and 2 more, so Save cannot write "
                             "every setting into it.";
    const QString none = "This file holds none of the 24 elements of STARTUP.XML that the settings "
                         "are written into (it is empty, or no start-up file), so Save cannot "
                         "write the settings into it.";
    QTest::newRow("empty file") << QByteArray() << none;
    QTest::newRow("other text") << QByteArray("<robot>\r</robot>\r") << none;
    // What the file lacks comes before a repeat that holds another value.
    QTest::newRow("lacking and repeated")
        << Replaced(without({id21}), "<mem_w size=\"4\" adr=\"0x0040\">16667</mem_w>",
               "<mem_w size=\"4\" adr=\"0x0040\">16667</mem_w>\r"
               "<mem_w size=\"4\" adr=\"0x0040\">8000</mem_w>")
        << "This STARTUP.XML has no usable element for the motor block of servo ID 21, so Save "
           "cannot write every setting into it.";
}

void tst_StartupSettings::refusalNamesWhatTheFileLacks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, unsavable);
    const Reading reading = Read(bytes);
    QCOMPARE(reading.unsavable, unsavable);
    QCOMPARE(Document(bytes).Check(reading.fields).problem, unsavable);
    // Read, Check and Write must all give the same refusal text.
    QCOMPARE(Write(bytes, reading.fields).problem, unsavable);
}

void tst_StartupSettings::fieldThatCannotBeWrittenBackRefusesSave_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty name") << "name"
                                << ""
                                << "robot name is empty";
    // 33 one-byte characters are one byte over the name's 32-byte limit.
    QTest::newRow("name of 33 bytes") << "name" << QString(33, u'a') << "longer than 32 bytes";
    // The emoji has no card encoding; the problem names its code point.
    QTest::newRow("name the card cannot hold") << "name" << QString::fromUtf8("R😀") << "U+1F600";
    QTest::newRow("cycle text") << "cycle"
                                << "abc"
                                << "control cycle";
    QTest::newRow("empty cycle") << "cycle"
                                 << ""
                                 << "control cycle";
    // Zero is refused for the cycle, as are text, empty, negative, fractional and 2^32 (one past
    // the 32-bit range) values in the rows below.
    QTest::newRow("cycle 0 taken as a period") << "cycle"
                                               << "0"
                                               << "control cycle";
    QTest::newRow("negative cycle") << "cycle"
                                    << "-5"
                                    << "control cycle";
    QTest::newRow("fractional cycle") << "cycle"
                                      << "16667.5"
                                      << "control cycle";
    QTest::newRow("cycle beyond 32 bits") << "cycle"
                                          << "4294967296"
                                          << "control cycle";
    QTest::newRow("no attenuator position") << "attenuator"
                                            << "-1"
                                            << "voice attenuator";
    QTest::newRow("empty motion") << "motion"
                                  << ""
                                  << "initial motion is empty";
    // A quote would end the filename attribute early and let the text open new markup, so it is
    // refused, as are line ends below.
    QTest::newRow("quote in motion") << "motion"
                                     << "a\"/><x"
                                     << "may not hold";
    QTest::newRow("line end in motion") << "motion"
                                        << "a\r\nb.DO4"
                                        << "may not hold";
    // Hangul has no card encoding, so the motion name cannot be written.
    QTest::newRow("motion the card cannot hold")
        << "motion" << QString::fromUtf8("한.DO4") << "cannot be written";
    QTest::newRow("offset text") << "offset"
                                 << "5x"
                                 << "servo ID 13";
    QTest::newRow("empty offset") << "offset"
                                  << ""
                                  << "servo ID 13";
    // 1000 is one past the largest offset the field clamp allows, 999.
    QTest::newRow("offset out of range") << "offset"
                                         << "1000"
                                         << "servo ID 13";
}

void tst_StartupSettings::fieldThatCannotBeWrittenBackRefusesSave()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    const QByteArray original = Template();
    Fields fields = Read(original).fields;
    if (field == QLatin1String("name"))
        fields.name = value;
    else if (field == QLatin1String("cycle"))
        fields.cycle = value;
    else if (field == QLatin1String("attenuator"))
        fields.attenuator = value.toInt();
    else if (field == QLatin1String("motion"))
        fields.initialMotion = value;
    else
        fields.offsets[12] = value;
    const Written written = Write(original, fields);
    QVERIFY(!written.ok());
    QVERIFY2(written.problem.contains(problem), qPrintable(written.problem));
    // The editor's check at every keystroke says the same without building the file.
    const Review review = Document(original).Check(fields);
    QCOMPARE(review.problem, written.problem);
    // A refused edit never reports a change, so the editor does not present an unsavable state as
    // a pending save.
    QVERIFY(!review.changes);
}

// The editor's check says whether Save would change a byte, so it can show
// "Saved" while a field is typed otherwise but means what the file holds.
void tst_StartupSettings::checkTellsWhetherSaveChangesTheFile_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("changes");
    QTest::newRow("nothing typed") << "cycle"
                                   << "16667" << false;
    // Values are compared as numbers, so a leading zero, a plus sign or leading blanks that still
    // mean the stored value leave the file unchanged.
    QTest::newRow("cycle with a leading zero") << "cycle"
                                               << "016667" << false;
    QTest::newRow("offset with a plus sign") << "offset"
                                             << "+25" << false;
    QTest::newRow("offset with blanks") << "offset"
                                        << " 25" << false;
    QTest::newRow("cycle changed") << "cycle"
                                   << "8000" << true;
    QTest::newRow("offset changed") << "offset"
                                    << "26" << true;
    QTest::newRow("name changed") << "name"
                                  << "Roru" << true;
    QTest::newRow("motion changed") << "motion"
                                    << "walk.DO4" << true;
}

void tst_StartupSettings::checkTellsWhetherSaveChangesTheFile()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, changes);
    const QByteArray original = Template();
    const Document document(original);
    // Settings() gives the same Fields that Read would give for these bytes.
    Fields fields = document.Settings().fields;
    if (field == QLatin1String("name"))
        fields.name = value;
    else if (field == QLatin1String("cycle"))
        fields.cycle = value;
    else if (field == QLatin1String("motion"))
        fields.initialMotion = value;
    else
        fields.offsets[1] = value; // servo ID 2, stored 0x0019
    const Review review = document.Check(fields);
    QCOMPARE(review.problem, QString());
    QCOMPARE(review.changes, changes);
    const Written written = document.Write(fields);
    QVERIFY2(written.ok(), qPrintable(written.problem));
    // Check's changes flag must agree with whether Write actually produced different bytes.
    QCOMPARE(written.bytes != original, changes);
}

void tst_StartupSettings::nameBytes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("trailing comma is a zero byte")
        << QByteArray("0x41,0x42,") << QStringLiteral("AB") + QChar(0) << "ABC"
        << QByteArray("0x41,0x42,0x43");
    QTest::newRow("card-encoded name")
        << QByteArray("0x83,0x8d") << QString::fromUtf8("ロ") << QString::fromUtf8("ロボ")
        << QByteArray("0x83,0x8D,0x83,0x7B");
    QTest::newRow("value above a byte")
        << QByteArray("0x41,0x1234") << QStringLiteral("A\uFFFD") << "A" << QByteArray("0x41");
}

// A stored name shows as card text and, unless edited, is written back as it was.
void tst_StartupSettings::nameBytes()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QByteArray, written);
    const QByteArray original = Replaced(Template(), "0x64,0x65,0x64,0x61,0x64,0x34", stored);
    Fields fields = Read(original).fields;
    QCOMPARE(fields.name, shown);
    // An unedited name, however odd its stored bytes, must come back byte-identical.
    QCOMPARE(Write(original, fields).bytes, original);
    fields.name = typed;
    QCOMPARE(Write(original, fields).bytes, Replaced(original, stored, written));
}

void tst_StartupSettings::repeatedElementIsWrittenEverywhere()
{
    const QByteArray cycle("<mem_w size=\"4\" adr=\"0x0040\">16667</mem_w>");
    // The cycle element is doubled with the same value, so it is not refused as a repeat.
    const QByteArray original = Replaced(Template(), cycle, cycle + "\r" + cycle);
    Fields fields = Read(original).fields;
    fields.cycle = QStringLiteral("8000");
    const Written written = Write(original, fields);
    // Both copies take the new value and none keeps the old one.
    QCOMPARE(written.bytes.count(">8000<"), 2);
    QCOMPARE(written.bytes.count(">16667<"), 0);
}

void tst_StartupSettings::repeatSpelledAnotherWayIsWrittenToo_data()
{
    QTest::addColumn<QByteArray>("copy"); // added after the cycle element, holding 16667
    QTest::addColumn<QByteArray>("saved"); // that copy after the cycle became 8000
    QTest::newRow("two blanks in the start tag")
        << QByteArray("<mem_w  size=\"4\"  adr=\"0x0040\">16667</mem_w>")
        << QByteArray("<mem_w  size=\"4\"  adr=\"0x0040\">8000</mem_w>");
    QTest::newRow("address without leading zeros")
        << QByteArray("<mem_w size=\"4\" adr=\"0x40\">16667</mem_w>")
        << QByteArray("<mem_w size=\"4\" adr=\"0x40\">8000</mem_w>");
    // Tag and attribute names match regardless of case, and blanks inside the address value are
    // allowed; the saved copy keeps all of this spelling and changes only the content.
    QTest::newRow("upper-case tag, blanks around the value")
        << QByteArray("<MEM_W SIZE = \"4\" ADR=\" 0X40 \"  >16667</MEM_W >")
        << QByteArray("<MEM_W SIZE = \"4\" ADR=\" 0X40 \"  >8000</MEM_W >");
}

void tst_StartupSettings::repeatSpelledAnotherWayIsWrittenToo()
{
    QFETCH(QByteArray, copy);
    QFETCH(QByteArray, saved);
    const QByteArray cycle("<mem_w size=\"4\" adr=\"0x0040\">16667</mem_w>");
    const QByteArray original = Replaced(Template(), cycle, cycle + "\r" + copy);
    const Reading reading = Read(original);
    // A copy with another spelling but the same value is not reported as missing or repeated.
    QCOMPARE(reading.missing, QStringList());
    Fields fields = reading.fields;
    fields.cycle = QStringLiteral("8000");
    QCOMPARE(Write(original, fields).bytes,
        Replaced(Template(), cycle,
            QByteArray("<mem_w size=\"4\" adr=\"0x0040\">8000</mem_w>\r") + saved));
}

// Servo ID 2's motor block of the built-in text, its first line apart: that
// line holds the offset (0x0019).
static const QByteArray kBlock2Tag = "<mem_w size=\"2\" adr=\"0x1040\">";
// The sixth word, 0x0019, is servo ID 2's offset of 25; kBlock2HeadAt300 differs only in that
// word.
static const QByteArray kBlock2Head
    = "\r\t0x0d82,0x0c04,0x0c06,0x0d02,0x0100,0x0019,0x8001,0x7fff,";
static const QByteArray kBlock2Rest
    = "\r\t0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,"
      "\r\t0x0000,0x0000,0x0000,0x0000,0x0000,0x003c,0x0000,0x0000,"
      "\r\t0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000,0x0000\r</mem_w>";
// −300 is stored as 65536 − 300 = 65236 = 0xFED4, written with upper-case digits.
static const QByteArray kBlock2HeadAt300
    = "\r\t0x0d82,0x0c04,0x0c06,0x0d02,0x0100,0xFED4,0x8001,0x7fff,";

void tst_StartupSettings::everyCopyIsWrittenInPlace_data()
{
    QTest::addColumn<QByteArray>("copies"); // added after the cycle element
    QTest::addColumn<QString>("cycle"); // the new cycle; "" leaves it
    QTest::addColumn<bool>("offset"); // servo ID 2's offset becomes -300
    QTest::addColumn<bool>("ends"); // the name (first) and the motion (last) change
    QTest::addColumn<QByteArray>("saved"); // the copies after the save
    const QByteArray cycle = "\r<mem_w size=\"4\" adr=\"0x0040\">16667</mem_w>";
    const QByteArray cycleAt40 = "\r<mem_w size=\"4\" adr=\"0x40\">16667</mem_w>";
    const QByteArray block = "\r" + kBlock2Tag + kBlock2Head + kBlock2Rest;
    // This block's address has a leading blank; it is still taken as servo ID 2's block.
    const QByteArray blockBlank
        = "\r<mem_w size=\"2\" adr=\" 0x1040\">" + kBlock2Head + kBlock2Rest;
    QTest::newRow("shorter value in copies of both spellings")
        << cycle + cycleAt40 + cycle + cycleAt40 << "8000" << false << false
        << QByteArray("\r<mem_w size=\"4\" adr=\"0x0040\">8000</mem_w>"
                      "\r<mem_w size=\"4\" adr=\"0x40\">8000</mem_w>"
                      "\r<mem_w size=\"4\" adr=\"0x0040\">8000</mem_w>"
                      "\r<mem_w size=\"4\" adr=\"0x40\">8000</mem_w>");
    // A longer value shifts every later byte; the expected bytes check that every copy is still
    // edited at the right place.
    QTest::newRow("longer value in copies of both spellings")
        << cycleAt40 + cycle + cycleAt40 << "1234567" << false << false
        << QByteArray("\r<mem_w size=\"4\" adr=\"0x40\">1234567</mem_w>"
                      "\r<mem_w size=\"4\" adr=\"0x0040\">1234567</mem_w>"
                      "\r<mem_w size=\"4\" adr=\"0x40\">1234567</mem_w>");
    // Cycle copies and block copies alternate, so the splicing must handle edits to two elements
    // spread in file order.
    QTest::newRow("copies of two edited elements interleaved")
        << cycle + block + cycleAt40 + blockBlank + cycle << "8000" << true << false
        << QByteArray("\r<mem_w size=\"4\" adr=\"0x0040\">8000</mem_w>\r" + kBlock2Tag
               + kBlock2HeadAt300 + kBlock2Rest + "\r<mem_w size=\"4\" adr=\"0x40\">8000</mem_w>"
               + "\r<mem_w size=\"2\" adr=\" 0x1040\">" + kBlock2HeadAt300 + kBlock2Rest
               + "\r<mem_w size=\"4\" adr=\"0x0040\">8000</mem_w>");
    // Name and jump are the file's first and last edited elements; here they change around two
    // copies of the edited block while the cycle stays.
    QTest::newRow("first and last element of the file edited beside the copies")
        << block + blockBlank << "" << true << true
        << QByteArray("\r" + kBlock2Tag + kBlock2HeadAt300 + kBlock2Rest
               + "\r<mem_w size=\"2\" adr=\" 0x1040\">" + kBlock2HeadAt300 + kBlock2Rest);
}

void tst_StartupSettings::everyCopyIsWrittenInPlace()
{
    QFETCH(QByteArray, copies);
    QFETCH(QString, cycle);
    QFETCH(bool, offset);
    QFETCH(bool, ends);
    QFETCH(QByteArray, saved);
    const QByteArray kCycle = "<mem_w size=\"4\" adr=\"0x0040\">16667</mem_w>";
    const QByteArray original = Replaced(Template(), kCycle, kCycle + copies);
    const Reading reading = Read(original);
    QCOMPARE(reading.missing, QStringList());
    Fields fields = reading.fields;
    QByteArray expected = Template();
    if (!cycle.isEmpty()) {
        fields.cycle = cycle;
        // The expected bytes start from the template, which holds a single cycle element; the
        // edited copies are added after it at the end.
        expected = Replaced(expected, ">16667<", ">" + cycle.toLatin1() + "<");
    }
    if (offset) {
        fields.offsets[1] = QStringLiteral("-300");
        expected = Replaced(expected, kBlock2Head, kBlock2HeadAt300);
    }
    if (ends) {
        fields.name = QStringLiteral("AB");
        fields.initialMotion = QStringLiteral("walk.DO4");
        expected = Replaced(expected, ">0x64,0x65,0x64,0x61,0x64,0x34<", ">0x41,0x42<");
        // Everything from the jump element on is replaced, so the expected file ends in the new
        // jump and two CRs.
        expected = expected.left(expected.indexOf("<jump filename=\""))
            + "<jump filename=\"walk.DO4\"/>\r\r";
    }
    const QByteArray end = "</mem_w>";
    // The saved copies go right after the first cycle element's end tag, where the test inserted
    // them into the original.
    expected.insert(expected.indexOf(end, expected.indexOf("adr=\"0x0040\">")) + end.size(), saved);
    const Written written = Write(original, fields);
    QVERIFY2(written.ok(), qPrintable(written.problem));
    QCOMPARE(written.bytes, expected);
}

void tst_StartupSettings::repeatedElementWithOtherValueRefusesSave_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("element");
    // Only the fixture and this test's checks are shown: every row is expected to read cycle 16667
    // and servo ID 2's offset as 25.
    QTest::newRow("second motor block of ID 2 undid the offset edit")
        << Fixture("repeated_offset.XML") << "motor block of servo ID 2";
    const QByteArray cycle("<mem_w size=\"4\" adr=\"0x0040\">16667</mem_w>");
    QTest::newRow("second cycle with another value undid the cycle edit") << Replaced(Template(),
        cycle, cycle + "\r<mem_w size=\"4\" adr=\"0x0040\">8000</mem_w>") << "control cycle";
    QTest::newRow("second cycle left open")
        << Replaced(Template(), cycle, cycle + "\r<mem_w size=\"4\" adr=\"0x0040\">8000")
        << "control cycle";
    // Whatever the row names say, this row and the others below it are expected to be reported as
    // a repeat and refused.
    QTest::newRow("second cycle with two blanks neither refused nor written")
        << Replaced(Template(), cycle, cycle + "\r<mem_w  size=\"4\" adr=\"0x0040\">8000</mem_w>")
        << "control cycle";
    QTest::newRow("second cycle at 0x40 neither refused nor written") << Replaced(Template(), cycle,
        cycle + "\r<mem_w size=\"4\" adr=\"0x40\">8000</mem_w>") << "control cycle";
    QTest::newRow("upper-case copy before the first neither refused nor written")
        << Replaced(Template(), cycle, "<MEM_W SIZE='4' ADR='0X0040'>8000</MEM_W>\r" + cycle)
        << "control cycle";
    QTest::newRow("jump with two blanks neither refused nor written") << Replaced(
        Template(), cycle, cycle + "\r<jump  filename=\"walk.DO4\"/>") << "initial motion";
    QTest::newRow("motor block of ID 2 with a blank before the bracket")
        << Replaced(Template(), cycle,
               cycle + "\r<mem_w size=\"2\" adr=\"0x1040\"  >0x0000,0x0001</mem_w>")
        << "motor block of servo ID 2";
}

void tst_StartupSettings::repeatedElementWithOtherValueRefusesSave()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, element);
    const Reading reading = Read(original);
    QCOMPARE(reading.missing.size(), 1);
    // The one missing item names the element followed by "more than once".
    QVERIFY2(reading.missing.first().contains(element + " more than once"),
        qPrintable(reading.missing.first()));
    // The first copy is what the fields show.
    QCOMPARE(reading.fields.offsets[1], QStringLiteral("25"));
    QCOMPARE(reading.fields.cycle, QStringLiteral("16667"));
    Fields fields = reading.fields;
    fields.offsets[1] = QStringLiteral("100");
    fields.cycle = QStringLiteral("9000");
    const Written written = Write(original, fields);
    // Write refuses with the same text even though the fields were edited.
    QCOMPARE(written.problem, reading.missing.first());
    QCOMPARE(reading.unsavable, reading.missing.first());
    QVERIFY(written.bytes.isEmpty());
}

void tst_StartupSettings::fileTheEditorCannotOpenIsNotWritten_data()
{
    QTest::addColumn<int>("nameCopies");
    QTest::addColumn<qint64>("size"); // of the file the edits go into
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cycle");
    QTest::addColumn<qint64>("edited"); // the size the edits give it
    const qint64 limit = 16 * 1024 * 1024; // the editor opens no larger file
    // A letter of the name takes 5 bytes ("0x61,"); a digit of the cycle one.
    QTest::newRow("five letters pushed a file just under the limit past it")
        << 1 << limit - 3 << QStringLiteral("dedad4abcde") << QStringLiteral("16667") << limit + 22;
    QTest::newRow("a letter, a byte past the limit")
        << 1 << limit - 4 << QStringLiteral("dedad4a") << QStringLiteral("16667") << limit + 1;
    QTest::newRow("a name standing twice grew twice past the limit")
        << 2 << limit - 9 << QStringLiteral("dedad4a") << QStringLiteral("16667") << limit + 1;
    QTest::newRow("a letter more and a digit less, up to the limit, saved")
        << 1 << limit - 4 << QStringLiteral("dedad4a") << QStringLiteral("1666") << limit;
}

// The editor refuses to open a file over 16 MiB, yet a Save could make one of
// a file just under that size, and the settings could not be opened again.
void tst_StartupSettings::fileTheEditorCannotOpenIsNotWritten()
{
    QFETCH(int, nameCopies);
    QFETCH(qint64, size);
    QFETCH(QString, name);
    QFETCH(QString, cycle);
    QFETCH(qint64, edited);
    const QByteArray nameElement
        = R"(<mem_w size="1" adr="0x0020">0x64,0x65,0x64,0x61,0x64,0x34</mem_w>)";
    QByteArray original = Template();
    if (nameCopies == 2)
        original = Replaced(original, nameElement, nameElement + '\r' + nameElement);
    const QByteArray open = "<!--";
    const QByteArray close = "-->\r";
    // An XML comment of blanks pads the file to exactly size bytes: size minus the template minus
    // 4 bytes for "<!--" and 4 for "-->\r".
    original += open + QByteArray(size - original.size() - open.size() - close.size(), ' ') + close;
    QCOMPARE(original.size(), size);

    const Document document(original);
    Fields fields = document.Settings().fields;
    fields.name = name;
    fields.cycle = cycle;
    // WholeFilePasses counts how often a whole file is built; the count is taken just before
    // Write.
    const int builds = WholeFilePasses().builds;
    const Written written = document.Write(fields);
    if (edited <= 16 * 1024 * 1024) {
        QVERIFY2(written.ok(), qPrintable(written.problem));
        QCOMPARE(written.bytes.size(), edited);
        // When the save is allowed, the cycle value appears exactly once.
        QCOMPARE(written.bytes.count(">" + cycle.toLatin1() + "<"), 1);
        return;
    }
    QCOMPARE(written.problem,
        QStringLiteral("Not saved: with these settings STARTUP.XML would be %1 bytes, more than "
                       "the 16777216 bytes (16 MiB) the editor can open. The file is unchanged.")
            .arg(edited));
    QVERIFY(written.bytes.isEmpty());
    // An unchanged build count shows that the final size was worked out and refused without
    // building the file.
    QCOMPARE(WholeFilePasses().builds, builds); // refused before the file is built
}

void tst_StartupSettings::unreadableBytesAreReportedAndKept()
{
    QVERIFY(Read(Template()).unreadable.isEmpty());
    // The fixture's undecodable bytes are reported by their hex values and byte offset in the
    // file.
    QVERIFY2(Read(Fixture("odd_spacing.XML")).unreadable.contains(QLatin1String("FF 80 at offset")),
        qPrintable(Read(Fixture("odd_spacing.XML")).unreadable));

    // An unreadable byte inside an edited element survives an edit around it.
    const QByteArray original = Template().replace("\"main5_", "\"\x80main5_");
    Fields fields = Read(original).fields;
    QVERIFY(CardText::HoldsUndecodable(fields.initialMotion));
    // The undecodable text survives an unedited save byte for byte.
    QCOMPARE(Write(original, fields).bytes, original);
    fields.initialMotion.prepend(QStringLiteral("MOTION\u00A5"));
    // After the prefix is added, ¥ is written as a backslash and the 0x80 byte stays as it was.
    QCOMPARE(Write(original, fields).bytes,
        QByteArray(original).replace("\"\x80main5_", "\"MOTION\\\x80main5_"));
}

void tst_StartupSettings::readNumber_data()
{
    QTest::addColumn<QString>("text");
    // Stored values accept 0x or decimal after any whitespace; typed values go through ReadNumber,
    // whose whole part this row checks.
    QTest::addColumn<bool>("content"); // read as a stored value, "0x" as hexadecimal
    QTest::addColumn<qint64>("whole");
    QTest::newRow("stored hex") << "0x0019" << true << qint64(25);
    QTest::newRow("stored hex, upper case") << "0X00FF" << true << qint64(255);
    QTest::newRow("stored decimal") << "19" << true << qint64(19);
    QTest::newRow("stored after a TAB and line end") << "\r\n\t0xfed4" << true << qint64(0xfed4);
    QTest::newRow("fraction dropped") << "12.5" << false << qint64(12);
    QTest::newRow("lone minus") << "-" << false << qint64(0);
    QTest::newRow("digits then text") << "5x" << false << qint64(5);
    // ReadNumber takes &h as a hex prefix; &hFED4 is 65236, not sign-extended at 16 bits.
    QTest::newRow("&h prefix") << "&hFED4" << false << qint64(65236);
    QTest::newRow("leading blank") << " 7" << false << qint64(7);
    QTest::newRow("no number") << "abc" << false << qint64(0);
    // Whatever its name, this row expects &hFFFFFFFF to give −1.
    QTest::newRow("eight hex digits not a 32-bit two's complement")
        << "&hFFFFFFFF" << false << qint64(-1);
    QTest::newRow("stored hex beyond 32 bits not cut to them")
        << "0x100000041" << true << qint64(0x41);
    QTest::newRow("line end before the digits") << "\n7" << false << qint64(7);
    QTest::newRow("no-break space before the digits") << "\u00A07" << false << qint64(7);
    QTest::newRow("plus sign") << "+5" << false << qint64(5);
    // A sign followed by &h, or a blank after the sign, reads as 0.
    QTest::newRow("hex after a sign") << "-&h10" << false << qint64(0);
    QTest::newRow("blank after the sign") << "- 5" << false << qint64(0);
    QTest::newRow("hex prefix without digits") << "&h" << false << qint64(0);
    // No exponent is read: 5e2 stops after the 5.
    QTest::newRow("exponent read") << "5e2" << false << qint64(5);
    // Fractions are cut toward zero, so −12.9 gives −12.
    QTest::newRow("negative fraction") << "-12.9" << false << qint64(-12);
}

void tst_StartupSettings::readNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, content);
    QFETCH(qint64, whole);
    QCOMPARE(content ? ReadContentNumber(text) : ReadNumber(text).whole, whole);
}

void tst_StartupSettings::offsetFieldClampsAndSteps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("down");
    // ClampedOffsetText clamps to −999…999 and cuts fractions; text already in range with no
    // fraction to cut, even empty, "-", 007, 5x or &h3E7, stays as typed.
    QTest::newRow("above the range") << "1500"
                                     << "999"
                                     << "999"
                                     << "998";
    QTest::newRow("below the range") << "-2000"
                                     << "-999"
                                     << "-998"
                                     << "-999";
    // 12.5 shows as 12, while 12.0 below stays as typed and .5 and −0.5 show as 0.
    QTest::newRow("fraction") << "12.5"
                              << "12"
                              << "13"
                              << "11";
    // Stepping reads the text as a number, so empty or "-" steps from 0 to 1 and −1.
    QTest::newRow("empty") << ""
                           << ""
                           << "1"
                           << "-1";
    QTest::newRow("lone minus") << "-"
                                << "-"
                                << "1"
                                << "-1";
    QTest::newRow("leading zeros") << "007"
                                   << "007"
                                   << "8"
                                   << "6";
    QTest::newRow("digits then text") << "5x"
                                      << "5x"
                                      << "6"
                                      << "4";
    QTest::newRow("fraction without whole digits") << ".5"
                                                   << "0"
                                                   << "1"
                                                   << "-1";
    QTest::newRow("zero fraction") << "12.0"
                                   << "12.0"
                                   << "13"
                                   << "11";
    QTest::newRow("negative fraction") << "-0.5"
                                       << "0"
                                       << "1"
                                       << "-1";
    // &h3E7 is 999, so stepping up stays at the clamp and stepping down gives decimal 998.
    QTest::newRow("hex text") << "&h3E7"
                              << "&h3E7"
                              << "999"
                              << "998";
    QTest::newRow("hex text above the range") << "&h400"
                                              << "999"
                                              << "999"
                                              << "998";
}

void tst_StartupSettings::offsetFieldClampsAndSteps()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, up);
    QFETCH(QString, down);
    // Steps start from the clamped text, as the editor would show it.
    QCOMPARE(ClampedOffsetText(text), shown);
    QCOMPARE(SteppedOffsetText(shown, 1), up);
    QCOMPARE(SteppedOffsetText(shown, -1), down);
}

void tst_StartupSettings::initialMotionPath_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("path");
    QTest::newRow("beside STARTUP.XML") << "/card/walk.DO4"
                                        << "walk.DO4";
    QTest::newRow("in a sub-folder") << "/card/MOTION/walk.DO4"
                                     << "MOTION/walk.DO4";
    QTest::newRow("outside the folder") << "/home/walk.DO4"
                                        << "";
    // The folder must match whole path segments: /card2 is not inside /card.
    QTest::newRow("folder name as a prefix") << "/card2/walk.DO4"
                                             << "";
    QTest::newRow("folder path inside another path") << "/x/card/walk.DO4"
                                                     << "";
    // Matching is case-sensitive, so /CARD does not count as the STARTUP.XML folder.
    QTest::newRow("other letter case") << "/CARD/walk.DO4"
                                       << "";
    QTest::newRow("blank in the name") << "/card/my walk.DO4"
                                       << "my walk.DO4";
}

void tst_StartupSettings::initialMotionPath()
{
    QFETCH(QString, program);
    QFETCH(QString, path);
    // The motion path is relative to the folder holding STARTUP.XML, or empty when the program
    // lies outside that folder.
    QCOMPARE(InitialMotionPath(QStringLiteral("/card/STARTUP.XML"), program), path);
}

QTEST_GUILESS_MAIN(tst_StartupSettings)
#include "tst_StartupSettings.moc"
