// The shipped dialog and overlay templates: they load without a content error, their
// components reach every widget they drive, their buttons call the dialog's
// operations, and every widget lies on the screen in portrait and landscape, with a
// backdrop that covers the whole screen and takes the taps meant for the world.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "camp/ADStarter.h"
#include "camp/MissionCompleteDialog.h"
#include "camp/ReviveDialog.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "state/LoadingScreenController.h"
#include "tests/flow/FlowFixture.h"

namespace {

using _0_Project::Scripts::Controllers::ADStarter;
using _0_Project::Scripts::Controllers::UI::LoadingScreenController;
using _0_Project::Scripts::Controllers::UI::MissionCompleteDialog;
using _0_Project::Scripts::Controllers::UI::ReviveDialog;
using Engine::GameObject;

// Inspects the templates as the asset database loads them, without cloning them into a scene or
// running frames. The tests get a root through Template(), reach its children with At(), and then
// check component references, button targets and the rectangles computed for given screen sizes.
// The base fixture matters here: its constructor registers the flow types and clears the asset
// cache first, so the dialogs' components are known when the templates are read.
class FlowTemplatesTest : public FlowTests::FlowFixture {
protected:
    // Returns the database's own object, not a copy, so tests should only read it: a change could
    // show up in clones made from it later. A failed load throws, so callers get a valid
    // reference.
    GameObject& Template(const std::string& path) {
        GameObject* root = Engine::AssetDatabase::Instance().LoadTemplate(path);
        if (!root) throw std::runtime_error("no template " + path);
        return *root;
    }
    /// Every object under `root` (itself included), depth first.
    static void Walk(const GameObject& root, const std::function<void(const GameObject&)>& visit) {
        visit(root);
        for (int i = 0; i < root.GetTransform().ChildCount(); ++i) Walk(root.GetTransform().GetChild(i).GetGameObject(), visit);
    }
};

TEST_F(FlowTemplatesTest, LoadCleanlyAndWireTheirDialogsToTheirWidgets) {
    struct Case {
        const char* path;
        const char* dialog;  // the child that carries the dialog (or the overlay)
        int sortOrder;
        bool dialogStartsActive;
    };
    // The overlay has a higher sort order than the two dialogs. The dialogs start hidden and wait
    // to be shown, while the overlay's child starts active.
    const std::vector<Case> cases{
        {"ui/MissionComplete.json", "MissionComplete", 30, false},
        {"ui/ReviveDialog.json", "Revive", 30, false},
        {"ui/LoadingOverlay.json", "Overlay", 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Emptied before each load, so that the errors found below belong to this template and not
        // to the one before.
        log.Clear();
        GameObject& root = Template(c.path);
        // The message part runs only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << log.Lines(Engine::LogLevel::Error).front();
        ASSERT_NE(root.GetComponent<Engine::Canvas>(), nullptr);
        EXPECT_EQ(root.GetComponent<Engine::Canvas>()->SortOrder, c.sortOrder);
        EXPECT_EQ(At(root, c.dialog).ActiveSelf(), c.dialogStartsActive);
    }

    const GameObject& mission = At(Template("ui/MissionComplete.json"), "MissionComplete");
    const auto* complete = mission.GetComponent<MissionCompleteDialog>();
    ASSERT_NE(complete, nullptr);
    EXPECT_TRUE(complete->MissionEarnedText && complete->MissionRewardText && complete->MissionResIcon &&
                complete->MissionResIcon2 && complete->CollectBtn && complete->RVBtn && complete->ClaimBtn);
    // Two fields wired to the same widget would pass the null checks above, yet one value would
    // overwrite the other on screen.
    EXPECT_NE(complete->MissionResIcon.Get(), complete->MissionResIcon2.Get());
    EXPECT_NE(complete->MissionEarnedText.Get(), complete->MissionRewardText.Get());

    const GameObject& reviveRoot = Template("ui/ReviveDialog.json");
    const auto* revive = At(reviveRoot, "Revive").GetComponent<ReviveDialog>();
    ASSERT_NE(revive, nullptr);
    EXPECT_TRUE(revive->YouLostNUnitsText && revive->LoseBtn);
    ASSERT_NE(reviveRoot.GetComponent<ADStarter>(), nullptr);
    // The starter sits on the root, outside the dialog, and must point at the dialog of its own
    // tree.
    EXPECT_EQ(reviveRoot.GetComponent<ADStarter>()->ReviveDialog.Get(), revive);

    const GameObject& overlayRoot = Template("ui/LoadingOverlay.json");
    // The controller sits on the root, while the object it refers to is the child that carries the
    // overlay.
    EXPECT_EQ(overlayRoot.GetComponent<LoadingScreenController>()->Root.Get(), &At(overlayRoot, "Overlay"));
}

// Checks both ends of each button's wiring: the target object in the template, and the operation
// in the type registry.
TEST_F(FlowTemplatesTest, EveryButtonCallsAnOperationOfItsDialog) {
    struct Case {
        const char* path;
        const char* button;
        const char* target;
        const char* component;
        const char* method;
    };
    const std::vector<Case> cases{
        {"ui/MissionComplete.json", "MissionComplete/Panel/RV", "MissionComplete", "MissionCompleteDialog", "OnRVBtn"},
        {"ui/MissionComplete.json", "MissionComplete/Panel/Claim", "MissionComplete", "MissionCompleteDialog", "OnClaimBtn"},
        {"ui/MissionComplete.json", "MissionComplete/Panel/Collect", "MissionComplete", "MissionCompleteDialog",
         "OnCollectBtn"},
        {"ui/ReviveDialog.json", "Revive/Panel/RVBtn", "Revive", "ReviveDialog", "OnRVBtn"},
        {"ui/ReviveDialog.json", "Revive/Panel/LoseBtn", "Revive", "ReviveDialog", "OnLoseBtn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const GameObject& root = Template(c.path);
        const auto* button = At(root, c.button).GetComponent<Engine::Button>();
        ASSERT_NE(button, nullptr);
        // Exactly one call, so a tap neither does nothing nor runs two operations.
        ASSERT_EQ(button->OnClick.size(), 1u);
        EXPECT_EQ(button->OnClick[0].Target.Get(), &At(root, c.target));
        EXPECT_EQ(button->OnClick[0].Component, c.component);
        EXPECT_EQ(button->OnClick[0].Method, c.method);
        // Component and method are stored as plain strings, so the compiler can't catch a misspelt
        // or renamed one. Looking them up in the registry does.
        const auto* type = Engine::TypeRegistry::Instance().FindComponent(c.component);
        ASSERT_NE(type, nullptr);
        bool known = false;
        // Once a name matches, `known` stays true for the rest of the loop.
        for (const auto& method : type->Info->Methods) known = known || method.Name == c.method;
        EXPECT_TRUE(known) << c.component << " has no operation " << c.method;
    }
}

TEST_F(FlowTemplatesTest, EveryWidgetLiesOnPortraitAndLandscapeScreens) {
    const std::vector<Engine::Vector2> screens{{1080, 1920}, {720, 1280}, {1920, 1080}};
    const std::vector<std::pair<const char*, const char*>> templates{
        {"ui/MissionComplete.json", "MissionComplete"},
        {"ui/ReviveDialog.json", "Revive"},
        {"ui/LoadingOverlay.json", "Overlay"},
    };
    for (const auto& [path, dialogPath] : templates) {
        const GameObject& dialog = At(Template(path), dialogPath);
        for (const Engine::Vector2 screen : screens) {
            SCOPED_TRACE(std::string(path) + " on " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
            // Half a pixel of tolerance for rounding in the layout: a left edge at -0.4 passes and
            // one at -0.6 fails.
            const float slack = 0.5f;
            Walk(dialog, [&](const GameObject& object) {
                // Objects without a RectTransform have no rectangle to check. Their children are
                // still visited, because the walk goes on after this return.
                if (!object.GetComponent<Engine::RectTransform>()) return;
                const Engine::PixelRect rect = Engine::PlacementOf(object, screen).Screen();
                EXPECT_GE(rect.Min.x, -slack) << object.Name();
                EXPECT_GE(rect.Min.y, -slack) << object.Name();
                EXPECT_LE(rect.Max().x, screen.x + slack) << object.Name();
                EXPECT_LE(rect.Max().y, screen.y + slack) << object.Name();
            });
            // The first thing drawn covers the screen and takes every tap.
            const GameObject& backdrop = dialogPath == std::string("Overlay") ? dialog : At(dialog, "Backdrop");
            // The overlay serves as its own backdrop, while the dialogs have a child for it. The
            // size is compared here; the walk above has already kept the edges on the screen, so
            // together they mean full cover.
            const Engine::PixelRect cover = Engine::PlacementOf(backdrop, screen).Screen();
            EXPECT_NEAR(cover.Size.x, screen.x, slack);
            EXPECT_NEAR(cover.Size.y, screen.y, slack);
            const auto* image = backdrop.GetComponent<Engine::Image>();
            ASSERT_NE(image, nullptr);
            // An image that isn't a raycast target would let taps through to the world behind the
            // dialog.
            EXPECT_TRUE(image->RaycastTarget);
        }
    }
    // The test is for exactly 1, since any lower alpha would let the scene show through while it
    // loads.
    EXPECT_EQ(At(Template("ui/LoadingOverlay.json"), "Overlay").GetComponent<Engine::Image>()->Color.A, 1.0f)
        << "the overlay is opaque";
}

}  // namespace
