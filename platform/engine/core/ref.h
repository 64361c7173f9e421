// Intrusive reference counting for engine objects (nodes, pieces, boards, textures).
// A new object starts with one reference owned by its creator. autorelease() hands
// that reference to the pool, which releases it when the frame ends; a holder that
// keeps the object holds it in a RefPtr, which retains and releases for it.
//
// Two kinds of factory, told apart by their verb: `create` hands back an autoreleased
// object (keep it beyond the frame by holding it in a RefPtr or adding it to a parent);
// `make` and `load` hand back a RefPtr that already owns the new object's one reference.
//
// These objects, their counts and the pool belong to the main thread: nothing here is
// safe to touch from another thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) : refs_(1) {}                 // a copy is a new object with its own count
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

// A retained reference: retains on copy and on taking a raw pointer, releases on destruction
// and on reassignment. Reads as the raw pointer it holds, so it can stand where one is expected.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : object_(object) {
        if (object_) object_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    template <class U>
    RefPtr(RefPtr<U>&& other) noexcept : object_(other.leak()) {}
    ~RefPtr() {
        if (object_) object_->release();
    }

    // Copy-and-swap: the new object is retained before the old one is released, so assigning
    // an object to the slot that holds its last reference keeps it alive.
    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    // Takes over a reference the caller already owns (a new object's first one) without
    // retaining again.
    static RefPtr adopt(T* object) {
        RefPtr p;
        p.object_ = object;
        return p;
    }
    // Gives up the reference without releasing it; the caller now owns it.
    T* leak() { return std::exchange(object_, nullptr); }
    void reset() { *this = RefPtr(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    operator T*() const { return object_; }

private:
    T* object_ = nullptr;
};

}  // namespace engine
