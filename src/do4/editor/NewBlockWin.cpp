/*
 * Builds the add-block dialog at fixed pixel places and keeps its state in a NewBlockChoices. Each
 * control's signal updates the choices, and then EnableAdd works out again whether Add is enabled
 * and what the name field's tooltip says. MyShowModal stores the editor and runs the dialog's own
 * event loop. Add calls the editor's AddBlockOfType before closing with Accepted; Cancel closes
 * with Rejected.
 */
#include "do4/editor/NewBlockWin.h"

#include "do4/editor/DO4Editor.h"
#include "shell/ScreenPlace.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

template <typename W>
W *Place(W *w, const char *name, const QRect &place)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(place);
    return w;
}

} // namespace

NewBlockWin::NewBlockWin(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NewBlockWin"));
    ScreenPlace::Keep(this);
    setWindowTitle(QLatin1String(NewBlockChoices::kTitle));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(316, 145);
    setModal(true);

    Label1 = Place(new QLabel(QStringLiteral("Block type:"), this), "Label1", {5, 15, 84, 20});
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BlockPM = Place(new QComboBox(this), "BlockPM", {96, 15, 200, 20});
    for (const char *entry : NewBlockChoices::kEntryText)
        BlockPM->addItem(QLatin1String(entry));
    Label2 = Place(new QLabel(QStringLiteral("Block name:"), this), "Label2", {5, 54, 84, 20});
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The field starts with the choices' initial name, so the field and the choices agree before
    // any signal fires.
    NameEF = Place(new QLineEdit(mChoices.mAddName, this), "NameEF", {96, 55, 200, 22});
    QFont big = NameEF->font();
    big.setPointSize(11);
    NameEF->setFont(big);
    CancelPB
        = Place(new QPushButton(QStringLiteral("Cancel"), this), "CancelPB", {124, 105, 80, 20});
    AddPB = Place(new QPushButton(QStringLiteral("Add"), this), "AddPB", {216, 105, 80, 20});
    AddPB->setDefault(true);
    AddPB->setAutoDefault(true);
    CancelPB->setAutoDefault(false);
    setTabOrder(BlockPM, CancelPB);
    setTabOrder(CancelPB, AddPB);
    setTabOrder(AddPB, NameEF);

    connect(BlockPM, &QComboBox::currentIndexChanged, this, &NewBlockWin::BlockPM_Change);
    connect(NameEF, &QLineEdit::textChanged, this, &NewBlockWin::NameEF_TextChange);
    connect(AddPB, &QPushButton::clicked, this, &NewBlockWin::AddPB_Action);
    connect(CancelPB, &QPushButton::clicked, this, &NewBlockWin::CancelPB_Action);
    // No signal fires for the initial values, so the Add button's state and the tooltip are set
    // here from the initial choices.
    EnableAdd();
}

bool NewBlockWin::MyShowModal(DO4Editor *win)
{
    mWin = win;
    // Only Add accepts; Cancel and Escape reject.
    return exec() == QDialog::Accepted;
}

void NewBlockWin::BlockPM_Change()
{
    mChoices.ChooseType(BlockPM->currentIndex());
    {
        // The blocker keeps setText from calling NameEF_TextChange, which would store the same
        // name again and run EnableAdd twice.
        const QSignalBlocker quiet(NameEF);
        NameEF->setText(mChoices.mAddName);
    }
    EnableAdd();
}

void NewBlockWin::NameEF_TextChange()
{
    mChoices.SetName(NameEF->text());
    EnableAdd();
}

void NewBlockWin::EnableAdd()
{
    AddPB->setEnabled(mChoices.AddEnabled());
    // An empty problem clears the tooltip.
    NameEF->setToolTip(mChoices.Problem());
}

void NewBlockWin::AddPB_Action()
{
    // A block is added only while the choices allow it, whatever route reached this slot.
    if (!mChoices.AddEnabled())
        return;
    // With no editor stored, the dialog still closes as accepted but adds nothing.
    if (mWin)
        mWin->AddBlockOfType(mChoices.mAddType, mChoices.mAddName);
    done(QDialog::Accepted);
}

void NewBlockWin::CancelPB_Action()
{
    done(QDialog::Rejected);
}
