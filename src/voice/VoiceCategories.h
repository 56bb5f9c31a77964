#pragma once

#include "voice/VoiceTables.h"

#include <QList>
#include <QString>

#include <array>

// The 23 categories of the voice player and the rows each one lists. Categories
// 0-9 are the kinds "1".."10", 10-20 the mode flags of columns 7-17, 21 the rows
// with neither, 22 every row.
namespace VoiceCategories {

inline constexpr int kCount = 23;
inline constexpr int kOther = 21;
inline constexpr int kAll = 22;

// The recognition table's first data rows are its three control rows, which
// "all" leaves out.
inline constexpr int kRecognitionFirstListedRow = 4;

// Table numbers: 0 the recognition words; any other value the voice phrases.
inline constexpr int kRecognitionTable = 0;
inline constexpr int kVoiceTable = 1;

// The category buttons whose captions differ between the tables.
inline constexpr std::array<int, 7> kTableCaptionMembers {4, 5, 6, 9, 16, 20, 21};

struct ListRow
{
    QString text; // column 0
    QString tag; // column 2, the file text
    bool operator==(const ListRow &) const = default;
};

// The rows of `table` in category `type`, in table order; `vType` says which
// table it is. Cells match only as whole texts: a single blank is neither empty
// nor "1". A category outside 0..22 lists nothing.
QList<ListRow> SelectRows(const VoiceTables::TextGrid &table, int vType, int type);

// The caption a category button is created with.
QString CreationCaption(int member);

// The caption of category button `member` while table `vType` is shown.
QString TableCaption(int member, int vType);

} // namespace VoiceCategories
