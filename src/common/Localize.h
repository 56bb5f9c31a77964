#pragma once

#include <QString>

// The program's translatable UI texts. Each is looked up by its full name
// ("Localize.kConnect") through Qt's translators and falls back to its English
// text when no translation is installed; nothing is cached, so a translator
// installed later is seen at the next reading.
class Localize
{
public:
    // A text by its full constant name ("App.kFileQuit"), or `defaultText`
    // while no translation names it; constants of other classes use it too.
    static QString Lookup(const char *key, QStringView defaultText);

    static QString kFile();
    static QString kNew();
    static QString kOpenP();
    static QString kClose();
    static QString kRevert();
    static QString kSave();
    static QString kSaveAsP();
    static QString kTestSDMotionP();
    static QString kEdit();
    static QString kUndo();
    static QString kCut();
    static QString kCopy();
    static QString kPaste();
    static QString kPasteOver();
    static QString kClear();
    static QString kSelectAll();
    static QString kWindow();
    static QString kTool();
    static QString kServoTester();
    static QString kPose();
    static QString kMotion();
    static QString kRoruChar();
    static QString kStartUpSetting();
    static QString kRecWrdPlayer();
    static QString kMemoryMap();
    static QString kPoseAndMotion();
    static QString kQuit();
    static QString kOpenDO4File();
    static QString kVoicePlayer();
    static QString kNewDO4File();
    static QString kPortC();
    static QString kConnect();
    static QString kDisconnect();
    static QString kCnctExpl();
    static QString kScan();
    static QString kAllServos();
    static QString kIDcanbeknow();
    static QString kCheckID();
    static QString kMsgNotUse();
    static QString kVizodiduzePOSE();
    static QString kAuto();
    static QString kApply();
    static QString kApplyPoseHelpTag();
    static QString kReadPose();
    static QString kReadPoseHelpTag();
    static QString kWritePose();
    static QString kWritePoseHelpTag();
    static QString kTorqueCOFF();
    static QString kTorqueCON();
    static QString kHome();
    static QString kHomeSaveErrorMessage();
    static QString kSitdown();
    static QString kRight();
    static QString kLeft();
    static QString kArm();
    static QString kLegs();
    static QString kVizodiduzeMOTION();
    static QString kFileC();
    static QString kUntitled();
    static QString kOpen();
    static QString kTorqueC();
    static QString kExecute();
    static QString kPoseApply();
    static QString kPoseApplyHelpTag();
    static QString kPoseRead();
    static QString kPoseReadHelpTag();
    static QString kStop();
    static QString kSound();
    static QString kSTARTUPEDITOR();
    static QString kRoboNameC();
    static QString kBasiccontrolcycleC();
    static QString kVoiceAttenuatorC();
    static QString kHead();
    static QString kArmR();
    static QString kArmL();
    static QString kWaist();
    static QString kLegR();
    static QString kLegL();
    static QString kOffset();
    static QString kInitialMotionC();
    static QString kRefer();
    static QString kDefault();
    static QString kSaveB();
    static QString kLoad();
    static QString kNotSet();
    static QString kNaughty();
    static QString kNormal();
    static QString kOptimistic();
    static QString kSelectCharactorFile();
    static QString kSelectHart();
    static QString kSelectRoruhartfolder();
};
