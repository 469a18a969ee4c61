// Drawing the canvases and finding buttons by path (see Interface.h).
#include "engine/ui/Interface.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRouter.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/Fonts.h"
#include "engine/ui/Graphic.h"

namespace Engine {

namespace Detail {

// Draws the canvases' object trees and looks up buttons by path. Draw takes the canvases bottom
// first from CanvasRouter and hands each to DrawTree, which passes placements down from parent to
// child; ResetScratch prepares the shared side list whenever a widget needs one. FindButton tries
// the scenes' own lookup before matching path endings across all the trees, and PressButton adds
// the checks and warnings. The scratch list is one per process, so its contents last only until
// the next reset.
ImDrawList& ResetScratch(DrawContext& context) {
    ImDrawList& scratch = *context.Scratch;
    // The list is created without shared data, and the reset reads it, so this comes first. The
    // flags, clip rectangle and texture follow the reset because it overwrites or clears them.
    scratch._Data = ImGui::GetDrawListSharedData();
    scratch._ResetForNewFrame();
    scratch.Flags = context.List->Flags;
    const ImVec4 clip = context.List->_CmdHeader.ClipRect;
    scratch.PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.z, clip.w));
    scratch.PushTextureID(ImGui::GetIO().Fonts->TexID);
    return scratch;
}

}  // namespace Detail

namespace Interface {
namespace {

ImDrawList& Scratch() {
    // Kept for the process, so that its buffers are reused frame after frame.
    static auto* list = new ImDrawList(nullptr);
    return *list;
}

void DrawTree(const GameObject& object, const WidgetPlacement& placement, Detail::DrawContext& context) {
    for (int i = 0; i < object.ComponentCount(); ++i) {
        const auto* graphic = dynamic_cast<const Graphic*>(&object.GetComponentAt(i));
        if (graphic && graphic->IsActiveAndEnabled()) graphic->Draw(context, placement);
    }
    const Transform& transform = object.GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i) {
        const GameObject& child = transform.GetChild(i).GetGameObject();
        // An inactive child ends the walk for its whole subtree, so checking its own flag is
        // enough here.
        if (child.ActiveSelf()) DrawTree(child, PlaceChild(placement, child), context);
    }
}

// The parts are views into `path`, which must outlive them. A path that is not empty gives at
// least one part, which Collect relies on when it takes the last. "Dialog/Buy" gives two, and a
// trailing slash adds none.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const auto slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// True when the object's own name and its parents' end with `parts`.
bool EndsWithPath(const GameObject& object, const std::vector<std::string_view>& parts) {
    const Transform* t = &object.GetTransform();
    // Matches from the last part upwards: for "Dialog/Buy" the object must be "Buy" and its parent
    // "Dialog". Running out of parents before parts is a mismatch.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part, t = t->Parent())
        if (!t || t->GetGameObject().Name() != *part) return false;
    return true;
}

// Parents are added before their children, and inactive objects are searched too, so the order of
// `found` is tree order whatever is shown.
void Collect(const GameObject& object, const std::vector<std::string_view>& parts, std::vector<Button*>& found) {
    if (object.Name() == parts.back() && EndsWithPath(object, parts))
        if (auto* button = object.GetComponent<Button>()) found.push_back(button);
    const Transform& transform = object.GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i) Collect(transform.GetChild(i).GetGameObject(), parts, found);
}

}  // namespace

void LoadFonts() { Detail::LoadFonts(); }

void SetFontDirectory(std::filesystem::path directory) { Detail::SetFontDirectory(std::move(directory)); }

void Draw(Vector2 screenSize) {
    if (!ImGui::GetCurrentContext()) return;
    Detail::DrawContext context;
    context.List = ImGui::GetForegroundDrawList();
    context.Scratch = &Scratch();
    for (const Canvas* canvas : Detail::CanvasRouter::Instance().DrawOrder())
        DrawTree(canvas->GetGameObject(), PlaceCanvas(*canvas, screenSize), context);
}

Button* FindButton(std::string_view path) {
    Runtime* runtime = Runtime::CurrentOrNull();
    if (!runtime || path.empty()) return nullptr;
    const std::vector<Scene*> scenes = runtime->LoadedScenes();
    // A button found here is returned at once, even when it is hidden or not interactable; the
    // preference below applies only to matches by path ending.
    for (const Scene* scene : scenes)
        if (const GameObject* object = scene->Find(path))
            if (auto* button = object->GetComponent<Button>()) return button;
    const std::vector<std::string_view> parts = Split(path);
    std::vector<Button*> found;
    for (const Scene* scene : scenes)
        for (int i = 0; i < scene->RootCount(); ++i) Collect(scene->GetRoot(i), parts, found);
    for (Button* button : found)
        if (button->IsShown() && button->Interactable) return button;
    // Falling back to an unusable button lets PressButton tell a hidden or disabled one from a
    // missing one.
    return found.empty() ? nullptr : found.front();
}

bool PressButton(std::string_view path) {
    Button* button = FindButton(path);
    const std::string name(path);
    if (!button) {
        Debug::LogWarning("Interface: no button at '" + name + "'");
        return false;
    }
    // Tested before Interactable, so a button that is both hidden and disabled is reported as
    // hidden.
    if (!button->IsShown()) {
        Debug::LogWarning("Interface: the button '" + name + "' is hidden");
        return false;
    }
    if (!button->Interactable) {
        Debug::LogWarning("Interface: the button '" + name + "' is not interactable");
        return false;
    }
    return button->Press();
}

}  // namespace Interface
}  // namespace Engine
