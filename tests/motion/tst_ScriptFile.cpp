#include "motion/ScriptFile.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <tuple>

#include <sys/stat.h>

namespace {

// A line of a script file with the end after it ("" for the last line).
struct Line
{
    QByteArray text;
    QByteArray end;
};

// The lines of a file, each ended by CR LF, a lone CR or LF.
QList<Line> Split(const QByteArray &bytes)
{
    QList<Line> lines {{}};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') {
            lines.last().text += bytes[i];
            continue;
        }
        const bool crLf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        lines.last().end = crLf ? "\r\n" : bytes.mid(i, 1);
        i += crLf ? 1 : 0;
        lines.append(Line());
    }
    return lines;
}

struct Script
{
    QList<Line> lines;
    QByteArray bytes;
    QString Text() const
    {
        QStringList texts;
        for (const Line &line : lines)
            texts.append(QString::fromLatin1(line.text));
        return texts.join(u'\n');
    }
};

// Up to 30 lines, many of them empty, the others each a text of its own.
// An empty line after a lone CR never ends in LF: a file cannot hold that.
Script RandomScript(QRandomGenerator &random)
{
    static const QByteArray kEnds[] = {"\r", "\n", "\r\n"};
    Script script;
    const int count = random.bounded(1, 31);
    for (int i = 0; i < count; ++i) {
        Line line;
        if (random.bounded(5) >= 2)
            line.text = "Move(" + QByteArray::number(i) + ")";
        const bool last = i + 1 == count;
        do {
            line.end = last ? QByteArray() : kEnds[random.bounded(3)];
        } while (
            line.text.isEmpty() && line.end == "\n" && i > 0 && script.lines.last().end == "\r");
        script.lines.append(line);
        script.bytes += line.text + line.end;
    }
    return script;
}

struct Edit
{
    QString text;
    QList<qsizetype> from; // for each line, its line in the script; -1 for a new one
};

// Blank and new lines put in, lines of text taken out. No blank line is
// taken out, so every line of the script still there is one of the longest
// run of lines the two share, and nothing else could be taken for it.
Edit RandomEdit(const Script &script, QRandomGenerator &random)
{
    QByteArrayList lines;
    QList<qsizetype> from;
    for (qsizetype i = 0; i < script.lines.size(); ++i) {
        lines.append(script.lines[i].text);
        from.append(i);
    }
    const int edits = random.bounded(1, 5);
    for (int e = 0; e < edits; ++e) {
        const int at = random.bounded(int(lines.size()) + 1);
        switch (random.bounded(3)) {
        case 0:
            lines.insert(at, QByteArray());
            from.insert(at, -1);
            break;
        case 1:
            lines.insert(at, "New(" + QByteArray::number(e) + ")");
            from.insert(at, -1);
            break;
        default:
            if (at < lines.size() && !lines[at].isEmpty() && lines.size() > 1) {
                lines.removeAt(at);
                from.removeAt(at);
            }
        }
    }
    return {QString::fromLatin1(lines.join('\n')), from};
}

} // namespace

