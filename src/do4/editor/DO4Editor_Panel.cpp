// The property panel of the editor: loading the selected block into its page,
// the change check that enables Apply, Apply itself, the page controls and
// the POSE page's LEDs and face preview.
#include "do4/editor/DO4Editor.h"

#include "common/Common.h"
#include "common/FileTypes.h"
#include "common/Limbs.h"
#include "do4/editor/ui/BlockListModel.h"
#include "do4/editor/ui/Canvas.h"
#include "do4/editor/ui/ColorRect.h"
#include "do4/editor/ui/PickerButton.h"
#include "do4/model/CardPath.h"
#include "shell/DialogFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

using T = MEditClass;
using P = BlockPanelData;

QColor ToQColor(const MEditColor &c)
{
    return QColor(c.red, c.green, c.blue);
}

MEditColor ToEditColor(const QColor &c)
{
    return MEditColor {c.red(), c.green(), c.blue()};
}

// The text as typed: the plain-text form gives a no-break space as a blank,
// which would be stored in its place without a word.
QString TypedText(const QPlainTextEdit *field)
{
    return field->document()->toRawText();
}

// A long program offers thousands of entries, and a command or a new
// selection changes few of them: only the entries that differ are written.
// The popup keeps the texts it was last filled with, so a refill that offers
// the same entries compares plain strings instead of reading every entry back
// out of the popup.
void FillPopup(QComboBox *popup, const QList<P::JumpChoice> &choices, int index)
{
    static constexpr char kFilled[] = "filledTexts";
    const int count = static_cast<int>(choices.size());
    QStringList texts;
    texts.reserve(count);
    for (const P::JumpChoice &choice : choices)
        texts.append(choice.text);
    QStringList filled = popup->property(kFilled).toStringList();
    if (filled.size() != popup->count())
        filled.clear();
    else if (filled == texts) {
        popup->setCurrentIndex(index);
        return;
    }
    if (popup->count() > count)
        popup->model()->removeRows(count, popup->count() - count);
    const int kept = popup->count();
    for (int i = 0; i < kept; ++i)
        if ((filled.isEmpty() ? popup->itemText(i) : filled.at(i)) != texts.at(i))
            popup->setItemText(i, texts.at(i));
    QStringList added;
    added.reserve(count - kept);
    for (int i = kept; i < count; ++i)
        added.append(choices[i].text);
    popup->addItems(added);
    popup->setProperty(kFilled, texts);
    popup->setCurrentIndex(index);
}

QString CellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *cell = grid->item(row, column);
    return cell ? cell->text() : QString();
}

void SetCellText(QTableWidget *grid, int row, int column, const QString &text)
{
    if (QTableWidgetItem *cell = grid->item(row, column))
        cell->setText(text);
}

// Servo rows in bands of the robot's limbs; the waist stays white.
QColor ServoBand(int servo)
{
    switch (Common::LimbOf(servo)) {
    case Common::Limb::RightLeg:
        return QColor(0xFF, 0xFD, 0xD5);
    case Common::Limb::LeftLeg:
        return QColor(0xFF, 0xD5, 0xD5);
    case Common::Limb::Head:
        return QColor(0xE6, 0xD5, 0xFF);
    case Common::Limb::RightArm:
        return QColor(0xD5, 0xEF, 0xFF);
    case Common::Limb::LeftArm:
        return QColor(0xD5, 0xFF, 0xE7);
    case Common::Limb::Waist:
    case Common::Limb::None:
        break;
    }
    return Qt::white;
}

// A memory-map line is "address,size,name".
QString MemMapSize(int row)
{
    return Common::G().MemMapLines.value(row).section(QLatin1Char(','), 1, 1);
}

} // namespace

// ---- Loading ----

QList<qint32> DO4Editor::PanelRowIDs() const
{
    QList<qint32> ids;
    for (int r = 1; r < mUi.lbModel->rowCount(); ++r)
        if (const Block b = mUi.lbModel->BlockAt(r))
            ids.append(b->mID);
    return ids;
}

