#include "framework/qv_dialog.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "framework/qv_focus.h"
#include "framework/qv_label_bmfont.h"
#include "framework/qv_menu.h"
#include "framework/qv_plist.h"
#include "platform/engine/core/log.h"
#include "platform/engine/render/sprite_frame.h"
#include "platform/engine/scene/director.h"
#include "platform/engine/scene/scheduler.h"
#include "platform/engine/scene/transition.h"
#include "platform/engine/sprites/sprite.h"

namespace {

// The pictures, in the pause sheet (a panel in three slices so it can take any height, the
// two button faces, the notice in three slices).
constexpr const char* kPanelTop = "dialog-top.png";
constexpr const char* kPanelMiddle = "dialog-middle.png";
constexpr const char* kPanelBottom = "dialog-bottom.png";
constexpr const char* kMainButton = "dialog-button.png";
constexpr const char* kOtherButton = "dialog-button-2.png";
constexpr const char* kNoticeTop = "notice-top.png";
constexpr const char* kNoticeMiddle = "notice-middle.png";
constexpr const char* kNoticeBottom = "notice-bottom.png";

constexpr float kTextWidth = 530;  // inside the 600-point panel
constexpr float kNoticeTextWidth = 560;
constexpr size_t kLongestWord = 30;  // characters of the dialog's text that surely fit a line
constexpr float kPadding = 34;
constexpr float kGap = 26;
constexpr float kButtonGap = 16;
constexpr float kFade = 0.3f;
constexpr uint8_t kCoverOpacity = 170;
constexpr engine::Color3b kTitleColour{255, 221, 0};
constexpr engine::Color3b kTextColour{255, 255, 255};

const char* sheet_of(const char* frame) {
    return qv_get_plist_for_png(frame);
}

// A picture of the dialog sheet; an empty sprite (and a log line) when the sheet lacks it, so
// a missing picture never takes a message away.
engine::Sprite* picture(const char* frame) {
    if (const char* sheet = sheet_of(frame)) qv_add_plist(sheet, -1, -1);
    if (engine::SpriteFrame* f = engine::SpriteFrameCache::shared().frame(frame))
        return engine::Sprite::create_with_frame(f);
    engine::log_warning("dialog picture %s is missing", frame);
    return engine::Sprite::create();
}

// The labels wrap at spaces only; a word too long for a line (a folder's path) is broken after
// a '/' where it has one, else where the line is full.
std::string breakable(const std::string& text, size_t longest) {
    std::string out;
    size_t run = 0;  // characters since the last space or line break
    size_t last_slash = std::string::npos;
    for (char c : text) {
        out += c;
        if (c == ' ' || c == '\n') {
            run = 0;
            last_slash = std::string::npos;
            continue;
        }
        if (c == '/') last_slash = out.size();
        if (++run < longest) continue;
        const size_t at = last_slash != std::string::npos ? last_slash : out.size();
        out.insert(at, "\n");
        run = out.size() - at - 1;
        last_slash = std::string::npos;
    }
    return out;
}

QvLabelBMFont* label(const std::string& text, const char* font, float width, float scale,
                     engine::Color3b colour) {
    QvLabelBMFont* l = QvLabelBMFont::_create(text.c_str(), font, width / scale,
                                              QvLabelBMFont::Alignment::Center, {0, 0});
    l->set_scale(scale);
    l->setColor(colour);
    return l;
}

// A panel of three slices centred on `centre`, `height` tall: the caps, and between them the
// middle slice repeated (not stretched: a stretched slice would smear its edge texels into
// lines). Neighbouring slices overlap a little so no seam shows between them.
void add_panel(engine::Node* parent, const char* top, const char* middle, const char* bottom,
               engine::Vec2f centre, float height) {
    constexpr float kOverlap = 2;
    engine::Sprite* t = picture(top);
    engine::Sprite* b = picture(bottom);
    const float cap_top = t->content_size().y, cap_bottom = b->content_size().y;
    const float bottom_y = centre.y - height / 2;
    const float inner_lo = bottom_y + cap_bottom - kOverlap;
    const float inner_hi = bottom_y + height - cap_top + kOverlap;
    engine::Sprite* first = picture(middle);
    const float step = std::max(1.0f, first->content_size().y - kOverlap);
    engine::Sprite* tile = first;
    for (float y = inner_lo; y < inner_hi; y += step) {
        if (!tile) tile = picture(middle);
        // The last tile ends at the top edge of the run, overlapping the one before.
        const float lo = std::min(y, inner_hi - tile->content_size().y);
        tile->set_position(centre.x, lo + tile->content_size().y / 2);
        parent->add_child(tile);
        tile = nullptr;
    }
    b->set_position(centre.x, bottom_y + cap_bottom / 2);
    t->set_position(centre.x, bottom_y + height - cap_top / 2);
    parent->add_child(b);
    parent->add_child(t);
}

float scaled_height(engine::Node* node) {
    return node->content_size().y * node->scale_y();
}

// The layer over every scene: the dialog on screen with the ones waiting, the notice, and the
// nodes of the screen under a dialog that it holds still.
class DialogLayer : public engine::Node {
public:
    static DialogLayer* shared() {
        engine::Director& director = engine::Director::shared();
        if (auto* layer = dynamic_cast<DialogLayer*>(director.overlay())) return layer;
        auto* layer = new DialogLayer();
        layer->autorelease();
        director.set_overlay(layer);
        layer->schedule("dialogs", [layer](float dt) { layer->tick(dt); });
        return layer;
    }
    static DialogLayer* existing() {
        return dynamic_cast<DialogLayer*>(engine::Director::shared().overlay());
    }

