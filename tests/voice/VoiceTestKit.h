/*
 * Builds in memory a mono 16-bit WAV at 8000 Hz with a 44-byte header, for tests that need some
 * valid sound.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cmath>

namespace VoiceTestKit {

// A mono 16-bit PCM WAV file of a 440 Hz tone lasting `ms` milliseconds.
inline QByteArray ToneWav(int ms)
{
    constexpr int rate = 8000;
    // Integer division: 100 ms gives 800 samples.
    const int samples = rate * ms / 1000;
    QByteArray data;
    for (int i = 0; i < samples; ++i) {
        // An amplitude of 8000 out of 32767, about a quarter of full scale.
        const auto value = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        data.append(char(value & 0xFF));
        data.append(char((value >> 8) & 0xFF));
    }
    auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray wav;
    // 36 counts the header after the RIFF size field: "WAVE", the 24-byte fmt chunk and the data
    // chunk's 8-byte header. For 1000 ms that is 36 + 16000.
    wav += "RIFF" + le32(36 + data.size()) + "WAVE";
    wav += "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
    wav += "data" + le32(data.size()) + data;
    return wav;
}

} // namespace VoiceTestKit
