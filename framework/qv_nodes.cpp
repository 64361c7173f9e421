/*
 * Creates sprites and labels and hands them to a parent in one call.
 */
#include "framework/qv_nodes.h"

QvSprite* qv_add_sprite(engine::Node* parent, const char* frame, int tag, int z) {
    QvSprite* sprite = QvSprite::qvcreate(nullptr, 0, nullptr, frame);
    // Mind the order: this helper takes the tag before z, while add_child takes z before the tag.
    parent->add_child(sprite, z, tag);
    return sprite;
}

QvLabelBMFont* qv_add_label(engine::Node* parent, const std::string& text, const char* font,
                            engine::Color3b colour, engine::Vec2f position, int z, int tag) {
    QvLabelBMFont* label = QvLabelBMFont::create(text.c_str(), font);
    label->setColor(colour);
    label->set_position(position);
    parent->add_child(label, z, tag);
    return label;
}
