#pragma once

#include "shell/MessageText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>

// One question a window asked, and the button that answered it.
struct AskedQuestion
{
    QString window; // object name of the window that asked
    QString name; // object name of the question box
    QString title;
    QString text;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QMessageBox::StandardButtons offered; // every button the question had
    QStringList buttons; // the texts of all its buttons, its own ones included
    QString defaultButton; // object name of its default button
};

// Answers the modal message boxes that come up while it lives, in the order
// they come, by clicking the standard button given for each, or the button of
// the object name given for each (a window's own button); once the answers
// run out, further questions are left to the test.
class QuestionAnswers
{
public:
    explicit QuestionAnswers(QList<QMessageBox::StandardButton> answers)
        : mAnswers(std::move(answers))
    {
        Poll();
    }
    // The object names of the buttons to click, in the order asked.
    struct ByName
    {
        QStringList buttons;
    };
    explicit QuestionAnswers(ByName answers)
        : mNames(std::move(answers.buttons))
    {
        Poll();
    }

    const QList<AskedQuestion> &Asked() const { return mAsked; }

private:
    void Poll()
    {
        mPoll.setInterval(5);
        QObject::connect(&mPoll, &QTimer::timeout, [this] { AnswerNext(); });
        mPoll.start();
    }

    void AnswerNext()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        const qsizetype asked = mAsked.size();
        if (!box || box == mLast || asked >= std::max(mAnswers.size(), mNames.size()))
            return;
        const QMessageBox::StandardButton answer = mAnswers.value(asked, QMessageBox::NoButton);
        QWidget *owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        QStringList buttons;
        for (const QAbstractButton *offered : box->buttons())
            buttons.append(offered->text());
        mAsked.append({owner ? owner->objectName() : QString(), box->objectName(),
            box->windowTitle(), MessageText::Whole(box), answer, box->standardButtons(), buttons,
            box->defaultButton() ? box->defaultButton()->objectName() : QString()});
        mLast = box;
        QAbstractButton *button = mNames.isEmpty()
            ? box->button(answer)
            : box->findChild<QAbstractButton *>(mNames.at(asked));
        if (!button) {
            qWarning("the question offers no button %s: %s",
                qPrintable(mNames.isEmpty() ? QString::number(answer) : mNames.at(asked)),
                qPrintable(MessageText::Whole(box)));
            box->reject();
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QList<QMessageBox::StandardButton> mAnswers;
    QStringList mNames;
    QList<AskedQuestion> mAsked;
    QPointer<QMessageBox> mLast; // answered already, though still on its way out
    QTimer mPoll;
};

// Cancels every file dialog that comes up while it lives, noting that one did:
// where none may come, a test fails rather than wait on one.
class FileDialogRefused
{
public:
    FileDialogRefused()
    {
        mPoll.setInterval(5);
        QObject::connect(&mPoll, &QTimer::timeout, [this] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                mShown = true;
                dialog->reject();
            }
        });
        mPoll.start();
    }

    bool Shown() const { return mShown; }

private:
    QTimer mPoll;
    bool mShown = false;
};
