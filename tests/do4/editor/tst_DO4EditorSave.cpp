#include "FullCard.h"
#include "common/Common.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/PanelControls.h"
#include "shell/MenuBar1.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Closes the editor's message once it is up and keeps its text.
void CloseNextMessage(QString *text)
{
    QTimer::singleShot(0, [text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            CloseNextMessage(text);
            return;
        }
        *text = box->text();
        box->accept();
    });
}

} // namespace

// Saving from the DO4 editor onto a card that has no room left.
class tst_DO4EditorSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Common::ResetGlobals();
        Common::InitGlobals();
    }
    void cleanupTestCase() { MenuBar1::Release(); }

    void fullCardKeepsTheProgramUnsaved()
    {
        QTemporaryDir card;
        const QString path = card.filePath("prog.DO4");
        const QString backup = card.filePath("progx.DO4");
        QFile fixture(QStringLiteral(RORU_DO4_FIXTURES "/every_type.DO4"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray original = fixture.readAll();
        Put(path, original);
        Put(backup, "older");
        QPointer<DO4Editor> w = new DO4Editor;
        w->ShowData(path, original);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PanelControls::Rename(w, 2, QStringLiteral("edited"));
        QVERIFY(w->SaveBB()->isEnabled());
        const QStringList before = FullCard::Entries(card.path());
        QString message;
        {
            FullCard full(512);
            QVERIFY2(full.holds(), "the file-size limit could not be lowered");
            CloseNextMessage(&message);
            QTest::mouseClick(w->SaveBB(), Qt::LeftButton);
        }
        QVERIFY2(
            message.contains(path) && message.contains(FullCard::Reason()), qPrintable(message));
        QVERIFY(w->SaveBB()->isEnabled());
        QVERIFY(w->IsDirty(false));
        QCOMPARE(Contents(path), original);
        QCOMPARE(Contents(backup), QByteArray("older"));
        QCOMPARE(FullCard::Entries(card.path()), before);
        delete w;
    }
};

QTEST_MAIN(tst_DO4EditorSave)
#include "tst_DO4EditorSave.moc"
