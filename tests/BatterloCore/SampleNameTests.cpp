/*
 * Runs a table of sample file names through SampleName::suggestedRole and checks the drum role, or
 * the lack of one, that comes back.
 */
#include "BatterloCore/SampleName.h"

#include <gtest/gtest.h>

using namespace batterlo;

TEST(SampleName, SuggestedRoles) {
    const std::optional<DrumRole> none;
    // Several rows fix what wins when a name holds more than one clue: "Snare Rim" gives cross
    // rather than snare, and "Crash-Ride" gives ride. Plurals such as "Kicks" must not match, and
    // "Bell" alone gives nothing although "Cowbell" and "Ride Bell" do. In "Kick.Snare" the part
    // after the dot goes as an extension, so only "Kick" counts.
    const std::vector<std::pair<const char*, std::optional<DrumRole>>> cases{
        {"Kick 01.wav", DrumRole::kick},
        {"BD.wav", DrumRole::kick},
        {"Bass Drum.wav", DrumRole::kick},
        {"TR808BD.wav", DrumRole::kick},
        {"HiHatOpen.wav", DrumRole::hatOpen},
        {"ClosedHH.wav", DrumRole::hatClosed},
        {"OHH.wav", DrumRole::hatOpen},
        {"CHH.wav", DrumRole::hatClosed},
        {"Hat Half Open.wav", DrumRole::hatOpen},
        {"hat_opened.aif", DrumRole::hatOpen},
        {"OPENHAT.wav", DrumRole::hatOpen},
        {"OpenHAT.wav", DrumRole::hatOpen},
        {"Snare Rim.wav", DrumRole::cross},
        {"SD_rim.wav", DrumRole::cross},
        {"Side Stick.wav", DrumRole::cross},
        {"SD.wav", DrumRole::snare},
        {"Tambourine.wav", DrumRole::tambourine},
        {"Hand Clap.wav", DrumRole::clap},
        {"Cowbell.wav", DrumRole::cowbell},
        {"Shaker 2.wav", DrumRole::percussion},
        {"Floor Tom.wav", DrumRole::floor},
        {"Low Tom.wav", DrumRole::floor},
        {"FT.wav", DrumRole::floor},
        {"High Tom.wav", DrumRole::rack},
        {"RT.wav", DrumRole::rack},
        {"Ride Bell.wav", DrumRole::ride},
        {"RD.wav", DrumRole::ride},
        {"CR.wav", DrumRole::crash},
        {"Crash-Ride.wav", DrumRole::ride},
        {"Kick", DrumRole::kick},
        {"kick.final.wav", DrumRole::kick}, // only the last extension goes
        {"Bell.wav", none},
        {"China.wav", none},
        {"Splash.wav", none},
        {"", none},
        {"Snares.wav", none},
        {"Kicks.wav", none},
        {"Kick.Snare", DrumRole::kick},
        {"Kïck.wav", none},
    };
    // The names are UTF-8 literals, which matters for the row with the accented letter.
    for (const auto& [name, role] : cases)
        EXPECT_EQ(SampleName::suggestedRole(QString::fromUtf8(name)), role) << name;
}