    void queue(engine::RefPtr<QvDialog> dialog) {
        waiting_.push_back(std::move(dialog));
        show_next();
    }
    QvDialog* shown() const { return shown_; }
    bool pending() const { return shown_ || !waiting_.empty(); }

    void notice(const std::string& text, float seconds) {
        drop_notice();
        if (text.empty()) return;
        notice_text_ = text;
        notice_left_ = std::max(0.5f, seconds);
        notice_ = engine::Node::create();
        notice_->set_cascade_opacity(true);
        add_child(notice_, 10);
        layout_notice();
    }
    std::string notice_text() const { return notice_ ? notice_text_ : std::string(); }

    // The dialog has been answered: it goes, the screen under it goes on.
    void close(QvDialog* dialog) {
        if (dialog != shown_) return;
        engine::Director& director = engine::Director::shared();
        if (director.key_capture() == dialog) director.set_key_capture(nullptr);
        engine::RefPtr<QvDialog> keep(dialog);
        shown_ = nullptr;
        dialog->remove_from_parent(true);
        thaw();
    }

    ~DialogLayer() override { thaw(); }

private:
    DialogLayer() = default;

    void tick(float dt) {
        if (!shown_) show_next();
        engine::Director& director = engine::Director::shared();
        if (shown_) {
            // A scene that came in anyway (asked for before the dialog) holds still too.
            if (director.running_scene() && director.running_scene() != frozen_scene_)
                freeze(director.running_scene());
            if (director.view_generation() != laid_out_for_) {
                laid_out_for_ = director.view_generation();
                shown_->layout();
            }
        }
        if (notice_) {
            if (director.view_generation() != notice_laid_out_for_) layout_notice();
            notice_left_ -= dt;
            if (notice_left_ <= 0) {
                drop_notice();
            } else if (notice_left_ < kFade) {
                notice_->set_opacity(static_cast<uint8_t>(255 * notice_left_ / kFade));
            }
        }
    }

    // Shows the next dialog unless one shows or a scene change is under way (the dialog would
    // otherwise hold a half-finished slide on screen).
    void show_next() {
        engine::Director& director = engine::Director::shared();
        if (shown_ || waiting_.empty() || !is_running()) return;
        engine::Scene* running = director.running_scene();
        if (director.next_scene() || dynamic_cast<engine::TransitionScene*>(running)) return;
        engine::RefPtr<QvDialog> dialog = std::move(waiting_.front());
        waiting_.pop_front();
        shown_ = dialog;
        // Whatever the player was doing ends here: a finger on the board, a held key.
        director.touch_dispatcher().cancel_all_touches();
        director.release_all_keys();
        if (running) freeze(running);
        laid_out_for_ = director.view_generation();
        dialog->layout();
        add_child(dialog, 0);
        director.set_key_capture(dialog);
    }

