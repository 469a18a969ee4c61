// The save notice: one panel, the notices in turn.
#include "state/SaveNoticeDialog.h"

#include "engine/ui/Text.h"

namespace Template::Controllers {

void SaveNoticeDialog::Show(std::string title, std::string message) {
    Waiting notice{std::move(title), std::move(message)};
    if (IsOpen())
        _waiting.push_back(std::move(notice));
    else
        Put(std::move(notice));
}

void SaveNoticeDialog::Close() {
    // The panel stays active while notices wait: with A shown and B queued, the first close shows
    // B and the second hides the panel.
    if (!_waiting.empty()) {
        Put(std::move(_waiting.front()));
        _waiting.pop_front();
        return;
    }
    if (Engine::GameObject* panel = Panel.Get()) panel->SetActive(false);
}

bool SaveNoticeDialog::IsOpen() const {
    // An unset panel counts as closed, so Show then puts each notice at once instead of queueing
    // it.
    const Engine::GameObject* panel = Panel.Get();
    return panel && panel->ActiveInHierarchy();
}

void SaveNoticeDialog::Put(Waiting notice) {
    _title = std::move(notice.Title);
    _message = std::move(notice.Message);
    if (Engine::Text* text = TitleText.Get()) text->SetText(_title);
    if (Engine::Text* text = MessageText.Get()) text->SetText(_message);
    // Activated last, so the panel never appears with the previous notice's text.
    if (Engine::GameObject* panel = Panel.Get()) panel->SetActive(true);
}

}  // namespace Template::Controllers
