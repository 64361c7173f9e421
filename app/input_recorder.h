// --record FILE: writes the run's input as an input script, so that --script FILE plays the
// same run again. The settings the run started with come first (the seed on the first line),
// then every touch, key, controller button, window size and trip to the background, at the
// frame it reached the game. Lines are flushed as they are written: a run that crashes leaves
// a recording of everything up to the crash.
#pragma once

#include <cstdio>
#include <string>

#include "app/input_script.h"
#include "platform/engine/scene/director.h"

namespace app {

class InputRecorder : public engine::InputObserver {
public:
    InputRecorder() = default;
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Creates (or empties) `path`; false with `error` when it cannot be written.
    bool open(const std::string& path, std::string& error);
    // The settings lines; call once, before the first event.
    void write_setup(const ScriptSetup& setup);
    // The frame the events that arrive from now on belong to.
    void set_frame(int frame) { frame_ = frame; }

    void touch(Phase phase, int id, engine::Vec2f design) override;
    void key(engine::Key key, bool down) override;
    void back_key() override;
    void frame_resized(int width, int height) override;
    void background(bool entering) override;

    // Ends the recording with `quit` on the last frame the run drew; false (and a message on
    // stderr) when any line could not be written.
    bool finish(int frames_drawn);

private:
    void line(const std::string& text);
    std::string at() const;

    std::FILE* file_ = nullptr;
    std::string path_;
    int frame_ = 0;
    int last_frame_ = 0;  // the latest frame written
    bool failed_ = false;
};

}  // namespace app
