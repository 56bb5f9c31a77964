#pragma once

#include "common/Common.h"
#include "link/ServoWin.h"
#include "motion/MotionWin.h"
#include "pose/PoseTestKit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

// Helpers shared by the motion window suites.
namespace MotionTestKit {

// Runs `answer` on the next modal dialog of that object name once it is up
// (exec() does not return until it is closed).
inline void WhenModal(const QString &name, std::function<void(QWidget *)> answer)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, answer] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start();
}

// Picks `path` in the next file dialog of that name; an empty path cancels it.
inline void AnswerFileDialog(const QString &name, const QString &path)
{
    WhenModal(name, [path](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        // Public through QDialog; QFileDialog's override checks the choice.
        static_cast<QDialog *>(dialog)->accept();
    });
}

inline void AnswerPrompt(QMessageBox::StandardButton button)
{
    WhenModal(QStringLiteral("UnsavedQuestion"), [button](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QTest::mouseClick(static_cast<QWidget *>(box->button(button)), Qt::LeftButton);
    });
}

using PoseTestKit::CloseNotes;
using PoseTestKit::Note;

// Closes the motion window (and so the pose window), dropping its scripts.
inline void CloseMotionWindow()
{
    CloseNotes();
    if (MotionWin *w = MotionWin::IfOpen()) {
        if (w->HasUnsavedWork())
            AnswerPrompt(QMessageBox::Discard);
        w->close();
    }
}

// Fresh globals whose documents folder is `documents`, with the pose suites'
// home position.
inline void UseDocuments(const QString &documents)
{
    Common::ResetGlobals();
    Common::OverrideDocumentsFolder(documents);
    Common::InitGlobals();
    Common::G().HomePosition = PoseTestKit::kHome;
}

// Closes the motion window and the pose and servo windows it may have opened.
inline void CloseMotionWindows()
{
    CloseMotionWindow();
    if (PoseWin *p = PoseWin::IfOpen())
        p->close();
    if (ServoWin *s = ServoWin::IfOpen())
        s->close();
}

inline QStringList RowNames(MotionWin *w)
{
    QStringList names;
    for (int i = 0; i < w->flb()->count(); ++i)
        names << w->flb()->item(i)->text();
    return names;
}

// Replaces the script by typing it, a line at a time.
inline void TypeScript(MotionWin *w, const QString &text)
{
    w->mEF()->setFocus();
    w->mEF()->selectAll();
    QTest::keyClick(w->mEF(), Qt::Key_Delete);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(w->mEF(), Qt::Key_Return);
        QTest::keyClicks(w->mEF(), lines[i]);
    }
}

// The line the window shows highlighted (a step's, a failing one's), "" when none.
inline QString Highlighted(MotionWin *w)
{
    const QList<QTextEdit::ExtraSelection> shown = w->mEF()->extraSelections();
    return shown.isEmpty() ? QString() : shown.constFirst().cursor.selectedText();
}

// Clicks the list's row `row`, as the user picks another script.
inline void ClickRow(MotionWin *w, int row)
{
    QListWidget *list = w->flb();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
        list->visualItemRect(list->item(row)).center());
}

// A script like the example card's WAVE.TXT: six pose lines ending in LF,
// the last one without a line end.
inline QStringList WaveLines()
{
    return {
        QStringLiteral("Move(x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,x,x,x,500)"),
        QStringLiteral("Move(x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,800,600,0,0,0,x,x,x,600)"),
        QStringLiteral("Move(x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,800,200,0,0,0,x,x,x,300)"),
        QStringLiteral("Move(x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,800,600,0,0,0,x,x,x,300)"),
        QStringLiteral("Move(x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,800,200,0,0,0,x,x,x,300)"),
        QStringLiteral("Move(x,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,x,x,x,600)"),
    };
}

inline QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace MotionTestKit
