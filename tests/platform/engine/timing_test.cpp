// Scheduler and action timing, stepped headless with fixed frame times: the frame on which
// intervals, one-shot delays, sequences and repeats fire, and changes made from inside callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/scene/actions.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/scene/scheduler.h"
#include "tests/support/headless_run.h"

using namespace engine;
using test_support::HeadlessRun;

namespace {

// Frame numbers (1-based, counted by the test) on which something happened.
struct FrameLog {
    // Raised before the frame is stepped, so a callback in the first frame records 1.
    int frame = 0;
    std::vector<int> hits;
    void hit() { hits.push_back(frame); }
};

// Steps one frame at a time, because hit() reads the counter while the frame runs. A single
// run.step(frames) would record every firing under the same number.
void step_frames(HeadlessRun& run, FrameLog& log, int frames, float dt = 1.0f / 60) {
    for (int i = 0; i < frames; ++i) {
        ++log.frame;
        run.step(1, dt);
    }
}

// A running scene with one child node. The members are initialised in the order they are declared,
// so the run exists before the scene and node are created. The two pointers are plain and hold no
// reference of their own.
struct Fixture {
    HeadlessRun run;
    Scene* scene = Scene::create();
    Node* node = Node::create();
    Fixture() {
        scene->add_child(node);
        run.show(scene);
    }
};

}  // namespace

TEST(Timing, IntervalSelectorsFireWhenTheSumReachesTheIntervalThenRestart) {
    // One way of scheduling a selector and the frames, out of six, on which it must fire. The
    // repeat value counts the firings after the first, so 1 means two in all.
    struct Case {
        float interval, delay;
        unsigned repeat;
        float dt;
        std::vector<int> frames;
    };
    // Steps of 0.25 are exact in binary, so a sum reaches 0.5 without rounding error. With
    // interval 0.6 the sums are 0.25, 0.5 and 0.75, which fires on frame 3; carrying the extra
    // 0.15 over would bring the second firing forward from frame 6 to frame 5.
    const Case cases[] = {
        {0, 0, kRepeatForever, 0.25f, {1, 2, 3, 4, 5, 6}},   // every frame
        {0.5f, 0, kRepeatForever, 0.25f, {2, 4, 6}},         // sum reaches 0.5 on frame 2
        {0.6f, 0, kRepeatForever, 0.25f, {3, 6}},            // restarts from 0, not from 0.15
        {0.5f, 0, 1, 0.25f, {2, 4}},                         // first firing + one repeat
        {0.25f, 0.5f, kRepeatForever, 0.25f, {3, 4, 5, 6}},  // first after delay + interval
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " delay " << c.delay);
        // A fresh run for each case, so no selector or summed time carries over from the previous
        // one.
        Fixture f;
        FrameLog log;
        f.node->schedule(
            "sel", [&](float) { log.hit(); }, c.interval, c.repeat, c.delay);
        step_frames(f.run, log, 6, c.dt);
        EXPECT_EQ(log.hits, c.frames);
    }
    // The callback receives the time summed since its last firing.
    Fixture f;
    std::vector<float> got;
    f.node->schedule(
        "sel", [&](float dt) { got.push_back(dt); }, 0.4f);
    // With an interval of 0.4 the sum passes it at 0.5, on frames 2, 4 and 6. That gives three
    // firings, each handed 0.5 and not the nominal 0.4.
    f.run.step(6, 0.25f);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FLOAT_EQ(got[0], 0.5f);
}

TEST(Timing, OneShotFiresOnceAfterItsDelayAndMemberSelectorsWork) {
    // Counts the calls of each member selector separately, since both are scheduled on the same
    // node at the same time.
    struct Ticker : Node {
        int ticks = 0, once = 0;
        void tick(float) { ++ticks; }
        void later(float) { ++once; }
    };
    HeadlessRun run;
    Scene* scene = Scene::create();
    auto* t = make_autoreleased<Ticker>();
    scene->add_child(t);
    run.show(scene);
    t->schedule(&Ticker::tick, 0.5f);
    t->schedule_once(&Ticker::later, 1.0f);
    // A member function has no name to look up, so method_key turns its pointer into the key under
    // which it was scheduled.
    EXPECT_TRUE(t->is_scheduled(Node::method_key(&Ticker::tick)));
    // Three frames make 0.75 s, short of the 1 s delay; the fourth reaches it exactly.
    run.step(3, 0.25f);
    EXPECT_EQ(t->once, 0);
    run.step(1, 0.25f);
    EXPECT_EQ(t->once, 1);
    run.step(8, 0.25f);
    EXPECT_EQ(t->once, 1);
    // Twelve frames of 0.25 s make 3 s, which holds six intervals of 0.5 s.
    EXPECT_EQ(t->ticks, 6);
    t->unschedule(&Ticker::tick);
    run.step(4, 0.25f);
    EXPECT_EQ(t->ticks, 6);
}

