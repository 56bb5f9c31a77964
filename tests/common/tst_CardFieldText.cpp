/*
 * Checks CardFieldText::Problem, which takes a CardField and the text typed into it and returns an
 * empty string when the text is accepted, or otherwise a message saying why not. The first test
 * runs a table of texts for each field and checks only whether a message comes back; the second
 * compares the exact message. Each field has its own rules. Block names and comments refuse
 * quotes, control characters and tag-like text. File and entry names follow the card's ¥-separated
 * folder rules. Sound paths refuse commas and line breaks but not characters outside the card
 * encoding, while robot names accept a quote and a zero character but refuse characters the card
 * cannot encode.
 */
#include "common/CardFieldText.h"

#include <QTest>

// Registers CardField with Qt's meta-type system so that QTest::addColumn and QFETCH can carry it
// as a column type.
Q_DECLARE_METATYPE(CardField)

class tst_CardFieldText : public QObject
{
    Q_OBJECT
private slots:
    // QTest first runs each slot ending in _data, then calls the matching test once for each row
    // it added; QFETCH reads that row's columns.
    void refusesWhatWouldBreakTheField_data();
    void refusesWhatWouldBreakTheField();
    void problemNamesTheFieldAndTheCharacter_data();
    void problemNamesTheFieldAndTheCharacter();
};

void tst_CardFieldText::refusesWhatWouldBreakTheField_data()
{
    QTest::addColumn<CardField>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    // U+00A5 is how the card's folder separator byte 0x5C reads after decoding (see tst_CardText),
    // so the paths here use it rather than a backslash.
    const auto yen = QString::fromUtf8("\u00a5");
    const CardField name = CardField::BlockName;
    QTest::newRow("plain name") << name << "Walk 1" << false;
    QTest::newRow("japanese name") << name << QString::fromUtf8("\u6b69\u304f") << false;
    // Angle brackets alone are not refused: this default name and the next row must pass, while
    // the forged tags below must not.
    QTest::newRow("the Play block's default name") << name << " <<  SOUND  007  >>" << false;
    QTest::newRow("angle brackets around a blank") << name << "< a > b <" << false;
    QTest::newRow("quote ends the name attribute") << name << "say \"hi\"" << true;
    QTest::newRow("line feed splits the block line") << name << "a\nb" << true;
    QTest::newRow("carriage return") << name << "a\rb" << true;
    QTest::newRow("tab") << name << "a\tb" << true;
    // Text that looks like the markup the block line is written in is refused, even when it is
    // incomplete, as in the next row.
    QTest::newRow("forged return tag") << name << "x<return/>" << true;
    QTest::newRow("forged operand read") << name << "<mem_r size=2" << true;
    // This passes although "<return/>" and "<mem_r" are refused, so the brackets by themselves do
    // not decide the result.
    QTest::newRow("brackets the reader looks for nothing in") << name << "<<SOUND>> <tab>" << false;
    QTest::newRow("not in the card encoding") << name << QString::fromUtf8("\U0001F600") << true;
    QTest::newRow("comment with a forged jump")
        << CardField::Comment << "go <jump adr=0x00000010/>" << true;
    QTest::newRow("comment of a sound") << CardField::Comment << "<< SOUND >>" << false;
    QTest::newRow("card path") << CardField::FileName << "voice" + yen + "a.wav" << false;
    QTest::newRow("card path with an angle bracket") << CardField::FileName << "a>b.wav" << true;
    QTest::newRow("card path with a quote") << CardField::FileName << "a\".wav" << true;
    // EntryName is a single name, so a folder separator in either form (¥ here, a backslash in the
    // next row) is refused, whereas FileName accepts ¥ inside a path.
    QTest::newRow("sound file name with a folder")
        << CardField::EntryName << "voice" + yen + "a.wav" << true;
    QTest::newRow("sound file name with a backslash")
        << CardField::EntryName << "voice\\a.wav" << true;
    QTest::newRow("sound file name") << CardField::EntryName << "001a.wav" << false;
    QTest::newRow("sound file name of blanks only")
        << CardField::EntryName << QString::fromUtf8(" \u3000") << true;
    QTest::newRow("sound file name taken for a built-in file")
        << CardField::EntryName << ":001a.wav" << true;
    // 252 letters plus ".wav" make 256 one-byte characters, one more than the 255-byte limit named
    // in the message tested below.
    QTest::newRow("sound file name no file system holds")
        << CardField::EntryName << QString(252, u'a') + ".wav" << true;
    QTest::newRow("sound file name of a folder above") << CardField::EntryName << ".." << true;
    QTest::newRow("sound path with a comma ends the PLAY line early")
        << CardField::SoundPath << "/card/a,b.wav" << true;
    // Unlike the robot name, a sound path is not refused for characters outside the card encoding.
    QTest::newRow("sound path outside the card encoding")
        << CardField::SoundPath << QString::fromUtf8("/home/\U0001F600.wav") << false;
    QTest::newRow("sound path with brackets after the word is read whole")
        << CardField::SoundPath << "/home/Sounds (2)/a(1).wav" << false;
    QTest::newRow("sound path with a line feed starts a new script line")
        << CardField::SoundPath << "/card/a\nTorqueOFF(.wav" << true;
    QTest::newRow("sound path with a paragraph separator splits the line in the editor")
        << CardField::SoundPath << QString::fromUtf8("/card/a\u2029b.wav") << true;
    QTest::newRow("sound path with a tab") << CardField::SoundPath << "/card/a\tb.wav" << true;
    QTest::newRow("initial motion with an ampersand")
        << CardField::StartupText << "walk&run.DO4" << true;
    QTest::newRow("initial motion") << CardField::StartupText << "motion.DO4" << false;
    QTest::newRow("initial motion with a quote ends the element")
        << CardField::StartupText << "a\"/><x" << true;
    QTest::newRow("initial motion with a control character other than a line end")
        << CardField::StartupText << QString("a") + QChar(0x01) + "b.DO4" << true;
    QTest::newRow("robot name") << CardField::RobotName << QString::fromUtf8("\u30ed\u30eb")
                                << false;
    QTest::newRow("robot name outside the card encoding")
        << CardField::RobotName << QString::fromUtf8("\U0001F600") << true;
    // A zero character inside the robot name is accepted, since the row name says it comes back
    // that way when read.
    QTest::newRow("robot name read back with its trailing zero byte")
        << CardField::RobotName << QString("AB") + QChar(0) + "C" << false;
    // Per the row name, a quote here is written as a byte value, so unlike in the block name it is
    // accepted.
    QTest::newRow("robot name with a quote is written as a byte value")
        << CardField::RobotName << "a\"b" << false;
    QTest::newRow("operand") << CardField::Operand << "0x0f00" << false;
    QTest::newRow("operand with a quote ends its attribute")
        << CardField::Operand << "0x0f00\" adr=\"1" << true;
    QTest::newRow("enable value with a line break splits the block line")
        << CardField::EnableValue << "1\r\n"
        << true;
}

