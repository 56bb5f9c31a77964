#include "do4/editor/Do4Find.h"

#include "common/CardText.h"

#include <algorithm>

namespace {

// Card bytes of one character when the encoder refuses a piece: the card's
// encoding writes ASCII, the yen sign, half-width katakana and the stand-ins
// of unreadable bytes as one byte and every other character as two.
qint64 CharBytes(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || u == 0x00A5 || (u >= 0xFF61 && u <= 0xFF9F) || CardText::IsUndecodable(c))
        return 1;
    return c.isLowSurrogate() ? 0 : 2;
}

qint64 CardBytes(QStringView piece)
{
    const CardText::Encoded encoded = CardText::Encode(piece.toString());
    if (encoded.ok())
        return encoded.bytes.size();
    qint64 bytes = 0;
    for (const QChar c : piece)
        bytes += CharBytes(c);
    return bytes;
}

} // namespace

Do4Find::Do4Find(const QString &text, const QList<qint32> &blockPos, const QString &needle)
    : mText(text)
    , mBlockPos(blockPos)
    , mNeedle(needle)
{
    if (!mNeedle.isEmpty())
        mNext = mText.indexOf(mNeedle, 0, Qt::CaseInsensitive);
}

bool Do4Find::IsLineEnd(QChar c)
{
    // The line ends a plain text area breaks at; CR LF counts once.
    return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator;
}

qsizetype Do4Find::LineEnd(qsizetype from) const
{
    qsizetype i = from;
    while (i < mText.size() && !IsLineEnd(mText.at(i)))
        ++i;
    return i;
}

void Do4Find::Advance(qsizetype to)
{
    mBytes += CardBytes(QStringView(mText).mid(mAt, to - mAt));
    for (qsizetype i = mAt; i < to; ++i) {
        const QChar c = mText.at(i);
        // CR LF ends its line at the LF.
        if (!IsLineEnd(c) || (c == u'\r' && i + 1 < mText.size() && mText.at(i + 1) == u'\n'))
            continue;
        ++mLine;
        mLineStart = i + 1;
    }
    mAt = to;
}

Do4Find::Hit Do4Find::Next()
{
    Hit hit;
    hit.start = mNext;
    hit.length = mNeedle.size();
    Advance(mNext);
    hit.line = mLine;
    hit.column = static_cast<int>(mNext - mLineStart + 1);
    hit.lineText = mText.mid(mLineStart, LineEnd(mLineStart) - mLineStart);
    // The last block that starts at or before the match's first byte.
    const auto after = std::upper_bound(mBlockPos.begin(), mBlockPos.end(), mBytes);
    hit.block = static_cast<int>(std::max<qsizetype>(0, after - mBlockPos.begin() - 1));
    mNext = mText.indexOf(mNeedle, mNext + mNeedle.size(), Qt::CaseInsensitive);
    return hit;
}

QList<Do4Find::Hit> Do4Find::All()
{
    QList<Hit> hits;
    while (HasNext())
        hits.append(Next());
    return hits;
}