TEST(Timing, UnschedulingAndSchedulingFromInsideACallback) {
    Fixture f;
    int a = 0, b = 0, c = 0;
    // `a` stops itself on its third firing; `b` is stopped by `a` on its first; `c` is added by
    // `a` and starts on the next frame.
    f.node->schedule(
        "b", [&](float) { ++b; }, 0);
    // Scheduled after "b", so by the time this first runs, "b" has already had its call for the
    // frame.
    f.node->schedule(
        "a",
        [&](float) {
            ++a;
            if (a == 1) f.node->unschedule("b");
            if (a == 1)
                f.node->schedule(
                    "c", [&](float) { ++c; }, 0);
            if (a == 3) f.node->unschedule("a");
        },
        0);
    f.run.step(5);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 1);  // ran before `a` in the first frame, never again
    // Added during frame 1, it runs in frames 2 to 5. It also outlives "a", which stops itself in
    // frame 3.
    EXPECT_EQ(c, 4);
    // A callback may remove (and so destroy) its own node.
    Node* doomed = Node::create();
    f.scene->add_child(doomed);
    // The counter belongs to the test and not to the node, so it can still be read once the node
    // is gone.
    int doomed_ticks = 0;
    doomed->schedule(
        "die",
        [&, doomed](float) {
            // Counted before the removal, so the callback has nothing left to do after its node
            // goes away.
            ++doomed_ticks;
            doomed->remove_from_parent();
        },
        0);
    f.run.step(3);
    EXPECT_EQ(doomed_ticks, 1);
}

// Paused time must be dropped and not saved up. Eight frames of 0.25 s pass in all, but only the
// four after the resume may count, giving 1.0; a backlog handed over on resuming would give 2.0.
TEST(Timing, APausedNodeWaitsAndResumesWhereItWas) {
    Fixture f;
    float sum = 0;
    f.node->schedule(
        "sum", [&](float dt) { sum += dt; }, 0);
    f.node->pause_schedulers_and_actions();
    f.run.step(4, 0.25f);
    EXPECT_EQ(sum, 0);
    f.node->resume_schedulers_and_actions();
    f.run.step(4, 0.25f);
    EXPECT_FLOAT_EQ(sum, 1.0f);
}

TEST(Timing, AReplacementSchedulerSeesEveryFrameAndStillRunsActions) {
    // Caps the frame time and passes it on to the base class, which does the real work. Without
    // the call to Scheduler::update no selector would run.
    struct Clamping : Scheduler {
        void update(float dt) override { Scheduler::update(dt > 0.1f ? 0.1f : dt); }
    };
    HeadlessRun run;
    auto* clamping = new Clamping();
    run.director().set_scheduler(clamping);
    // The object was made with new, so the test holds a reference that it must give up. This comes
    // after set_scheduler, so that the director is already holding the scheduler when the test
    // lets go.
    clamping->release();
    Scene* scene = Scene::create();
    Node* node = Node::create();
    scene->add_child(node);
    run.show(scene);
    float sum = 0;
    node->schedule(
        "sum", [&](float dt) { sum += dt; }, 0);
    node->run_action(MoveBy::create(1.0f, {100, 0}));
    run.step(2, 5.0f);  // two very long frames count as 0.1 s each
    EXPECT_FLOAT_EQ(sum, 0.2f);
    // The action sees the capped time too: 0.2 s of a 1 s move over 100 points is 20. With the raw
    // 5 s frames the move would have ended at 100.
    EXPECT_NEAR(node->position().x, 20.0f, 0.01f);
    EXPECT_EQ(run.director().scheduler(), clamping);
}

