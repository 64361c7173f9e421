#include "framework/qv_screen.h"

#include <algorithm>

#include "framework/qv_layout.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/sprites/sprite.h"

void qv_build_for_view(QvLayer* layer, void (*build)(QvLayer*)) {
    const float narrowest = layer->narrowest_view();
    const qv::NarrowFit fit =
        narrowest > 0 ? qv::narrow_fit(qv::view_facts(), narrowest) : qv::NarrowFit{};
    layer->built_view_ = fit.scaled() ? fit.view : qv::view_facts();
    if (!fit.scaled()) {
        build(layer);
        return;
    }
    layer->set_scale(fit.scale);
    layer->set_position(fit.offset);
    {
        const qv::ScopedView built_for(fit.view);
        build(layer);
    }
    // The skies behind the screens are drawn for the design area's full height: they grow, in
    // shape, to cover the taller built view; the screen's dimming layers cover it too.
    const engine::Vec2f design = fit.view.design, view = fit.view.view;
    if (design.x <= 0 || design.y <= 0) return;
    const float cover = std::max(view.x / design.x, view.y / design.y);
    for (const auto& child : layer->children()) {
        engine::Node* node = child.get();
        if (node->scale_x() != 1 || node->scale_y() != 1 || node->content_size() != design)
            continue;
        if (dynamic_cast<engine::LayerColor*>(node)) {
            node->set_content_size(view);
            node->set_position(fit.view.origin);
        } else if (dynamic_cast<engine::Sprite*>(node)) {
            node->set_scale(cover);
            node->set_position(fit.view.origin + view * 0.5f);
        }
    }
}
