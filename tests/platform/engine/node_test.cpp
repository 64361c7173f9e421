// Node geometry and the tree: anchors, ignored anchors, scale and clockwise rotation through
// nested parents, conversions both ways, bounding boxes; tags and the children's order.
#include <gtest/gtest.h>

#include "platform/engine/scene/node.h"
#include "platform/engine/scene/scene.h"
#include "tests/support/headless_run.h"

using namespace engine;

namespace {

void expect_near(Vec2f got, Vec2f want) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << "x";
    EXPECT_NEAR(got.y, want.y, 1e-3) << "y";
}

}  // namespace

TEST(Node, TransformsPlaceTheContentBoxAsTheConventionsSay) {
    struct Case {
        const char* what;
        Vec2f anchor;
        bool ignore_anchor;
        float sx, sy, rotation;
        Vec2f local, world;  // a point of the node and where it lands in its parent
    };
    const Case cases[] = {
        {"anchor centre sits at the position", {0.5f, 0.5f}, false, 1, 1, 0, {50, 20}, {100, 200}},
        {"anchor origin", {0, 0}, false, 1, 1, 0, {0, 0}, {100, 200}},
        {"ignored anchor: position is the lower-left",
         {0.5f, 0.5f},
         true,
         1,
         1,
         0,
         {0, 0},
         {100, 200}},
        {"scale about the anchor", {0.5f, 0.5f}, false, 2, 3, 0, {100, 40}, {200, 260}},
        {"90 clockwise turns +y into +x", {0.5f, 0.5f}, false, 1, 1, 90, {50, 40}, {120, 200}},
        {"90 clockwise turns +x into -y", {0.5f, 0.5f}, false, 1, 1, 90, {100, 20}, {100, 150}},
        {"-90 turns +y into -x", {0.5f, 0.5f}, false, 1, 1, -90, {50, 40}, {80, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = Node::create();
        n->set_content_size({100, 40});
        n->set_anchor_point(c.anchor);
        n->set_ignore_anchor_point_for_position(c.ignore_anchor);
        n->set_scale(c.sx, c.sy);
        n->set_rotation(c.rotation);
        n->set_position(100, 200);
        expect_near(n->node_to_parent_transform().apply(c.local), c.world);
        expect_near(n->convert_to_node_space(c.world), c.local);
    }
    AutoreleasePool::shared().drain();
}

TEST(Node, NestedConversionsAndBoundingBox) {
    Node* outer = Node::create();
    outer->set_position(300, 300);
    outer->set_scale(2);
    Node* inner = Node::create();
    inner->set_content_size({40, 20});
    inner->set_anchor_point({0.5f, 0.5f});
    inner->set_position(10, 0);
    inner->set_rotation(90);
    outer->add_child(inner);
    // inner's top-centre (20, 20) is 10 above its anchor; turned clockwise that is 10 to the
    // right, doubled by the parent: 300 + 2 * (10 + 10).
    expect_near(inner->convert_to_world_space({20, 20}), {340, 300});
    expect_near(inner->convert_to_node_space({340, 300}), {20, 20});
    const Rectf box = inner->bounding_box();  // in outer's space: turned, so 20 wide, 40 tall
    EXPECT_NEAR(box.x, 0, 1e-3);
    EXPECT_NEAR(box.y, -20, 1e-3);
    EXPECT_NEAR(box.w, 20, 1e-3);
    EXPECT_NEAR(box.h, 40, 1e-3);
    AutoreleasePool::shared().drain();
}

TEST(Node, TreeKeepsOrderTagsAndRefusesSecondParents) {
    test_support::HeadlessRun run;
    Scene* scene = Scene::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    scene->add_child(a, 1, 10);
    scene->add_child(b, 0, 11);
    scene->add_child(c, 1, 12);  // same z as a: after it
    ASSERT_EQ(scene->children().size(), 3u);
    EXPECT_EQ(scene->children()[0], b);
    EXPECT_EQ(scene->children()[1], a);
    EXPECT_EQ(scene->children()[2], c);
    Node* other = Node::create();
    other->add_child(a);  // already has a parent
    EXPECT_EQ(a->parent(), scene);
    scene->add_child(scene);
    EXPECT_EQ(scene->child_count(), 3u);
    Node* deep = Node::create();
    c->add_child(deep, 0, 99);
    EXPECT_EQ(test_support::find_by_tag(scene, 99), deep);
    EXPECT_EQ(test_support::find_by_tag(scene, 98), nullptr);
    EXPECT_EQ(scene->child_by_tag(99), nullptr) << "direct children only";
    // Scenes and layers start covering the design area from their lower-left corner.
    EXPECT_TRUE(scene->ignores_anchor_point_for_position());
    EXPECT_EQ(scene->content_size(), (Vec2f{768, 1280}));
    EXPECT_TRUE(Layer::create()->ignores_anchor_point_for_position());
    const std::string tree = test_support::describe_tree(scene);
    EXPECT_NE(tree.find("engine::Scene tag=-1"), std::string::npos) << tree;
    EXPECT_NE(tree.find("\n    engine::Node tag=99"), std::string::npos) << tree;
    scene->remove_all_children();
    EXPECT_EQ(a->parent(), nullptr);
}
