#pragma once

#include "support/ToneFiles.h"

#include <QtTest>

Q_DECLARE_METATYPE(ToneFiles::Form)

// The rows every sound suite plays through its window.
namespace SoundRows {

// Tone lengths, column "ms": from one too short for the old player to be
// heard at all to one longer than its output's buffer.
inline void ToneLengths()
{
    QTest::addColumn<int>("ms");
    for (const int ms : {150, 300, 1000, 3000})
        QTest::addRow("%d ms", ms) << ms;
}

// Sample forms a card's WAV file may hold, columns "form", "rate" and
// "problem" (empty for a form that plays); with `refused`, also files no
// window may claim to play.
inline void Forms(bool refused)
{
    using ToneFiles::Form;
    QTest::addColumn<Form>("form");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("problem");
    QTest::newRow("8-bit") << Form::Pcm8 << 11025 << QString();
    QTest::newRow("24-bit") << Form::Pcm24 << 44100 << QString();
    QTest::newRow("32-bit") << Form::Pcm32 << 16000 << QString();
    QTest::newRow("32-bit float") << Form::Float32 << 22050 << QString();
    QTest::newRow("64-bit float") << Form::Float64 << 8000 << QString();
    QTest::newRow("extensible header") << Form::Extensible16 << 8000 << QString();
    QTest::newRow("IMA ADPCM") << Form::ImaAdpcm << 22050 << QString();
    QTest::newRow("MS ADPCM") << Form::MsAdpcm << 8000 << QString();
    QTest::newRow("mu-law") << Form::MuLaw << 8000 << QString();
    QTest::newRow("A-law") << Form::ALaw << 8000 << QString();
    if (!refused)
        return;
    QTest::newRow("codec no decoder knows")
        << Form::UnknownCodec << 8000 << QStringLiteral("holds samples that cannot be decoded");
    QTest::newRow("MPEG audio") << Form::Mpeg << 8000
                                << QStringLiteral("cannot be decoded (MPEG audio, format 0x0055)");
    QTest::newRow("no samples") << Form::NoSamples << 8000 << QStringLiteral("holds no samples");
}

} // namespace SoundRows
