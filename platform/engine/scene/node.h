// Nodes: the scene graph. A node has a transform (position, anchor, size, scale, rotation),
// colour and opacity, a z-order and a tag, and owns (retains) its children.
//
// Conventions the game relies on:
// - design points, y up; rotation in degrees, positive = clockwise on screen;
// - the anchor point (0..1 of the content size) is the pivot of scale and rotation and, unless
//   the node ignores it for positioning, the point that sits at `position`; layers and scenes
//   ignore it, so their position is their lower-left corner;
// - children draw in z order, ties in order of addition; negative z draws before the parent;
// - entering the running scene resumes a node's schedules and actions, leaving pauses them;
//   cleanup() (removal with clean-up) stops and unschedules them for good.
//
// Nodes are cheap to make and destroy (the play screen rebuilds hundreds each frame): their
// memory comes from a free list, and a node that never scheduled or ran anything costs the
// scheduler and action manager nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/geometry.h"
#include "platform/engine/core/ref.h"
#include "platform/engine/scene/scheduler.h"

namespace engine {

class Action;
class DrawList;

class Node : public Ref {
public:
    static Node* create();  // autoreleased
    Node();
    ~Node() override;

    static void* operator new(size_t size);
    static void operator delete(void* memory, size_t size);

    // --- transform -------------------------------------------------------------------------
    void set_position(Vec2f position);
    void set_position(float x, float y) { set_position(Vec2f{x, y}); }
    Vec2f position() const { return position_; }
    virtual void set_anchor_point(Vec2f anchor);
    virtual Vec2f anchor_point() const { return anchor_; }
    Vec2f anchor_point_in_points() const;
    void set_ignore_anchor_point_for_position(bool ignore);
    bool ignores_anchor_point_for_position() const { return ignore_anchor_; }
    virtual void set_content_size(Vec2f size);
    Vec2f content_size() const { return content_size_; }
    void set_scale(float scale) { set_scale(scale, scale); }
    void set_scale(float sx, float sy);
    void set_scale_x(float sx) { set_scale(sx, scale_y_); }
    void set_scale_y(float sy) { set_scale(scale_x_, sy); }
    float scale_x() const { return scale_x_; }
    float scale_y() const { return scale_y_; }
    float scale() const { return scale_x_; }  // meaningful when x and y agree
    void set_rotation(float degrees_clockwise);
    float rotation() const { return rotation_; }
    void set_visible(bool visible) { visible_ = visible; }
    bool is_visible() const { return visible_; }

    // --- colour ------------------------------------------------------------------------------
    // Multiplied into what the node draws. With cascading on, children also take this node's
    // displayed colour / opacity into theirs.
    virtual void set_color(Color3b color) { color_ = color; }
    virtual Color3b color() const { return color_; }
    virtual void set_opacity(uint8_t opacity) { opacity_ = opacity; }
    virtual uint8_t opacity() const { return opacity_; }
    void set_cascade_color(bool on) { cascade_color_ = on; }
    void set_cascade_opacity(bool on) { cascade_opacity_ = on; }
    bool cascades_color() const { return cascade_color_; }
    bool cascades_opacity() const { return cascade_opacity_; }
    // What is drawn: own values times the cascading parent's (updated by visit()).
    Color3b displayed_color() const { return displayed_color_; }
    uint8_t displayed_opacity() const { return displayed_opacity_; }

    // --- tree --------------------------------------------------------------------------------
    void add_child(Node* child);  // z 0, the child's own tag
    void add_child(Node* child, int z);
    void add_child(Node* child, int z, int tag);
    Node* child_by_tag(int tag) const;  // first match, direct children only
    // Removing with clean-up stops the child's actions and schedules for good.
    void remove_child(Node* child, bool cleanup = true);
    void remove_child_by_tag(int tag, bool cleanup = true);
    void remove_all_children(bool cleanup = true);
    void remove_from_parent(bool cleanup = true);
    void reorder_child(Node* child, int z);
    const std::vector<RefPtr<Node>>& children() const { return children_; }
    size_t child_count() const { return children_.size(); }
    Node* parent() const { return parent_; }
    int z_order() const { return z_order_; }
    void set_tag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    // Free-form pointer for the game's bookkeeping; not retained.
    void set_user_data(void* data) { user_data_ = data; }
    void* user_data() const { return user_data_; }

