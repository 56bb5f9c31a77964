#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;

// Shows one servo's memory decoded from its reply, and carries the answers that the
// tester's ID check and the pose window's angle read-back wait for.
class ServoReturnWin : public QWidget
{
    Q_OBJECT

public:
    // The open read-out window (shown or hidden), or a new, visible one.
    static ServoReturnWin *Get();
    // The open read-out window, or null; never creates one.
    static ServoReturnWin *IfOpen();

    // Value labels; null for an index outside the array.
    QLabel *ROMLv(int index) const;
    QLabel *RAM30Lv(int index) const;
    QLabel *RAM42Lv(int index) const;

    // Decodes a reply to the return request `code` into the value labels. An incomplete
    // reply or an unknown code changes nothing.
    void DoSetData(int code, const QByteArray &data);

    // The servo ID of the last ROM reply (memory address 4), 0 when none came since the
    // window opened or since ResetServoID.
    int LastID() const { return mLastID; }
    // Before an ID check asks: "ID ?" in the ID label and no ID.
    void ResetServoID();

    // Servo IDs whose present position the angle read-back still waits for; head first.
    // A reply of another servo is not taken for the head's angle.
    const QList<int> &RequestAngle() const { return mRequestAngle; }
    void SetRequestAngle(const QList<int> &ids) { mRequestAngle = ids; }

    // Receives each present position read back (servo ID, tenths of a degree).
    using AngleHandOff = std::function<void(int id, int angle)>;
    static void SetAngleHandOff(AngleHandOff handOff);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ServoReturnWin();
    ~ServoReturnWin() override;

    void Layout();
    void CreateControls();
    void CreateControls0();
    void CreateControls1();
    QLabel *AddLabel(
        const QString &name, const QString &text, int left, int top, int width, bool caption);

    QWidget *mContent = nullptr;
    std::array<QLabel *, 16> mROMLv {};
    std::array<QLabel *, 4> mRAM30Lv {};
    std::array<QLabel *, 6> mRAM42Lv {};
    int mLastID = 0;
    QList<int> mRequestAngle;
};
