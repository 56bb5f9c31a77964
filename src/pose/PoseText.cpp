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
    QString argument = text.mid(open + 5);
    const qsizetype close = argument.indexOf(QLatin1Char(')'));
    if (close >= 0)
        argument.truncate(close);

    const QStringList parts = argument.split(QLatin1Char(','));
    QList<Field> fields;
    const qsizetype servoFields = std::min<qsizetype>(parts.size() - 1, Common::kServoCount);
    for (qsizetype i = 0; i < servoFields; ++i) {
        Field field;
        field.index = int(i);
        field.inUse = parts[i].compare(QStringLiteral("x"), Qt::CaseInsensitive) != 0;
        if (field.inUse)
            field.angle = LeadingNumber(parts[i]);
        fields.append(field);
    }
    return fields;
}

namespace {
bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

double LeadingHex(const QString &text, qsizetype pos)
{
    double value = 0;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos].toLower();
        int digit = -1;
        if (IsDigit(c))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            digit = c.unicode() - 'a' + 10;
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}
} // namespace

double LeadingNumber(const QString &text)
{
    qsizetype pos = 0;
    while (pos < text.size() && (text[pos] == QLatin1Char(' ') || text[pos] == QLatin1Char('\t')))
        ++pos;
    if (text.mid(pos, 2).compare(QStringLiteral("&h"), Qt::CaseInsensitive) == 0)
        return LeadingHex(text, pos + 2);

    const qsizetype start = pos;
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+')))
        ++pos;
    const qsizetype digitsStart = pos;
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    bool anyDigit = pos > digitsStart;
    if (pos < text.size() && text[pos] == QLatin1Char('.')) {
        qsizetype after = pos + 1;
        while (after < text.size() && IsDigit(text[after]))
            ++after;
        anyDigit = anyDigit || after > pos + 1;
        pos = after;
    }
    if (!anyDigit)
        return 0;
    if (pos < text.size() && text[pos].toLower() == QLatin1Char('e')) {
        qsizetype after = pos + 1;
        if (after < text.size()
            && (text[after] == QLatin1Char('-') || text[after] == QLatin1Char('+')))
            ++after;
        const qsizetype expDigits = after;
        while (after < text.size() && IsDigit(text[after]))
            ++after;
        if (after > expDigits)
            pos = after;
    }
    const double value = QStringView(text).mid(start, pos - start).toDouble();
    return std::isfinite(value) ? value : 0;
}

} // namespace PoseText
