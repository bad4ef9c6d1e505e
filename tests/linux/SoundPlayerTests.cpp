/*
 * Checks the sound player from outside, by listing the playback streams of a running audio server
 * with pactl and finding each sound by its event id. The player handles its requests on a worker
 * thread, so the tests poll until a stream appears. The two SoundNames tests need no server: they
 * check the name table, the volume conversion and what happens when the sound library cannot be
 * loaded.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../core/fakes/RecordingSystemLog.h"
#include "TestSupport.h"
#include "platform/linux/audio/CanberraSoundPlayer.h"

using namespace davezor;
using namespace davezor::test;

namespace {

struct Stream {
    int index = -1;
    std::string eventId;
    std::string application;
    std::string volumeDb;  // of the first channel, as the server shows it ("-4.44 dB")
};

// The playback streams on the audio server right now.
std::vector<Stream> playbackStreams() {
    const auto r =
        run(QStringLiteral("pactl"), {QStringLiteral("-f"), QStringLiteral("json"),
                                      QStringLiteral("list"), QStringLiteral("sink-inputs")});
    std::vector<Stream> out;
    // A failed call reads as no streams, so a test waiting for a stream goes on polling.
    if (r.status != 0) return out;
    // With exceptions turned off, malformed output gives a discarded value, which is not an array
    // and so also ends as an empty list.
    const auto j = nlohmann::json::parse(r.out, nullptr, false);
    if (!j.is_array()) return out;
    for (const auto& s : j) {
        Stream st;
        st.index = s.value("index", -1);
        const auto& props = s.value("properties", nlohmann::json::object());
        st.eventId = props.value("event.id", "");
        st.application = props.value("application.name", "");
        const auto& volume = s.value("volume", nlohmann::json::object());
        // The volume object has one entry per channel; the first is enough, and an empty object
        // leaves volumeDb empty.
        if (!volume.empty()) st.volumeDb = volume.begin()->value("db", "");
        out.push_back(st);
    }
    return out;
}

// Gives the first match or -1. The server numbers each stream anew, so a changed index means a new
// stream even under the same event id.
int indexOf(const std::vector<Stream>& streams, const std::string& eventId) {
    for (const auto& s : streams) {
        if (s.eventId == eventId) return s.index;
    }
    return -1;
}

// Needed beside indexOf, which would hide a second stream with the same event id.
std::size_t countOf(const std::vector<Stream>& streams, const std::string& eventId) {
    std::size_t n = 0;
    for (const auto& s : streams) n += s.eventId == eventId ? 1 : 0;
    return n;
}

class SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hasProgram("pactl") ||
            run(QStringLiteral("pactl"), {QStringLiteral("info")}).status != 0) {
            GTEST_SKIP()
                << "needs a PulseAudio server (PULSE_SERVER) and pactl; scripts/test starts one";
        }
        // Start from silence: nothing of an earlier test still sounding.
        spinUntil([] { return playbackStreams().empty(); }, 5000);
    }
};

TEST(SoundNames, EveryStoredNameHasItsOwnThemeSound) {
    std::vector<std::string_view> used;
    for (const auto name : SoundPlayer::systemSounds) {
        const auto sound = CanberraSoundPlayer::themeSound(name);
        ASSERT_TRUE(sound.has_value()) << name;
        EXPECT_EQ(std::count(used.begin(), used.end(), *sound), 0) << name;
        used.push_back(*sound);
    }
    // The stored name for silence has no sound, and names are matched with their case: "Glass" is
    // known, "glass" is not.
    EXPECT_FALSE(CanberraSoundPlayer::themeSound("无"));
    EXPECT_FALSE(CanberraSoundPlayer::themeSound("glass"));
    // 20 * log10(0.6) is about -4.437, and full volume gives log10(1) = 0.
    EXPECT_NEAR(CanberraSoundPlayer::decibels(0.6f), -4.437, 0.001);
    EXPECT_EQ(CanberraSoundPlayer::decibels(1.0f), 0.0);
}

TEST(SoundNames, WithoutTheLibrarySoundsAreSkippedAndTheLogHearsOnce) {
    // The log is declared outside this block because the player holds a pointer to it until its
    // worker has ended.
    RecordingSystemLog log;
    {
        CanberraSoundPlayer player(&log, "libdavezor-no-such-canberra.so.0");
        player.play("Glass", SoundPlayer::defaultVolume);
        player.play("Ping", SoundPlayer::defaultVolume);
    }  // the worker has run both requests once the player is gone
    const auto lines = log.lines();
    // Two requests but one line: the failed load is reported once, not per sound.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::warning);
    EXPECT_NE(lines[0].message.find("libdavezor-no-such-canberra.so.0"), std::string::npos)
        << lines[0].message;
}

TEST_F(SoundPlayerTest, PlaysANamedSoundAsAStreamAtTheGivenVolume) {
    CanberraSoundPlayer player;
    player.play("Glass", SoundPlayer::defaultVolume);
    std::vector<Stream> streams;
    ASSERT_TRUE(spinUntil([&] {
        // Kept outside the lambda so that the checks below look at the same list that met the
        // condition.
        streams = playbackStreams();
        return countOf(streams, "complete") == 1;
    }));
    for (const auto& s : streams) {
        if (s.eventId != "complete") continue;
        EXPECT_EQ(s.application, "Davezor");
        // The -4.437 dB that decibels(0.6f) gives, as the server rounds it.
        EXPECT_EQ(s.volumeDb, "-4.44 dB");
    }
}

TEST_F(SoundPlayerTest, SilentAndUnknownNamesPlayNothing) {
    CanberraSoundPlayer player;
    player.play("无", SoundPlayer::defaultVolume);
    player.play("", SoundPlayer::defaultVolume);
    player.play("NoSuchSound", SoundPlayer::defaultVolume);
    // Requests are handled in order: once this one sounds, the others had their turn.
    player.play("Ping", SoundPlayer::defaultVolume);
    std::vector<Stream> streams;
    ASSERT_TRUE(spinUntil([&] {
        streams = playbackStreams();
        return countOf(streams, "message-new-instant") == 1;
    }));
    // Ping's stream stands alone, which relies on SetUp having waited for silence.
    EXPECT_EQ(streams.size(), 1u);
}

TEST_F(SoundPlayerTest, PlayingANameAgainRestartsItInsteadOfOverlapping) {
    CanberraSoundPlayer player;
    player.play("Glass", SoundPlayer::defaultVolume);
    int first = -1;
    // Remembers the first stream's index; -1 means it has not appeared yet and polling goes on.
    ASSERT_TRUE(spinUntil([&] { return (first = indexOf(playbackStreams(), "complete")) >= 0; }));
    player.play("Glass", SoundPlayer::defaultVolume);
    player.play("Hero", SoundPlayer::defaultVolume);  // another name may overlap
    // The first copy is stopped and a new one starts; never two at once.
    std::size_t mostGlass = 0;
    int second = -1;
    // Each poll updates the highest number of Glass streams seen together. If the first stream had
    // index 7, a list still showing 7 keeps the loop going; it ends once Glass has another index
    // and Hero sounds beside it.
    ASSERT_TRUE(spinUntil([&] {
        const auto streams = playbackStreams();
        mostGlass = std::max(mostGlass, countOf(streams, "complete"));
        second = indexOf(streams, "complete");
        return second >= 0 && second != first && countOf(streams, "service-login") == 1;
    }));
    EXPECT_EQ(mostGlass, 1u);
}

}  // namespace
