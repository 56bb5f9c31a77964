/*
 * Runs arbitrary bytes through the start-up settings reader and writer and through the
 * character-file reader, and aborts through Fail when a round trip breaks. CheckStartup first
 * saves the bytes unchanged. If no element is missing, it then saves fixed edits, reads them back
 * and saves once more. CheckCharacter only tests bytes that yield a selection.
 */
#include "CardToolsFuzzEntry.h"

#include "cardtools/CharacterFile.h"
#include "cardtools/StartupSettings.h"

#include <QByteArray>
#include <QHashSeed>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "card tools invariant broken: %s\n", what);
    std::abort();
}

bool SameSettings(const StartupSettings::Fields &a, const StartupSettings::Fields &b)
{
    return a.name == b.name && a.cycle == b.cycle && a.attenuator == b.attenuator
        && a.initialMotion == b.initialMotion && a.offsets == b.offsets;
}

void CheckStartup(const QByteArray &bytes)
{
    using namespace StartupSettings;
    const Reading reading = Read(bytes);
    const Written unchanged = Write(bytes, reading.fields);
    // A stored attenuator outside the menu's eight positions waits for a choice.
    const bool complete = reading.missing.isEmpty();
    // Write must refuse exactly when an element is missing or the stored attenuator reads as
    // negative; a refusal or an acceptance for any other reason aborts.
    if (unchanged.ok() != (complete && reading.fields.attenuator >= 0))
        Fail("an unchanged file refused for another reason than a missing element");
    if (unchanged.ok() && unchanged.bytes != bytes)
        Fail("an unchanged file did not save byte for byte");
    if (!complete)
        return;

    Fields edited = reading.fields;
    edited.name = QStringLiteral("Roru");
    edited.cycle = QStringLiteral("16000");
    edited.attenuator = 7;
    edited.initialMotion = QString::fromUtf8("MOTION¥歩く.DO4");
    for (int i = kFirstOffset; i <= kLastOffset; ++i)
        edited.offsets[i] = QString::number(i * 97 % 1999 - 999);
    const Written written = Write(bytes, edited);
    if (!written.ok())
        Fail("valid settings refused");
    const Reading again = Read(written.bytes);
    if (!again.missing.isEmpty() || !SameSettings(again.fields, edited))
        Fail("edited settings did not read back as written");
    // Saving the fields that were read back must give the saved bytes again, so a second save
    // changes nothing.
    if (Write(written.bytes, again.fields).bytes != written.bytes)
        Fail("a saved file changed when saved again");
}

void CheckCharacter(const QByteArray &bytes)
{
    const std::optional<int> selection = CharacterFile::Selection(bytes);
    // Bytes made from a parsed selection must parse back to that same selection.
    if (selection && CharacterFile::Selection(CharacterFile::Bytes(*selection)) != selection)
        Fail("a character record did not round-trip");
}

} // namespace

int CardToolsFuzzOneInput(const uint8_t *data, size_t size)
{
    // The same hash order for every input, so a kept input repeats its failure.
    QHashSeed::setDeterministicGlobalSeed();
    // Copies the input once; both checks read this same array.
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    CheckStartup(bytes);
    CheckCharacter(bytes);
    return 0;
}
