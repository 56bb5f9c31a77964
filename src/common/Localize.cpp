/*
 * Gives each user-facing text by name through Lookup, which asks the application's installed
 * translators under the context "Localize" and falls back to the English text written here. Each
 * key is "Localize." followed by the function's own name, so a translation file must spell it
 * exactly, for instance "Localize.kRoruChar". A text that appears under two keys, such as "Save"
 * and "Save…", can be translated differently in each place.
 */
#include "common/Localize.h"

#include <QCoreApplication>

// The key is the source text, so a translation file maps full names to texts;
// an untranslated key comes back unchanged and means "use the default".
QString Localize::Lookup(const char *key, QStringView defaultText)
{
    // When no translator holds the key, translate returns the key itself.
    const QString text = QCoreApplication::translate("Localize", key);
    // A translation identical to the key is treated as no translation.
    if (text == QLatin1String(key))
        return defaultText.toString();
    return text;
}

QString Localize::kFile()
{
    // Every function has this one shape: a fixed key and its English default.
    return Lookup("Localize.kFile", u"File");
}

QString Localize::kNew()
{
    return Lookup("Localize.kNew", u"New");
}

QString Localize::kOpenP()
{
    return Lookup("Localize.kOpenP", u"Open \u2026");
}

QString Localize::kClose()
{
    return Lookup("Localize.kClose", u"Close");
}

QString Localize::kRevert()
{
    return Lookup("Localize.kRevert", u"Revert");
}

QString Localize::kSave()
{
    // This key is separate from kSaveB, whose default has no ellipsis.
    return Lookup("Localize.kSave", u"Save\u2026");
}

QString Localize::kSaveAsP()
{
    return Lookup("Localize.kSaveAsP", u"Save As\u2026");
}

QString Localize::kTestSDMotionP()
{
    return Lookup("Localize.kTestSDMotionP", u"Export Test SD motion\u2026");
}

QString Localize::kEdit()
{
    return Lookup("Localize.kEdit", u"Edit");
}

QString Localize::kUndo()
{
    return Lookup("Localize.kUndo", u"Undo");
}

QString Localize::kCut()
{
    return Lookup("Localize.kCut", u"Cut");
}

QString Localize::kCopy()
{
    return Lookup("Localize.kCopy", u"Copy");
}

QString Localize::kPaste()
{
    return Lookup("Localize.kPaste", u"Paste");
}

QString Localize::kPasteOver()
{
    return Lookup("Localize.kPasteOver", u"Paste Over Selected Block");
}

QString Localize::kClear()
{
    return Lookup("Localize.kClear", u"Clear");
}

QString Localize::kSelectAll()
{
    return Lookup("Localize.kSelectAll", u"Select All");
}

QString Localize::kWindow()
{
    return Lookup("Localize.kWindow", u"Window");
}

QString Localize::kTool()
{
    return Lookup("Localize.kTool", u"Tool");
}

QString Localize::kServoTester()
{
    return Lookup("Localize.kServoTester", u"Servo Tester");
}

QString Localize::kPose()
{
    return Lookup("Localize.kPose", u"Pose");
}

QString Localize::kMotion()
{
    return Lookup("Localize.kMotion", u"Motion");
}

QString Localize::kRoruChar()
{
    return Lookup("Localize.kRoruChar", u"Roru Charactor");
}

QString Localize::kStartUpSetting()
{
    return Lookup("Localize.kStartUpSetting", u"Startup Setting");
}

QString Localize::kRecWrdPlayer()
{
    return Lookup("Localize.kRecWrdPlayer", u"Recog. Word Player");
}

QString Localize::kMemoryMap()
{
    return Lookup("Localize.kMemoryMap", u"Memory Map");
}

QString Localize::kPoseAndMotion()
{
    // In a Qt menu or button text a single & marks the shortcut letter; the doubled one shows as
    // one ampersand, "Pose & Motion".
    return Lookup("Localize.kPoseAndMotion", u"Pose && Motion");
}

QString Localize::kQuit()
{
    return Lookup("Localize.kQuit", u"Quit");
}

QString Localize::kOpenDO4File()
{
    return Lookup("Localize.kOpenDO4File", u"Open DO4 File");
}

QString Localize::kVoicePlayer()
{
    return Lookup("Localize.kVoicePlayer", u"Voice Player");
}

QString Localize::kNewDO4File()
{
    return Lookup("Localize.kNewDO4File", u"New DO4 File");
}

QString Localize::kPortC()
{
    // The trailing space is part of the default, so a translation supplies its own spacing too.
    return Lookup("Localize.kPortC", u"Port: ");
}

