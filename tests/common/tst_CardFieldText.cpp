#include "common/CardFieldText.h"

#include <QTest>

Q_DECLARE_METATYPE(CardField)

class tst_CardFieldText : public QObject
{
    Q_OBJECT
private slots:
    void refusesWhatWouldBreakTheField_data();
    void refusesWhatWouldBreakTheField();
};

void tst_CardFieldText::refusesWhatWouldBreakTheField_data()
{
    QTest::addColumn<CardField>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    const auto yen = QString::fromUtf8("\u00a5");
    const CardField name = CardField::BlockName;
    QTest::newRow("plain name") << name << "Walk 1" << false;
    QTest::newRow("japanese name") << name << QString::fromUtf8("\u6b69\u304f") << false;
    QTest::newRow("the Play block's default name") << name << " <<  SOUND  007  >>" << false;
    QTest::newRow("angle brackets around a blank") << name << "< a > b <" << false;
    QTest::newRow("quote ends the name attribute") << name << "say \"hi\"" << true;
    QTest::newRow("line feed splits the block line") << name << "a\nb" << true;
    QTest::newRow("carriage return") << name << "a\rb" << true;
    QTest::newRow("tab") << name << "a\tb" << true;
    QTest::newRow("forged return tag") << name << "x<return/>" << true;
    QTest::newRow("forged operand read") << name << "<mem_r size=2" << true;
    QTest::newRow("brackets the reader looks for nothing in") << name << "<<SOUND>> <tab>" << false;
    QTest::newRow("not in the card encoding") << name << QString::fromUtf8("\U0001F600") << true;
    QTest::newRow("comment with a forged jump")
        << CardField::Comment << "go <jump adr=0x00000010/>" << true;
    QTest::newRow("comment of a sound") << CardField::Comment << "<< SOUND >>" << false;
    QTest::newRow("card path") << CardField::FileName << "voice" + yen + "a.wav" << false;
    QTest::newRow("card path with an angle bracket") << CardField::FileName << "a>b.wav" << true;
    QTest::newRow("card path with a quote") << CardField::FileName << "a\".wav" << true;
    QTest::newRow("sound file name with a folder")
        << CardField::SoundFileName << "voice" + yen + "a.wav" << true;
    QTest::newRow("sound file name with a backslash")
        << CardField::SoundFileName << "voice\\a.wav" << true;
    QTest::newRow("sound file name") << CardField::SoundFileName << "001a.wav" << false;
    QTest::newRow("sound path with a comma ends the PLAY line early")
        << CardField::SoundPath << "/card/a,b.wav" << true;
    QTest::newRow("sound path outside the card encoding")
        << CardField::SoundPath << QString::fromUtf8("/home/\U0001F600.wav") << false;
    QTest::newRow("initial motion with an ampersand")
        << CardField::StartupText << "walk&run.DO4" << true;
    QTest::newRow("initial motion") << CardField::StartupText << "motion.DO4" << false;
    QTest::newRow("robot name") << CardField::RobotName << QString::fromUtf8("\u30ed\u30eb")
                                << false;
    QTest::newRow("robot name outside the card encoding")
        << CardField::RobotName << QString::fromUtf8("\U0001F600") << true;
}

void tst_CardFieldText::refusesWhatWouldBreakTheField()
{
    QFETCH(CardField, field);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    QCOMPARE(!CardFieldText::Problem(field, text).isEmpty(), refused);
}

QTEST_GUILESS_MAIN(tst_CardFieldText)
#include "tst_CardFieldText.moc"
