// QvScrollLayer: a row of full-screen pages side by side that the player swipes between, one page
// at a time, with a row of small square page indicators. It listens to every touch without
// swallowing it; once a drag is long enough it takes the touch over, so a button pressed at the
// start of a swipe is cancelled instead of firing.
#pragma once

#include <vector>

#include "platform/engine/scene/scene.h"

class QvScrollLayer;

// Scrolling notices; both do nothing unless overridden.
class QvScrollLayerDelegate {
public:
    virtual ~QvScrollLayerDelegate() = default;
    virtual void scrollLayerScrollingStarted(QvScrollLayer*) {}
    virtual void scrollLayerScrolledToPageNumber(QvScrollLayer*, int) {}
};

class QvScrollLayer : public engine::Layer {
public:
    // The tag of the running page move.
    static constexpr int kMoveActionTag = 10012342;
    // Ahead of buttons (-128); touches are shared, not swallowed.
    static constexpr int kTouchPriority = -130;

    // An empty layer with width offset 0 (the form the game uses).
    static QvScrollLayer* create();
    // With `count` new empty layers as pages.
    static QvScrollLayer* create(int count, float widthOffset);
    // With the given layers as pages; the layer keeps its own list of them.
    static QvScrollLayer* createWithLayers(const std::vector<engine::Layer*>* layers,
                                           float widthOffset);
    bool initWithLayers(const std::vector<engine::Layer*>* layers, float widthOffset);
    ~QvScrollLayer() override;

    virtual QvScrollLayerDelegate* getDelegate() const { return delegate_; }
    virtual void setDelegate(QvScrollLayerDelegate* delegate) { delegate_ = delegate; }
    virtual float getMinimumTouchLengthToSlide() const { return minimumTouchLengthToSlide_; }
    virtual void setMinimumTouchLengthToSlide(float v) { minimumTouchLengthToSlide_ = v; }
    virtual float getMinimumTouchLengthToChangePage() const {
        return minimumTouchLengthToChangePage_;
    }
    virtual void setMinimumTouchLengthToChangePage(float v) { minimumTouchLengthToChangePage_ = v; }
    virtual bool getStealTouches() const { return stealTouches_; }
    virtual void setStealTouches(bool v) { stealTouches_ = v; }
    virtual bool getShowPagesIndicator() const { return showPagesIndicator_; }
    virtual void setShowPagesIndicator(bool v) { showPagesIndicator_ = v; }
    virtual engine::Vec2f getPagesIndicatorPosition() const { return pagesIndicatorPosition_; }
    virtual void setPagesIndicatorPosition(engine::Vec2f p) { pagesIndicatorPosition_ = p; }
    virtual int getCurrentScreen() const { return currentScreen_; }
    virtual float getPagesWidthOffset() const { return pagesWidthOffset_; }
    virtual void setPagesWidthOffset(float v) { pagesWidthOffset_ = v; }
    virtual float getMarginOffset() const { return marginOffset_; }
    virtual void setMarginOffset(float v) { marginOffset_ = v; }
    virtual const std::vector<engine::RefPtr<engine::Layer>>& getPages() const { return pages_; }

    void addPage(engine::Layer* page);
    void addPage(engine::Layer* page, int index);
    void removePage(engine::Layer* page);
    void removePageWithNumber(int n);
    // Slides to page n over 0.3 s, then tells the delegate.
    void moveToPage(int n);
    // Jumps to page n at once, without notice.
    void selectPage(int n);
    // selectPage(n), then moveToPage(n): no visible motion, but the notice follows.
    void selectPageWithoutMove(int n);
    int getTotalScreens() const { return static_cast<int>(pages_.size()); }
    engine::Layer* getPage(int n) const;
    engine::Vec2f positionForPageWithNumber(int n) const;
    int pageNumberForPosition(engine::Vec2f position) const;

    // The layer's state: 0 idle, 1 sliding.
    int state() const { return state_; }

    void visit(engine::DrawList& list, const engine::Affine& parent_world) override;
    bool touch_began(engine::Touch* touch) override;
    void touch_moved(engine::Touch* touch) override;
    void touch_ended(engine::Touch* touch) override;
    void touch_cancelled(engine::Touch* touch) override;
    void register_with_touch_dispatcher() override;

private:
    float pitch() const;
    void updatePages();
    void moveToPageEnded();
    void claimTouch(engine::Touch* touch);

    engine::Color4b normalColor_{150, 150, 150, 255};
    engine::Color4b selectedColor_{255, 255, 255, 255};
    QvScrollLayerDelegate* delegate_ = nullptr;
    float minimumTouchLengthToSlide_ = 30;
    float minimumTouchLengthToChangePage_ = 70;
    bool stealTouches_ = true;
    bool showPagesIndicator_ = true;
    engine::Vec2f pagesIndicatorPosition_{};
    int currentScreen_ = 0;
    float pagesWidthOffset_ = 0;
    float marginOffset_ = 0;
    std::vector<engine::RefPtr<engine::Layer>> pages_;
    float startSwipe_ = 0;
    int state_ = 0;
    bool stealing_ = false;
    int scrollTouch_ = -1;  // id of the touch being followed, -1 for none
    engine::RefPtr<engine::LayerColor> indicator_;
};
