// Dialogs and notices inside the game, drawn by the game itself over whatever screen shows.
//
// A dialog (a title, a text, one to three buttons) is modal to the game and never to the loop:
// frames keep coming, the window can be resized, but the screen under it holds still (its
// schedules and actions wait) and every touch and key goes to the dialog, so nothing reaches
// the game behind it and nothing is left queued when it closes. A dialog asked for while
// another one shows, or during a scene transition, waits its turn.
//
// A notice is a short line at the foot of the screen that goes by itself; the game goes on
// under it and takes input as usual.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/scene/scene.h"

class QvMenu;

// Gets the index of the pressed button (0 = the first, the main one), or -1 when the player
// dismissed the dialog with the back key (Escape).
using QvDialogAnswer = std::function<void(int button)>;

class QvDialog : public engine::Layer {
public:
    static constexpr int kMaxButtons = 3;
    // Before every button of the game, so the dialog's own buttons and its cover see touches
    // first.
    static constexpr int kTouchPriority = -1000000;

    static QvDialog* create(const std::string& title, const std::string& text,
                            std::vector<std::string> buttons, QvDialogAnswer answer);

    const std::string& title() const { return title_; }
    const std::string& text() const { return text_; }
    const std::vector<std::string>& button_texts() const { return texts_; }
    // The dialog's buttons in order (ordinary framework buttons).
    const std::vector<QvMenu*>& buttons() const { return buttons_; }
    // Answers as if button `index` had been pressed (-1: dismissed): the dialog closes, the
    // screen under it goes on, then the answer runs. Other indexes outside the buttons do
    // nothing.
    void answer(int index);
    // Lays the dialog out again for the current view (a resized window).
    void layout();

    // The cover: every touch that no button of the dialog takes ends here.
    bool touch_began(engine::Touch* touch) override;
    // Enter presses the main button; the back key (Escape) dismisses the dialog.
    void key_pressed(engine::Key key) override;
    void back_key_clicked() override;

private:
    QvDialog() = default;
    void clicked(QvMenu* button);

    std::string title_, text_;
    std::vector<std::string> texts_;
    std::vector<QvMenu*> buttons_;  // children of this layer
    QvDialogAnswer answer_;
    bool answered_ = false;
};

// Shows a dialog (see above). At least one button: an empty list gets "OK".
void qv_show_dialog(const std::string& title, const std::string& text,
                    std::vector<std::string> buttons, QvDialogAnswer answer = {});
// A notice for `seconds` (then it fades); a new notice replaces the one showing.
void qv_show_notice(const std::string& text, float seconds = 3.5f);

// The dialog on screen, or null (none, or one still waiting for a transition to end).
QvDialog* qv_shown_dialog();
// Whether a dialog shows or waits.
bool qv_dialog_pending();
// The text of the notice on screen, empty when none shows.
std::string qv_shown_notice();
// Whether `node` belongs to the dialogs' and notices' layer, which lies over every scene.
bool qv_in_dialog_layer(const engine::Node* node);

// The framework's message box as an in-game dialog with an "OK" button (the presenter of
// qv_set_msg_presenter).
void qv_dialog_msg_presenter(const char* title, const char* text);
