/*
 * Writes and reads the one-line pose text. Make writes each slot as its number or "x", each
 * followed by a comma, then the move-time text as given. ServoFields finds "Move(", cuts at the
 * first ")", and parses all but the last comma-separated field as servo angles.
 */
#include "pose/PoseText.h"

#include "common/Common.h"

#include <QStringList>

#include <cmath>

namespace PoseText {

QString Make(const PoseAngles &angles, const QString &moveTime)
{
    QString text = QStringLiteral("Move(");
    for (const std::optional<int> &angle : angles) {
        text += angle ? QString::number(*angle) : QStringLiteral("x");
        text += QLatin1Char(',');
    }
    text += moveTime;
    text += QLatin1Char(')');
    return text;
}

QList<Field> ServoFields(const QString &text)
{
    const qsizetype open = text.indexOf(QStringLiteral("Move("), 0, Qt::CaseInsensitive);
    if (open < 0)
        return {};
    // Skips the five characters of "Move(".
    QString argument = text.mid(open + 5);
    const qsizetype close = argument.indexOf(QLatin1Char(')'));
    // Without a ")" the rest of the text is taken to its end.
    if (close >= 0)
        argument.truncate(close);

    const QStringList parts = argument.split(QLatin1Char(','));
    QList<Field> fields;
    // The last part is the move time and is dropped: "Move(10,x,800)" splits into three parts,
    // giving ID 1 at 10 and ID 2 not in use, while text with no comma gives no fields.
    const qsizetype servoFields = std::min<qsizetype>(parts.size() - 1, Common::kServoCount);
    for (qsizetype i = 0; i < servoFields; ++i) {
        Field field;
        field.index = int(i);
        field.inUse = parts[i].compare(QStringLiteral("x"), Qt::CaseInsensitive) != 0;
        if (field.inUse) {
            // A number written with an exponent or in "&h" hex is read too; one
            // too large for a double reads as 0.
            const double angle
                = Common::LeadingNumber(parts[i], {.hex = true, .fraction = true, .exponent = true})
                      .value;
            // An infinite result would break the slider conversion later, so it is stored as 0.
            field.angle = std::isfinite(angle) ? angle : 0;
        }
        fields.append(field);
    }
    return fields;
}

} // namespace PoseText