// The Calc popup gains the xor row the program format knows; the Compare
// row "-" writes no comparison, so it is shown for a block that has it but
// cannot be chosen.
void DO4Editor::PreparePanelPopups()
{
    const QStringList calcRows = BlockPanelData::CalcOperatorRows();
    for (int i = mUi.CalcOpePM->count(); i < calcRows.size(); ++i)
        mUi.CalcOpePM->addItem(calcRows[i]);
    if (auto *rows = qobject_cast<QStandardItemModel *>(mUi.CompOpePM->model()))
        if (QStandardItem *row = rows->item(BlockPanelData::kNoComparison))
            row->setEnabled(false);
}

void DO4Editor::SetBlockPanel()
{
    if (!LeavePanel())
        return;
    // Nothing shown yet: the panel keeps its opening state.
    if (!mTarget && !mPanelBlock)
        return;
    PreparePanelPopups();
    mUi.CheckPanelTimer->stop();
    mUi.ApplyPB->setEnabled(false);
    const int type = mTarget ? mTarget->mType : MEditClass::kTypeNone;
    const bool known = type >= T::kTypePose && type <= T::kTypeWait;
    mUi.IDNumLB->setVisible(mTarget != nullptr);
    mUi.TypeLB->setText(Common::BlockTypeName(type));
    mUi.BlockPP->setCurrentIndex(BlockPanelData::PageOf(type));
    {
        const QSignalBlocker quiet(mUi.BlockNameEF);
        mUi.BlockNameEF->clear();
    }
    for (QWidget *w : std::initializer_list<QWidget *> {
             mUi.BlockNameEF, mUi.NextLB, mUi.NextPM, mUi.ApplyPB, mUi.ReturnCB})
        w->setVisible(known);
    mUi.NextLB->setEnabled(known && type != T::kTypeEnd);
    mUi.NextPM->setEnabled(known && type != T::kTypeEnd);
    // The END page's wait flag, and on the file page either the wait flag
    // (Call, Play) or the data address (Read, Write): they share one row.
    mUi.BusyWaitCB[0]->setVisible(type == T::kTypeEnd);
    const bool waits = type == T::kTypeCall || type == T::kTypePlay;
    mUi.BusyWaitCB[1]->setVisible(waits);
    for (QWidget *w : std::initializer_list<QWidget *> {mUi.RWVarLB, mUi.RWVarEF, mUi.RWVarPM})
        w->setVisible(!waits);
    mPanelBlock = mTarget;
    mPanel = BlockPanelData();
    if (!mTarget)
        return;
    mUi.IDNumLB->setText(QStringLiteral("ID%1").arg(mTarget->mID));
    mPanel = BlockPanelData::Load(*mTarget, PanelRowIDs());
    // Filling the controls raises their change events; they set the enabling
    // of the page but arm no check, since the page now equals the block.
    mPanelLoading = true;
    ShowPanel(mPanel);
    SetPageEnabling();
    mPanelLoading = false;
}

