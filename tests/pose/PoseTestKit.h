#pragma once

#include "pose/PoseWin.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <functional>

// Small helpers shared by the pose window suites.
namespace PoseTestKit {

// The robot's directions and built-in home pose, index = servo ID - 1.
inline constexpr std::array<int, 24> kDirections
    = {1, -1, -1, -1, 1, -1, -1, 1, 1, -1, -1, -1, -1, -1, 1, 1, -1, 1, -1, 1, 1, 1, 1, 1};
inline constexpr std::array<int, 24> kHome = {0, 20, 100, -250, 150, -20, -20, -100, 250, -150, 20,
    0, 40, 0, 0, -30, 600, 400, 30, -600, -400, 0, 0, 0};

// The angle a row's label shows.
inline int LabelAngle(PoseWin *w, int id)
{
    return w->ServoLV(id - 1)->text().toInt();
}

inline int SliderAngle(PoseWin *w, int id)
{
    return kDirections[size_t(id - 1)] * (w->ServoSL(id - 1)->value() - 1500);
}

inline void SetAngle(PoseWin *w, int id, int angle)
{
    w->ServoSL(id - 1)->setValue(angle * kDirections[size_t(id - 1)] + 1500);
}

inline void CheckOnly(PoseWin *w, std::initializer_list<int> ids)
{
    for (int i = 0; i < 24; ++i)
        w->ServoCB(i)->setChecked(std::find(ids.begin(), ids.end(), i + 1) != ids.end());
}

// Runs `choose` on the popup menu once it is up (QMenu::exec does not return
// until it is closed). The watch ends with the menu, or when its owner goes.
inline QTimer *WhenMenuShows(std::function<void(QMenu *)> choose, QObject *owner)
{
    auto *poll = new QTimer(owner);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, choose] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            poll->stop();
            poll->deleteLater();
            choose(menu);
        }
    });
    poll->start();
    return poll;
}

inline QAction *ActionWithTag(QMenu *menu, int tag)
{
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == tag)
            return action;
    }
    return nullptr;
}

inline void Choose(QMenu *menu, int tag)
{
    menu->setActiveAction(ActionWithTag(menu, tag));
    QTest::keyClick(menu, Qt::Key_Return);
}

// A note box the window opened, by its object name, or null.
inline QMessageBox *Note(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w);
            box && box->objectName() == name && box->isVisible())
            return box;
    }
    return nullptr;
}

inline void CloseNotes()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(w))
            w->close();
    }
}

} // namespace PoseTestKit
