/*
 * Pages are children laid out along x, one pitch() apart, and scrolling moves the layer itself to
 * negative x. The touch handlers follow a single finger, move the layer with it, and on release
 * turn the position into a page number for moveToPage. That call starts the slide and records the
 * page in currentScreen_, the index that dragging, the indicator row and the delegate notice all
 * read. Adding or removing a page lays the row out again and slides to currentScreen_.
 */
#include "framework/qv_scroll_layer.h"

#include <cmath>

#include "framework/qv_report.h"
#include "platform/engine/scene/actions.h"
#include "platform/engine/scene/director.h"

namespace {
constexpr float kIndicatorSide = 12;
constexpr float kIndicatorPitch = 32;
constexpr float kMoveSeconds = 0.3f;
}  // namespace

QvScrollLayer* QvScrollLayer::create() {
    std::vector<engine::Layer*> none;
    // An empty list rather than null, because initWithLayers reports null as a failed assertion.
    return createWithLayers(&none, 0);
}

QvScrollLayer* QvScrollLayer::create(int count, float widthOffset) {
    std::vector<engine::Layer*> layers;
    layers.reserve(count);
    for (int i = 0; i < count; ++i) layers.push_back(engine::Layer::create());
    return createWithLayers(&layers, widthOffset);
}

QvScrollLayer* QvScrollLayer::createWithLayers(const std::vector<engine::Layer*>* layers,
                                               float widthOffset) {
    QvScrollLayer* layer = new QvScrollLayer();
    layer->initWithLayers(layers, widthOffset);
    layer->autorelease();
    return layer;
}

bool QvScrollLayer::initWithLayers(const std::vector<engine::Layer*>* layers, float widthOffset) {
    if (!layers) qv_report_assert(__FILE__, "initWithLayers", __LINE__);
    set_touch_enabled(true);
    stealTouches_ = true;
    minimumTouchLengthToSlide_ = 30;
    minimumTouchLengthToChangePage_ = 70;
    // At the full screen width the factor used in touch_moved is 1, so a drag past either end
    // follows the finger completely until setMarginOffset lowers it.
    marginOffset_ = engine::Director::shared().win_size().x;
    engine::Vec2f size = content_size();
    pagesIndicatorPosition_ = engine::Vec2f{size.x * 0.5f, std::ceil(size.y * 0.125f)};
    currentScreen_ = 0;
    pagesWidthOffset_ = widthOffset;
    pages_.clear();
    if (layers) pages_.assign(layers->begin(), layers->end());
    updatePages();
    state_ = 0;
    // One square serves for all the pages: visit() moves, colours and draws it once per page. It
    // is made only once, even if this method runs again.
    if (!indicator_) {
        indicator_ = engine::LayerColor::create(engine::Color4b{255, 255, 255, 255}, kIndicatorSide,
                                                kIndicatorSide);
        indicator_->set_ignore_anchor_point_for_position(false);
        indicator_->set_anchor_point(engine::Vec2f{0.5f, 0.5f});
        indicator_->set_visible(false);
    }
    return true;
}

QvScrollLayer::~QvScrollLayer() = default;

// The distance between the left edges of neighbouring pages: a width of 1024 with an offset of 100
// gives 924. It must not be zero, since pageNumberForPosition divides by it.
float QvScrollLayer::pitch() const {
    return content_size().x - pagesWidthOffset_;
}

void QvScrollLayer::updatePages() {
    engine::Vec2f win = engine::Director::shared().win_size();
    for (size_t i = 0; i < pages_.size(); ++i) {
        engine::Layer* page = pages_[i];
        page->set_anchor_point(engine::Vec2f{0, 0});
        page->set_content_size(win);
        page->set_position(engine::Vec2f{static_cast<float>(i) * pitch(), 0});
        // Pages that already have a parent are only repositioned, which lets this method run again
        // after each insertion or removal.
        if (!page->parent()) add_child(page);
    }
}

void QvScrollLayer::addPage(engine::Layer* page) {
    addPage(page, getTotalScreens());
}

void QvScrollLayer::addPage(engine::Layer* page, int index) {
    if (!page) return;
    if (index < 0) index = 0;
    // An index past the end appends: with 3 pages, 9 becomes 3, the last valid insertion point.
    if (index > getTotalScreens()) index = getTotalScreens();
    pages_.insert(pages_.begin() + index, engine::RefPtr<engine::Layer>(page));
    updatePages();
    // currentScreen_ is an index and does not follow a page: with page 1 current, an insertion at
    // 0 makes the former page 0 the one shown.
    moveToPage(currentScreen_);
}

