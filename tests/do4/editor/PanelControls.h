#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

// What the property panel window suites share: typing as the user does.
namespace PanelControls {

// The field's text selected and replaced by the keys typed.
inline void Type(QWidget *field, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->selectAll();
    else if (auto *area = qobject_cast<QPlainTextEdit *>(field))
        area->selectAll();
    QTest::keyClicks(field, text);
}

} // namespace PanelControls
