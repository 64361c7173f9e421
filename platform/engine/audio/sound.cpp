#include "platform/engine/audio/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include "platform/engine/core/log.h"
#include "platform/engine/render/texture.h"

namespace engine {

SoundEngine& SoundEngine::shared() {
    static SoundEngine sound;
    return sound;
}

SoundEngine::~SoundEngine() {
    shutdown();
}

namespace {

#if !defined(__EMSCRIPTEN__)
// ALSA's library writes its own lines to the standard error while SDL probes it (a page of
// them on a machine without a sound card), beside the one warning below that says it all.
// SDL loads the library at run time, so its error handler is set through the same library,
// loaded here first; without ALSA there is nothing to silence. At the debug level its lines
// come through.
void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa() {
    if (log_level() <= LogLevel::Debug) return;
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignore_alsa_message);
    // The library stays loaded: SDL uses it, and the handler must outlive the probe.
}
#else
void silence_alsa() {}
#endif

}  // namespace

bool SoundEngine::open_device() {
    silence_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log_warning("sound: no audio device (%s); the game runs silent", SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        engine::log_warning("sound: no audio device (%s); the game runs silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool SoundEngine::open() {
    if (state_ == State::Opening) finish_opening(false);
    if (state_ == State::Open) return true;
    if (state_ == State::Failed || state_ == State::Opening) return false;
    if (!open_device()) {
        state_ = State::Failed;
        return false;
    }
    Mix_AllocateChannels(16);
    state_ = State::Open;
    return true;
}

void SoundEngine::open_in_background() {
    if (state_ != State::Closed) return;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser page has no threads; its audio opens at once there (and plays from the first
    // touch on).
    open();
    return;
#endif
    state_ = State::Opening;
    opened_ = 0;
    opener_ = std::thread([this] {
        opened_ = open_device() ? 1 : -1;
        SDL_TLSCleanup();  // SDL's per-thread data (its error text) goes with the thread
    });
}

void SoundEngine::update() {
    if (state_ == State::Opening) finish_opening(false);
}

void SoundEngine::finish_opening(bool wait) {
    if (state_ != State::Opening || (!wait && opened_ == 0)) return;
    opener_.join();
    state_ = opened_ == 1 ? State::Open : State::Failed;
    if (state_ != State::Open) {
        pending_music_.clear();
        return;
    }
    Mix_AllocateChannels(16);
    if (!pending_music_.empty()) {
        const std::string name = std::move(pending_music_);
        pending_music_.clear();
        if (play_music(name, pending_loop_) && pending_paused_) pause_music();
    }
}

bool SoundEngine::available() {
    return open();
}

Mix_Chunk* SoundEngine::effect(const std::string& name) {
    auto it = effects_.find(name);
    if (it != effects_.end()) return it->second;
    const std::string path = resolve_resource_path(name);
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* chunk = file ? Mix_LoadWAV_RW(file, 1) : nullptr;
    if (!chunk) {
        if (!reported_[name])
            engine::log_warning("sound: %s: %s", path.c_str(),
                                file ? Mix_GetError() : "cannot open file");
        reported_[name] = true;
        return nullptr;
    }
    effects_.emplace(name, chunk);
    return chunk;
}

int SoundEngine::play_effect(const std::string& name) {
    if (!open()) return -1;
    Mix_Chunk* chunk = effect(name);
    return chunk ? Mix_PlayChannel(-1, chunk, 0) : -1;
}

bool SoundEngine::preload_effect(const std::string& name) {
    return open() && effect(name);
}

void SoundEngine::unload_effect(const std::string& name) {
    auto it = effects_.find(name);
    if (it == effects_.end()) return;
    // A chunk must not be freed while a channel plays it.
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
        if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
    Mix_FreeChunk(it->second);
    effects_.erase(it);
}

void SoundEngine::stop_all_effects() {
    if (state_ == State::Open) Mix_HaltChannel(-1);
}

bool SoundEngine::play_music(const std::string& name, bool loop) {
    if (state_ == State::Opening) finish_opening(false);
    if (state_ == State::Opening) {
        pending_music_ = name;
        pending_loop_ = loop;
        pending_paused_ = false;
        return true;
    }
    if (!open()) return false;
    stop_music();
    const std::string path = resolve_resource_path(name);
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        engine::log_warning("sound: %s: %s", path.c_str(), Mix_GetError());
        return false;
    }
    music_paused_ = false;
    return Mix_PlayMusic(music_, loop ? -1 : 1) == 0;
}

void SoundEngine::stop_music() {
    pending_music_.clear();
    if (state_ != State::Open) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    music_paused_ = false;
}

void SoundEngine::pause_music() {
    pending_paused_ = true;
    if (state_ != State::Open || !music_) return;
    Mix_PauseMusic();
    music_paused_ = true;
}

void SoundEngine::resume_music() {
    pending_paused_ = false;
    if (state_ != State::Open || !music_) return;
    Mix_ResumeMusic();
    music_paused_ = false;
}

bool SoundEngine::is_music_playing() const {
    if (state_ == State::Opening) return !pending_music_.empty() && !pending_paused_;
    return state_ == State::Open && music_ && Mix_PlayingMusic() && !music_paused_;
}

void SoundEngine::shutdown() {
    finish_opening(true);
    pending_music_.clear();
    if (state_ == State::Open) {
        Mix_HaltChannel(-1);
        stop_music();
        for (auto& [name, chunk] : effects_) Mix_FreeChunk(chunk);
        effects_.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    reported_.clear();
    state_ = State::Closed;
}

}  // namespace engine
