// Intrusive reference counting for engine objects (nodes, pieces, boards, textures).
// A new object starts with one reference owned by its creator. autorelease() hands
// that reference to the pool, which releases it when the frame ends; a holder that
// keeps the object calls retain() and later release().
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) : refs_(1) {}  // a copy is a new object with its own count
    Ref& operator=(const Ref&) { return *this; }  // the count belongs to the object, not its value
    virtual ~Ref();

    void retain() { ++refs_; }
    void release();
    Ref* autorelease();
    int32_t reference_count() const { return refs_; }

private:
    int32_t refs_ = 1;
};

// Releases every object handed to it since the last drain; the director drains it at the
// end of each frame, tests drain it by hand.
class AutoreleasePool {
public:
    static AutoreleasePool& shared();
    void add(Ref* object) { objects_.push_back(object); }
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

// Creates an autoreleased object: the usual way to make nodes and other engine objects.
template <class T, class... Args>
T* make_autoreleased(Args&&... args) {
    T* object = new T(static_cast<Args&&>(args)...);
    object->autorelease();
    return object;
}

// Helpers for members that hold a retained reference.
template <class T>
void retain_assign(T*& slot, T* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

}  // namespace engine
