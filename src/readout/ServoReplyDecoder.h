#pragma once

#include "link/ReplyLayout.h"
#include "link/ServoPacket.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Turns one servo reply into the texts of the read-out window's value labels. The
// request code (the flag of the last return request) alone decides which memory area
// the reply's data bytes belong to; the reply itself carries no usable tag.
class ServoReplyDecoder
{
public:
    // The value-label arrays of the read-out window.
    enum class Column { ROM, RAM30, RAM42 };

    struct Field
    {
        Column column;
        int index;
        QString text;
        bool operator==(const Field &) const = default;
    };

    struct Result
    {
        std::vector<Field> fields; // rising address order; empty when nothing was decoded
        std::optional<int> servoId; // memory address 4, only when the area holds it
        std::optional<int> replyId; // reply position 3, the servo that answered
        std::optional<int> presentPosition; // addresses 42-43, tenths of a degree
        bool decoded() const { return !fields.empty(); }
    };

    // Request codes: the return-request flags.
    static constexpr int kRom0To29 = ServoPacket::kRequestRom0To29;
    static constexpr int kRam30To59 = ServoPacket::kRequestRam30To59;
    static constexpr int kRom20To29 = ServoPacket::kRequestRom20To29;
    static constexpr int kRam42To59 = ServoPacket::kRequestRam42To59;
    static constexpr int kRam30To41 = ServoPacket::kRequestRam30To41;

    static constexpr int kFrameBytes = ReplyLayout::kFrameBytes;
    static constexpr int kDataOffset = ReplyLayout::kDataOffset;

    // Bytes of a whole reply to the request, frame included; 0 for a code that asks for nothing.
    static int ReplyLength(int code);

    // Decodes a reply by the layout of `code`. A reply shorter than ReplyLength(code) is
    // incomplete and gives an empty result; bytes after that length are never read.
    static Result Decode(int code, const QByteArray &reply);

    // value / divisor in base ten with only the decimals needed (divisor 10 or 100).
    static QString ScaledText(int value, int divisor);
};
