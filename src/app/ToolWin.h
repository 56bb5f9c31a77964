#pragma once

#include <QMainWindow>
#include <QPushButton>

class QDragEnterEvent;
class QDropEvent;

// A palette button that takes files dropped on it and reports the first one.
class DropButton : public QPushButton
{
    Q_OBJECT
public:
    explicit DropButton(QWidget *parent);

signals:
    void FileDropped(const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// The tool palette: the program's home window, one column of buttons that open
// the tools and DO4 documents. Closing it quits.
class ToolWin : public QMainWindow
{
    Q_OBJECT
public:
    static ToolWin *Get();

    QPushButton *BevelButton1 = nullptr;
    QPushButton *BevelButton2 = nullptr;
    QPushButton *BevelButton3 = nullptr;
    QPushButton *BevelButton4 = nullptr;
    DropButton *BevelButton5 = nullptr;
    QPushButton *BevelButton6 = nullptr;
    QPushButton *BevelButton7 = nullptr;
    QPushButton *BevelButton8 = nullptr;
    QPushButton *BevelButton9 = nullptr;
    QPushButton *BevelButton10 = nullptr;

    static constexpr int kContentWidth = 160;
    static constexpr int kContentHeight = 332;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ToolWin();
    void Layout();
    void CreateControls();
    QPushButton *MakeButton(QPushButton *button, const char *name, const QString &caption, int top);

    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void BevelButton4_Action();
    void BevelButton5_Action();
    void BevelButton5_DropObject(const QString &path);
    void BevelButton6_Action();
    void BevelButton7_Action();
    void BevelButton8_Action();
    void BevelButton9_Action();
    void BevelButton10_Action();
    void Event_Close();
};
