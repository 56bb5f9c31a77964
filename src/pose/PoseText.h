#pragma once

#include "common/Common.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The one-line pose text: "Move(" + 24 angle fields ("x" for a servo not in
// use) + "," + the move time + ")".
namespace PoseText {

using PoseAngles = std::array<std::optional<int>, Common::kServoCount>;

// The move-time text is copied as it stands.
QString Make(const PoseAngles &angles, const QString &moveTime);

// One servo field of a pasted pose text.
struct Field
{
    int index = 0; // servo ID - 1
    bool inUse = false; // false for "x"
    double angle = 0; // tenths of a degree; meaningful only when in use
};

// The servo fields of a pose text: the part after the first "Move(" (any
// case) up to the first ")", split at ","; field k sets servo ID k, the last
// field is the move time and is not returned, fields past the 24th mean nothing.
QList<Field> ServoFields(const QString &text);

} // namespace PoseText
