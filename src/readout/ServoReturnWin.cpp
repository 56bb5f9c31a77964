/*
 * Builds one read-out window of fixed-position labels and fills them from servo replies. Get and
 * closeEvent keep a single window in gWindow; the constructor lays out a content area under the
 * shared menu bar, then adds captions and three arrays of value labels whose indices match the
 * decoder's columns. DoSetData writes decoded texts, remembers the last ROM servo ID, and for a
 * present-position reply from the servo at the head of mRequestAngle pops that ID and passes the
 * angle to the shared hand-off.
 */
#include "readout/ServoReturnWin.h"

#include "readout/ServoReplyDecoder.h"
#include "shell/MenuBar1.h"
#include "shell/ScreenPlace.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// QPointer turns null once the window is deleted, so Get makes a new window after a close.
QPointer<ServoReturnWin> gWindow;
// Kept outside the window, so a hand-off set before the window exists stays in place across
// closes.
ServoReturnWin::AngleHandOff gAngleHandOff;

constexpr int kContentWidth = 460;
constexpr int kContentHeight = 450;
constexpr int kLabelHeight = 20;
constexpr int kFontPixels = 11;
constexpr int kValueWidth = 80;

// Heading captions get bold, italic, underlined text; left, top and width are pixels within the
// content area.
struct CaptionSpec
{
    const char *name;
    const char *text;
    int left;
    int top;
    int width;
    bool heading;
};

struct ValueSpec
{
    const char *placeholder;
    int left;
    int top;
};

// Captions of both columns; the headings name the memory areas below them.
constexpr CaptionSpec kCaptions[] = {
    {"Label2", "ROM 0 - 15 ", 0, 9, 100, true},
    {"Label1", "Model: ", 46, 26, 100, false},
    {"Label3", "Firmware Ver.: ", 46, 48, 100, false},
    {"Label5", "Servo ID: ", 46, 73, 100, false},
    {"Label7", "Reverse: ", 46, 98, 100, false},
    {"Label9", "Baud Rate: ", 46, 120, 100, false},
    {"Label11", "Return Delay: ", 46, 145, 100, false},
    {"Label13", "CW Angle Limit: ", 46, 169, 100, false},
    {"Label15", "CCW Angle Limit: ", 46, 191, 100, false},
    {"Label17", "Temp Limit: ", 46, 216, 100, false},
    {"Label50", "ROM 22 - 29 ", 0, 257, 100, true},
    {"Label18", "Torque in Silence: ", 27, 274, 120, false},
    {"Label49", "Warm up Time: ", 27, 297, 120, false},
    {"Label19", "CW Compliance Margin: ", 0, 319, 147, false},
    {"Label21", "CCW Compliance Margin: ", 0, 341, 147, false},
    {"Label23", "CW Compliance Slop: ", 0, 366, 147, false},
    {"Label25", "CCW Compliance Slop: ", 0, 388, 147, false},
    {"Label27", "Punch: ", 0, 410, 147, false},
    {"Label51", "RAM 30 - 36 ", 239, 9, 100, true},
    {"Label29", "Goal Pos: ", 248, 26, 100, false},
    {"Label31", "Goal Time: ", 248, 48, 100, false},
    {"Label33", "Max Torque: ", 248, 73, 100, false},
    {"Label35", "Torque: ", 248, 98, 100, false},
    {"Label52", "RAM 42 - 53 ", 239, 138, 100, true},
    {"Label37", "Present Pos: ", 248, 154, 100, false},
    {"Label39", "Present Time: ", 248, 179, 100, false},
    {"Label41", "Present Speed: ", 248, 203, 100, false},
    {"Label43", "Present Current: ", 248, 225, 100, false},
    {"Label45", "Present Temp: ", 248, 250, 100, false},
    {"Label48", "Present Volts: ", 248, 274, 100, false},
};

// Some placeholders name another unit than the decoded text; owners know them this way.
constexpr ValueSpec kROMValues[] = {
    {"model ?", 158, 26},
    {"ver ?", 158, 48},
    {"ID ?", 158, 73},
    {"?", 158, 98},
    {"? bps", 158, 120},
    {"? ms", 158, 145},
    {"?", 158, 169},
    {"?", 158, 191},
    {"? C", 158, 216},
    {"?", 159, 274},
    {"?ms", 159, 297},
    {"?", 159, 319},
    {"?", 159, 341},
    {"?", 159, 366},
    {"?", 159, 388},
    {"?", 159, 410},
};
constexpr ValueSpec kRAM30Values[]
    = {{"?", 360, 26}, {"? ms", 360, 48}, {"? %", 360, 73}, {"?", 360, 98}};
constexpr ValueSpec kRAM42Values[] = {{"?", 360, 154}, {"? ms", 360, 179}, {"? deg/sec", 360, 203},
    {"? mA", 360, 225}, {"? C", 360, 250}, {"? mV", 360, 274}};

// The Servo ID label, third of the ROM column, matching the decoder's row for address 4.
constexpr int kServoIdIndex = 2;

// Bounds-checked lookup: null instead of an out-of-range access.
template <std::size_t N>
QLabel *At(const std::array<QLabel *, N> &labels, int index)
{
    return index >= 0 && index < static_cast<int>(N) ? labels[index] : nullptr;
}

} // namespace

