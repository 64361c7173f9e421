/*
 * Passes questions and notices to the two presenters installed at start, and writes them to the
 * log while none is set. Installing an empty function brings the log back.
 */
#include "services/qv_prompts.h"

#include "platform/engine/core/log.h"

namespace {
QvDialogPresenter& dialog_presenter() {
    static QvDialogPresenter presenter;
    return presenter;
}
QvNoticePresenter& notice_presenter() {
    static QvNoticePresenter presenter;
    return presenter;
}
}  // namespace

void qv_set_prompt_presenters(QvDialogPresenter dialog, QvNoticePresenter notice) {
    dialog_presenter() = std::move(dialog);
    notice_presenter() = std::move(notice);
}

void qv_prompt(const std::string& title, const std::string& text,
               const std::vector<std::string>& buttons, QvPromptAnswer answer) {
    if (dialog_presenter()) {
        dialog_presenter()(title, text, buttons, std::move(answer));
        return;
    }
    engine::log_info("[%s] %s (nobody to ask)", title.c_str(), text.c_str());
    // The caller may pass no answer function, and calling an empty std::function throws. Here the
    // answer runs before qv_prompt returns.
    if (answer) answer(-1);
}

void qv_prompt_notice(const std::string& text) {
    if (notice_presenter())
        notice_presenter()(text);
    else
        engine::log_info("notice: %s", text.c_str());
}