TEST(Timing, SequenceOfDelaysAndCallsFiresOnTheRightFrames) {
    Fixture f;
    FrameLog log;
    std::vector<std::string> order;
    // The sequence's time runs from the start of frame 1, so the first delay covers frames 1 to 30
    // and the second ends at 0.75 s, frame 45. Calls take no time, which is why the two between
    // the delays share frame 30 and run in the order listed.
    f.node->run_action(Sequence::create({
        CallFunc::create([&] {
            log.hit();
            order.push_back("start");
        }),
        DelayTime::create(0.5f),  // 30 frames of 1/60 s
        CallFunc::create([&] {
            log.hit();
            order.push_back("half");
        }),
        CallFunc::create_with_node([&](Node* n) {
            log.hit();
            order.push_back(n == f.node ? "node" : "?");
        }),
        DelayTime::create(0.25f),
        CallFunc::create_with_object(
            [&](Ref* o) {
                log.hit();
                order.push_back(o ? "object" : "?");
            },
            Node::create()),
    }));
    step_frames(f.run, log, 60);
    EXPECT_EQ(log.hits, (std::vector<int>{1, 30, 30, 45}));
    EXPECT_EQ(order, (std::vector<std::string>{"start", "half", "node", "object"}));
    // A finished sequence is taken off its node without being stopped by hand.
    EXPECT_EQ(f.node->running_action_count(), 0u);
}

TEST(Timing, RepeatsTweensAndStopByTag) {
    // Both a node, so that it can run actions, and a TweenTarget, so that ActionTween can hand it
    // values. It keeps every key and value, which lets the test check the first step as well as
    // the last.
    struct Tweened : Node, TweenTarget {
        std::vector<std::pair<std::string, float>> values;
        void update_tween_value(float v, const std::string& key) override {
            values.push_back({key, v});
        }
    };
    HeadlessRun run;
    Scene* scene = Scene::create();
    auto* node = make_autoreleased<Tweened>();
    scene->add_child(node);
    run.show(scene);
    int calls = 0;
    node->run_action(Repeat::create(
        Sequence::create({DelayTime::create(0.25f), CallFunc::create([&] { ++calls; })}), 3));
    // Adds 100 where the finite repeat adds 1, so a single total shows both counts: 203 is three
    // short calls and two long ones.
    Action* forever = RepeatForever::create(
        Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { calls += 100; })}));
    forever->set_tag(42);
    node->run_action(forever);
    node->run_action(ActionTween::create(1.0f, "width", 10, 20));
    // In 1 s the repeat of 0.25 s has its three rounds by 0.75 s and then stops, while the endless
    // one of 0.5 s fires twice.
    run.step(4, 0.25f);
    EXPECT_EQ(calls, 3 + 200);
    ASSERT_FALSE(node->values.empty());
    EXPECT_EQ(node->values.back().first, "width");
    EXPECT_FLOAT_EQ(node->values.back().second, 20);
    // The first frame is a quarter of the tween, so 10 + 0.25 * (20 - 10) = 12.5.
    EXPECT_FLOAT_EQ(node->values.front().second, 12.5f);
    EXPECT_EQ(node->action_by_tag(42), forever);
    node->stop_action_by_tag(42);
    // Two more seconds would add 400 if the endless action were still running.
    run.step(8, 0.25f);
    EXPECT_EQ(calls, 203);
    EXPECT_EQ(node->action_by_tag(42), nullptr);
}