void tst_CardFieldText::refusesWhatWouldBreakTheField()
{
    QFETCH(CardField, field);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    // Problem gives an empty string when the text is accepted; this test checks only whether a
    // message came back, not its wording.
    QCOMPARE(!CardFieldText::Problem(field, text).isEmpty(), refused);
}

// The refusal is all the user sees: it must say which field and what in it.
void tst_CardFieldText::problemNamesTheFieldAndTheCharacter_data()
{
    QTest::addColumn<CardField>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    // The quote is shown between quotes, so the expected string ends with three of them before the
    // full stop.
    QTest::newRow("quote in a block name") << CardField::BlockName << "a\"b"
                                           << "The block name may not hold the character \"\"\".";
    QTest::newRow("comma in a sound path") << CardField::SoundPath << "/a,b.wav"
                                           << "The sound path may not hold the character \",\".";
    // Carriage return and line feed are both named as a line break, and a tab as a tab, rather
    // than by code point as U+001B is two rows below.
    QTest::newRow("carriage return said as a line break")
        << CardField::StartupText << "a\rb"
        << "The initial motion may not hold a line break.";
    QTest::newRow("tab said as a tab") << CardField::Comment << "a\tb"
                                       << "The comment may not hold a tab.";
    QTest::newRow("other control character by its code")
        << CardField::FileName << QString("a") + QChar(0x1B)
        << "The file name may not hold the control character U+001B.";
    QTest::newRow("yen sign said as a folder separator")
        << CardField::EntryName << QString::fromUtf8("a\u00a5b.wav")
        << QString::fromUtf8("The name on the card may not hold \"\u00a5\": it separates the "
                             "card's folders.");
    QTest::newRow("slash said as the wrong separator")
        << CardField::FileName << "voice/001a.wav"
        << QString::fromUtf8("The file name may not hold \"/\": the card's folders are "
                             "separated by \"\u00a5\".");
    QTest::newRow("parent folder said as the part")
        << CardField::FileName << QString::fromUtf8("..\u00a5a.wav")
        << "The file name may not hold the part \"..\": each part names a folder or a file "
           "below the card root.";
    QTest::newRow("part of blanks only said as such")
        << CardField::FileName << QString::fromUtf8("voice\u00a5 \u00a5a.wav")
        << "The file name may not hold a name of blanks only: the card keeps no such name, and "
           "the program takes it for an empty one.";
    QTest::newRow("leading colon said as a built-in file")
        << CardField::FileName << ":a.wav"
        << "The file name may not hold a name starting with \":\" (\":a.wav\"): the program "
           "would look for it among its own built-in files, not on the card.";
    // A 300-letter name is quoted by its first 40 letters and an ellipsis, and its length is given
    // in bytes: here 300, since each letter is one byte.
    QTest::newRow("long part said with its length and its start")
        << CardField::EntryName << QString(300, u'b')
        << "The name on the card may not hold a name longer than 255 bytes (\"" + QString(40, u'b')
            + QString::fromUtf8("\u2026") + "\" takes 300): no file system holds so long a name.";
    // An encoding failure uses a different form: the field's title, then the character and its
    // code point. Only the emoji is named, not the R before it.
    QTest::newRow("character outside the card encoding names the field")
        << CardField::RobotName << QString::fromUtf8("R\U0001F600")
        << QString::fromUtf8("Robot name: \"\U0001F600\" (U+1F600) cannot be written in the "
                             "robot card's encoding.");
}

void tst_CardFieldText::problemNamesTheFieldAndTheCharacter()
{
    QFETCH(CardField, field);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    // Compared exactly, so any change of wording in Problem must be made here too.
    QCOMPARE(CardFieldText::Problem(field, text), problem);
}

QTEST_GUILESS_MAIN(tst_CardFieldText)
#include "tst_CardFieldText.moc"