    void freeze(engine::Node* root) {
        frozen_scene_ = engine::Director::shared().running_scene();
        engine::Scheduler* scheduler = engine::Director::shared().scheduler();
        std::vector<engine::Node*> todo{root};
        while (!todo.empty()) {
            engine::Node* node = todo.back();
            todo.pop_back();
            if (node->is_running() && !(scheduler && scheduler->is_target_paused(node))) {
                node->pause_schedulers_and_actions();
                frozen_.emplace_back(node);
            }
            for (const auto& child : node->children()) todo.push_back(child);
        }
    }

    void thaw() {
        std::vector<engine::RefPtr<engine::Node>> nodes;
        nodes.swap(frozen_);
        frozen_scene_ = nullptr;
        // Only what is still on screen goes on; a node taken away meanwhile stays stopped.
        for (auto& node : nodes)
            if (node->is_running()) node->resume_schedulers_and_actions();
    }

    void layout_notice() {
        engine::Director& director = engine::Director::shared();
        notice_laid_out_for_ = director.view_generation();
        notice_->remove_all_children();
        const engine::Vec2f origin = director.visible_origin(), size = director.visible_size();
        QvLabelBMFont* text = label(breakable(notice_text_, kLongestWord), QV_FNT_32,
                                    kNoticeTextWidth, 0.72f, engine::Color3b{255, 255, 255});
        const float height = scaled_height(text) + 2 * 22;
        const engine::Vec2f centre{origin.x + size.x / 2, origin.y + 150 + height / 2};
        add_panel(notice_, kNoticeTop, kNoticeMiddle, kNoticeBottom, centre, height);
        text->set_position(centre);
        notice_->add_child(text, 1);
    }

    void drop_notice() {
        if (notice_) notice_->remove_from_parent(true);
        notice_ = nullptr;
    }

    QvDialog* shown_ = nullptr;  // a child while it shows
    std::deque<engine::RefPtr<QvDialog>> waiting_;
    std::vector<engine::RefPtr<engine::Node>> frozen_;
    engine::Scene* frozen_scene_ = nullptr;  // compared only, never used
    uint64_t laid_out_for_ = 0;
    engine::Node* notice_ = nullptr;
    std::string notice_text_;
    float notice_left_ = 0;
    uint64_t notice_laid_out_for_ = 0;
};

}  // namespace

QvDialog* QvDialog::create(const std::string& title, const std::string& text,
                           std::vector<std::string> buttons, QvDialogAnswer answer) {
    auto* dialog = new QvDialog();
    dialog->autorelease();
    if (buttons.empty()) buttons.push_back("OK");
    if (buttons.size() > kMaxButtons) buttons.resize(kMaxButtons);
    dialog->title_ = title;
    dialog->text_ = text;
    dialog->texts_ = std::move(buttons);
    dialog->answer_ = std::move(answer);
    dialog->set_touch_priority(kTouchPriority);
    dialog->set_touch_swallows(true);
    dialog->set_touch_enabled(true);
    return dialog;
}

