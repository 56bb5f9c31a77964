/*
 * Tests the motion script reader from end to end. Parse turns text into steps, each with its line
 * number, command word, packet and delay, and refuses bad text with a headline and a "Line N:"
 * detail. CalcPeriod raises a move's delay to suit its largest angle change.
 * FirstLineAheadOfTheWire finds the first step whose delay is shorter than its packet's wire time.
 * MotionStepper turns the steps' delays into due times. initTestCase writes the WAV files that the
 * PLAY rows name, and the data functions read mWave and mBracketWave only after it has run.
 */
#include "common/Common.h"
#include "motion/MotionScript.h"
#include "motion/MotionStepper.h"
#include "voice/VoiceTestKit.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace MotionScript;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the blanks inside some expected
// packets below are ignored.
QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A pose line: the given angles for the listed servos, "x" for the rest.
QString Pose(std::initializer_list<std::pair<int, int>> angles, const QString &time)
{
    // Servo ids run from 1 to 24 and map to fields 0 to 23. A later pair for the same id
    // overwrites an earlier one. For example, Pose({{4, 1500}}, "400") gives
    // "Move(x,x,x,1500,x,…,x,400)", with the time as a 25th field.
    QStringList fields;
    for (int id = 1; id <= 24; ++id)
        fields << QStringLiteral("x");
    for (const auto &[id, angle] : angles)
        fields[id - 1] = QString::number(angle);
    // Both placeholders are filled in one arg call, so a "%" inside the joined fields is never
    // taken for a placeholder.
    return QStringLiteral("Move(%1,%2)").arg(fields.join(u','), time);
}

// Every one of the 24 servos gets the same angle. AllAt(0, "400") is Move followed by 24 zeros and
// then 400.
QString AllAt(int angle, const QString &time)
{
    QStringList fields;
    for (int id = 1; id <= 24; ++id)
        fields << QString::number(angle);
    return QStringLiteral("Move(%1,%2)").arg(fields.join(u','), time);
}

// Only servos 2 to 21 get the value and the rest get "x": twenty fields, which gives the 8 + 2 *
// 20 byte packet checked in torqueLinesAsWritten.
QString Torque(const char *word, const char *value)
{
    QStringList fields;
    for (int id = 1; id <= 24; ++id)
        fields << (id >= 2 && id <= 21 ? QLatin1String(value) : QStringLiteral("x"));
    return QStringLiteral("%1(%2)").arg(QLatin1String(word), fields.join(u','));
}

} // namespace

// The script reader, the step delays and packets, and the playback schedule.
class tst_MotionScript : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // A short tone written by initTestCase, named by the PLAY rows that must parse.
    QString mWave;
    // A copy of mWave whose folder name and file name both hold brackets, so the reader cannot end
    // the path at the first ")".
    QString mBracketWave;