void DO4Editor::ShowPanel(const BlockPanelData &p)
{
    mUi.BlockNameEF->setPlainText(p.name);
    FillPopup(mUi.NextPM, p.nextChoices, p.nextIndex);
    mUi.ReturnCB->setChecked(p.returns);
    mUi.ReturnCB->setEnabled(
        p.type == T::kTypePose || p.type == T::kTypeCall || p.type == T::kTypePlay);
    switch (p.type) {
    case T::kTypePose:
        ShowPosePage(p);
        break;
    case T::kTypeComp:
        for (int i = 0; i < 2; ++i) {
            mUi.CompVarTF[i]->setText(p.varTexts[i]);
            mUi.CompSizeCB[i]->setCurrentText(p.sizeTexts[i]);
        }
        mUi.CompOpePM->setCurrentIndex(p.operatorRow);
        mUi.CompVarTypePM->setCurrentIndex(p.compKind);
        FillPopup(mUi.FalsePM, p.falseChoices, p.falseIndex);
        break;
    case T::kTypeCalc:
        for (int i = 0; i < 3; ++i) {
            mUi.CalcVarTF[i]->setText(p.varTexts[i]);
            mUi.CalcSizeCB[i]->setCurrentText(p.sizeTexts[i]);
        }
        mUi.CalcOpePM->setCurrentIndex(p.operatorRow);
        for (int i = 0; i < 2; ++i)
            mUi.CalcVarTypePM[i]->setCurrentIndex(p.calcKinds[i]);
        break;
    case T::kTypeEnd:
        mUi.BusyWaitCB[0]->setChecked(p.busyWait);
        break;
    case T::kTypeCall:
    case T::kTypePlay:
    case T::kTypeRead:
    case T::kTypeWrite:
        mUi.FileNameEF->setPlainText(p.file);
        mUi.BusyWaitCB[1]->setChecked(p.busyWait);
        if (p.type == T::kTypeRead || p.type == T::kTypeWrite)
            mUi.RWVarEF->setText(p.rwAddress);
        break;
    case T::kTypeRem:
        mUi.ComEF->setPlainText(p.comment);
        break;
    case T::kTypeWait:
        mUi.WaitTimeEF->setText(p.waitTime);
        break;
    default:
        break;
    }
}

void DO4Editor::ShowPosePage(const BlockPanelData &p)
{
    mUi.PoseSpeedEF->setText(p.speed);
    for (int r = 0; r < BlockPanelData::kPoseRows; ++r)
        for (int c = 0; c < 3; ++c)
            SetCellText(mUi.plb, r, c + 1, p.servoCells[r][c]);
    mLEDEyeLC = ToQColor(mTarget->mLEDEyeLC);
    mLEDEyeRC = ToQColor(mTarget->mLEDEyeRC);
    mLEDMouthC = ToQColor(mTarget->mLEDMouthC);
    mLEDMouthCx = ToQColor(BlockPanelData::MouthDisplay(mTarget->mLEDMouthC.red));
    mUi.LedEyeBothCB->setChecked(mLEDEyeLC == mLEDEyeRC);
    for (int i = 0; i < 3; ++i)
        ChangeTargetLED(i);
    mUi.pcv->update();
}

// The panel as its controls show it now.
BlockPanelData DO4Editor::PanelData() const
{
    BlockPanelData p = mPanel;
    p.name = TypedText(mUi.BlockNameEF);
    p.nextIndex = mUi.NextPM->currentIndex();
    p.returns = mUi.ReturnCB->isChecked();
    switch (p.type) {
    case T::kTypePose:
        p.speed = mUi.PoseSpeedEF->text();
        for (int r = 0; r < BlockPanelData::kPoseRows; ++r)
            for (int c = 0; c < 3; ++c)
                p.servoCells[r][c] = CellText(mUi.plb, r, c + 1);
        for (int i = 0; i < 3; ++i)
            p.ledTexts[i] = mUi.LEDEF[i]->text();
        p.eyesBoth = mUi.LedEyeBothCB->isChecked();
        break;
    case T::kTypeComp:
        for (int i = 0; i < 2; ++i) {
            p.varTexts[i] = mUi.CompVarTF[i]->text();
            p.sizeTexts[i] = mUi.CompSizeCB[i]->currentText();
        }
        p.operatorRow = mUi.CompOpePM->currentIndex();
        p.compKind = mUi.CompVarTypePM->currentIndex();
        p.falseIndex = mUi.FalsePM->currentIndex();
        break;
    case T::kTypeCalc:
        for (int i = 0; i < 3; ++i) {
            p.varTexts[i] = mUi.CalcVarTF[i]->text();
            p.sizeTexts[i] = mUi.CalcSizeCB[i]->currentText();
        }
        p.operatorRow = mUi.CalcOpePM->currentIndex();
        for (int i = 0; i < 2; ++i)
            p.calcKinds[i] = mUi.CalcVarTypePM[i]->currentIndex();
        break;
    case T::kTypeEnd:
        p.busyWait = mUi.BusyWaitCB[0]->isChecked();
        break;
    case T::kTypeCall:
    case T::kTypePlay:
    case T::kTypeRead:
    case T::kTypeWrite:
        p.file = TypedText(mUi.FileNameEF);
        p.busyWait = mUi.BusyWaitCB[1]->isChecked();
        if (p.type == T::kTypeRead || p.type == T::kTypeWrite)
            p.rwAddress = mUi.RWVarEF->text();
        break;
    case T::kTypeRem:
        p.comment = TypedText(mUi.ComEF);
        break;
    case T::kTypeWait:
        p.waitTime = mUi.WaitTimeEF->text();
        break;
    default:
        break;
    }
    return p;
}

