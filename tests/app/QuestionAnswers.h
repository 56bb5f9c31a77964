#pragma once

#include "shell/MessageText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

// One question a window asked, and the button that answered it.
struct AskedQuestion
{
    QString window; // object name of the window that asked
    QString name; // object name of the question box
    QString title;
    QString text;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QMessageBox::StandardButtons offered; // every button the question had
};

// Answers the modal message boxes that come up while it lives, in the order
// they come, by clicking the standard button given for each; once the answers
// run out, further questions are left to the test.
class QuestionAnswers
{
public:
    explicit QuestionAnswers(QList<QMessageBox::StandardButton> answers)
        : mAnswers(std::move(answers))
    {
        mPoll.setInterval(5);
        QObject::connect(&mPoll, &QTimer::timeout, [this] { AnswerNext(); });
        mPoll.start();
    }

    const QList<AskedQuestion> &Asked() const { return mAsked; }

private:
    void AnswerNext()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == mLast || mAsked.size() >= mAnswers.size())
            return;
        const QMessageBox::StandardButton answer = mAnswers.at(mAsked.size());
        QWidget *owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        mAsked.append({owner ? owner->objectName() : QString(), box->objectName(),
            box->windowTitle(), MessageText::Whole(box), answer, box->standardButtons()});
        mLast = box;
        QAbstractButton *button = box->button(answer);
        if (!button) {
            qWarning("the question offers no button %d: %s", int(answer),
                qPrintable(MessageText::Whole(box)));
            box->reject();
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QList<QMessageBox::StandardButton> mAnswers;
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
