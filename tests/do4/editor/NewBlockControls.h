#pragma once

// The add-block dialog's controls, found by their object names as a test
// reaches any control it clicks.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace NewBlockControls {

inline QComboBox *BlockPM(QWidget *dialog)
{
    return dialog->findChild<QComboBox *>(QStringLiteral("BlockPM"));
}

inline QLineEdit *NameEF(QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("NameEF"));
}

inline QPushButton *AddPB(QWidget *dialog)
{
    return dialog->findChild<QPushButton *>(QStringLiteral("AddPB"));
}

inline QPushButton *CancelPB(QWidget *dialog)
{
    return dialog->findChild<QPushButton *>(QStringLiteral("CancelPB"));
}

} // namespace NewBlockControls