private slots:
    void initTestCase()
    {
        // Globals are reset and the limit tables are built once, before any row parses a script
        // and checks its angles.
        Common::ResetGlobals();
        Common::InitLimitTables();
        QVERIFY(mDir.isValid());
        mWave = mDir.filePath(QStringLiteral("001a.wav"));
        QFile wave(mWave);
        QVERIFY(wave.open(QIODevice::WriteOnly));
        wave.write(VoiceTestKit::ToneWav(20));
        wave.close();
        mBracketWave = mDir.filePath(QStringLiteral("copy (2)/a(1).wav"));
        QVERIFY(QDir().mkpath(QFileInfo(mBracketWave).path()));
        QVERIFY(QFile::copy(mWave, mBracketWave));
        QFile text(mDir.filePath(QStringLiteral("text.wav")));
        // The text is 11 bytes long, so comparing with 11 checks that the whole text reached the
        // file.
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a sound") == 11);
        text.close();
        // A WAV header naming a codec no decoder knows.
        QByteArray odd = VoiceTestKit::ToneWav(20);
        odd[20] = char(0x7F);
        odd[21] = char(0x4A);
        QFile unknown(mDir.filePath(QStringLiteral("odd.wav")));
        // QFile closes the file when it goes out of scope, before any test reads it.
        QVERIFY(unknown.open(QIODevice::WriteOnly) && unknown.write(odd) == odd.size());
    }

    void lines_data()
    {
        // Each row gives a script, the line number of each step in order, and each step's command
        // word as written.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("stepLines");
        QTest::addColumn<QStringList>("types");
        const QString move = AllAt(0, QStringLiteral("400"));
        // Empty text parses without error and gives no steps.
        QTest::newRow("empty text") << QString() << QList<int>() << QStringList();
        QTest::newRow("empty lines only")
            << QStringLiteral("\n\r\n\r") << QList<int>() << QStringList();
        QTest::newRow("empty line shifts numbering")
            << move + "\n\n" + move << QList<int> {1, 3} << QStringList {"Move", "Move"};
        QTest::newRow("CR LF and CR line ends") << move + "\r\n" + move + "\r"
                + move << QList<int> {1, 2, 3} << QStringList {"Move", "Move", "Move"};
        // Command words are matched without regard to case, and each step keeps the word as it was
        // written.
        QTest::newRow("small letters and PLAY")
            << QStringLiteral("move(0,400)\nPLAY(%1,1000)\ntorqueoff()").arg(mWave)
            << QList<int> {1, 2, 3} << QStringList {"move", "PLAY", "torqueoff"};
        // A line end after the last line opens no further step.
        QTest::newRow("final line end adds no step") << move + "\n"
                                                     << QList<int> {1} << QStringList {"Move"};
        QTest::newRow("blanks after a command's \")\"")
            << move + " \t\n" + QStringLiteral("PLAY(%1,1000)  \nTorqueON(x) ").arg(mWave)
            << QList<int> {1, 2, 3} << QStringList {"Move", "PLAY", "TorqueON"};
        // A sound's path may hold brackets: its command ends after its time.
        QTest::newRow("brackets in a sound's path")
            << QStringLiteral("PLAY(%1,1000)").arg(mBracketWave) << QList<int> {1}
            << QStringList {"PLAY"};
    }

    void lines()
    {
        // Besides the numbering, every step's length field must equal the size of its data.
        QFETCH(QString, text);
        QFETCH(QList<int>, stepLines);
        QFETCH(QStringList, types);
        const ParseResult result = Parse(text);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QList<int> lines;
        QStringList words;
        for (const Step &step : result.steps) {
            lines << step.line;
            words << step.type;
            QCOMPARE(step.length, int(step.data.size()));
        }
        QCOMPARE(lines, stepLines);
        QCOMPARE(words, types);
    }

    void errors_data()
    {
        // Each row gives a script, the line the error names, the headline the message begins with,
        // and a part of its detail text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("detail");
        const QString move = AllAt(0, QStringLiteral("400"));
        const QString command = CommandErrorText();
        QTest::newRow("unknown word on line 3")
            << move + "\n" + move + "\nWalk(1)" << 3 << command << "\"Walk\" is not a command";
        // A blank before the word is not trimmed away: " Move" is refused as a word that is not a
        // command.
        QTest::newRow("blank before the word") << " " + move << 1 << command << "is not a command";
        QTest::newRow("line of blanks") << move + "\n   " << 2 << command << "is not a command";
        QTest::newRow("angle above the joint's range")
            << Pose({{4, 1500}}, "400") << 1 << command
            << "servo 4 is given the angle 1500, outside its range -320 to 1150";
        QTest::newRow("angle below the joint's range")
            << "\n" + Pose({{15, -221}}, "400") << 2 << command
            << "servo 15 is given the angle -221";
        QTest::newRow("free servo beyond the slider travel")
            << Pose({{1, 1501}}, "400") << 1 << command << "outside its range -1500 to 1500";
        // Reported as written, not as the number it was held to.
        QTest::newRow("huge angle")
            << Pose({{2, 0}}, "400").replace("Move(x,0", "Move(x,1" + QString(400, u'0')) << 1
            << command << "servo 2 is given the angle 1" + QString(50, u'0');
        QTest::newRow("huge move time") << Pose({{2, 0}}, "1" + QString(30, u'0')) << 1 << command
                                        << "the move time 1" + QString(30, u'0') + " ms is longer";
        // Fields behind a second "(" would be lost and their servos driven to 0.
        QTest::newRow("second ( cuts a move's fields")
            << QStringLiteral("Move(10,20(30,40)") << 1 << command << "a second \"(\" comes before";
        QTest::newRow("second ( cuts a torque line's fields")
            << move + "\n" + QStringLiteral("TorqueON(1,1(1,1)") << 2 << command
            << "a second \"(\" comes before";
        // The NUL is shown in the message as U+2400, the visible symbol for NUL, in place of the
        // character itself.
        QTest::newRow("NUL in the command word")
            << QStringLiteral("Wa") + QChar(0) + QStringLiteral("lk(1)") << 1 << command
            << QStringLiteral("\"Wa") + QChar(0x2400) + QStringLiteral("lk\" is not a command");
        QTest::newRow("negative move time") << Pose({{2, 0}}, "-10") << 1 << command << "negative";
        // 327680 ms is refused here, while the calcPeriod rows accept 327670 ms.
        QTest::newRow("move time beyond the wire")
            << Pose({{2, 0}}, "327680") << 1 << command << "longer than the servos take";
        QTest::newRow("negative play time")
            << QStringLiteral("PLAY(%1,-5)").arg(mWave) << 1 << command << "negative";
        QTest::newRow("missing sound")
            << QStringLiteral("Move(0)\nPLAY(%1,1000)").arg(mDir.filePath("gone.wav")) << 2
            << SoundNotFoundText() << "does not exist";
        // The path names the temporary folder itself, which exists but is not a file.
        QTest::newRow("not a wave file") << QStringLiteral("PLAY(%1,1000)").arg(mDir.path()) << 1
                                         << SoundNotFoundText() << "is not a file";
        QTest::newRow("text named as a sound")
            << QStringLiteral("PLAY(%1,1000)").arg(mDir.filePath("text.wav")) << 1
            << SoundNotFoundText() << "is not a WAV sound file";
        QTest::newRow("samples no decoder reads")
            << QStringLiteral("PLAY(%1,1000)").arg(mDir.filePath("odd.wav")) << 1
            << SoundNotFoundText() << "cannot be decoded";
        // The system would open the sound named by the part before the NUL.
        QTest::newRow("NUL in a sound path")
            << QStringLiteral("Move(0)\nPLAY(%1").arg(mWave) + QChar(0) + QStringLiteral("x,1000)")
            << 2 << command << "may not hold the control character U+0000";
        // A line pasted without its line end and the next one written onto it:
        // reading only the first command would drop the second without a word.
        QTest::newRow("a move written onto a sound line")
            << move + "\n" + QStringLiteral("PLAY(%1,1000)").arg(mWave) + move << 2 << command
            << "\"Move(0,0,0";
        QTest::newRow("a sound written onto a move line")
            << move + QStringLiteral("PLAY(%1,1000)").arg(mWave) << 1 << command
            << "\"PLAY(" + mWave.left(20);
        QTest::newRow("two torque lines on one")
            << QStringLiteral("TorqueON(x,1)\n\nTorqueON(x,1) TorqueOFF(x,0)") << 3 << command
            << "\"TorqueOFF(x,0)\" follows the \")\" that ends the command";
        QTest::newRow("a sound with brackets in its path, then a move")
            << QStringLiteral("PLAY(%1,1000)Move(0)").arg(mBracketWave) << 1 << command
            << "\"Move(0)\" follows";
        // A bare PLAY line names no file and is refused under the sound headline.
        QTest::newRow("play without a path")
            << QStringLiteral("PLAY") << 1 << SoundNotFoundText() << "no file is named";
    }

    void errors()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, headline);
        QFETCH(QString, detail);
        const ParseResult result = Parse(text);
        QVERIFY(!result.ok());
        QCOMPARE(result.errorLine, line);
        QVERIFY2(result.error.startsWith(headline + QStringLiteral("\n\nLine %1: ").arg(line)),
            qPrintable(result.error));
        QVERIFY2(result.error.contains(detail), qPrintable(result.error));
        // A message box would end the text at a NUL.
        QVERIFY(!result.error.contains(QChar(0)));
        // Nothing of a script that fails is played or exported.
        QVERIFY(result.steps.isEmpty());
    }

    void neckFollowsServo15()
    {
        // The bounds that servo 14 must keep when servo 15 is at -200. Both ends are accepted and
        // one past the high end is refused.
        const int low = Common::LowLimitFor(-200);
        const int high = Common::HighLimitFor(-200);
        QVERIFY(Parse(Pose({{15, -200}, {14, low}}, "400")).ok());
        QVERIFY(Parse(Pose({{15, -200}, {14, high}}, "400")).ok());
        QVERIFY(!Parse(Pose({{15, -200}, {14, high + 1}}, "400")).ok());
        // A line that leaves servo 15 alone is held to the range of its last angle.
        const QString text = Pose({{15, -200}}, "400") + "\n" + Pose({{14, high + 1}}, "400");
        QCOMPARE(Parse(text).errorLine, 2);
    }

    void calcPeriod_data()
    {
        // Each row gives servo 7's change in whole degrees, the time written on the line, and the
        // delay CalcPeriod returns.
        QTest::addColumn<int>("degrees");
        QTest::addColumn<int>("timeIn");
        QTest::addColumn<int>("timeOut");
        // Times below the row's bound are raised. For 90 degrees, 200 ms and 239 ms both become
        // 241 ms, while 240 ms is kept as written.
        QTest::newRow("90 deg, 200 ms") << 90 << 200 << 241;
        QTest::newRow("90 deg, 239 ms") << 90 << 239 << 241;
        QTest::newRow("90 deg, 240 ms stays") << 90 << 240 << 240;
        QTest::newRow("45 deg, 0 ms") << 45 << 0 << 121;
        QTest::newRow("1 deg, 0 ms") << 1 << 0 << 3;
        QTest::newRow("1 deg, 2 ms") << 1 << 2 << 3;
        // With no whole degree of change the time is left at 0.
        QTest::newRow("0 deg, 0 ms") << 0 << 0 << 0;
        QTest::newRow("3 deg, 7 ms") << 3 << 7 << 9;
        QTest::newRow("3 deg, 8 ms stays") << 3 << 8 << 8;
        // A time at the top of the accepted range is kept as written, even for a change of 300
        // degrees.
        QTest::newRow("300 deg, longest time stays") << 300 << 327670 << 327670;
    }

    void calcPeriod()
    {
        QFETCH(int, degrees);
        QFETCH(int, timeIn);
        QFETCH(int, timeOut);
        // last holds each servo's previous angle text. CalcPeriod measures the change from it and
        // writes the new angles back into it.
        std::array<QString, kServoCount> last;
        last.fill(QStringLiteral("0"));
        last[6] = QStringLiteral("-1500");
        // Servo 7 moves the most; servo 3's larger jump is hidden by an "x" before it.
        last[2] = QStringLiteral("x");
        QStringList fields(24, QStringLiteral("0"));
        // Servo 7 moves from -1500 by degrees * 10 + 9 units; the 9 stays short of one more whole
        // degree. For 90 degrees the field is -591.
        fields[6] = QString::number(-1500 + degrees * 10 + 9);
        fields[2] = QStringLiteral("1400");
        QCOMPARE(CalcPeriod(fields, timeIn, last), qint64(timeOut));
        // Servo 3's jump is not measured, yet its new angle still replaces the "x" in last.
        QCOMPARE(last[2], QStringLiteral("1400"));
    }

    void packets_data()
    {
        // Each row gives a script, every step's packet (empty for a PLAY step) and every step's
        // delay.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QByteArray>>("packets");
        QTest::addColumn<QList<int>>("delays");
        // Such lines still give a packet, one with no record, that no servo takes.
        QTest::newRow("all x: a packet without records")
            << QStringLiteral("Move(%1,400)\nTorqueON(%1)").arg(QStringList(24, "x").join(u','))
            << QList<QByteArray> {Hex("faaf00001e050000"), Hex("faaf000024020000")}
            << QList<int> {400, 10};
        QTest::newRow("angle -250 for 400 ms")
            << Pose({{2, -250}}, "400") << QList<QByteArray> {Hex("faaf00001e05010206ff280000")}
            << QList<int> {400};
        QTest::newRow("405 ms is 40 units")
            << Pose({{2, 0}}, "405") << QList<QByteArray> {Hex("faaf00001e050102000028 0000")}
            << QList<int> {405};
        // No earlier angle is known, so servo 3's 900 is measured from 0: as in the calcPeriod
        // rows, 200 ms is raised to 241 ms.
        QTest::newRow("first move measured from 0")
            << Pose({{3, 900}}, "200") << QList<QByteArray> {Hex("faaf00001e0501038403180000")}
            << QList<int> {241};
        // The fourth line moves servo 3 to 900 again with time 0. Its delay stays 0 because the
        // earlier 900 survives the torque and PLAY lines. The torque step waits 10 ms and the PLAY
        // step waits its written 1000 ms.
        QTest::newRow("torque and play keep the reference")
            << QStringLiteral("%1\nTorqueOFF(x,0,%4)\nPLAY(%2,1000)\n%3")
                   .arg(Pose({{3, 900}}, "300"), mWave, Pose({{3, 900}}, "0"),
                       QStringList(22, "x").join(u','))
            << QList<QByteArray> {Hex("faaf00001e05010384031e0000"), Hex("faaf0000240201020000"),
                   {}, Hex("faaf00001e0501038403000000")}
            << QList<int> {300, 10, 1000, 0};
        QTest::newRow("TorqueON with 0 fields switches on")
            << QStringLiteral("TorqueON(x,0,0)")
            << QList<QByteArray> {Hex(
                   "faaf000024021702010301040105010601070108010901 0a010b010c010d010e010f011001"
                   "1101120113011401150116011701180100")}
            << QList<int> {10};
        // Without a time, a PLAY step has no packet and a delay of 0 ms.
        QTest::newRow("play without a time waits 0 ms")
            << QStringLiteral("PLAY(%1)").arg(mWave) << QList<QByteArray> {{}} << QList<int> {0};
    }

    void packets()
    {
        QFETCH(QString, text);
        QFETCH(QList<QByteArray>, packets);
        QFETCH(QList<int>, delays);
        const ParseResult result = Parse(text);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QList<QByteArray> sent;
        QList<int> waits;
        for (const Step &step : result.steps) {
            sent << step.packet;
            waits << step.periodMs;
        }
        QCOMPARE(sent, packets);
        QCOMPARE(waits, delays);
    }

    void torqueLinesAsWritten()
    {
        const ParseResult result = Parse(Torque("TorqueON", "1") + "\n" + Torque("TorqueOFF", "0"));
        QVERIFY(result.ok());
        // The line names twenty servos, so the packet is 8 + 2 * 20 = 48 bytes.
        QCOMPARE(result.steps[0].packet.size(), 8 + 2 * 20);
        QCOMPARE(quint8(result.steps[0].packet[8]), quint8(1));
        QCOMPARE(quint8(result.steps[1].packet[8]), quint8(0));
        QCOMPARE(quint8(result.steps[1].packet[7]), quint8(2));
    }

    void bareMoveDrivesAllToZero()
    {
        // A bare "Move" with no fields still parses.
        const ParseResult result = Parse(QStringLiteral("Move"));
        QVERIFY(result.ok());
        const QByteArray packet = result.steps[0].packet;
        // It gives a packet that names all 24 servos, 8 + 5 * 24 = 128 bytes, with a delay of 0.
        QCOMPARE(packet.size(), 8 + 5 * 24);
        QCOMPARE(quint8(packet[6]), quint8(24));
        QCOMPARE(result.steps[0].periodMs, 0);
    }

    void playStepNamesItsSound_data()
    {
        QTest::addColumn<QString>("wave");
        QTest::newRow("plain name") << mWave;
        // The Sound button and the voice player write such paths: the path runs
        // from the first "(" to the next ",".
        QTest::newRow("brackets in the folder and the name") << mBracketWave;
    }

    // The step keeps the whole path as written, is a Play command, and takes its delay from the
    // written time.
    void playStepNamesItsSound()
    {
        QFETCH(QString, wave);
        const ParseResult result = Parse(QStringLiteral("PLAY(%1,1000)").arg(wave));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.steps[0].soundFile, wave);
        QCOMPARE(result.steps[0].command, Command::Play);
        QCOMPARE(result.steps[0].periodMs, 1000);
    }

    // Whether a script outruns the line follows from its steps and the rate:
    // a step whose delay is shorter than its packet's wire time (ten bit
    // times a byte) holds up the step after it. A pose line for servos 2 and
    // 3 is an 18-byte packet: 18.75 ms at 9600 bit/s, 1.5625 ms at 115200;
    // a torque line for servos 2 to 21 is 48 bytes, 50 ms at 9600 bit/s.
    void firstLineAheadOfTheWire_data()
    {
        // Each row gives the lines, the rate in bit/s and the expected line number, with 0 meaning
        // that no step outruns the line.
        QTest::addColumn<QStringList>("times"); // a pose line's time; "" an empty line
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("line");
        // 18 bytes at 115200 bit/s take 1.5625 ms, well inside each 10 ms delay.
        QTest::newRow("10 ms steps at 115200 bit/s")
            << QStringList {"10", "10", "10"} << 115200 << 0;
        QTest::newRow("10 ms steps at 9600 bit/s") << QStringList {"10", "10", "10"} << 9600 << 1;
        QTest::newRow("the first short step on line 3")
            << QStringList {"30", "19", "18", "30"} << 9600 << 3;
        QTest::newRow("an empty line counts") << QStringList {"30", "", "10", "30"} << 9600 << 3;
        QTest::newRow("the last step holds up none") << QStringList {"30", "10"} << 9600 << 0;
        // 180 bits at 18000 bit/s take 10 ms exactly.
        QTest::newRow("a delay as long as the wire time") << QStringList {"10", "10"} << 18000 << 0;
        // 180 bits at 17999 bit/s take slightly more than 10 ms.
        QTest::newRow("a delay a little shorter") << QStringList {"10", "10"} << 17999 << 1;
        QTest::newRow("a sound waits for the line too")
            << QStringList {"30", "10", "PLAY"} << 9600 << 2;
        // The PLAY step sends nothing, so its 5 ms delay holds up nothing.
        QTest::newRow("a sound has no packet") << QStringList {"PLAY", "30"} << 9600 << 0;
        // The torque step waits 10 ms, while its 48 bytes take 50 ms at 9600 bit/s.
        QTest::newRow("a torque line's 10 ms at 9600 bit/s")
            << QStringList {"TorqueON", "30"} << 9600 << 1;
        // At 115200 bit/s the 480 bits take about 4.17 ms, which fits in 10 ms.
        QTest::newRow("a torque line's 10 ms at 115200 bit/s")
            << QStringList {"TorqueON", "30"} << 115200 << 0;
        // A rate of 0 reports no line.
        QTest::newRow("no line") << QStringList {"10", "10"} << 0 << 0;
    }

    void firstLineAheadOfTheWire()
    {
        QFETCH(QStringList, times);
        QFETCH(int, baud);
        QFETCH(int, line);
        QStringList lines;
        for (const QString &time : std::as_const(times)) {
            if (time == "PLAY")
                lines << QStringLiteral("PLAY(%1,5)").arg(mWave);
            else if (time == "TorqueON")
                lines << Torque("TorqueON", "1");
            else
                lines << (time.isEmpty() ? QString() : Pose({{2, 0}, {3, 0}}, time));
        }
        const ParseResult result = Parse(lines.join(u'\n'));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(FirstLineAheadOfTheWire(result.steps, baud), line);
    }

    void stepperSchedule()
    {
        MotionStepper stepper;
        stepper.Load(Parse(Pose({{2, 0}}, "400") + "\n" + Pose({{2, 0}}, "200")).steps);
        // Begin starts the schedule; NextDueMs counts from the start of the window.
        stepper.Begin();
        // A fresh window: 1000 ms start delay, then the step timer's first 300 ms.
        QCOMPARE(stepper.NextDueMs(), qint64(1300));
        QCOMPARE(stepper.TakeStep()->line, 1);
        // Each step taken moves the next due time on by its own delay: 1300 + 400.
        QCOMPARE(stepper.NextDueMs(), qint64(1700));
        QCOMPARE(stepper.TakeStep()->line, 2);
        QCOMPARE(stepper.NextDueMs(), qint64(1900));
        QVERIFY(!stepper.TakeStep());
        QVERIFY(stepper.IsEmpty());
        // The next run starts one start delay plus the last step's delay after Execute.
        stepper.Load(Parse(Pose({{2, 0}}, "400")).steps);
        stepper.Begin();
        // The second run is due 1000 ms plus the previous run's last delay of 200 ms after its
        // start.
        QCOMPARE(stepper.NextDueMs(), qint64(1200));
    }

    // A step the line held back keeps its whole delay: the steps after it move
    // with it, and a step on time moves nothing.
    void stepperLateStart()
    {
        MotionStepper stepper;
        stepper.Load(Parse(
            Pose({{2, 0}}, "400") + "\n" + Pose({{2, 0}}, "200") + "\n" + Pose({{2, 0}}, "100"))
                         .steps);
        stepper.Begin();
        // Taken exactly when due, step 1 moves nothing: the next step is still due at 1300 + 400 =
        // 1700.
        QCOMPARE(stepper.TakeStep(1300)->line, 1);
        QCOMPARE(stepper.NextDueMs(), qint64(1700));
        // Step 2 is taken 50 ms late, so its whole 200 ms counts from 1750, making step 3 due at
        // 1950.
        QCOMPARE(stepper.TakeStep(1750)->line, 2);
        QCOMPARE(stepper.NextDueMs(), qint64(1950));
        // A time before the due time does not pull the schedule forward: step 3's 100 ms counts
        // from 1950.
        QCOMPARE(stepper.TakeStep(1000)->line, 3);
        QCOMPARE(stepper.NextDueMs(), qint64(2050));
    }
};

// Runs the test class under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(tst_MotionScript)
#include "tst_MotionScript.moc"