void QvDialog::layout() {
    remove_all_children();
    buttons_.clear();
    engine::Director& director = engine::Director::shared();
    const engine::Vec2f origin = director.visible_origin(), size = director.visible_size();
    // The cover dims the game and stands for everything outside the panel.
    engine::LayerColor* cover =
        engine::LayerColor::create(engine::Color4b{0, 0, 0, kCoverOpacity}, size.x, size.y);
    cover->set_position(origin);
    add_child(cover, 0);

    QvLabelBMFont* heading =
        title_.empty() ? nullptr : label(title_, QV_FNT_64, kTextWidth, 0.62f, kTitleColour);
    QvLabelBMFont* body = text_.empty() ? nullptr
                                        : label(breakable(text_, kLongestWord), QV_FNT_32,
                                                kTextWidth, 0.78f, kTextColour);
    engine::Sprite* face = picture(kMainButton);
    const engine::Vec2f button_size = face->content_size();

    float height = 2 * kPadding + button_size.y;
    if (heading) height += scaled_height(heading) + kGap;
    if (body) height += scaled_height(body) + kGap;
    // A very long text is cut to the screen rather than pushing the buttons off it.
    height = std::min(height, size.y - 40);
    const engine::Vec2f centre{origin.x + size.x / 2, origin.y + size.y / 2};
    add_panel(this, kPanelTop, kPanelMiddle, kPanelBottom, centre, height);

    float top = centre.y + height / 2 - kPadding;
    if (heading) {
        heading->set_position(centre.x, top - scaled_height(heading) / 2);
        add_child(heading, 2);
        top -= scaled_height(heading) + kGap;
    }
    if (body) {
        body->set_position(centre.x, top - scaled_height(body) / 2);
        add_child(body, 2);
    }
    const int n = static_cast<int>(texts_.size());
    const float row = n * button_size.x + (n - 1) * kButtonGap;
    const float y = centre.y - height / 2 + kPadding + button_size.y / 2;
    for (int i = 0; i < n; ++i) {
        QvMenu* button = QvMenu::create(nullptr, i == 0 ? kMainButton : kOtherButton, this,
                                        menu_new_selector(nullptr, 0, nullptr, &QvDialog::clicked));
        button->setQvMenuPriority(kTouchPriority - 1);
        button->set_tag(i);
        button->set_position(
            centre.x - row / 2 + button_size.x / 2 + i * (button_size.x + kButtonGap), y);
        QvLabelBMFont* caption = label(texts_[static_cast<size_t>(i)], QV_FNT_32,
                                       button_size.x - 20, 0.74f, kTextColour);
        caption->set_position(button->content_size().x / 2, button->content_size().y / 2 + 3);
        button->add_child(caption, 5);
        add_child(button, 3);
        buttons_.push_back(button);
    }
    buttons_.front()->setFocusRoles(QV_FOCUS_FIRST);
    QvFocusRing::add_to(this);
}

bool QvDialog::touch_began(engine::Touch*) {
    return true;  // taken and dropped: nothing under the dialog hears of it
}

void QvDialog::key_pressed(engine::Key key) {
    // Without the ring on show, Enter answers with the main button at once, as a dialog's
    // Enter always does; with it, the keys move between the buttons and press the one shown.
    if (key == engine::Key::Enter && !QvFocus::shared().shown()) {
        QvFocus::shared().note_key();
        answer(0);
        return;
    }
    QvFocus::shared().key(this, key, this);
}

void QvDialog::back_key_clicked() {
    answer(-1);
}

void QvDialog::clicked(QvMenu* button) {
    answer(button->tag());
}

void QvDialog::answer(int index) {
    if (answered_ || index < -1 || index >= static_cast<int>(texts_.size())) return;
    answered_ = true;
    engine::RefPtr<QvDialog> keep(this);
    QvFocus::shared().forget(this);
    if (DialogLayer* layer = DialogLayer::existing()) layer->close(this);
    if (answer_) {
        QvDialogAnswer run = std::move(answer_);
        run(index);
    }
}

void qv_show_dialog(const std::string& title, const std::string& text,
                    std::vector<std::string> buttons, QvDialogAnswer answer) {
    engine::log_info("dialog: %s: %s", title.c_str(), text.c_str());
    if (!engine::Director::shared().is_started()) return;  // no game to show it in
    DialogLayer::shared()->queue(
        QvDialog::create(title, text, std::move(buttons), std::move(answer)));
}

void qv_show_notice(const std::string& text, float seconds) {
    engine::log_info("notice: %s", text.c_str());
    if (!engine::Director::shared().is_started()) return;
    DialogLayer::shared()->notice(text, seconds);
}

QvDialog* qv_shown_dialog() {
    DialogLayer* layer = DialogLayer::existing();
    return layer ? layer->shown() : nullptr;
}

bool qv_dialog_pending() {
    DialogLayer* layer = DialogLayer::existing();
    return layer && layer->pending();
}

std::string qv_shown_notice() {
    DialogLayer* layer = DialogLayer::existing();
    return layer ? layer->notice_text() : std::string();
}

bool qv_in_dialog_layer(const engine::Node* node) {
    const engine::Node* root = node;
    while (root && root->parent()) root = root->parent();
    return root && root == engine::Director::shared().overlay() && DialogLayer::existing();
}

void qv_dialog_msg_presenter(const char* title, const char* text) {
    qv_show_dialog(title ? title : "", text ? text : "", {"OK"});
}
