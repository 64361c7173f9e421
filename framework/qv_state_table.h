// The state table behind QvSprite: named states, each a run of records (a header followed by one
// record per frame) in one growing array, an index from state name to header, and the clock that
// steps through the current state's frames. The sprite shows what the table says and runs the
// callbacks it hands back.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/core/ref.h"

namespace engine {
class SpriteFrame;
}

class QvSprite;
using SEL_QvSprite = void (engine::Ref::*)(QvSprite*);

// A callback method of any engine object taking the sprite: qv_sprite_selector(&Screen::on_frame).
template <class T>
SEL_QvSprite qv_sprite_selector(void (T::*method)(QvSprite*)) {
    return static_cast<SEL_QvSprite>(method);
}

class QvStateTable {
public:
    // The longest state name, without the terminator.
    static constexpr size_t kMaxStateName = 31;

    struct Callback {
        engine::RefPtr<engine::Ref> target;
        SEL_QvSprite selector = nullptr;
        explicit operator bool() const { return target && selector; }
    };

    QvStateTable();
    ~QvStateTable();
    QvStateTable(const QvStateTable&) = delete;
    QvStateTable& operator=(const QvStateTable&) = delete;

    // Appends a frame to `state`; ends the program on an over-long name or on frames added to
    // states out of order. The first state added becomes the current one.
    void add(const char* state, engine::SpriteFrame* frame, float delay, Callback callback);
    // Selects a state and restarts it; false (nothing changes) for a name not in the index.
    bool select(const char* name);
    // The wrap-around callback of a state, replacing an earlier one; unknown names are ignored.
    void setWrapCallback(const char* name, Callback callback);

    // Advances the clock by dt; at most one frame step. True when another frame is to be shown;
    // `run` is then the callback due, if any.
    bool update(float dt, Callback& run);

    engine::SpriteFrame* currentFrame() const;
    bool hasState() const { return !currentName_.empty(); }
    const std::string& currentName() const { return currentName_; }
    int frameIndex() const { return frameIndex_; }
    int frameCount(const char* name) const;  // null: the current state
    int recordCount() const { return count_; }
    int capacity() const { return capacity_; }
    float elapsed() const { return elapsed_; }
    bool mirror() const { return mirror_; }

    // Every frame of every state, states in name order: the state, the frame, its own delay and
    // its frame callback (what a copy of the sprite is built from).
    struct FrameCopy {
        std::string state;
        engine::SpriteFrame* frame;
        float delay;
        Callback callback;
    };
    std::vector<FrameCopy> frames() const;

private:
    struct Record {
        engine::RefPtr<engine::SpriteFrame> frame;
        int number = -1;
        int count = 0;
        float endTime = 0;
        int alias = 0;
        char stateName[kMaxStateName + 1] = {};
        Callback callback;
    };
    static void checkName(const char* name);
    const Record& at(int i) const { return table_[static_cast<size_t>(i)]; }
    Record& at(int i) { return table_[static_cast<size_t>(i)]; }

    std::vector<Record> table_;
    std::map<std::string, int> index_;
    int count_ = 1;  // record 0 is never used
    int capacity_ = 32;
    int current_ = 0;
    int frameIndex_ = 0;
    int adding_ = 0;
    std::string lastState_;
    float elapsed_ = 0;
    std::string currentName_;
    bool mirror_ = false;
};
