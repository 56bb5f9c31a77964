#include "common/Common.h"

#include <QtTest>

class tst_Common : public QObject
{
    Q_OBJECT

private slots:
    void init() { Common::ResetGlobals(); }

    void lineEndsAreSingleCharacters()
    {
        Common::InitGlobals();
        QCOMPARE(Common::G().CRLF, QString("\r\n"));
        QCOMPARE(Common::G().CR.size(), 1);
        QCOMPARE(Common::G().LF.size(), 1);
        QCOMPARE(Common::G().TAB, QString("\t"));
    }
};

QTEST_GUILESS_MAIN(tst_Common)
#include "tst_Common.moc"
