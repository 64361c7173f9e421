// The game's own dialogs and notices as the services and the platform side reach them. The
// framework draws them (framework/qv_dialog.h); the program hands its functions over at start,
// since the layers below the framework may not call it themselves. Until then, and in runs
// that never do, a question gets no answer (-1) and a notice is only logged.
#pragma once

#include <functional>
#include <string>
#include <vector>

using QvPromptAnswer = std::function<void(int button)>;
using QvDialogPresenter =
    std::function<void(const std::string& title, const std::string& text,
                       const std::vector<std::string>& buttons, QvPromptAnswer answer)>;
using QvNoticePresenter = std::function<void(const std::string& text)>;

void qv_set_prompt_presenters(QvDialogPresenter dialog, QvNoticePresenter notice);

// Asks; `answer` runs once the player has answered, or at once with -1 when nothing can ask.
void qv_prompt(const std::string& title, const std::string& text,
               const std::vector<std::string>& buttons, QvPromptAnswer answer);
void qv_prompt_notice(const std::string& text);
