#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The two built-in tables of the voice player and their loader. Each table is
// UTF-8 text, one line per row (the header first), 18 comma-separated fields.
namespace VoiceTables {

inline constexpr int kColumns = 18;

// Column numbers of a row.
inline constexpr int kWordColumn = 0; // the word or phrase the list shows
inline constexpr int kReadingColumn = 1;
inline constexpr int kFileColumn = 2; // file name below the table's folder, "\" between parts
inline constexpr int kIdColumn = 3;
inline constexpr int kTimeColumn = 4;
inline constexpr int kKindColumn = 5; // "1".."10", "-1" for control rows, empty for none
inline constexpr int kAutoBanColumn = 6;
inline constexpr int kFirstModeColumn = 7;
inline constexpr int kLastModeColumn = 17;

// Row 0 is the header; rows 1.. are the data rows in table order.
using TextGrid = QList<QStringList>;

// The built-in texts, exactly as compiled in (LF between lines, none after the last).
QString RecognitionWordTable();
QString VoiceTable();

// One row per line (CR LF, CR and LF all end a line) and exactly kColumns cells
// per row: missing fields are empty, fields past the 18th are dropped, nothing is
// trimmed. A text that ends with a line end gets one more row of empty cells.
TextGrid LoadTable(const QString &text);

} // namespace VoiceTables
