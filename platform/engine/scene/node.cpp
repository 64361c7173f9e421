/*
 * Implements the scene-graph node: pooled memory, transforms, the child list, enter and exit,
 * scheduling, actions and drawing. Children are kept sorted by z, and the draw walk relies on that
 * to put negative ones behind their parent. The running flag ties the parts together: a child
 * added to a running node is entered at once, and work handed to the Director's scheduler or
 * action manager starts paused while the node is not running. Two sticky flags record whether a
 * node ever used those services, so that pausing, clean-up and destruction skip them otherwise.
 */
#include "platform/engine/scene/node.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/engine/render/draw_list.h"
#include "platform/engine/scene/actions.h"
#include "platform/engine/scene/director.h"

namespace engine {

// --- memory: a free list per 32-byte size class, so rebuilding nodes every frame does not go
// to the system allocator. Under AddressSanitizer nodes use plain new/delete, so that use after
// free is still caught.
namespace {
#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature. That test is nested
// because a compiler without __has_feature could not parse the call on the same line.
constexpr bool kPoolNodes = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolNodes = false;
#else
constexpr bool kPoolNodes = true;
#endif
#else
constexpr bool kPoolNodes = true;
#endif

constexpr size_t kClassBytes = 32;
constexpr size_t kClasses = 32;  // nodes up to 1 KiB are pooled

// Laid over the first bytes of a freed node, so the list needs no memory of its own.
struct FreeBlock {
    FreeBlock* next;
};

// One list head per class, returned by reference so that callers can push and pop. Nothing locks
// here, so nodes must be made and freed on one thread.
FreeBlock*& free_list(size_t cls) {
    static FreeBlock* lists[kClasses] = {};
    return lists[cls];
}
}  // namespace

// Rounds the size up to a class: 100 bytes give (100 + 31) / 32 = 4, a 128-byte block. The largest
// pooled class is 31, or 992 bytes; anything above goes to the system allocator.
void* Node::operator new(size_t size) {
    const size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (!kPoolNodes || cls >= kClasses) return ::operator new(size);
    FreeBlock*& head = free_list(cls);
    if (head) {
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
    // Allocates the full class size, not `size`, because the block may later serve a larger node
    // of the same class.
    return ::operator new(cls* kClassBytes);
}

// The destructor is virtual, so `size` is that of the object's real class and leads to the same
// class number as in operator new. The two computations must stay identical. Pooled blocks are
// kept for reuse and not handed back to the system.
void Node::operator delete(void* memory, size_t size) {
    if (!memory) return;
    const size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (!kPoolNodes || cls >= kClasses) {
        ::operator delete(memory);
        return;
    }
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = free_list(cls);
    free_list(cls) = block;
}

Node* Node::create() {
    return make_autoreleased<Node>();
}

Node::Node() = default;

Node::~Node() {
    // A child retained elsewhere outlives this node, so its parent pointer is cleared before the
    // list lets go of it.
    for (Node* child : children_) child->parent_ = nullptr;
    children_.clear();
    Director& director = Director::shared();
    // Scheduled callbacks hold a plain pointer to the node, so they have to be gone before its
    // memory is reused.
    if (uses_scheduler_ && director.scheduler()) director.scheduler()->unschedule_all(this);
    if (uses_actions_ && director.action_manager())
        director.action_manager()->remove_all_actions_from_target(this);
}

// --- transform ---------------------------------------------------------------------------

void Node::set_position(Vec2f position) {
    position_ = position;
}
void Node::set_anchor_point(Vec2f anchor) {
    anchor_ = anchor;
}
Vec2f Node::anchor_point_in_points() const {
    const Vec2f a = anchor_point();
    return {a.x * content_size_.x, a.y * content_size_.y};
}
void Node::set_ignore_anchor_point_for_position(bool ignore) {
    ignore_anchor_ = ignore;
}
void Node::set_content_size(Vec2f size) {
    content_size_ = size;
}
void Node::set_scale(float sx, float sy) {
    scale_x_ = sx;
    scale_y_ = sy;
}
// Sine and cosine are worked out here once, so that building the transform on every visit needs no
// trigonometry.
void Node::set_rotation(float degrees) {
    rotation_ = degrees;
    const double r = degrees * (3.14159265358979323846 / 180.0);
    rot_cos_ = static_cast<float>(std::cos(r));
    rot_sin_ = static_cast<float>(std::sin(r));
}

// Example: position (100, 50), size 40 x 20 and anchor (0.5, 0.5) give the pivot (20, 10).
// Unrotated at scale 1, the origin lands at (80, 40). Rotated by 90 degrees, a = 0, b = -1, c = 1,
// d = 0, and it lands at (90, 70); the pivot stays at (100, 50) both times.
Affine Node::node_to_parent_transform() const {
    // position * rotation (clockwise) * scale * (-anchor); an ignored anchor leaves the origin
    // at the position and pivots about it.
    Affine t;
    t.a = rot_cos_ * scale_x_;
    t.b = -rot_sin_ * scale_x_;
    t.c = rot_sin_ * scale_y_;
    t.d = rot_cos_ * scale_y_;
    Vec2f pivot{};
    if (!ignore_anchor_) pivot = anchor_point_in_points();
    t.tx = position_.x - (t.a * pivot.x + t.c * pivot.y);
    t.ty = position_.y - (t.b * pivot.x + t.d * pivot.y);
    return t;
}

// Climbs to the root, applying each ancestor's transform after what has been gathered so far.
// Nothing is cached, so the cost grows with the depth of the node.
Affine Node::node_to_world_transform() const {
    Affine t = node_to_parent_transform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->node_to_parent_transform().then_after(t);
    return t;
}

Vec2f Node::convert_to_node_space(Vec2f world) const {
    return world_to_node_transform().apply(world);
}
Vec2f Node::convert_to_world_space(Vec2f local) const {
    return node_to_world_transform().apply(local);
}

Rectf Node::bounding_box() const {
    return transform_rect(node_to_parent_transform(), {0, 0, content_size_.x, content_size_.y});
}

// --- tree --------------------------------------------------------------------------------

void Node::insert_child(Node* child, int z) {
    child->z_order_ = z;
    // upper_bound finds the place after the last equal z, which keeps ties in order of addition:
    // inserting 0 into 0, 0, 5 gives index 2.
    auto at = std::upper_bound(children_.begin(), children_.end(), z,
                               [](int zz, const Node* n) { return zz < n->z_order_; });
    children_.emplace(at, child);
}

void Node::add_child(Node* child) {
    // Keeps the z the child already has, which is 0 unless an earlier add or reorder set it.
    if (child) add_child(child, child->z_order_, child->tag_);
}
void Node::add_child(Node* child, int z) {
    if (child) add_child(child, z, child->tag_);
}
void Node::add_child(Node* child, int z, int tag) {
    // A child belongs to one parent; adding it twice (or to itself) is refused.
    if (!child || child == this || child->parent_) return;
    // Room for four at the first child saves the small reallocations as the list starts to grow.
    if (children_.capacity() == 0) children_.reserve(4);
    child->tag_ = tag;
    child->parent_ = this;
    insert_child(child, z);
    // The child is already linked and in the list here, so its on_enter can use its parent. Under
    // a node that is not running, it waits for that node's own on_enter.
    if (running_) {
        child->on_enter();
        child->on_enter_transition_did_finish();
    }
}

Node* Node::child_by_tag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

// Exit notifications and clean-up run while the child is still linked, so overrides can reach the
// parent; only then is it taken out. `index` must be valid on entry.
void Node::detach_child(size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index];  // let go of last, after the list has changed
    if (child->running_) {
        child->on_exit_transition_did_start();
        child->on_exit();
    }
    if (cleanup) child->cleanup();
    // The notifications may have changed the list: look again unless it is still in place.
    if (index < children_.size() && children_[index] == child) {
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
        auto it = std::find(children_.begin(), children_.end(), child);
        if (it != children_.end()) children_.erase(it);
    }
    child->parent_ = nullptr;
}

void Node::remove_child(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    // A node that is not a direct child is left alone.
    if (it != children_.end()) detach_child(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::remove_child_by_tag(int tag, bool cleanup) {
    remove_child(child_by_tag(tag), cleanup);
}

void Node::remove_all_children(bool cleanup) {
    while (!children_.empty()) detach_child(children_.size() - 1, cleanup);
}

void Node::remove_from_parent(bool cleanup) {
    if (parent_) parent_->remove_child(this, cleanup);
}

// Moves the child without exit or enter calls, so its schedules and actions go on undisturbed. It
// goes behind others of equal z even if z is unchanged: reordering A to 0 in A, B, C, all at 0,
// gives B, C, A.
void Node::reorder_child(Node* child, int z) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Holds the child's reference while it is out of the list; erasing could otherwise destroy it.
    RefPtr<Node> keep = std::move(*it);
    children_.erase(it);
    insert_child(child, z);
}

// --- notifications -----------------------------------------------------------------------

void Node::on_enter() {
    // Set before anything else, so that whatever an override or child schedules on this node from
    // here on starts unpaused.
    running_ = true;
    resume_schedulers_and_actions();
    // Index loop: a child's on_enter may add children.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->on_enter();
}

void Node::on_enter_transition_did_finish() {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->on_enter_transition_did_finish();
}

void Node::on_exit_transition_did_start() {
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->on_exit_transition_did_start();
}

void Node::on_exit() {
    pause_schedulers_and_actions();
    running_ = false;
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->on_exit();
}

// Works through the whole subtree, running or not. The children stay attached and can schedule
// again afterwards.
void Node::cleanup() {
    stop_all_actions();
    unschedule_all();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->cleanup();
}

// --- scheduling --------------------------------------------------------------------------

void Node::update(float) {}

void Node::schedule_update(int priority) {
    Scheduler* s = Director::shared().scheduler();
    if (!s) return;
    uses_scheduler_ = true;
    // The callback holds a plain `this` and does not keep the node alive; the destructor's
    // unschedule relies on the flag set above.
    s->schedule_update(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unschedule_update() {
    if (Scheduler* s = Director::shared().scheduler()) s->unschedule_update(this);
}

void Node::schedule(const std::string& key, ScheduleCallback callback, float interval,
                    unsigned repeat, float delay) {
    Scheduler* s = Director::shared().scheduler();
    if (!s) return;
    uses_scheduler_ = true;
    s->schedule(this, key, interval, repeat, delay, !running_, std::move(callback));
}

void Node::schedule_once(const std::string& key, ScheduleCallback callback, float delay) {
    // Zero interval and zero repeats: one call after `delay`.
    schedule(key, std::move(callback), 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    if (Scheduler* s = Director::shared().scheduler()) s->unschedule(this, key);
}

bool Node::is_scheduled(const std::string& key) const {
    Scheduler* s = Director::shared().scheduler();
    return s && s->is_scheduled(this, key);
}

void Node::unschedule_all() {
    // Spares the scheduler a search when clean-up reaches a node that never scheduled anything.
    if (!uses_scheduler_) return;
    if (Scheduler* s = Director::shared().scheduler()) s->unschedule_all(this);
}

// --- actions -----------------------------------------------------------------------------

Action* Node::run_action(Action* action) {
    ActionManager* m = Director::shared().action_manager();
    // The action comes back even when there is no manager to run it, so a returned pointer does
    // not prove that it started.
    if (!action || !m) return action;
    uses_actions_ = true;
    m->add_action(action, this, !running_);
    return action;
}

void Node::stop_all_actions() {
    if (!uses_actions_) return;
    if (ActionManager* m = Director::shared().action_manager())
        m->remove_all_actions_from_target(this);
}

void Node::stop_action(Action* action) {
    // The manager gets only the action, not this node, so the flag is not consulted.
    if (ActionManager* m = Director::shared().action_manager()) m->remove_action(action);
}

void Node::stop_action_by_tag(int tag) {
    if (!uses_actions_) return;
    if (ActionManager* m = Director::shared().action_manager()) m->remove_action_by_tag(tag, this);
}

Action* Node::action_by_tag(int tag) const {
    ActionManager* m = Director::shared().action_manager();
    return uses_actions_ && m ? m->action_by_tag(tag, this) : nullptr;
}

size_t Node::running_action_count() const {
    ActionManager* m = Director::shared().action_manager();
    return uses_actions_ && m ? m->running_action_count(this) : 0;
}

void Node::pause_schedulers_and_actions() {
    Director& d = Director::shared();
    if (uses_scheduler_ && d.scheduler()) d.scheduler()->pause_target(this);
    if (uses_actions_ && d.action_manager()) d.action_manager()->pause_target(this);
}

void Node::resume_schedulers_and_actions() {
    Director& d = Director::shared();
    if (uses_scheduler_ && d.scheduler()) d.scheduler()->resume_target(this);
    if (uses_actions_ && d.action_manager()) d.action_manager()->resume_target(this);
}

// --- drawing -----------------------------------------------------------------------------

void Node::update_displayed(const Node* parent) {
    if (parent && parent->cascade_opacity_)
        displayed_opacity_ = static_cast<uint8_t>(opacity() * parent->displayed_opacity_ / 255);
    else
        displayed_opacity_ = opacity();
    const Color3b own = color();
    if (parent && parent->cascade_color_) {
        const Color3b p = parent->displayed_color_;
        displayed_color_ = {static_cast<uint8_t>(own.r * p.r / 255),
                            static_cast<uint8_t>(own.g * p.g / 255),
                            static_cast<uint8_t>(own.b * p.b / 255)};
    } else {
        displayed_color_ = own;
    }
}

// One pass over half of the children. The negative pass stops at the first z of 0 or more; the
// other skips the negatives and draws the rest.
void Node::visit_children(DrawList& list, const Affine& world, bool negative) {
    // Children are sorted by z: the negative ones come first.
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* child = children_[i];
        if (child->z_order_ < 0) {
            if (negative) child->visit(list, world);
        } else if (!negative) {
            child->visit(list, world);
        } else {
            break;
        }
    }
}

void Node::visit(DrawList& list, const Affine& parent_world) {
    // A hidden node hides its whole subtree, and the displayed colour and opacity below it keep
    // their last values.
    if (!visible_) return;
    update_displayed(parent_);
    const Affine world = parent_world.then_after(node_to_parent_transform());
    // Looking at the first child is enough, as the list is sorted.
    const bool has_negative = !children_.empty() && children_.front()->z_order_ < 0;
    if (has_negative) visit_children(list, world, true);
    draw(list, world);
    visit_children(list, world, false);
}

void Node::draw(DrawList&, const Affine&) {}

}  // namespace engine
