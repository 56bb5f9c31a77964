/*
 * Reads and writes whole files as byte arrays, and renders fields of an MEditClass block as text
 * so suites can compare them by name. Field is the entry point; Triple and Jumps format the array
 * fields it returns. WithoutAddresses blanks jump addresses in a saved record, so that records can
 * be compared after blocks have moved.
 */
#pragma once

#include "do4/model/MEditClass.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

// What the property panel suites share: files, and block fields as text.
namespace PanelFixture {

inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // A failed open gives a marker text instead of empty bytes, so it cannot match expected
    // contents that are empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Returns true only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QString Triple(const std::array<qint32, 3> &v)
{
    // Writes a three-number field as comma-separated text, so {1,2,3} gives "1,2,3".
    return QStringLiteral("%1,%2,%3").arg(v[0]).arg(v[1]).arg(v[2]);
}

inline QString Jumps(const MEditClass &b)
{
    QStringList ids;
    for (const qint32 id : b.mJumpID)
        ids << QString::number(id);
    return ids.join(',');
}

// A block field as text, by name.
inline QString Field(const MEditClass &b, const QString &key)
{
    // Indexed names carry the index as their suffix: "mServo3" reads mServo[3], and "mCalcVar1"
    // reads mCalcVar[1].
    if (key == "mNameUTF")
        return b.mNameUTF;
    if (key == "mSpeed")
        return QString::number(b.mSpeed);
    if (key.startsWith("mServo"))
        return QString::number(b.mServo[key.mid(6).toInt()]);
    if (key.startsWith("mPower"))
        return QString::number(b.mPower[key.mid(6).toInt()]);
    if (key.startsWith("mEnable"))
        return b.mEnable[key.mid(7).toInt()];
    if (key == "mLEDEyeL")
        return Triple(b.mLEDEyeL);
    if (key == "mLEDEyeR")
        return Triple(b.mLEDEyeR);
    if (key == "mLEDMouth")
        return Triple(b.mLEDMouth);
    if (key.startsWith("mCalcVar"))
        return b.mCalcVar[key.mid(8).toInt()];
    if (key.startsWith("mCalcSize"))
        return QString::number(b.mCalcSize[key.mid(9).toInt()]);
    if (key == "mCalcOpeNum")
        return QString::number(b.mCalcOpeNum);
    // "shape" joins the calc type and constant with a space.
    if (key == "shape")
        return QStringLiteral("%1 %2").arg(b.mCalcType).arg(b.mCalcConst);
    if (key == "mExecFile")
        return b.mExecFile;
    if (key == "mWait")
        return b.mWait ? "1" : "0";
    if (key == "mReturn")
        return b.mReturn ? "1" : "0";
    if (key == "mComment")
        return b.mComment;
    if (key == "mWaitData")
        return QString::number(b.mWaitData);
    if (key == "jumps")
        return Jumps(b);
    // A key not listed above ends the whole test run, so a misspelt field name cannot pass
    // silently.
    qFatal("unknown field %s", qPrintable(key));
}

// A record with its jump addresses blanked: a block whose fields did not
// change keeps every byte but the addresses of blocks that moved.
inline QString WithoutAddresses(const QString &text)
{
    // Only addresses written as 0x followed by exactly eight hex digits are blanked, and the
    // pattern is built once for all calls.
    static const QRegularExpression jump(QStringLiteral("<jump adr=\"0x[0-9a-fA-F]{8}\""));
    QString t = text;
    return t.replace(jump, QStringLiteral("<jump adr=\"\""));
}

} // namespace PanelFixture