TEST(Timing, MovesScalesJumpsAndFadesReachTheirEnds) {
    Fixture f;
    Node* n = f.node;
    n->set_position(100, 100);
    n->run_action(
        Sequence::create({MoveTo::create(0.5f, {200, 300}), MoveBy::create(0.5f, {-50, 0})}));
    n->run_action(ScaleTo::create(0.5f, 2.0f));
    // Set before the fade is started, so FadeOut runs from 200 and not from full opacity; halfway
    // through it stands at 100.
    n->set_opacity(200);
    n->run_action(FadeOut::create(0.5f));
    // Fifteen frames are 0.25 s, half of each 0.5 s action. The position is halfway from (100,
    // 100) to (200, 300), and the scale halfway from 1 to 2.
    f.run.step(15);
    EXPECT_NEAR(n->position().x, 150, 0.5);
    EXPECT_NEAR(n->position().y, 200, 0.5);
    EXPECT_NEAR(n->scale_x(), 1.5, 0.01);
    EXPECT_NEAR(n->opacity(), 100, 1);
    f.run.step(15);
    // The end values are compared exactly, since an action must land on its target and not merely
    // near it. The second move has not shifted the node yet.
    EXPECT_EQ(n->position(), (Vec2f{200, 300}));
    EXPECT_EQ(n->scale_x(), 2.0f);
    EXPECT_EQ(n->opacity(), 0);
    f.run.step(30);
    EXPECT_EQ(n->position(), (Vec2f{150, 300}));

    ScaleBy* pulse = ScaleBy::create(0.25f, 1.1f);
    MoveBy* hop = MoveBy::create(0.25f, {0, 40});
    // Four parts of 0.25 s fill the 60 frames stepped below. The scale goes from 2.0 to 2.2 and
    // back, compared with a tolerance because 1.1 is not exact in binary; the hop goes 40 up and
    // back.
    n->run_action(Sequence::create({pulse, pulse->reverse(), hop, hop->reverse()}));
    f.run.step(60);
    EXPECT_NEAR(n->scale_x(), 2.0f, 1e-4) << "scaled by 1.1 and back";
    EXPECT_EQ(n->position(), (Vec2f{150, 300})) << "moved up and back";
    n->run_action(ScaleBy::create(0.25f, 0.5f));
    n->run_action(FadeIn::create(0.25f));
    // Two hops in 0.5 s take 15 frames each, so the top of the first lies between frames 7 and 8,
    // at 300 + 40. The tolerance of 1 covers that half frame.
    n->run_action(JumpBy::create(0.5f, {100, 0}, 40, 2));
    f.run.step(8);  // a quarter of the jump: top of the first hop
    EXPECT_NEAR(n->position().y, 340, 1.0);
    f.run.step(22);
    EXPECT_EQ(n->scale_x(), 1.0f);
    EXPECT_EQ(n->opacity(), 255);
    EXPECT_NEAR(n->position().x, 250, 0.01);
    EXPECT_NEAR(n->position().y, 300, 0.01);
}

TEST(Timing, StoppingActionsFromTheirOwnCallback) {
    Fixture f;
    int after = 0;
    // Neither call takes time, so both would run in the same frame. Stopping in the first must end
    // the sequence at once and not from the next frame on.
    f.node->run_action(Sequence::create({
        CallFunc::create([&] { f.node->stop_all_actions(); }),
        CallFunc::create([&] { ++after; }),
    }));
    f.run.step(3);
    EXPECT_EQ(after, 0);
    // The node removed (destroyed) by its own action's call.
    Node* doomed = Node::create();
    f.scene->add_child(doomed);
    // The delay of 0.1 s ends after about 6 frames, well within the 10 stepped. The removal then
    // happens while the action's own call is still running, and only the fixture's node is left in
    // the scene.
    doomed->run_action(
        Sequence::create({DelayTime::create(0.1f),
                          CallFunc::create_with_node([](Node* n) { n->remove_from_parent(); })}));
    f.run.step(10);
    EXPECT_EQ(f.scene->child_count(), 1u);
}

TEST(Timing, AnActionRunOnASecondNodeMovesToIt) {
    Fixture f;
    Node* other = Node::create();
    f.scene->add_child(other);
    // Sixty points in 1 s is one point a frame. After ten frames on each node both stand at 10;
    // had the action kept its progress when it changed nodes, the second would not match a fresh
    // start.
    Action* move = MoveBy::create(1.0f, {60, 0});
    f.node->run_action(move);
    f.run.step(10);
    other->run_action(move);
    f.run.step(10);
    EXPECT_NEAR(f.node->position().x, 10, 0.01) << "left behind, no longer moved";
    EXPECT_NEAR(other->position().x, 10, 0.01) << "restarted on its new node";
    EXPECT_EQ(f.node->running_action_count(), 0u);
    EXPECT_EQ(other->running_action_count(), 1u);
}