ServoReturnWin *ServoReturnWin::Get()
{
    if (!gWindow) {
        gWindow = new ServoReturnWin;
        gWindow->show();
    }
    return gWindow;
}

ServoReturnWin *ServoReturnWin::IfOpen()
{
    return gWindow;
}

void ServoReturnWin::SetAngleHandOff(AngleHandOff handOff)
{
    gAngleHandOff = std::move(handOff);
}

// Layout must run first: it creates mContent, the parent of every label CreateControls adds.
// WA_DeleteOnClose makes a close delete the window.
ServoReturnWin::ServoReturnWin()
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
}

ServoReturnWin::~ServoReturnWin() = default;

void ServoReturnWin::closeEvent(QCloseEvent *event)
{
    // A closing window is gone for every caller, even before it is deleted.
    if (gWindow == this)
        gWindow = nullptr;
    // Accepting lets WA_DeleteOnClose delete the window afterwards.
    event->accept();
}

void ServoReturnWin::Layout()
{
    setWindowTitle(QStringLiteral("Return"));
    ScreenPlace::Keep(this);
    // Title, close and minimize buttons only, set before Get shows the window.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // Labels sit at fixed places in the content area; a menu bar goes above it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window's size follows the layout and cannot be changed by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mContent = new QWidget(this);
    mContent->setObjectName(QStringLiteral("mContent"));
    mContent->setFixedSize(kContentWidth, kContentHeight);
    layout->addWidget(mContent);
    // The shared menus with the application's handlers only; this window adds none.
    MenuBar1::Get()->InstallOn(this);
}

void ServoReturnWin::CreateControls()
{
    CreateControls0();
    CreateControls1();
}

void ServoReturnWin::CreateControls0()
{
    for (const CaptionSpec &c : kCaptions) {
        QLabel *label = AddLabel(
            QString::fromLatin1(c.name), QString::fromUtf8(c.text), c.left, c.top, c.width, true);
        if (c.heading) {
            QFont font = label->font();
            font.setBold(true);
            font.setItalic(true);
            font.setUnderline(true);
            label->setFont(font);
        }
    }
}

void ServoReturnWin::CreateControls1()
{
    // Each value label is named after its array and index, e.g. "ROMLv(3)", and starts with its
    // placeholder; shapes must hold at least as many entries as labels.
    auto build = [this](auto &labels, const ValueSpec *shapes, const char *arrayName) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const ValueSpec &v = shapes[i];
            labels[i] = AddLabel(QStringLiteral("%1(%2)").arg(QLatin1String(arrayName)).arg(i),
                QString::fromUtf8(v.placeholder), v.left, v.top, kValueWidth, false);
        }
    };
    build(mROMLv, kROMValues, "ROMLv");
    build(mRAM30Lv, kRAM30Values, "RAM30Lv");
    build(mRAM42Lv, kRAM42Values, "RAM42Lv");
}

QLabel *ServoReturnWin::AddLabel(
    const QString &name, const QString &text, int left, int top, int width, bool caption)
{
    auto *label = new QLabel(mContent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont font = label->font();
    font.setPixelSize(kFontPixels);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    // Captions align right and values left, e.g. "Model: " at 46 with width 100 ends at 146, and
    // its value starts at 158.
    label->setAlignment((caption ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    label->setGeometry(left, top, width, kLabelHeight);
    return label;
}

QLabel *ServoReturnWin::ROMLv(int index) const
{
    return At(mROMLv, index);
}

QLabel *ServoReturnWin::RAM30Lv(int index) const
{
    return At(mRAM30Lv, index);
}

QLabel *ServoReturnWin::RAM42Lv(int index) const
{
    return At(mRAM42Lv, index);
}

void ServoReturnWin::ResetServoID()
{
    mROMLv[kServoIdIndex]->setText(QString::fromUtf8(kROMValues[kServoIdIndex].placeholder));
    mLastID = 0;
}

void ServoReturnWin::DoSetData(int code, const QByteArray &data)
{
    const ServoReplyDecoder::Result result = ServoReplyDecoder::Decode(code, data);
    // An unknown code or short reply leaves labels, mLastID and the angle queue as they were.
    if (!result.decoded())
        return;
    for (const ServoReplyDecoder::Field &field : result.fields) {
        switch (field.column) {
        case ServoReplyDecoder::Column::ROM:
            // Field indices come from the decoder table and are used unchecked, so they must stay
            // below 16, 4 and 6.
            mROMLv[field.index]->setText(field.text);
            break;
        case ServoReplyDecoder::Column::RAM30:
            mRAM30Lv[field.index]->setText(field.text);
            break;
        case ServoReplyDecoder::Column::RAM42:
            mRAM42Lv[field.index]->setText(field.text);
            break;
        }
    }
    if (result.servoId)
        mLastID = *result.servoId;

    // Only the servo at the head of the read-back queue advances it: a stray reply (the
    // tester's own request, a late answer) must not shift every later angle by one servo.
    if (code != ServoReplyDecoder::kRam42To59 || mRequestAngle.isEmpty()
        || result.replyId != mRequestAngle.first())
        return;
    // The head is removed before the hand-off runs, so a hand-off reading RequestAngle already
    // sees the next servo first.
    mRequestAngle.removeFirst();
    // A copy: the receiver may install another hand-off, or close this window, meanwhile.
    const AngleHandOff handOff = gAngleHandOff;
    if (handOff)
        handOff(*result.replyId, *result.presentPosition);
}
