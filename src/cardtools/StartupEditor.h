#pragma once

#include "cardtools/StartupSettings.h"
#include "common/FileStamp.h"
#include "shell/UnsavedWork.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <array>

class FileNameLine;
class OffsetArrows;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StatusLine;

// The start-up settings editor: shows the six settings of a card's
// "STARTUP.XML" and writes them back into the file, leaving every other byte
// as it was.
class StartupEditor : public QWidget, public UnsavedWork
{
    Q_OBJECT

public:
    // The open editor, or a new, visible one.
    static StartupEditor *Get();
    static StartupEditor *IfOpen();

    // Fills every edited field from a start-up file's bytes; a missing element
    // keeps Save disabled (see UpdateSave).
    void SetStartupData(const QByteArray &bytes);

    // Asks while the settings differ from the loaded file as loaded or last saved.
    bool MayClose() override;
    void CancelClose() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void OpenPB_Action();
    void SavePB_Action();
    void DefaultPB_Action();
    void InitFilePB_Action();
    void SvEf_TextChange(int index);
    void SvUd_Down(int index);
    void SvUd_Up(int index);

private:
    StartupEditor();
    ~StartupEditor() override;

    void Layout();
    void CreateControls();
    void CreateControls0();
    void CreateControls1();
    void CreateControls2();
    void CreateGridMember(int index, int top, int column);
    QLabel *AddLabel(const QString &name, const QString &text, QRect place);
    QPushButton *AddButton(const QString &name, const QString &text, QRect place);
    QLineEdit *AddField(const QString &name, const QString &text, QRect place);
    void SetTabOrder();
    void Event_Open();
    void Event_Close();

    // Fills every edited field; Save is decided once they all show the settings.
    void ShowFields(const StartupSettings::Fields &fields);
    StartupSettings::Fields CurrentFields() const;
    // Whether the settings differ from those the loaded file held when loaded
    // or last saved; before any Load there is no file to save them into.
    bool Changed() const;
    // Asks whether changed settings are saved before `moment` ("closing")
    // drops them; true when they were saved or may go. Where Save would be
    // refused, the question says why and offers only Discard and Cancel.
    bool MayDropChanges(const QString &moment);
    // Save is enabled while a file is loaded and every setting can be written
    // back into it; otherwise the status line says why not, and where the file
    // itself lacks what Save needs, what to do. Run at every keystroke, it
    // checks the settings only: the file is built by Save.
    void UpdateSave();

    QString mStartUpFile; // empty until a Load succeeds
    // The file's bytes as last read or written, parsed once.
    StartupSettings::Document mStartUpData;
    FileStamp mStamp; // the file as last read or written, for Save to compare
    QString mFailure; // the last Load, Save or Refer failure, until the next action
    QString mSaved; // the file the last Save wrote, until the next action
    QString mUnreadable; // bytes of the loaded file that the card encoding cannot read
    StartupSettings::Fields mKeptFields; // the settings as loaded or last saved
    bool mCloseAgreed = false;
    bool mFilling = false; // ShowFields is at work: the fields show no settings yet

    QWidget *mContent = nullptr;
    QPushButton *OpenPB = nullptr;
    QPushButton *SavePB = nullptr;
    QPushButton *DefaultPB = nullptr;
    QLabel *RbNameLv = nullptr;
    QLabel *FqLv = nullptr;
    QLineEdit *RbNameEf = nullptr;
    QLabel *VolLv = nullptr;
    QComboBox *VolPm = nullptr;
    QLineEdit *FqEf = nullptr;
    // Index i belongs to servo ID i + 1; members 1 to 20 exist.
    std::array<QLabel *, 6> AreaLv {};
    std::array<QLabel *, StartupSettings::kLastOffset + 1> SvLv {};
    std::array<QLineEdit *, StartupSettings::kLastOffset + 1> SvEf {};
    std::array<OffsetArrows *, StartupSettings::kLastOffset + 1> SvUd {};
    QLabel *VolLv1 = nullptr;
    QPushButton *InitFilePB = nullptr;
    QLineEdit *InitFileEf = nullptr;
    QLabel *FqLv1 = nullptr;
    QLabel *RbNameLv1 = nullptr;
    FileNameLine *FileLv = nullptr; // names mStartUpFile
    StatusLine *StatusLv = nullptr;
};
