#pragma once

#include "do4/editor/DO4Editor.h"
#include "do4/editor/ui/BlockListModel.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <algorithm>

// What the property panel window suites share: typing and clicking as the
// user does.
namespace PanelControls {

// The field's text selected and replaced by the keys typed; text beyond
// Latin-1 (Japanese) arrives as an input method commits it.
inline void Type(QWidget *field, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->selectAll();
    else if (auto *area = qobject_cast<QPlainTextEdit *>(field))
        area->selectAll();
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; })) {
        QTest::keyClicks(field, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

inline void ClickRow(DO4Editor *w, int row)
{
    QTableView *list = w->lb();
    list->scrollTo(w->lbModel()->index(row, 0));
    const QRect cell = list->visualRect(w->lbModel()->index(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

// Renames the block in `row` as the user does: the row clicked, the new name
// typed into the page's name field, and Apply clicked once the window offers it.
inline void Rename(DO4Editor *w, int row, const QString &name)
{
    ClickRow(w, row);
    QCOMPARE(w->NowSelect(), row);
    Type(w->BlockNameEF(), name);
    QTRY_VERIFY_WITH_TIMEOUT(w->ApplyPB()->isEnabled(), 20000);
    QTest::mouseClick(w->ApplyPB(), Qt::LeftButton);
    QCOMPARE(w->lbModel()->BlockAt(row)->mNameUTF, name);
}

} // namespace PanelControls
