#include "common/CardFieldText.h"

#include "common/CardText.h"

#include <QRegularExpression>

#include <algorithm>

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
    case CardField::EntryName:
        return QStringLiteral("name on the card");
    case CardField::SoundPath:
        return QStringLiteral("sound path");
    case CardField::StartupText:
        return QStringLiteral("initial motion");
    case CardField::RobotName:
        return QStringLiteral("robot name");
    case CardField::Operand:
        return QStringLiteral("operand");
    case CardField::EnableValue:
        return QStringLiteral("servo enable value");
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
    case CardField::Operand:
    case CardField::EnableValue:
        return QStringLiteral("\"");
    case CardField::FileName:
        // Only "¥" separates folders: "/" is no separator on the card, and a
        // "\" would be written as the same byte as "¥" but read back as "¥".
        return QStringLiteral("\"<>/\\");
    case CardField::EntryName:
        return QStringLiteral("\"<>\\") + QChar(kYen);
    case CardField::SoundPath:
        // A PLAY line's path runs from its first "(" to the next ",": brackets
        // after the word are part of the path, a comma ends it.
        return QStringLiteral(",");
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

// The robot name is written as a list of byte values, so no character of it can
// break its element; a name read back can even end in a zero byte, which an
// edit must keep.
bool ControlsRefused(CardField field)
{
    return field != CardField::RobotName;
}

bool IsLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar(0x0085) || c.category() == QChar::Separator_Line
        || c.category() == QChar::Separator_Paragraph;
}

QString Capitalized(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1);
}

QString CharacterProblem(CardField field, QChar c)
{
    if (IsLineBreak(c))
        return QStringLiteral("The %1 may not hold a line break.").arg(What(field));
    if (c == u'\t')
        return QStringLiteral("The %1 may not hold a tab.").arg(What(field));
    if (c.category() == QChar::Other_Control)
        return QStringLiteral("The %1 may not hold the control character U+%2.")
            .arg(What(field), QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
    if (field == CardField::FileName && (c == u'/' || c == u'\\'))
        return QStringLiteral("The %1 may not hold \"%2\": the card's folders are separated by "
                              "\"%3\".")
            .arg(What(field), c, QChar(kYen));
    if (c == u'\\' || c == QChar(kYen))
        return QStringLiteral("The %1 may not hold \"%2\": it separates the card's folders.")
            .arg(What(field), c);
    return QStringLiteral("The %1 may not hold the character \"%2\".").arg(What(field), c);
}

// A file system holds at most this many bytes in one name. Counted as this
// computer's file system sees the name (UTF-8), which is never fewer than the
// card's own bytes for it: a part within it fits the card and any copy of it.
constexpr qsizetype kMaxPartBytes = 255;

// The start of a long part, for a message that must stay readable.
QString Shortened(const QString &part)
{
    constexpr qsizetype kShown = 40;
    return part.size() > kShown ? part.left(kShown) + QChar(0x2026) : part;
}

bool BlanksOnly(const QString &part)
{
    return std::all_of(part.begin(), part.end(), [](QChar c) { return c.isSpace(); });
}

// One name between the card's separators: a folder's or the file's.
QString PartProblem(CardField field, const QString &part)
{
    if (part.isEmpty())
        return QStringLiteral("The %1 must not be empty.").arg(What(field));
    if (part == QLatin1String(".") || part == QLatin1String(".."))
        return QStringLiteral("The %1 may not hold the part \"%2\": each part names a folder "
                              "or a file below the card root.")
            .arg(What(field), part);
    if (BlanksOnly(part))
        return QStringLiteral("The %1 may not hold a name of blanks only: the card keeps no such "
                              "name, and the program takes it for an empty one.")
            .arg(What(field));
    // Qt takes a path starting with ":" for one of the program's built-in
    // resources, so such a name would never be looked for on the card.
    if (part.startsWith(u':'))
        return QStringLiteral("The %1 may not hold a name starting with \":\" (\"%2\"): the "
                              "program would look for it among its own built-in files, not on "
                              "the card.")
            .arg(What(field), Shortened(part));
    const qsizetype bytes = part.toUtf8().size();
    if (bytes > kMaxPartBytes)
        return QStringLiteral("The %1 may not hold a name longer than %2 bytes (\"%3\" takes %4): "
                              "no file system holds so long a name.")
            .arg(What(field))
            .arg(kMaxPartBytes)
            .arg(Shortened(part))
            .arg(bytes);
    return QString();
}

// A card path is resolved part by part below the card root, so every part
// between the separators must name a folder or the file itself.
QString PartsProblem(CardField field, const QString &text)
{
    const QString yen {QChar(kYen)};
    if (text.isEmpty())
        return QStringLiteral("The %1 must not be empty.").arg(What(field));
    if (text.startsWith(yen))
        return QStringLiteral("The %1 may not start with \"%2\": it names a path below the card "
                              "root.")
            .arg(What(field), yen);
    if (text.endsWith(yen))
        return QStringLiteral("The %1 may not end with \"%2\": it must name a file.")
            .arg(What(field), yen);
    if (text.contains(yen + yen))
        return QStringLiteral("The %1 may not hold \"%2%2\": an empty part names no folder.")
            .arg(What(field), yen);
    for (const QString &part : text.split(yen)) {
        const QString problem = PartProblem(field, part);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

} // namespace

QString Problem(CardField field, const QString &text)
{
    const QString refused = Refused(field);
    for (const QChar c : text) {
        const bool control = c.category() == QChar::Other_Control || IsLineBreak(c);
        if ((control && ControlsRefused(field)) || refused.contains(c))
            return CharacterProblem(field, c);
    }
    if (MarkupChecked(field)) {
        const QRegularExpressionMatch tag = ForgedTag(text);
        if (tag.hasMatch())
            return QStringLiteral("The %1 may not hold \"%2\": the program would read it as "
                                  "one of its own tags.")
                .arg(What(field), tag.captured(0));
    }
    const QString parts = field == CardField::FileName ? PartsProblem(field, text)
        : field == CardField::EntryName                ? PartProblem(field, text)
                                                       : QString();
    if (!parts.isEmpty())
        return parts;
    if (!Encoded(field))
        return QString();
    const CardText::Encoded bytes = CardText::Encode(text);
    return bytes.ok() ? QString() : Capitalized(What(field)) + QStringLiteral(": ") + bytes.error;
}

} // namespace CardFieldText
