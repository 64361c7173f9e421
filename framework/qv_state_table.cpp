/*
 * Keeps animation states back to back in table_, where index_ maps a name to its header's position
 * and the state's frames follow directly. Frames go in through add, which selects the first state
 * by itself; after that update moves frameIndex_ on the clock and currentFrame reads the record it
 * points at. End times are running totals within a state, so one elapsed_ value can be compared
 * with any frame. Callbacks are handed back to the caller, not run here.
 */
#include "framework/qv_state_table.h"

#include <cstring>
#include <utility>

#include "framework/qv_report.h"
#include "framework/qv_texts.h"
#include "platform/engine/render/sprite_frame.h"

// The records are made as they are used, inside storage reserved for the table's capacity: a
// board repaint makes hundreds of sprites of one or eight states each, and building all 32
// records of every one of them up front was most of the repaint's cost.
QvStateTable::QvStateTable() = default;

QvStateTable::~QvStateTable() = default;

void QvStateTable::checkName(const char* name) {
    if (name && std::strlen(name) > kMaxStateName) {
        qv_report_gbk_fatal("", "%s", qv::text::kStateNameTooLong);
    }
}

void QvStateTable::add(const char* state_name, engine::SpriteFrame* frame, float delay,
                       Callback callback) {
    const std::string state = state_name ? state_name : "";
    if (delay <= 0) delay = 0.25f;
    checkName(state.c_str());
    // Room for a header and a frame record: a new state takes two at once.
    if (count_ + 1 >= capacity_) capacity_ *= 2;
    // Index count_ + 1 is the highest one this call can write. Growth happens before header and
    // rec are taken below, since a resize may move the records and leave those references
    // dangling.
    const size_t needed = static_cast<size_t>(count_) + 2;
    if (table_.size() < needed) {
        if (table_.capacity() < needed) table_.reserve(static_cast<size_t>(capacity_));
        table_.resize(needed);
    }
    const bool known = index_.count(state) != 0;
    // A state's frames must stay contiguous: after a, b, another frame for a would land on b's
    // header.
    if (!lastState_.empty() && lastState_ != state && known) {
        qv_report_gbk_fatal("", "%s", qv::text::kInterleavedStates);
    }
    if (!(known && lastState_ == state)) {
        adding_ = count_;
        at(adding_) = Record{};
        ++count_;
        index_[state] = adding_;
        lastState_ = state;
    }
    Record& header = at(adding_);
    Record& rec = at(adding_ + 1 + header.count);
    rec = Record{};
    rec.frame = frame;
    rec.number = header.count;
    header.endTime += delay;
    header.count += 1;
    // Every frame record carries the state's current total, so the earlier ones are rewritten too.
    for (int i = 1; i <= header.count; ++i) at(adding_ + i).count = header.count;
    // Delays of 0.25 and 0.5 give end times 0.25 and 0.75, and the header holds 0.75.
    rec.endTime = header.endTime;
    std::strncpy(rec.stateName, state.c_str(), kMaxStateName);
    rec.callback = std::move(callback);
    ++count_;
    if (currentName_.empty()) select(state.c_str());
}

bool QvStateTable::select(const char* name) {
    checkName(name);
    auto it = index_.find(name ? name : "");
    if (it == index_.end()) return false;
    current_ = it->second;
    frameIndex_ = 0;
    elapsed_ = 0;
    currentName_ = it->first;
    mirror_ = at(current_).alias != 0;
    return true;
}

void QvStateTable::setWrapCallback(const char* name, Callback callback) {
    auto it = index_.find(name ? name : "");
    if (it == index_.end()) return;
    Record& header = at(it->second);
    header.callback = std::move(callback);
}

bool QvStateTable::update(float dt, Callback& run) {
    run = Callback{};
    if (count_ <= 1 || currentName_.empty()) return false;
    elapsed_ += dt;
    const Record& header = at(current_);
    if (!(elapsed_ > at(current_ + 1 + frameIndex_).endTime)) return false;
    if (frameIndex_ + 1 < header.count) {
        ++frameIndex_;
        run = at(current_ + 1 + frameIndex_).callback;
    } else {
        // Only the state's length is taken off, so the overshoot counts towards the next round:
        // 0.80 in a 0.75 state restarts at 0.05.
        elapsed_ -= at(current_ + header.count).endTime;
        frameIndex_ = 0;
        // The first frame's own callback is due only on a wrap, and only when the state has no
        // usable wrap callback.
        run = header.callback ? header.callback : at(current_ + 1).callback;
    }
    return true;
}

engine::SpriteFrame* QvStateTable::currentFrame() const {
    if (currentName_.empty()) return nullptr;
    return at(current_ + 1 + frameIndex_).frame;
}

int QvStateTable::frameCount(const char* name) const {
    if (!name) return currentName_.empty() ? 0 : at(current_).count;
    auto it = index_.find(name);
    return it == index_.end() ? 0 : at(it->second).count;
}

std::vector<QvStateTable::FrameCopy> QvStateTable::frames() const {
    std::vector<FrameCopy> out;
    for (const auto& [name, header_at] : index_) {
        float previous = 0;
        for (int i = 1; i <= at(header_at).count; ++i) {
            const Record& rec = at(header_at + i);
            // Subtracting the previous end time turns the running total back into the frame's own
            // delay.
            out.push_back(FrameCopy{name, rec.frame, rec.endTime - previous, rec.callback});
            previous = rec.endTime;
        }
    }
    return out;
}