// Script bytes that are no UTF-8 are carried through the text and written
// back as they were.
class tst_ScriptFile : public QObject
{
    Q_OBJECT

private slots:
    void foreignBytesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QChar k83(0xDC83);
        const QChar k5c(0x5C);
        const QChar k8d(0xDC8D);
        QTest::newRow("Shift_JIS sound name became U+FFFD")
            << QByteArray("PLAY(\x83\x5c\x83\x8d.wav)")
            << QString("PLAY(") + k83 + k5c + k83 + k8d + QString(".wav)");
        QTest::newRow("sequence cut at the end of the file")
            << QByteArray("Move(0)\xe3\x81") << QString("Move(0)") + QChar(0xDCE3) + QChar(0xDC81);
        QTest::newRow("overlong slash read as a slash")
            << QByteArray("a\xc0\xaf") << QString("a") + QChar(0xDCC0) + QChar(0xDCAF);
        QTest::newRow("encoded surrogate read as a character")
            << QByteArray("\xed\xb2\x83") << QString(QChar(0xDCED)) + QChar(0xDCB2) + QChar(0xDC83);
        QTest::newRow("Japanese UTF-8 is text, not kept bytes")
            << QByteArray("\xe5\xa3\xb0.wav") << QString::fromUtf8("\xe5\xa3\xb0.wav");
        QTest::newRow("character beyond the basic plane split") << QByteArray(
            "\xf0\x9f\x98\x80\x83") << QString::fromUtf8("\xf0\x9f\x98\x80") + QChar(0xDC83);
        QTest::newRow("byte-order mark at the start dropped") << QByteArray(
            "\xef\xbb\xbfTorqueON()\nb\n") << QString(QChar(0xFEFF)) + QString("TorqueON()\nb\n");
        QTest::newRow("byte-order mark after a foreign byte dropped")
            << QByteArray("a\x83\xef\xbb\xbf\xef\xbb\xbf")
            << QString("a") + QChar(0xDC83) + QChar(0xFEFF) + QChar(0xFEFF);
    }

    void foreignBytesRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(ScriptFile::Decode(bytes), text);
        QCOMPARE(ScriptFile::Encode(text), bytes);
    }

    // A save writes the line end the file was read with; LF for a file
    // without one.
    void lineEndsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("CR LF written as LF")
            << QByteArray("a\r\nb") << "a\nb" << QByteArray("a\r\nb\r\nc");
        QTest::newRow("lone CR written as LF")
            << QByteArray("a\rb") << "a\nb" << QByteArray("a\rb\rc");
        QTest::newRow("LF") << QByteArray("a\nb") << "a\nb" << QByteArray("a\nb\nc");
        QTest::newRow("one line") << QByteArray("a") << "a" << QByteArray("a\nc");
        QTest::newRow("mixed: each kept line its own, the new one the first")
            << QByteArray("a\r\nb\nc") << "a\nb\nc" << QByteArray("a\r\nb\nc\r\nc");
    }

    void lineEndsKept()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath("script.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const ScriptFile::ReadResult read = ScriptFile::Read(path);
        QVERIFY(read.ok());
        QCOMPARE(read.text, text);
        QCOMPARE(ScriptFile::Write(path, read.text + "\nc", read.lineEnd), QString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
    }

    // One line edited, added or taken out of a file with mixed line ends: every
    // other line keeps its own end, and a new or changed one takes the first.
    void untouchedLinesKeepTheirEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("CR LF then LF, the LF line's end rewritten") << QByteArray(
            "a\r\nb\nc\n") << "a\nB\nc\n" << QByteArray("a\r\nB\r\nc\n");
        QTest::newRow("LF then CR LF, the CR LF lines' ends rewritten") << QByteArray(
            "a\nb\r\nc\r\n") << "A\nb\nc\n" << QByteArray("A\nb\r\nc\r\n");
        QTest::newRow("CR then LF, the LF rewritten as CR")
            << QByteArray("a\rb\nc") << "a\nb\nC" << QByteArray("a\rb\nC");
        QTest::newRow("CR CR LF, the CR LF rewritten as CR")
            << QByteArray("a\r\r\nb\r\r\nc") << "a\n\nb\n\nC" << QByteArray("a\r\r\nb\r\r\nC");
        QTest::newRow("stray final CR rewritten as LF") << QByteArray("a\nb\r") << "A\nb\n"
                                                        << QByteArray("A\nb\r");
        QTest::newRow("added line takes the first end, its neighbours keep theirs")
            << QByteArray("a\rb\nc") << "a\nb\nx\nc" << QByteArray("a\rb\nx\rc");
        QTest::newRow("removed first line takes no other line's end along")
            << QByteArray("a\r\nb\r\nc\nd") << "b\nc\nd" << QByteArray("b\r\nc\nd");
        QTest::newRow("edits at both ends keep the lines between") << QByteArray(
            "a\nb\r\nc\r\nd\ne") << "A\nb\nc\nd\nE" << QByteArray("A\nb\r\nc\r\nd\nE");
        QTest::newRow("blank line saved after a CR line read back as none")
            << QByteArray("a\nb\rc") << "a\nb\n\nc" << QByteArray("a\nb\r\r\nc");
        QTest::newRow("line taken out between a CR line and a blank one joined their ends")
            << QByteArray("a\rb\n\nc") << "a\n\nc" << QByteArray("a\r\r\nc");
        QTest::newRow("repeated line keeps the end of its own place")
            << QByteArray("x\r\nx\nx\r\ny") << "x\nx\nx\nY" << QByteArray("x\r\nx\nx\r\nY");
        // Scripts too long to compare every line with every other, their
        // untouched lines ending in LF and CR LF by turns. `line(i)` is line
        // i of the file; the lines `edited(i)` picks are changed.
        const auto longScript = [](const std::function<QByteArray(int)> &line,
                                    const std::function<bool(int)> &edited) {
            QByteArray bytes;
            QString text;
            QByteArray saved;
            for (int i = 0; i < 1200; ++i) {
                const QByteArray end = i % 2 ? "\r\n" : "\n";
                const QByteArray now
                    = edited(i) ? "Edited(" + QByteArray::number(i) + ")" : line(i);
                bytes += line(i) + end;
                text += QString::fromLatin1(now) + "\n";
                saved += now + (edited(i) ? QByteArray("\n") : end);
            }
            return std::make_tuple(bytes + "last", text + "last", saved + "last");
        };
        const auto numbered = [](int i) { return "Move(" + QByteArray::number(i) + ")"; };
        const auto repeated = [](int) { return QByteArray("TorqueON()"); };
        const auto addRow = [](const char *name, const auto &script) {
            const auto &[bytes, text, saved] = script;
            QTest::newRow(name) << bytes << text << saved;
        };
        addRow("edits a thousand lines apart",
            longScript(numbered, [](int i) { return i == 0 || i == 1100; }));
        addRow("edits a thousand lines apart among repeated lines",
            longScript(repeated, [](int i) { return i == 0 || i == 1100; }));
        addRow("every third line of a long script edited",
            longScript(numbered, [](int i) { return i % 3 == 0; }));
        addRow("every third line among repeated lines edited",
            longScript(repeated, [](int i) { return i % 3 == 0; }));
    }

    void untouchedLinesKeepTheirEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, edited);
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString path = dir.filePath("script.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const ScriptFile::ReadResult read = ScriptFile::Read(path);
        QVERIFY(read.ok());
        QCOMPARE(ScriptFile::Write(path, edited, read.lineEnd), QString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
    }

    // Random scripts whose lines end in CR, LF and CR LF by turns, edited by
    // blank and new lines put in and lines taken out: the file saved reads
    // back as the text saved, and each line of text the edit left keeps its
    // own end (only an empty line may have to change its own).
    void savedTextReadsBackAsSaved()
    {
        QRandomGenerator random(20261213);
        QTemporaryDir dir;
        const QString path = dir.filePath("script.txt");
        for (int round = 0; round < 400; ++round) {
            const Script script = RandomScript(random);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(script.bytes), script.bytes.size());
            file.close();
            const ScriptFile::ReadResult read = ScriptFile::Read(path);
            QVERIFY(read.ok());
            QCOMPARE(read.text, script.Text());
            const Edit edit = RandomEdit(script, random);
            QCOMPARE(ScriptFile::Write(path, edit.text, read.lineEnd), QString());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray saved = file.readAll();
            file.close();
            const QByteArray context = "script " + script.bytes.toPercentEncoding() + ", saved "
                + edit.text.toUtf8().toPercentEncoding() + ", written " + saved.toPercentEncoding();
            QVERIFY2(ScriptFile::Read(path).text == edit.text, context.constData());
            const QList<Line> written = Split(saved);
            for (qsizetype j = 0; j + 1 < written.size(); ++j) {
                const qsizetype from = edit.from[j];
                if (from < 0 || written[j].text.isEmpty() || script.lines[from].end.isEmpty())
                    continue;
                QVERIFY2(written[j].end == script.lines[from].end, context.constData());
            }
        }
    }

    void pipeIsNotOpened()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("script.txt");
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QCOMPARE(ScriptFile::Read(path).error,
            QStringLiteral("\"%1\" cannot be read: it is not a regular file").arg(path));
    }
};

QTEST_GUILESS_MAIN(tst_ScriptFile)
#include "tst_ScriptFile.moc"