// ---- Unapplied edits ----

// Leaving a block whose page holds edits that were not applied asks whether
// to apply or drop them; Cancel (or a refused apply) selects that block again
// with the edits still on its page. False when the panel must stay as it is.
bool DO4Editor::LeavePanel()
{
    if (mKeepPanel) {
        mKeepPanel = false;
        return false;
    }
    const Block shown = mPanelBlock;
    if (!shown || shown == mTarget)
        return true;
    if (SettlePanelEdits())
        return true;
    for (int r = 0; r < mUi.lbModel->rowCount(); ++r) {
        if (mUi.lbModel->BlockAt(r) == shown) {
            mKeepPanel = true;
            mUi.lb->selectRow(r);
            mKeepPanel = false;
            break;
        }
    }
    return false;
}

// A command (an Add, a paste) may have changed the shown block's jumps, or
// the rows its popups offer, since the page was loaded: the page takes them
// before its edits are judged or stored, so storing them never puts back a
// jump the command replaced.
void DO4Editor::FollowPanelBlock()
{
    BlockPanelData panel = PanelData();
    panel.FollowBlock(*mPanelBlock, PanelRowIDs(), mPanel);
    const QScopedValueRollback<bool> loading(mPanelLoading, true);
    FillPopup(mUi.NextPM, panel.nextChoices, panel.nextIndex);
    if (panel.type == T::kTypeComp)
        FillPopup(mUi.FalsePM, panel.falseChoices, panel.falseIndex);
    mUi.ReturnCB->setChecked(panel.returns);
}

// An add links the new block after the selected one; a Next (or Return) the
// user set on that block's page still wins when applied, and the new block is
// then reached from nowhere. The question says so before the user answers.
QString DO4Editor::StrandedNote(const Block &shown, const BlockPanelData &panel) const
{
    if (!mJustAdded)
        return QString();
    MEditClass applied = *shown;
    if (!panel.Apply(applied).isEmpty() || !mList.Strands(shown, applied, mJustAdded))
        return QString();
    return QStringLiteral("Applying them replaces its link to block %1, just added, so no block "
                          "will run block %1.\n")
        .arg(mJustAdded->mID);
}

bool DO4Editor::SettlePanelEdits()
{
    return mPanelKept || DoPanelAnswer(AskPanelEdits());
}