    // --- notifications -----------------------------------------------------------------------
    // Overrides call the base version. on_enter and on_exit recurse into the children.
    virtual void on_enter();
    virtual void on_enter_transition_did_finish();
    virtual void on_exit_transition_did_start();
    virtual void on_exit();
    // Stops actions and schedules of this node and its children.
    virtual void cleanup();
    bool is_running() const { return running_; }

    // --- space conversion --------------------------------------------------------------------
    Affine node_to_parent_transform() const;
    Affine node_to_world_transform() const;
    Affine world_to_node_transform() const { return node_to_world_transform().inverse(); }
    Vec2f convert_to_node_space(Vec2f world) const;
    Vec2f convert_to_world_space(Vec2f local) const;
    // The content rectangle in the parent's space (axis-aligned bounds after the transform).
    Rectf bounding_box() const;

    // --- scheduling --------------------------------------------------------------------------
    // Per-frame update(dt), lower priority first.
    void schedule_update(int priority = 0);
    void unschedule_update();
    virtual void update(float dt);
    // A callback under `key` every `interval` seconds (see scheduler.h for the timing).
    void schedule(const std::string& key, ScheduleCallback callback, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    // A member function as the selector: its address is the key.
    template <class T>
    void schedule(void (T::*method)(float), float interval = 0, unsigned repeat = kRepeatForever,
                  float delay = 0) {
        T* self = static_cast<T*>(this);
        schedule(
            method_key(method), [self, method](float dt) { (self->*method)(dt); }, interval, repeat,
            delay);
    }
    void schedule_once(const std::string& key, ScheduleCallback callback, float delay);
    template <class T>
    void schedule_once(void (T::*method)(float), float delay) {
        T* self = static_cast<T*>(this);
        schedule_once(
            method_key(method), [self, method](float dt) { (self->*method)(dt); }, delay);
    }
    void unschedule(const std::string& key);
    template <class T>
    void unschedule(void (T::*method)(float)) {
        unschedule(method_key(method));
    }
    bool is_scheduled(const std::string& key) const;
    void unschedule_all();

    // --- actions -----------------------------------------------------------------------------
    Action* run_action(Action* action);  // returns it
    void stop_all_actions();
    void stop_action(Action* action);
    void stop_action_by_tag(int tag);
    Action* action_by_tag(int tag) const;
    size_t running_action_count() const;

    // Pauses / resumes this node's schedules and actions (not its children's).
    void pause_schedulers_and_actions();
    void resume_schedulers_and_actions();

    // --- drawing -----------------------------------------------------------------------------
    // Draws the node and its children into the list: children with negative z first, then the
    // node itself (draw()), then the rest. `parent_world` is the parent's node-to-world transform.
    virtual void visit(DrawList& list, const Affine& parent_world);
    // Draws the node itself; `world` is its node-to-world transform. Nothing by default.
    virtual void draw(DrawList& list, const Affine& world);

    // Key under which a member function is scheduled.
    template <class M>
    static std::string method_key(M method) {
        std::string key("\x01method:", 8);
        key.append(reinterpret_cast<const char*>(&method), sizeof(method));
        return key;
    }

protected:
    // Recomputes the displayed colour and opacity from the parent (visit() does this).
    void update_displayed(const Node* parent);
    void visit_children(DrawList& list, const Affine& world, bool negative);

private:
    void insert_child(Node* child, int z);
    void detach_child(size_t index, bool cleanup);

    Vec2f position_;
    Vec2f anchor_;
    Vec2f content_size_;
    float scale_x_ = 1, scale_y_ = 1;
    float rotation_ = 0;
    float rot_cos_ = 1, rot_sin_ = 0;
    int z_order_ = 0;
    int tag_ = -1;
    bool visible_ = true;
    bool ignore_anchor_ = false;
    bool running_ = false;
    bool cascade_color_ = false;
    bool cascade_opacity_ = false;
    bool uses_scheduler_ = false;  // ever scheduled anything: unschedule on destruction
    bool uses_actions_ = false;    // ever ran an action
    uint8_t opacity_ = 255;
    uint8_t displayed_opacity_ = 255;
    Color3b color_;
    Color3b displayed_color_;
    Node* parent_ = nullptr;
    void* user_data_ = nullptr;
    std::vector<RefPtr<Node>> children_;  // sorted by z, ties in order of addition
};

inline constexpr int kNodeTagInvalid = -1;

}  // namespace engine
