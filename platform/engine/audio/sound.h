// Sound effects and music through SDL2_mixer. Effects are loaded once per file name and kept;
// music streams from its file. The audio device opens on first use; without one the game runs
// silent after a single log line, and every call here is then a harmless no-op.
#pragma once

#include <atomic>
#include <string>
#include <thread>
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

    // Starts opening the device on a worker thread, so that a machine whose audio probe is
    // slow (one without a sound card takes a tenth of a second) shows its first frame without
    // waiting for it. Until the device is open, the music asked for is remembered and starts
    // then; effects asked for meanwhile are not played.
    void open_in_background();
    // Finishes a background opening once the worker is done; call it once a frame.
    void update();
    // Stops everything, frees the effects and closes the device; a later call opens it again.
    void shutdown();

private:
    SoundEngine() = default;
    ~SoundEngine();
    bool open();
    Mix_Chunk* effect(const std::string& name);

    static bool open_device();
    void finish_opening(bool wait);

    enum class State { Closed, Opening, Open, Failed } state_ = State::Closed;
    std::thread opener_;
    std::atomic<int> opened_{0};  // 0 while the worker runs, 1 open, -1 failed
    std::string pending_music_;
    bool pending_loop_ = true;
    bool pending_paused_ = false;
    std::unordered_map<std::string, Mix_Chunk*> effects_;
    std::unordered_map<std::string, bool> reported_;  // files whose failure was logged
    Mix_Music* music_ = nullptr;
    bool music_paused_ = false;
};

}  // namespace engine