TEST(Timing, RandomChangesFromInsideCallbacksNeverCallAStoppedSelector) {
    // Callbacks that schedule, unschedule (themselves and others), run and stop actions and
    // remove nodes, at random: a selector stopped must never be called again, and nothing may
    // touch a destroyed node (AddressSanitizer watches).
    Fixture f;
    uint32_t seed = 777;
    // The seed is fixed and the arithmetic wraps at 32 bits, so each run makes the same choices
    // and a failure can be repeated.
    auto rnd = [&] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<Node*> nodes;
    // The test's own record of which selectors must stay silent, kept apart from the scheduler so
    // that the two can be compared.
    std::vector<std::pair<Node*, std::string>> stopped;
    int violations = 0, fired = 0;
    // Declared before it is assigned, because the callbacks that arm schedules call arm
    // themselves.
    std::function<void(Node*, const std::string&)> arm;
    auto is_stopped = [&](Node* n, const std::string& key) {
        return std::find(stopped.begin(), stopped.end(), std::make_pair(n, key)) != stopped.end();
    };
    arm = [&](Node* n, const std::string& key) {
        // Taken off the record before scheduling, as the selector may now fire again. This erases
        // every equal pair, so duplicates added below do no harm.
        std::erase(stopped, std::make_pair(n, key));
        n->schedule(
            key,
            [&, n, key](float) {
                if (is_stopped(n, key)) ++violations;
                ++fired;
                // May be the calling node itself, so some of these changes hit the selector that
                // is running.
                Node* other = nodes[rnd() % nodes.size()];
                // Five of the twelve values change something. The rest let the selector carry on,
                // so enough stay alive to keep firing.
                switch (rnd() % 12) {
                    case 0:
                        // The captured node and key are still read after this call, so the
                        // callback must outlast its own unscheduling until it returns.
                        n->unschedule(key);
                        stopped.push_back({n, key});
                        break;
                    case 1:
                        other->unschedule("k" + std::to_string(rnd() % 3));
                        // Looks at all three keys and records each one that is not scheduled. Some
                        // may never have been armed, which is harmless: they have no reason to
                        // fire either.
                        for (int k = 0; k < 3; ++k)
                            if (!other->is_scheduled("k" + std::to_string(k)) &&
                                !is_stopped(other, "k" + std::to_string(k)))
                                stopped.push_back({other, "k" + std::to_string(k)});
                        break;
                    case 2:
                        arm(other, "k" + std::to_string(rnd() % 3));
                        break;
                    case 3:
                        other->run_action(Sequence::create(
                            {DelayTime::create(0.05f),
                             CallFunc::create_with_node([](Node* m) { m->stop_all_actions(); })}));
                        break;
                    case 6:
                        // The fixture's node is left out because the test holds no reference to
                        // it; removing it could leave a dangling pointer in the list. Nodes
                        // without a parent are already out of the scene.
                        if (other != f.node && other->parent()) {
                            other->remove_from_parent();  // cleanup: its selectors stop
                            for (int k = 0; k < 3; ++k)
                                stopped.push_back({other, "k" + std::to_string(k)});
                        }
                        break;
                    default:
                        break;
                }
            },
            static_cast<float>(rnd() % 4) * 0.02f);
    };
    for (int i = 0; i < 8; ++i) {
        Node* n = Node::create();
        n->retain();  // the test's own list keeps them alive after removal
        nodes.push_back(n);
        f.scene->add_child(n);
    }
    nodes.push_back(f.node);
    for (Node* n : nodes) arm(n, "k0");
    // A heartbeat that never stops brings stopped selectors back, so the run keeps going.
    Node* heart = Node::create();
    f.scene->add_child(heart);
    // The heartbeat's node is not in the list, so no random change can stop or remove it. It puts
    // a detached node back in the scene before arming it again.
    heart->schedule("beat", [&](float) {
        Node* n = nodes[rnd() % nodes.size()];
        if (!n->parent()) f.scene->add_child(n);
        arm(n, "k" + std::to_string(rnd() % 3));
    });
    f.run.step(300);
    for (Node* n : nodes)
        if (n != f.node) n->release();
    EXPECT_EQ(violations, 0);
    // Without this the check for violations would also pass if almost nothing had fired.
    EXPECT_GT(fired, 500) << "the run exercised the callbacks";
}

