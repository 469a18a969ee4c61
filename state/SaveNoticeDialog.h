// SaveNoticeDialog: a small notice at the top of the screen that tells the player
// what became of the save (it could not be read, it cannot be opened, progress
// can't be saved). It covers only its own panel, so play goes on around it, and
// its close button hides it. A notice given while another is shown waits its turn;
// closing shows the next one.
#pragma once

#include <deque>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace Engine {
class Text;
}

namespace Template::Controllers {

class SaveNoticeDialog : public Engine::Component {
public:
    /// Where a scene's game controller finds the notice when it has one to show.
    static constexpr const char* TemplatePath = "ui/SaveNotice.json";

    /// The panel shown and hidden (a child, hidden while there is nothing to say).
    Engine::Ref<Engine::GameObject> Panel;
    Engine::Ref<Engine::Text> TitleText;
    Engine::Ref<Engine::Text> MessageText;

    /// Shows the notice now, or after the ones before it are closed.
    void Show(std::string title, std::string message);
    /// Bound to the close button: shows the next notice, or hides the panel.
    void Close();
    /// Whether the panel is shown.
    bool IsOpen() const;
    /// The title and message on the panel (of the last notice shown).
    const std::string& Title() const { return _title; }
    const std::string& Message() const { return _message; }

    template <class B>
    static void Describe(B& type) {
        type.Field("Panel", &SaveNoticeDialog::Panel)
            .Field("TitleText", &SaveNoticeDialog::TitleText)
            .Field("MessageText", &SaveNoticeDialog::MessageText)
            .Method("Close", &SaveNoticeDialog::Close);
    }

private:
    struct Waiting {
        std::string Title;
        std::string Message;
    };
    void Put(Waiting notice);

    std::deque<Waiting> _waiting;
    std::string _title;
    std::string _message;
};

}  // namespace Template::Controllers