void QvScrollLayer::removePage(engine::Layer* page) {
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i] == page) {
            removePageWithNumber(static_cast<int>(i));
            return;
        }
    }
}

void QvScrollLayer::removePageWithNumber(int n) {
    if (n < 0 || n >= getTotalScreens()) return;
    // Holds the page while it leaves both the list and the children; without it the erase could
    // free the page before remove_child uses it.
    engine::RefPtr<engine::Layer> page = pages_[static_cast<size_t>(n)];
    pages_.erase(pages_.begin() + n);
    remove_child(page, true);
    page = nullptr;
    updatePages();
    // Removing the only page gives -1 here, which the next line raises to 0; moveToPage then
    // returns at once because no page exists.
    if (currentScreen_ > getTotalScreens() - 1) currentScreen_ = getTotalScreens() - 1;
    if (currentScreen_ < 0) currentScreen_ = 0;
    moveToPage(currentScreen_);
}

engine::Layer* QvScrollLayer::getPage(int n) const {
    if (n < 0 || n >= getTotalScreens()) return nullptr;
    return pages_[static_cast<size_t>(n)];
}

engine::Vec2f QvScrollLayer::positionForPageWithNumber(int n) const {
    return engine::Vec2f{-static_cast<float>(n) * pitch(), 0};
}

// Finds the nearest page, kept within the row. With a pitch of 1000, x = -1500 gives t = 1.5 and
// ceil 2, lowered to page 1, while x = -1501 stays at page 2.
int QvScrollLayer::pageNumberForPosition(engine::Vec2f position) const {
    float t = -position.x / pitch();
    int page = static_cast<int>(std::ceil(t));
    if (std::ceil(t) - t >= 0.5f) --page;  // halves round down
    if (page < 0) page = 0;
    if (page > getTotalScreens() - 1) page = getTotalScreens() - 1;
    // With no pages the upper limit above is -1, so this turns it back into 0.
    return page < 0 ? 0 : page;
}

void QvScrollLayer::moveToPage(int n) {
    if (n < 0 || n >= getTotalScreens()) return;
    // Only one slide runs at a time. A slide stopped here never reaches its CallFunc, so the
    // delegate hears only of the one that replaces it.
    stop_action_by_tag(kMoveActionTag);
    engine::Action* move = engine::Sequence::create(
        {engine::MoveTo::create(kMoveSeconds, positionForPageWithNumber(n)),
         engine::CallFunc::create([this] { moveToPageEnded(); })});
    move->set_tag(kMoveActionTag);
    run_action(move);
    // Set as the slide starts, not when it ends, so the indicator switches at once and a new drag
    // is measured from the target page.
    currentScreen_ = n;
}

void QvScrollLayer::moveToPageEnded() {
    if (delegate_) delegate_->scrollLayerScrolledToPageNumber(this, currentScreen_);
}

void QvScrollLayer::selectPage(int n) {
    if (n < 0 || n >= getTotalScreens()) return;
    set_position(positionForPageWithNumber(n));
    currentScreen_ = n;
}

void QvScrollLayer::selectPageWithoutMove(int n) {
    selectPage(n);
    moveToPage(n);
}

void QvScrollLayer::register_with_touch_dispatcher() {
    // Ahead of the buttons on the pages, and sharing every touch with them.
    set_touch_priority(kTouchPriority);
    set_touch_swallows(false);
    engine::Layer::register_with_touch_dispatcher();
}

namespace {
// Where the touch is along the pages, in the units the layer moves in (its parent's: a screen
// shown scaled down moves its pages in its own points).
float swipe_x(const engine::Node* layer, engine::Touch* touch) {
    const engine::Node* parent = layer->parent();
    return parent ? parent->convert_to_node_space(touch->location()).x : touch->location().x;
}
}  // namespace

bool QvScrollLayer::touch_began(engine::Touch* touch) {
    // A second finger is refused while one is being followed.
    if (scrollTouch_ != -1) return false;
    scrollTouch_ = touch->id();
    startSwipe_ = swipe_x(this, touch);
    state_ = 0;
    return true;
}

