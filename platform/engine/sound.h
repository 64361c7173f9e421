// Sound effects and music through SDL2_mixer. Effects are loaded once per file name and kept;
// music streams from its file. The audio device opens on first use; without one the game runs
// silent after a single log line, and every call here is then a harmless no-op.
#pragma once

#include <string>
#include <unordered_map>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SoundEngine {
public:
    static SoundEngine& shared();

    // Plays an effect once; the name is a resource name ("sound/change.wav"). Returns the mixer
    // channel, or -1 when nothing plays (no device, unreadable file: logged once per file).
    int play_effect(const std::string& name);
    bool preload_effect(const std::string& name);
    void unload_effect(const std::string& name);
    void stop_all_effects();
    size_t cached_effects() const { return effects_.size(); }

    bool play_music(const std::string& name, bool loop = true);
    void stop_music();
    void pause_music();
    void resume_music();
    // True while music plays and is not paused.
    bool is_music_playing() const;

    // Whether a device is open (opens it when not tried yet).
    bool available();
    // Stops everything, frees the effects and closes the device; a later call opens it again.
    void shutdown();

private:
    SoundEngine() = default;
    ~SoundEngine();
    bool open();
    Mix_Chunk* effect(const std::string& name);

    enum class State { Closed, Open, Failed } state_ = State::Closed;
    std::unordered_map<std::string, Mix_Chunk*> effects_;
    std::unordered_map<std::string, bool> reported_;  // files whose failure was logged
    Mix_Music* music_ = nullptr;
    bool music_paused_ = false;
};

}  // namespace engine