QMessageBox::StandardButton DO4Editor::AskPanelEdits()
{
    // Only the user's own edits count: a block changed in place by a command
    // (a paste) leaves the page as it was loaded, and it is simply reloaded.
    const Block shown = mPanelBlock;
    if (!shown || !mDoc.mBlock.contains(shown) || PanelData() == mPanel)
        return QMessageBox::NoButton;
    FollowPanelBlock();
    const BlockPanelData panel = PanelData();
    if (panel == mPanel || !panel.Differs(*shown))
        return QMessageBox::NoButton;
    if (UnsavedWork::DiscardsWithoutAsking())
        return QMessageBox::Discard;
    QMessageBox box(QMessageBox::Question, windowTitle(),
        QStringLiteral("Block %1 has changes that are not applied.").arg(shown->mID),
        QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("PanelPendingMessage"));
    box.setInformativeText(StrandedNote(shown, panel) + QStringLiteral("Apply them first?"));
    box.setDefaultButton(QMessageBox::Apply);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool DO4Editor::DoPanelAnswer(QMessageBox::StandardButton answer)
{
    const Block shown = mPanelBlock;
    if (answer == QMessageBox::NoButton)
        return true;
    if (answer == QMessageBox::Cancel || (answer == QMessageBox::Apply && !StorePanelInto(shown)))
        return false;
    if (answer == QMessageBox::Apply) {
        for (int r = 0; r < mUi.lbModel->rowCount(); ++r)
            if (mUi.lbModel->BlockAt(r) == shown)
                mUi.lbModel->SetBlock(r, shown);
    }
    // Staying on the block (a save): its page shows what it now holds.
    if (shown == mTarget) {
        mUi.blockEF->setPlainText(mTarget->mBlockUTF);
        SetBlockPanel();
    }
    return true;
}

// ---- Change check ----

void DO4Editor::ArmPanelCheck()
{
    if (!mPanelLoading)
        mUi.CheckPanelTimer->start();
}

void DO4Editor::CheckPanelTimer_Action()
{
    CompBlockPanel();
}

void DO4Editor::CompBlockPanel()
{
    if (!mTarget)
        return;
    CleanBlockName();
    mUi.ApplyPB->setEnabled(PanelData().Differs(*mTarget));
}

// A name is one line of the record's header: line breaks typed or pasted
// into it are taken out at once, and the insertion point stays where it was.
void DO4Editor::CleanBlockName()
{
    QPlainTextEdit *field = mUi.BlockNameEF;
    QString text = TypedText(field);
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    if (!mTarget || BlockPanelData::SameText(text, mTarget->mNameUTF))
        return;
    const QString cleaned = BlockPanelData::WithoutLineBreaks(text);
    if (cleaned == text)
        return;
    const int at = field->textCursor().position();
    const int before
        = at - static_cast<int>(BlockPanelData::WithoutLineBreaks(text.left(at)).size());
    field->setPlainText(cleaned);
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(std::clamp(at - before, 0, static_cast<int>(cleaned.size())));
    field->setTextCursor(cursor);
}

void DO4Editor::BlockNameEF_TextChange()
{
    CleanBlockName();
    ArmPanelCheck();
}

void DO4Editor::NextPM_Change()
{
    ArmPanelCheck();
}

void DO4Editor::FalsePM_Change()
{
    ArmPanelCheck();
}

void DO4Editor::ReturnCB_Action()
{
    ArmPanelCheck();
}

void DO4Editor::PoseSpeedEF_TextChange()
{
    ArmPanelCheck();
}

void DO4Editor::FileNameEF_TextChange()
{
    ArmPanelCheck();
}

void DO4Editor::ComEF_TextChange()
{
    ArmPanelCheck();
}

void DO4Editor::WaitTimeEF_TextChange()
{
    ArmPanelCheck();
}

void DO4Editor::RWVarEF_TextChange()
{
    ArmPanelCheck();
}

void DO4Editor::CompOpePM_Change()
{
    ArmPanelCheck();
}

void DO4Editor::CompSizeCB_TextChanged(int)
{
    ArmPanelCheck();
}

void DO4Editor::CalcSizeCB_TextChanged(int)
{
    ArmPanelCheck();
}

void DO4Editor::CompVarTF_TextChange(int)
{
    ArmPanelCheck();
}

void DO4Editor::CalcVarTF_TextChange(int)
{
    ArmPanelCheck();
}

void DO4Editor::BusyWaitCB_Action(int)
{
    ArmPanelCheck();
}

void DO4Editor::plb_CellTextChange(int, int column)
{
    if (column > 0)
        ArmPanelCheck();
}

// ---- Applying ----

void DO4Editor::ApplyPB_Action()
{
    if (!StorePanel())
        return;
    // Showing the row again takes the selection anew, which reloads the
    // block-text pane and the page from the stored block.
    if (mTarget)
        SetBlockToList(mTarget, -2);
    mUi.ApplyPB->setEnabled(false);
}

void DO4Editor::ApplyBlockPanel()
{
    StorePanel();
}

bool DO4Editor::StorePanel()
{
    return !mTarget || StorePanelInto(mTarget);
}

// Input the program cannot hold is refused with the reason, and the block
// stays as it was.
bool DO4Editor::StorePanelInto(const Block &block)
{
    if (block == mPanelBlock)
        FollowPanelBlock();
    const QString problem = PanelData().Apply(*block);
    if (!problem.isEmpty()) {
        QApplication::beep();
        ShowMessage(problem);
        return false;
    }
    ApplyBlockPos();
    IsDirty(true);
    return true;
}

// ---- Compare, Calc and file page controls ----

void DO4Editor::SetPageEnabling()
{
    EnableCalcSecondSource();
    for (int i = 0; i < 2; ++i)
        EnableCalcSize(i);
    mUi.CompSizeCB[1]->setEnabled(
        mUi.CompVarTypePM->currentIndex() == BlockPanelData::kVariableRow);
}

void DO4Editor::EnableCalcSecondSource()
{
    const bool on = mUi.CalcOpePM->currentIndex() > 0;
    mUi.CalcVarTypePM[1]->setEnabled(on);
    mUi.CalcVarTF[1]->setEnabled(on);
    mUi.CalcVarPM[1]->setEnabled(on);
    mUi.CalcSizeCB[1]->setEnabled(on);
}

void DO4Editor::EnableCalcSize(int index)
{
    const bool variable = mUi.CalcVarTypePM[index]->currentIndex() == BlockPanelData::kVariableRow;
    mUi.CalcSizeCB[index]->setEnabled(
        variable && (index == 0 || mUi.CalcOpePM->currentIndex() > 0));
}

void DO4Editor::CalcOpePM_Change()
{
    EnableCalcSecondSource();
    ArmPanelCheck();
}

void DO4Editor::CalcVarTypePM_Change(int index)
{
    EnableCalcSize(index);
    ArmPanelCheck();
}

void DO4Editor::CompVarTypePM_Change()
{
    mUi.CompSizeCB[1]->setEnabled(
        mUi.CompVarTypePM->currentIndex() == BlockPanelData::kVariableRow);
    ArmPanelCheck();
}

void DO4Editor::CompVarPM_Change(int index, int row)
{
    if (row < 0 || row >= Common::G().MemMapAddresses.size())
        return;
    mUi.CompVarTF[index]->setText(Common::G().MemMapAddresses[row]);
    mUi.CompSizeCB[index]->setCurrentText(MemMapSize(row));
    if (index == 1)
        mUi.CompVarTypePM->setCurrentIndex(BlockPanelData::kVariableRow);
}

void DO4Editor::CalcVarPM_Change(int index, int row)
{
    if (row < 0 || row >= Common::G().MemMapAddresses.size())
        return;
    mUi.CalcVarTF[index]->setText(Common::G().MemMapAddresses[row]);
    mUi.CalcSizeCB[index]->setCurrentText(MemMapSize(row));
    if (index < 2)
        mUi.CalcVarTypePM[index]->setCurrentIndex(BlockPanelData::kVariableRow);
}

void DO4Editor::RWVarPM_Change(int row)
{
    if (row < 0 || row >= Common::G().MemMapAddresses.size())
        return;
    mUi.RWVarEF->setText(Common::G().MemMapAddresses[row]);
}

void DO4Editor::SelectPB_Action()
{
    if (!mTarget)
        return;
    QString fileType;
    switch (mTarget->mType) {
    case T::kTypeCall:
        fileType = QStringLiteral("DO4FILE");
        break;
    case T::kTypePlay:
        fileType = QStringLiteral("WAVEFILE");
        break;
    case T::kTypeRead:
    case T::kTypeWrite:
        fileType = QStringLiteral("ANYFILE");
        break;
    default:
        return;
    }
    const QString chosen = QFileDialog::getOpenFileName(
        this, QString(), DialogFolder::Start({mDoc.mFile}), FileTypes::Filter(fileType));
    if (chosen.isEmpty())
        return;
    SetPanelFile(chosen);
}

// A block names its file relative to the card its program runs from, so a
// file on another card would name a different file, or none, on the robot.
void DO4Editor::SetPanelFile(const QString &chosen)
{
    const QString docRoot = mDoc.mFile.isEmpty() ? QString() : CardPath::FindCardRoot(mDoc.mFile);
    const QString fileRoot = CardPath::FindCardRoot(chosen);
    CardPath::Result result = Do4Document::SetFileData(chosen);
    if (result.ok() && !docRoot.isEmpty()
        && QFileInfo(fileRoot).canonicalFilePath() != QFileInfo(docRoot).canonicalFilePath())
        result.error
            = QStringLiteral("\"%1\" is not on the card of this program (%2).")
                  .arg(QDir::toNativeSeparators(chosen), QDir::toNativeSeparators(docRoot));
    if (!result.ok()) {
        QApplication::beep();
        ShowMessage(result.error);
        return;
    }
    mUi.FileNameEF->setPlainText(result.path);
}

// ---- POSE page and face LEDs ----

bool DO4Editor::plb_CellBackgroundPaint(QPainter &g, int row, int, const QRect &cell)
{
    g.fillRect(cell, ServoBand(row + BlockPanelData::kFirstPoseServo));
    return false;
}

void DO4Editor::LEDEF_TextChange(int index)
{
    const MEditColor c = BlockPanelData::LedColour(mUi.LEDEF[index]->text());
    QColor swatch;
    switch (index) {
    case 0:
        mLEDEyeLC = swatch = ToQColor(c);
        break;
    case 1:
        mLEDEyeRC = swatch = ToQColor(c);
        break;
    default:
        mLEDMouthC = QColor(c.red, 0, 0);
        mLEDMouthCx = swatch = ToQColor(BlockPanelData::MouthDisplay(c.red));
        break;
    }
    mUi.LEDRT[index]->SetFillColor(swatch);
    mUi.pcv->update();
    ArmPanelCheck();
}

bool DO4Editor::LEDRT_MouseDown(int index, int, int)
{
    static const char *const prompts[]
        = {"Select Left eye's color...", "Select Right eye's color...", "Select Mouth's color..."};
    const QColor start = index == 0 ? mLEDEyeLC : index == 1 ? mLEDEyeRC : mLEDMouthCx;
    const QColor c = QColorDialog::getColor(start, this, QLatin1String(prompts[index]));
    if (!c.isValid())
        return false;
    if (index == 0) {
        mLEDEyeLC = c;
    } else if (index == 1) {
        mLEDEyeRC = c;
    } else {
        mLEDMouthCx = QColor(c.red(), 0, 0);
        mLEDMouthC = QColor(BlockPanelData::MouthLevelOfPicked(c.red()), 0, 0);
    }
    ChangeTargetLED(index);
    return false;
}

// Writes a working colour into its field; the field's change handler takes
// the colour back from the text, so swatch, preview and check always follow
// what the field shows.
void DO4Editor::ChangeTargetLED(int led)
{
    const auto write = [this](int i, const QString &text) {
        QLineEdit *field = mUi.LEDEF[i];
        if (field->text() == text)
            LEDEF_TextChange(i);
        else
            field->setText(text);
    };
    switch (led) {
    case 0:
    case 1: {
        const QColor c = led == 0 ? mLEDEyeLC : mLEDEyeRC;
        write(led, BlockPanelData::EyeText(ToEditColor(c)));
        if (mUi.LedEyeBothCB->isChecked()) {
            const int other = 1 - led;
            (other == 0 ? mLEDEyeLC : mLEDEyeRC) = c;
            write(other, BlockPanelData::EyeText(ToEditColor(c)));
        }
        break;
    }
    case 2:
        write(2, BlockPanelData::MouthText(mLEDMouthC.red()));
        break;
    default:
        break;
    }
}

void DO4Editor::pcv_Paint(QPainter &g)
{
    g.fillRect(QRect(10, 40, 35, 35), mLEDEyeLC);
    g.fillRect(QRect(45, 40, 35, 35), mLEDEyeRC);
    g.fillRect(QRect(35, 77, 20, 10), mLEDMouthCx);
}
