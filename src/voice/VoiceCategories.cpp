/*
 * Decides which table rows each category button lists and which caption it shows. SelectRows walks
 * the data rows, and Matches picks rows by kind column, mode-flag column, the absence of both, or
 * all rows. Captions come from kCreationCaptions by member index. For the members in
 * kTableCaptions, the caption depends on the shown table.
 */
#include "voice/VoiceCategories.h"

namespace VoiceCategories {

namespace {

using namespace VoiceTables;

const std::array<const char16_t *, kCount> kCreationCaptions {
    u"呼びかけ",
    u"ロルのこと",
    u"日常会話",
    u"特別な日",
    u"天気",
    u"ロボット",
    u"アクション",
    u"遊び",
    u"お手伝い",
    u"状態",
    u"サッカー",
    u"旗上げ",
    u"クイズ",
    u"ロル危機一髪",
    u"じゃんけん",
    u"タイマー",
    u"ふりかけ/お掃除",
    u"留守番",
    u"テレビ操作",
    u"伝言",
    u"お掃除",
    u"その他",
    u"すべて",
};

struct TableCaptions
{
    int member;
    const char16_t *recognition;
    const char16_t *voice;
};

// Sized from kTableCaptionMembers, so each member listed there needs one entry here. TableCaption
// searches these entries in order.
const std::array<TableCaptions, kTableCaptionMembers.size()> kTableCaptions {{
    {4, u"天気", u"歌/天気"},
    {5, u"ロボット", u"ロボット/状態"},
    {6, u"アクション", u"誕生/アクション"},
    {9, u"状態", u"英語"},
    {16, u"ふりかけ/お掃除", u"誕生"},
    {20, u"直接命令", u"おそうじ"},
    {21, u"その他", u"プレイリスト"},
}};

bool IsFlag(const QString &cell)
{
    // Only the exact text "1" is a flag; "1 " or "01" is not.
    return cell == QLatin1String("1");
}

bool HasNoKindOrFlag(const QStringList &row)
{
    if (!row.at(kKindColumn).isEmpty())
        return false;
    // The scan starts at the auto-ban column 6, not the first mode column. A row flagged only
    // there is therefore not counted under "other".
    for (int column = kAutoBanColumn; column <= kLastModeColumn; ++column) {
        if (IsFlag(row.at(column)))
            return false;
    }
    return true;
}

bool Matches(const QStringList &row, int type)
{
    // Example: category 3 matches kind "4", and category 15 matches a "1" in column 12.
    if (type < 10)
        return row.at(kKindColumn) == QString::number(type + 1);
    if (type <= 20)
        return IsFlag(row.at(type - 3)); // category 10 reads column 7
    if (type == kOther)
        return HasNoKindOrFlag(row);
    // Only kAll reaches this point, since SelectRows rejects types outside 0..22.
    return true;
}

} // namespace

QList<ListRow> SelectRows(const TextGrid &table, int vType, int type)
{
    QList<ListRow> rows;
    if (type < 0 || type >= kCount)
        return rows;
    // Only "all" on the recognition table skips rows 1 to 3. Every other case starts right after
    // the header.
    const int first = (type == kAll && vType == kRecognitionTable) ? kRecognitionFirstListedRow : 1;
    for (int r = first; r < table.size(); ++r) {
        const QStringList &row = table.at(r);
        // A row shorter than kColumns is skipped, so the row.at calls in Matches stay in range.
        if (row.size() < kColumns || !Matches(row, type))
            continue;
        rows.append({row.at(kWordColumn), row.at(kFileColumn)});
    }
    return rows;
}

QString CreationCaption(int member)
{
    // A member outside 0..22 gets an empty caption.
    if (member < 0 || member >= kCount)
        return {};
    return QString::fromUtf16(kCreationCaptions[member]);
}

QString TableCaption(int member, int vType)
{
    for (const TableCaptions &captions : kTableCaptions) {
        if (captions.member == member) {
            return QString::fromUtf16(
                vType == kRecognitionTable ? captions.recognition : captions.voice);
        }
    }
    // Members without a table-specific entry keep their creation caption.
    return CreationCaption(member);
}

} // namespace VoiceCategories