QString Localize::kConnect()
{
    return Lookup("Localize.kConnect", u"Connect");
}

QString Localize::kDisconnect()
{
    return Lookup("Localize.kDisconnect", u"Disconnect");
}

QString Localize::kCnctExpl()
{
    // Adjacent literals join at compile time into one text, with \n for each line break; a
    // translation replaces the whole text as one entry under one key.
    return Lookup("Localize.kCnctExpl",
        u"[Connection] \n"
        u"Choose a port and click a connection button. \n"
        u"\n"
        u"[Rotation test] \n"
        u"1.  Choose Servo ID with Up/Down Button. \n"
        u"(Selection of ID is unnecessary when the half-duplex circuit is being used)   \n"
        u"2.  If it Clicks TEST/SET Button, it Will Rotate by a unit of 100 Degrees Right and "
        u"Left. \n"
        u"\n"
        u"[ID change] \n"
        u"1.  Make it Number Changed with Up/Down Button. \n"
        u"2.  Push TEST/SET Button until LED Blinks. ");
}

QString Localize::kScan()
{
    return Lookup("Localize.kScan", u"Scan");
}

QString Localize::kAllServos()
{
    return Lookup("Localize.kAllServos", u"Move all servos");
}

QString Localize::kIDcanbeknow()
{
    // Trailing spaces and closing ellipses are part of these defaults and come back as written
    // when untranslated.
    return Lookup(
        "Localize.kIDcanbeknow", u"ID can be known when the half-duplex circuit is being used. ");
}

QString Localize::kCheckID()
{
    return Lookup("Localize.kCheckID", u"Check ID");
}

QString Localize::kMsgNotUse()
{
    return Lookup("Localize.kMsgNotUse",
        u"The cause of not using the half-duplex circuit or two or more servos being connected can "
        u"be considered\u2026");
}

QString Localize::kVizodiduzePOSE()
{
    // This key is separate from kPose's "Pose", so each can be translated on its own.
    return Lookup("Localize.kVizodiduzePOSE", u"POSE");
}

QString Localize::kAuto()
{
    return Lookup("Localize.kAuto", u"Auto");
}

QString Localize::kApply()
{
    return Lookup("Localize.kApply", u"Apply");
}

QString Localize::kApplyPoseHelpTag()
{
    // This help text pairs with kApply by name only; each is its own key with its own entry.
    return Lookup(
        "Localize.kApplyPoseHelpTag", u"Move Roru to the pause changed with the slider\u2026");
}

QString Localize::kReadPose()
{
    return Lookup("Localize.kReadPose", u"Read Pose");
}

QString Localize::kReadPoseHelpTag()
{
    return Lookup("Localize.kReadPoseHelpTag", u"Read checked servo values with half-duplex\u2026");
}

QString Localize::kWritePose()
{
    return Lookup("Localize.kWritePose", u"Write Pose");
}

QString Localize::kWritePoseHelpTag()
{
    return Lookup("Localize.kWritePoseHelpTag", u"Write pose data to motion list\u2026");
}

QString Localize::kTorqueCOFF()
{
    // The label and the state together form one text, unlike kTorqueC, which gives the label
    // alone.
    return Lookup("Localize.kTorqueCOFF", u"Torque: OFF");
}

QString Localize::kTorqueCON()
{
    return Lookup("Localize.kTorqueCON", u"Torque: ON");
}

QString Localize::kHome()
{
    return Lookup("Localize.kHome", u"Home");
}

QString Localize::kHomeSaveErrorMessage()
{
    // The default names Ctrl+Alt+click and Alt+click; a translation changes only this text, not
    // which presses are read.
    return Lookup("Localize.kHomeSaveErrorMessage",
        u"Rewrite Home data: Ctrl+Alt+click this button (Alt+click too, where the desktop "
        u"lets it through).");
}

QString Localize::kSitdown()
{
    return Lookup("Localize.kSitdown", u"Sit down");
}

QString Localize::kRight()
{
    return Lookup("Localize.kRight", u"Right");
}

QString Localize::kLeft()
{
    return Lookup("Localize.kLeft", u"Left");
}

QString Localize::kArm()
{
    return Lookup("Localize.kArm", u"Arm");
}

QString Localize::kLegs()
{
    return Lookup("Localize.kLegs", u"Legs");
}

QString Localize::kVizodiduzeMOTION()
{
    return Lookup("Localize.kVizodiduzeMOTION", u"Vizodiduze MOTION");
}