TEST(Timing, ActionCallbacksThatAddAndRemoveActionsAndTargetsDuringAnUpdate) {
    // Each case is a call run by the first node's action in the middle of an update; the
    // sanitizers watch that the update neither touches a destroyed node nor reads the manager's
    // lists through a stale iterator, and the counts show what went on running.
    struct Nodes {
        // Each of these gets one action of 1 s, which the calls below may stop, add to or destroy.
        std::vector<Node*> later;  // in the scene, after the first node in update order
        Node* kept = nullptr;      // later[1], with a reference of the test's own
    };
    struct Case {
        const char* name;
        std::function<void(Fixture&, Nodes&)> call;
        size_t running_after;  // actions left on the nodes still in the scene
    };
    const std::vector<Case> cases = {
        {"adds actions to many new nodes (the target map grows and rehashes)",
         [](Fixture& f, Nodes&) {
             // The 200 new actions and the three on the later nodes are still running at the end,
             // which makes 203. The first node's own sequence has finished and counts for nothing.
             for (int i = 0; i < 200; ++i) {
                 Node* n = Node::create();
                 f.scene->add_child(n);
                 n->run_action(DelayTime::create(1));
             }
         },
         203},
        {"destroys a node whose actions come later in the same update",
         [](Fixture&, Nodes& n) {
             n.later[1]->remove_from_parent();
             // The last reference goes here, so the node is destroyed in the middle of the update.
             // Exchanging the pointer for null keeps the clean-up at the end of the case from
             // releasing it twice.
             std::exchange(n.kept, nullptr)->release();
         },
         2},
        {"destroys a node off the scene whose actions were set going again by hand",
         [](Fixture&, Nodes& n) {
             n.later[1]->remove_from_parent();             // leaving pauses its actions...
             n.later[1]->resume_schedulers_and_actions();  // ...which are resumed
             std::exchange(n.kept, nullptr)->release();
         },
         2},
        {"stops every action of every node",
         [](Fixture& f, Nodes&) {
             Director::shared().action_manager()->remove_all_actions();
             // Started after everything was removed, to show that the manager still accepts and
             // runs new actions within the same update.
             f.node->run_action(DelayTime::create(1));
         },
         1},
        {"replaces its own node's actions, stops a second node's and adds to a third's",
         [](Fixture& f, Nodes& n) {
             // The total of 8 is five new actions here, none on the second node, one untouched on
             // the third and two on the fourth.
             f.node->stop_all_actions();
             for (int i = 0; i < 5; ++i) f.node->run_action(DelayTime::create(1));
             n.later[0]->stop_all_actions();
             n.later[2]->run_action(DelayTime::create(1));
         },
         8},
    };
    for (const Case& c : cases) {
        Fixture f;
        Nodes n;
        for (int i = 0; i < 3; ++i) {
            n.later.push_back(Node::create());
            f.scene->add_child(n.later.back());
        }
        n.kept = n.later[1];
        n.kept->retain();
        f.run.step(1);  // the nodes' creation references go back to the pool first
        int calls = 0;
        // Started before the actions of the later nodes, so its call comes while theirs are still
        // waiting for their turn in the update.
        f.node->run_action(Sequence::create({DelayTime::create(0.05f), CallFunc::create([&] {
                                                 ++calls;
                                                 c.call(f, n);
                                             })}));
        for (Node* later : n.later) later->run_action(DelayTime::create(1));
        // Ten frames are about 0.17 s: enough for the call at 0.05 s, and too short for any 1 s
        // delay to end and lower the count.
        f.run.step(10);
        EXPECT_EQ(calls, 1) << c.name;
        size_t running = 0;
        // Walks the tree from the scene down, so nodes that were removed add nothing to the total.
        std::function<void(Node*)> count = [&](Node* node) {
            running += node->running_action_count();
            for (Node* child : node->children()) count(child);
        };
        count(f.scene);
        EXPECT_EQ(running, c.running_after) << c.name;
        if (n.kept) n.kept->release();
    }
}
