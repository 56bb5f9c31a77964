#pragma once

// The rows of an editor window's block list, and clicks on them, for the
// suites that drive the window through its controls.

#include "ProgramFixture.h"
#include "do4/editor/DO4Editor.h"
#include "do4/editor/PanelControls.h"
#include "do4/editor/ui/BlockListModel.h"

#include <QFile>
#include <QTableView>
#include <QTest>

namespace EditorRows {

inline QList<Do4Document::Block> Rows(DO4Editor *w)
{
    QList<Do4Document::Block> rows;
    for (int r = 0; r < w->lbModel()->rowCount(); ++r)
        rows.append(w->lbModel()->BlockAt(r));
    return rows;
}

// The rows' block names top to bottom ("EOF" for the end record).
inline QStringList Names(DO4Editor *w)
{
    QStringList names;
    for (const auto &b : Rows(w))
        names.append(Fixture::Key(*b));
    return names;
}

inline int RowOf(DO4Editor *w, const QString &name)
{
    return static_cast<int>(Names(w).indexOf(name));
}

inline void Click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

using PanelControls::ClickRow;

inline void ClickRow(DO4Editor *w, const QString &name)
{
    const int row = RowOf(w, name);
    QVERIFY2(row >= 0, qPrintable(name));
    ClickRow(w, row);
}

// Writes the program to `file` and opens it in the window as if from the card;
// null when the file cannot be written.
inline DO4Editor *OpenFile(DO4Editor *w, const QString &file, const QByteArray &program)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || out.write(program) != program.size())
        return nullptr;
    out.close();
    w->ShowData(file, program);
    return w;
}

} // namespace EditorRows