QString Localize::kFileC()
{
    // As with kPortC, the colon and space are part of the text.
    return Lookup("Localize.kFileC", u"File: ");
}

QString Localize::kUntitled()
{
    return Lookup("Localize.kUntitled", u"Untitled");
}

QString Localize::kOpen()
{
    // This key is separate from kOpenP, whose default ends in an ellipsis.
    return Lookup("Localize.kOpen", u"Open");
}

QString Localize::kTorqueC()
{
    // The label alone; kTorqueCON and kTorqueCOFF carry the state in their own texts.
    return Lookup("Localize.kTorqueC", u"Torque: ");
}

QString Localize::kExecute()
{
    return Lookup("Localize.kExecute", u"Execute");
}

QString Localize::kPoseApply()
{
    return Lookup("Localize.kPoseApply", u"Pose (Apply)");
}

QString Localize::kPoseApplyHelpTag()
{
    return Lookup(
        "Localize.kPoseApplyHelpTag", u"Apply the Move data of cursor line to pause\u2026");
}

QString Localize::kPoseRead()
{
    return Lookup("Localize.kPoseRead", u"Pose (Read)");
}

QString Localize::kPoseReadHelpTag()
{
    // Each key is translated on its own, so translating kVizodiduzePOSE does not change the window
    // name written in this text.
    return Lookup("Localize.kPoseReadHelpTag", u"Read pose data from Vizodiduze POSE window\u2026");
}

QString Localize::kStop()
{
    return Lookup("Localize.kStop", u"Stop");
}

QString Localize::kSound()
{
    return Lookup("Localize.kSound", u"Sound");
}

QString Localize::kSTARTUPEDITOR()
{
    return Lookup("Localize.kSTARTUPEDITOR", u"STARTUP EDITOR");
}

QString Localize::kRoboNameC()
{
    return Lookup("Localize.kRoboNameC", u"Robot Name:");
}

QString Localize::kBasiccontrolcycleC()
{
    // The default is shorter than the key's name; only the key must match a translation entry.
    return Lookup("Localize.kBasiccontrolcycleC", u"Control cycle:");
}

QString Localize::kVoiceAttenuatorC()
{
    return Lookup("Localize.kVoiceAttenuatorC", u"Voice Attntr:");
}

QString Localize::kHead()
{
    return Lookup("Localize.kHead", u"Head");
}

QString Localize::kArmR()
{
    // These short forms are separate from kRight, kLeft and kArm, which are keys of their own.
    return Lookup("Localize.kArmR", u"R-Arm");
}

QString Localize::kArmL()
{
    return Lookup("Localize.kArmL", u"L-Arm");
}

QString Localize::kWaist()
{
    return Lookup("Localize.kWaist", u"Waist");
}

QString Localize::kLegR()
{
    return Lookup("Localize.kLegR", u"R-Leg");
}

QString Localize::kLegL()
{
    return Lookup("Localize.kLegL", u"L-Leg");
}

QString Localize::kOffset()
{
    return Lookup("Localize.kOffset", u"Offset");
}

QString Localize::kInitialMotionC()
{
    return Lookup("Localize.kInitialMotionC", u"Initial Motion:");
}

QString Localize::kRefer()
{
    return Lookup("Localize.kRefer", u"Refer");
}

QString Localize::kDefault()
{
    return Lookup("Localize.kDefault", u"Default");
}

QString Localize::kSaveB()
{
    // Its default is a plain "Save", unlike kSave's "Save…".
    return Lookup("Localize.kSaveB", u"Save");
}

QString Localize::kLoad()
{
    return Lookup("Localize.kLoad", u"Load");
}

QString Localize::kNotSet()
{
    return Lookup("Localize.kNotSet", u"Not Set");
}

QString Localize::kNaughty()
{
    return Lookup("Localize.kNaughty", u"Naughty");
}

QString Localize::kNormal()
{
    // kNaughty, kNormal and kOptimistic are three separate keys, and each needs its own entry.
    return Lookup("Localize.kNormal", u"Normal");
}

QString Localize::kOptimistic()
{
    return Lookup("Localize.kOptimistic", u"Optimistic");
}

QString Localize::kSelectCharactorFile()
{
    return Lookup("Localize.kSelectCharactorFile", u"Select charactor file\u2026");
}

QString Localize::kSelectHart()
{
    return Lookup("Localize.kSelectHart", u"Select Zeze");
}

QString Localize::kSelectRoruhartfolder()
{
    // Each text is looked up again on every call, so a translator installed later takes effect for
    // later calls.
    return Lookup("Localize.kSelectRoruhartfolder", u"Select Roru hart folder\u2026");
}
