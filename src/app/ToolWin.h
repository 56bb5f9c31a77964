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

    // The palette buttons, for the application and tests to click.
    QPushButton *BevelButton1() const { return mBevelButton1; }
    QPushButton *BevelButton2() const { return mBevelButton2; }
    QPushButton *BevelButton3() const { return mBevelButton3; }
    QPushButton *BevelButton4() const { return mBevelButton4; }
    DropButton *BevelButton5() const { return mBevelButton5; }
    QPushButton *BevelButton6() const { return mBevelButton6; }
    QPushButton *BevelButton7() const { return mBevelButton7; }
    QPushButton *BevelButton8() const { return mBevelButton8; }
    QPushButton *BevelButton9() const { return mBevelButton9; }
    QPushButton *BevelButton10() const { return mBevelButton10; }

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

    QPushButton *mBevelButton1 = nullptr;
    QPushButton *mBevelButton2 = nullptr;
    QPushButton *mBevelButton3 = nullptr;
    QPushButton *mBevelButton4 = nullptr;
    DropButton *mBevelButton5 = nullptr;
    QPushButton *mBevelButton6 = nullptr;
    QPushButton *mBevelButton7 = nullptr;
    QPushButton *mBevelButton8 = nullptr;
    QPushButton *mBevelButton9 = nullptr;
    QPushButton *mBevelButton10 = nullptr;
};