// Takes the touch away from the other listeners. Cancelling it can also reach this layer's
// touch_cancelled, so stealing_ is set around the call to keep scrollTouch_ and the drag alive.
void QvScrollLayer::claimTouch(engine::Touch* touch) {
    stealing_ = true;
    engine::TouchDispatcher& touches = engine::Director::shared().touch_dispatcher();
    touches.cancel_touch(touch);
    stealing_ = false;
    touches.claim(this, touch);
}

void QvScrollLayer::touch_moved(engine::Touch* touch) {
    if (touch->id() != scrollTouch_) return;
    float x = swipe_x(this, touch);
    if (state_ == 0) {
        if (std::fabs(x - startSwipe_) >= minimumTouchLengthToSlide_) {
            state_ = 1;
            // Measuring starts again here so the pages do not jump by the distance already
            // covered. A finger going from 500 to 465 passes the 30 limit, and the offset then
            // counts from 465. The page-change distance in touch_ended is counted from here too.
            startSwipe_ = x;
            if (stealTouches_) claimTouch(touch);
            if (delegate_) delegate_->scrollLayerScrollingStarted(this);
        }
    }
    if (state_ == 1) {
        float wanted = -static_cast<float>(currentScreen_) * pitch() + (x - startSwipe_);
        int page = pageNumberForPosition(engine::Vec2f{wanted, 0});
        float at = positionForPageWithNumber(page).x;
        float d = wanted - at;
        float win = engine::Director::shared().win_size().x;
        // Only a position outside the first or last page is damped. On page 0 with marginOffset_
        // 512 and a 1024-wide screen, a drag of 100 to the right moves the layer by 50.
        bool beyond = (page == 0 && d > 0) || (page == getTotalScreens() - 1 && d < 0);
        set_position(engine::Vec2f{beyond ? at + d * marginOffset_ / win : wanted, 0});
    }
}

void QvScrollLayer::touch_ended(engine::Touch* touch) {
    if (touch->id() != scrollTouch_) return;
    scrollTouch_ = -1;
    float dx = swipe_x(this, touch) - startSwipe_;
    int page = currentScreen_;
    bool far = std::fabs(dx) >= minimumTouchLengthToChangePage_;
    if (far) {
        page = pageNumberForPosition(position());
        // A long enough swipe turns the page even when the nearest one is still the current one.
        // With a pitch of 1000, page 2 dragged by -100 stands at -2100, which rounds to 2, so the
        // swipe goes on to page 3 if there is one.
        if (page == currentScreen_) {
            if (dx < 0 && page < getTotalScreens() - 1) {
                ++page;
            } else if (dx > 0 && page > 0) {
                --page;
            }
        }
    }
    // A slide too short to change the page still has to return to its place; a mere tap leaves the
    // layer alone.
    if (state_ == 1 || far) moveToPage(page);
}

void QvScrollLayer::touch_cancelled(engine::Touch* touch) {
    if (stealing_ || touch->id() != scrollTouch_) return;
    scrollTouch_ = -1;
    // Puts the page back without a slide, and so without a notice to the delegate.
    selectPage(currentScreen_);
}

void QvScrollLayer::visit(engine::DrawList& list, const engine::Affine& parent_world) {
    // The pages are drawn first so that the squares lie on top of them.
    engine::Layer::visit(list, parent_world);
    int n = getTotalScreens();
    if (!showPagesIndicator_ || n == 0 || !is_visible()) return;
    // The row stands in the parent's coordinates, so it does not scroll with the pages.
    indicator_->set_visible(true);
    for (int i = 0; i < n; ++i) {
        bool current = i == currentScreen_;
        const engine::Color4b& c = current ? selectedColor_ : normalColor_;
        indicator_->set_color(engine::Color3b{c.r, c.g, c.b});
        indicator_->set_opacity(c.a);
        // Centres the row on pagesIndicatorPosition_.x: 3 pages give offsets of -32, 0 and 32, and
        // 4 give -48, -16, 16 and 48.
        indicator_->set_position(engine::Vec2f{
            pagesIndicatorPosition_.x + (static_cast<float>(i) - (n - 1) * 0.5f) * kIndicatorPitch,
            pagesIndicatorPosition_.y});
        indicator_->visit(list, parent_world);
    }
    indicator_->set_visible(false);
}
