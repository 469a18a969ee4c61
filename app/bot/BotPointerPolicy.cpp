// The bot's second policy: it knows nothing of the game's rules and plays by what the
// screen shows. In order:
//   an ad on screen: as the classic policy does (AfterFrame handles it first);
//   a highlighted button (an open dialog's primary one, the end control of a finished
//     harvest): tap it;
//   the goal pointer showing a goal the chief is not at yet: walk where it points,
//     by the ground's paths, straight through the buildings' zones;
//   otherwise stand still.
#include "app/bot/Bot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "world/GoalPointer.h"

namespace Ombrask::App {

namespace {

// The pressable button the interface highlights, or null.
Engine::Button* HighlightedButton() {
    for (Engine::Button* button : Engine::FindObjectsOfType<Engine::Button>())
        if (button->Primary && button->Interactable && button->IsShown()) return button;
    return nullptr;
}

bool Calls(const Engine::Button& button, std::string_view method) {
    for (const Engine::ButtonCall& call : button.OnClick)
        if (call.Method == method) return true;
    return false;
}

}  // namespace

Bot::Action Bot::DecideByPointer() {
    if (Engine::Button* button = HighlightedButton())
        return {.What = Action::Kind::Tap, .Button = button, .Counts = Calls(*button, "Buy") ? &_report.Purchases : nullptr,
                .Why = "tapping the highlighted button"};
    const auto* pointer = Engine::FindObjectOfType<Ombrask::Controllers::GoalPointer>();
    if (!pointer || pointer->Current().Kind == Ombrask::Controllers::GoalKind::None) return {.Why = "no goal shown"};
    const std::string why = std::string("following the pointer to the ") + GoalKindName(pointer->Current().Kind);
    if (pointer->Arrived()) return {.Why = why + " (there)"};
    return {.What = Action::Kind::Walk, .Target = pointer->Current().Target, .StopDistance = 0, .KeepOutOfZones = false, .Why = why};
}

}  // namespace Ombrask::App
