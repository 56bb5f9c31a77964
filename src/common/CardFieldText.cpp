#include "common/CardFieldText.h"

#include "common/CardText.h"

#include <QRegularExpression>

namespace CardFieldText {

namespace {

constexpr char16_t kYen = 0x00A5; // the card's path separator, as "\" is

QString What(CardField field)
{
    switch (field) {
    case CardField::BlockName:
        return QStringLiteral("block name");
    case CardField::Comment:
        return QStringLiteral("comment");
    case CardField::FileName:
        return QStringLiteral("file name");
    case CardField::SoundFileName:
        return QStringLiteral("sound file name");
    case CardField::SoundPath:
        return QStringLiteral("sound path");
    case CardField::StartupText:
        return QStringLiteral("initial motion");
    case CardField::RobotName:
        return QStringLiteral("robot name");
    }
    return QString();
}

// Where the text holds something the program's reader takes for one of its
// own tags wherever it stands in a record: an empty element ("<return/>") or
// an element with an attribute ("<mem_r size="). A bracket that opens
// neither, as in the Play block's "<< SOUND >>" or a comment's "<tab>", is text.
QRegularExpressionMatch ForgedTag(const QString &text)
{
    static const QRegularExpression kTag(
        QStringLiteral("<[A-Za-z_][A-Za-z0-9_]*(\\s*/>|\\s+[A-Za-z_][A-Za-z0-9_]*\\s*=)"));
    return kTag.match(text);
}

// The characters a kind refuses besides control characters.
QString Refused(CardField field)
{
    switch (field) {
    case CardField::BlockName:
    case CardField::Comment:
        return QStringLiteral("\"");
    case CardField::FileName:
        return QStringLiteral("\"<>");
    case CardField::SoundFileName:
        return QStringLiteral("\"<>\\") + QChar(kYen);
    case CardField::SoundPath:
        return QStringLiteral(",()");
    case CardField::StartupText:
        return QStringLiteral("\"<>&");
    case CardField::RobotName:
        return QString();
    }
    return QString();
}

bool Encoded(CardField field)
{
    // A sound path names a file of the computer, not a text of the card.
    return field != CardField::SoundPath;
}

bool MarkupChecked(CardField field)
{
    return field == CardField::BlockName || field == CardField::Comment;
}

} // namespace

QString Problem(CardField field, const QString &text)
{
    const QString refused = Refused(field);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The %1 must not hold the control character %2.")
                .arg(What(field))
                .arg(c.unicode());
        if (refused.contains(c))
            return QStringLiteral("The %1 must not hold the character \"%2\".").arg(What(field), c);
    }
    if (MarkupChecked(field)) {
        const QRegularExpressionMatch tag = ForgedTag(text);
        if (tag.hasMatch())
            return QStringLiteral("The %1 must not hold \"%2\": the program would read it as "
                                  "one of its own tags.")
                .arg(What(field), tag.captured(0));
    }
    if (!Encoded(field))
        return QString();
    const CardText::Encoded bytes = CardText::Encode(text);
    return bytes.ok() ? QString() : bytes.error;
}

} // namespace CardFieldText
