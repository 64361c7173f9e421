/*
 * Drives the engine's shared sound player through cached effects, looping music, a driver that
 * can't open and an opening in the background, with WAV files written as the tests run. All tests
 * work on the same SoundEngine, so each shuts it down before ending and the next one meets a
 * closed device and an empty effect cache. The first and third tests need an audio driver that
 * opens, while the second names an unknown one and then restores the setting.
 */
#include "platform/engine/audio/sound.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/platform/engine/picture_fixtures.h"

namespace {

// A 0.5 s mono 16-bit tone as a WAV file.
std::string write_tone(const std::string& name) {
    const int rate = 22050, samples = rate / 2;
    std::string wav;
    // Writes the low byte first, as RIFF demands, whatever the byte order of the machine.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav += static_cast<char>(v >> (8 * i));
    };
    auto u16 = [&](uint16_t v) { wav += static_cast<char>(v), wav += static_cast<char>(v >> 8); };
    wav += "RIFF";
    // Counts the bytes after this field: 36 of header and 22050 of samples, 22086 in all.
    u32(36 + samples * 2);
    wav += "WAVEfmt ";
    // Format chunk of 16 bytes: PCM, one channel, 22050 samples and 44100 bytes a second, 2 bytes
    // a sample, 16 bits.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    wav += "data";
    u32(samples * 2);
    // The sign changes after 25 samples, so a wave takes 50 and the tone is 22050 / 50 = 441 Hz.
    for (int i = 0; i < samples; ++i) u16(static_cast<uint16_t>(((i / 25) % 2 ? 3000 : -3000)));
    const std::string path = fixtures::out_dir("sound") + "/" + name;
    fixtures::write_file(path, wav);
    return path;
}

TEST(Sound, EffectsAreCachedAndMusicPausesAndResumes) {
    engine::SoundEngine& sound = engine::SoundEngine::shared();
    ASSERT_TRUE(sound.available()) << "the dummy audio driver opens";
    const std::string tone = write_tone("tone.wav");
    EXPECT_GE(sound.play_effect(tone), 0);
    EXPECT_GE(sound.play_effect(tone), 0);
    EXPECT_EQ(sound.cached_effects(), 1u) << "one load per file name";
    sound.stop_all_effects();
    // A file that can't be loaded gives -1 and must leave no entry in the cache.
    EXPECT_EQ(sound.play_effect(fixtures::out_dir("sound") + "/missing.wav"), -1);
    EXPECT_EQ(sound.cached_effects(), 1u);

    EXPECT_FALSE(sound.is_music_playing());
    ASSERT_TRUE(sound.play_music(write_tone("music.wav"), true));
    EXPECT_TRUE(sound.is_music_playing());
    sound.pause_music();
    EXPECT_FALSE(sound.is_music_playing());
    sound.resume_music();
    EXPECT_TRUE(sound.is_music_playing());
    sound.stop_music();
    EXPECT_FALSE(sound.is_music_playing());

    sound.shutdown();
    EXPECT_EQ(sound.cached_effects(), 0u);
}

TEST(Sound, WithoutADeviceEverythingIsSilentAndSafe) {
    engine::SoundEngine& sound = engine::SoundEngine::shared();
    sound.shutdown();
    const char* old = SDL_getenv("SDL_AUDIODRIVER");
    // Copied before setenv, which may invalidate the storage old points to.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(sound.available());
    EXPECT_EQ(sound.play_effect(write_tone("silent.wav")), -1);
    EXPECT_FALSE(sound.play_music(write_tone("silent2.wav")));
    sound.pause_music();
    sound.resume_music();
    sound.stop_all_effects();
    EXPECT_FALSE(sound.is_music_playing());
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    sound.shutdown();
    EXPECT_TRUE(sound.available()) << "a later start tries the device again";
    sound.shutdown();
}

}  // namespace

namespace {

// Music asked for while the device opens on its worker starts once it is open, paused if a
// pause came meanwhile; shutting down in the middle of the opening waits for the worker.
TEST(Sound, OpeningInTheBackgroundKeepsTheMusicAskedFor) {
    engine::SoundEngine& sound = engine::SoundEngine::shared();
    const std::string music = write_tone("background.wav");
    for (bool paused : {false, true}) {
        sound.shutdown();
        sound.open_in_background();
        EXPECT_TRUE(sound.play_music(music, true));
        if (paused) sound.pause_music();
        EXPECT_EQ(sound.is_music_playing(), !paused) << "while opening";
        // Gives up after 500 rounds of 2 ms, about a second, so a device that never opens fails
        // the assertion below instead of hanging the test.
        for (int i = 0; i < 500 && !sound.available(); ++i) {
            sound.update();
            SDL_Delay(2);
        }
        ASSERT_TRUE(sound.available()) << "the dummy audio driver opens";
        // The loop ends as soon as the device is open, possibly without an update after that, so
        // one is made here before the state is checked.
        sound.update();
        EXPECT_EQ(sound.is_music_playing(), !paused) << "once open";
        if (paused) {
            sound.resume_music();
            EXPECT_TRUE(sound.is_music_playing());
        }
    }
    sound.shutdown();
    sound.open_in_background();
    sound.shutdown();  // no worker left behind, nothing played
    EXPECT_FALSE(sound.is_music_playing());
}

}  // namespace
