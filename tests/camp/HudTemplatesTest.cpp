// The interface templates of assets/ui as designers ship them: the HUD and the
// progress bar load cleanly with their fields bound inside the template, their
// rectangles hug the top edge without overlapping on portrait and landscape
// screens, the pause button keeps clear of them and its panel fits, and the camp's four context dialogs have every object and child path
// their controllers name and fit on either screen when centred.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "camp/PausePanel.h"
#include "camp/ProgressBarController.h"
#include "camp/UIController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/camp/HudFixture.h"

namespace OmbraskTests {
namespace {

using Engine::PixelRect;
using Engine::Vector2;

// The parameter of the layout suites. Name becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct Screen {
    const char* Name;
    Vector2 Size;
};
// googletest finds this by argument-dependent lookup and prints the screen's name in its output
// instead of the raw bytes of the struct.
void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.Name; }
// The two portrait screens have the same 9:16 shape at different sizes, so they test scaling,
// while the landscape one tests a different shape.
const Screen kScreens[] = {{"Portrait", {1080, 1920}}, {"SmallPortrait", {720, 1280}}, {"Landscape", {1920, 1080}}};

// Lays the object out for the size passed in, not for the 1080x1920 screen the fixture sets, so
// one placed object can be measured on any of the screens.
PixelRect RectOn(const Engine::GameObject& object, Vector2 screen) { return Engine::PlacementOf(object, screen).Screen(); }

// Within `outer`, allowing half a pixel of rounding.
::testing::AssertionResult Inside(const PixelRect& inner, const PixelRect& outer) {
    // The slack applies to each edge separately: against an outer right edge at 1080, an inner
    // edge at 1080.4 passes and one at 1080.6 fails. On failure the result carries both
    // rectangles, so the message shows which side sticks out.
    constexpr float kSlack = 0.5f;
    if (inner.Min.x >= outer.Min.x - kSlack && inner.Min.y >= outer.Min.y - kSlack &&
        inner.Max().x <= outer.Max().x + kSlack && inner.Max().y <= outer.Max().y + kSlack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "[" << inner.Min.x << ", " << inner.Min.y << " .. " << inner.Max().x << ", "
                                         << inner.Max().y << "] is not inside [" << outer.Min.x << ", " << outer.Min.y
                                         << " .. " << outer.Max().x << ", " << outer.Max().y << "]";
}
bool Overlap(const PixelRect& a, const PixelRect& b) {
    // The comparisons are strict, so rectangles that merely share an edge do not overlap: one
    // ending at x = 100 and another starting at x = 100 are apart. Unlike Inside, there is no
    // slack here.
    return a.Min.x < b.Max().x && b.Min.x < a.Max().x && a.Min.y < b.Max().y && b.Min.y < a.Max().y;
}

/// Every object at or below `object` that has a rectangle of its own, with its path.
void CollectRects(Engine::GameObject& object, const std::string& path,
                  std::vector<std::pair<std::string, Engine::GameObject*>>& out) {
    // An object without a rectangle is left out of the list, but the walk still goes down into its
    // children. The starting object comes first, under the path it was given.
    if (object.GetComponent<Engine::RectTransform>()) out.emplace_back(path, &object);
    Engine::Transform& transform = object.GetTransform();
    for (int i = 0; i < transform.ChildCount(); ++i) {
        Engine::GameObject& child = transform.GetChild(i).GetGameObject();
        CollectRects(child, path + "/" + child.Name(), out);
    }
}

class HudTemplatesTest : public HudFixture {};

TEST_F(HudTemplatesTest, TheHudLoadsCleanlyWithItsCountersAndFailDialogBoundInside) {
    // This is the template itself, not a live copy, so the checks see the values as they were
    // authored, before any controller has run.
    GameObject* hud = Engine::AssetDatabase::Instance().LoadTemplate("ui/Hud.json");
    ASSERT_TRUE(hud);
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << testing::PrintToString(log.Lines());
    EXPECT_EQ(hud->GetComponent<Engine::Canvas>()->SortOrder, 10);
    const auto& controller = *hud->GetComponent<Ombrask::UI::UIController>();

    struct Counter {
        const char* Name;
        const Engine::Ref<Engine::Text>& Field;
        const char* Icon;
    } counters[] = {{"Wood", controller.ResWood, "sprite:wood"},
                    {"Food", controller.ResFood, "sprite:meat"},
                    {"Skins", controller.ResSkins, "sprite:skin"},
                    {"People", controller.ResPeople, "sprite:person"}};
    for (const Counter& counter : counters) {
        const std::string path = std::string("Counters/") + counter.Name;
        // Compares addresses, not contents: the field must point at the very Text inside this
        // template, and another text with an equal value would not pass.
        EXPECT_EQ(counter.Field.Get(), &TextAt(*hud, path + "/Value")) << counter.Name;
        const auto* icon = Child(*hud, path + "/Icon").GetComponent<Engine::Image>();
        // An ASSERT, since the next line reads the sprite through both pointers.
        ASSERT_TRUE(icon && icon->Sprite) << counter.Name;
        EXPECT_EQ(icon->Sprite->Name(), counter.Icon);
        EXPECT_FALSE(Child(*hud, path).GetComponent<Engine::Image>()->RaycastTarget)
            << counter.Name << ": the counters never take a finger from the joystick";
    }

    GameObject& failed = Child(*hud, "MissionFailed");
    EXPECT_EQ(controller.MissionFailDialog.Get(), &failed);
    // The dialog has to start hidden, or every mission would open with its failure message
    // showing.
    EXPECT_FALSE(failed.ActiveSelf());
    EXPECT_EQ(TextAt(*hud, "MissionFailed/Panel/Title").Value, "Mission failed");
    EXPECT_EQ(TextAt(*hud, "MissionFailed/Panel/BackToCamp/Label").Value, "Back to camp");
    const auto* button = Child(*hud, "MissionFailed/Panel/BackToCamp").GetComponent<Engine::Button>();
    ASSERT_TRUE(button);
    ASSERT_EQ(button->OnClick.size(), 1u);
    // The click names its component and method as strings, so renaming OnRestartButton in the code
    // without changing the template still compiles. These checks are what notice it. The target is
    // the root, where the controller sits.
    EXPECT_EQ(button->OnClick[0].Target.Get(), hud);
    EXPECT_EQ(button->OnClick[0].Component, "UIController");
    EXPECT_EQ(button->OnClick[0].Method, "OnRestartButton");
}

TEST_F(HudTemplatesTest, TheProgressBarLoadsCleanlyWithItsPartsBoundInside) {
    GameObject* bar = Engine::AssetDatabase::Instance().LoadTemplate("ui/ProgressBar.json");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << testing::PrintToString(log.Lines());
    // One less than the HUD's 10 and more than the context dialogs' 5, so the three canvases keep
    // a fixed order among themselves.
    EXPECT_EQ(bar->GetComponent<Engine::Canvas>()->SortOrder, 9);
    const auto& controller = *bar->GetComponent<_0_Project::Scripts::Controllers::UI::ProgressBarController>();
    EXPECT_EQ(controller.ProgressImage.Get(), Child(*bar, "Bar/Fill").GetComponent<Engine::Image>());
    // The fill method comes from the template.
    EXPECT_EQ(controller.ProgressImage->FillMethod, Engine::FillMethod::Horizontal);
    EXPECT_EQ(controller.Icon.Get(), Child(*bar, "Bar/Icon").GetComponent<Engine::Image>());
    EXPECT_EQ(controller.Text.Get(), &TextAt(*bar, "Bar/Label"));
    EXPECT_EQ(controller.Text->Value, "0/25");
}

// WithParamInterface adds GetParam to a fixture that already derives from testing::Test, so every
// TEST_P below runs once for each screen.
class HudLayoutTest : public HudFixture, public ::testing::WithParamInterface<Screen> {};

TEST_P(HudLayoutTest, CountersRunAlongTheTopEdgeAndTheBarSitsBelowThem) {
    const Vector2 screen = GetParam().Size;
    const PixelRect whole{{0, 0}, screen};
    GameObject& hud = Place("ui/Hud.json");
    GameObject& bar = Place("ui/ProgressBar.json");

    std::vector<PixelRect> counters;
    for (const char* name : {"Wood", "Food", "Skins", "People"}) {
        GameObject& counter = Child(hud, std::string("Counters/") + name);
        const PixelRect rect = RectOn(counter, screen);
        EXPECT_TRUE(Inside(rect, whole)) << name;
        // The limit is a share of the height, so it scales with the screen: 96 pixels at 1920, 64
        // at 1280 and 54 at 1080.
        EXPECT_LT(rect.Min.y, 0.05f * screen.y) << name << " hugs the top edge";
        for (const char* part : {"Icon", "Value"}) EXPECT_TRUE(Inside(RectOn(Child(counter, part), screen), rect)) << name << "/" << part;
        // Each counter is compared with those placed before it, so the four counters are checked
        // as six pairs, each pair once.
        for (const PixelRect& before : counters) EXPECT_FALSE(Overlap(before, rect)) << name;
        counters.push_back(rect);
    }
    // The lowest bottom edge of the four, so the bar must clear the tallest or lowest counter, not
    // just the nearest one.
    float countersBottom = 0;
    for (const PixelRect& rect : counters) countersBottom = std::max(countersBottom, rect.Max().y);
    for (const char* part : {"Bar/Background", "Bar/Fill", "Bar/IconBack", "Bar/Icon", "Bar/Label"}) {
        const PixelRect rect = RectOn(Child(bar, part), screen);
        EXPECT_TRUE(Inside(rect, whole)) << part;
        EXPECT_GE(rect.Min.y, countersBottom) << part << " is below the counters";
    }
    // Together with the loop above this holds the bar's top in a narrow band: at 1920 pixels high
    // it may start no higher than the counters' bottom and must start less than 96 pixels below
    // it.
    EXPECT_LT(RectOn(Child(bar, "Bar/Background"), screen).Min.y, countersBottom + 0.05f * screen.y)
        << "the bar follows right under the counters";

    // The dialog is measured while still hidden: RectOn needs only the object and a screen size,
    // so nothing has to be opened first.
    const PixelRect panel = RectOn(Child(hud, "MissionFailed/Panel"), screen);
    EXPECT_TRUE(Inside(panel, whole));
    for (const char* part : {"Title", "Icon", "Message", "BackToCamp"})
        EXPECT_TRUE(Inside(RectOn(Child(hud, std::string("MissionFailed/Panel/") + part), screen), panel)) << part;
}

// The pause button sits in the top right corner, clear of the counters and the
// progress bar; the panel loads with every field bound, and it and all its parts fit
// the screen, with no two parts of a row on top of each other.
TEST_P(HudLayoutTest, ThePauseButtonIsClearOfTheHudAndThePanelFitsTheScreen) {
    const Vector2 screen = GetParam().Size;
    const PixelRect whole{{0, 0}, screen};
    GameObject& hud = Place("ui/Hud.json");
    GameObject& bar = Place("ui/ProgressBar.json");
    GameObject& pause = Place("ui/PausePanel.json");
    // Stricter than the template tests, which look only for errors: a warning from any of the
    // three templates fails here. The message is evaluated only on failure, so front() is never
    // called on an empty list.
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Warning).empty()) << log.Lines(Engine::LogLevel::Warning).front();
    const auto* panel = pause.GetComponent<Ombrask::UI::PausePanel>();
    ASSERT_NE(panel, nullptr);
    // A braced list has a single element type, so these eight fields must share one. QualityNote
    // is checked separately below.
    for (const auto& field : {panel->PauseButton, panel->Panel, panel->SoundSwitch, panel->MusicSwitch,
                              panel->VibrationSwitch, panel->QualityLow, panel->QualityMedium, panel->QualityHigh})
        EXPECT_TRUE(field) << "a field of the pause panel is not bound";
    EXPECT_TRUE(panel->QualityNote);

    const PixelRect button = RectOn(Child(pause, "PauseButton"), screen);
    EXPECT_TRUE(Inside(button, whole));
    // On the 1080x1920 screen the button must start right of x = 810 and end above y = 576; on the
    // landscape one the limits are 1440 and 324.
    EXPECT_GT(button.Min.x, 0.75f * screen.x) << "the button is in the right corner";
    EXPECT_LT(button.Max().y, 0.3f * screen.y) << "the button is at the top, under the counters";
    for (const char* counter : {"Counters/Wood", "Counters/Food", "Counters/Skins", "Counters/People"})
        EXPECT_FALSE(Overlap(button, RectOn(Child(hud, counter), screen))) << counter;
    EXPECT_FALSE(Overlap(button, RectOn(Child(bar, "Bar/Background"), screen)));
    EXPECT_FALSE(Overlap(button, RectOn(Child(bar, "Bar/IconBack"), screen)));

    GameObject& window = Child(pause, "Panel/Window");
    const PixelRect frame = RectOn(window, screen);
    EXPECT_TRUE(Inside(frame, whole));
    std::vector<std::pair<std::string, Engine::GameObject*>> parts;
    // The list includes the window itself and everything nested in it, however deep, so a label
    // that spills out of its button and past the frame is caught too.
    CollectRects(window, "Window", parts);
    for (const auto& [path, part] : parts) EXPECT_TRUE(Inside(RectOn(*part, screen), frame)) << path;
    for (const char* row : {"SoundRow", "MusicRow", "VibrationRow", "QualityRow"}) {
        GameObject& line = Child(window, row);
        // Starting j at i + 1 tests each pair once and never a part against itself. Only direct
        // children of the row are compared, since a label is meant to lie on top of the button
        // that holds it.
        for (int i = 0; i < line.GetTransform().ChildCount(); ++i)
            for (int j = i + 1; j < line.GetTransform().ChildCount(); ++j)
                EXPECT_FALSE(Overlap(RectOn(line.GetTransform().GetChild(i).GetGameObject(), screen),
                                     RectOn(line.GetTransform().GetChild(j).GetGameObject(), screen)))
                    << row << ": parts " << i << " and " << j;
    }
}

// The generator names each run after its screen, so a failure reads
// Hud/HudLayoutTest.<test>/Landscape instead of ending in an index.
INSTANTIATE_TEST_SUITE_P(Hud, HudLayoutTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& row) { return std::string(row.param.Name); });

// Keeps the template in two forms: the loaded objects, for checking what is there, and the raw
// JSON, for checking the paths exactly as they are written.
class ContextDialogsTemplateTest : public HudFixture {
protected:
    // The base constructor has already set the asset root, so both reads can use paths relative to
    // it. ASSERT macros cannot be used in a constructor, so a failed load leaves `dialogs` null
    // and each test checks it first.
    ContextDialogsTemplateTest() {
        dialogs = Engine::AssetDatabase::Instance().LoadTemplate("ui/ContextDialogs.json");
        std::string error;
        // A failed read leaves a default Json and drops the error text; the component lookups are
        // then what fail.
        json = Engine::AssetDatabase::Instance().ReadJson("ui/ContextDialogs.json", error).value_or(Engine::Json());
    }
    /// The JSON of the component of `type` on the object at `path` ("" is the root).
    const Engine::Json* ComponentJson(const std::string& path, const std::string& type) const {
        const Engine::Json* node = &json;
        std::size_t start = 0;
        // Takes one path segment per turn. For "BuildingDialog/Food" the slash is at 14, so the
        // first name is "BuildingDialog" and start becomes 15; no slash follows, so the end is
        // clamped to the length, 19, the name is "Food" and start becomes 20, which ends the loop.
        // An empty path skips the loop and stays at the root.
        while (!path.empty() && start <= path.size()) {
            const std::size_t slash = std::min(path.find('/', start), path.size());
            const std::string name = path.substr(start, slash - start);
            const Engine::Json* next = nullptr;
            // There is no break, so among siblings with the same name the last one is used.
            for (const Engine::Json& child : ListOf(*node, "children"))
                if (child.value("name", "") == name) next = &child;
            if (!next) return nullptr;
            node = next;
            start = slash + 1;
        }
        // The first component of the type wins. The pointer leads into the `json` member, so it is
        // valid as long as the fixture is and that member is not reassigned.
        for (const Engine::Json& component : ListOf(*node, "components"))
            if (component.value("type", "") == type) return &component;
        return nullptr;
    }
    /// The array at `key` of `node`, or an empty one.
    static const Engine::Json& ListOf(const Engine::Json& node, const char* key) {
        // Static, so the reference returned for a missing key or a value that is not an array
        // outlives the call. Callers can loop over the result without testing it, even on a leaf
        // node with no children.
        static const Engine::Json kNone = Engine::Json::array();
        auto found = node.find(key);
        return found != node.end() && found->is_array() ? *found : kNone;
    }

    GameObject* dialogs = nullptr;
    Engine::Json json;
};

TEST_F(ContextDialogsTemplateTest, TheTemplateLoadsCleanly) {
    ASSERT_TRUE(dialogs);
    EXPECT_TRUE(log.Lines(Engine::LogLevel::Error).empty()) << log.Lines(Engine::LogLevel::Error).front();
    EXPECT_EQ(dialogs->Name(), "Dialogs");
    EXPECT_EQ(dialogs->GetComponent<Engine::Canvas>()->SortOrder, 5);
}

TEST_F(ContextDialogsTemplateTest, EveryPathTheControllersNameIsInTheTemplate) {
    ASSERT_TRUE(dialogs);
    // Object is the path of the component's owner, and each entry of Fields is a key of that
    // component whose value is itself a path.
    struct Named {
        const char* Object;
        const char* Type;
        std::vector<std::string> Fields;  // paths, in the template, of objects the controller uses
    } controllers[] = {
        {"", "ContextDialogsController", {"BuildingDialog", "BuildingConditionDialog", "MissionDialog", "ArmoryDialog"}},
        {"BuildingDialog", "BuildingDialogController", {"Cond1", "Cond2", "Cond3", "BuildingLevel", "Description", "Name"}},
        {"ConditionDialog", "BuildingConditionDialog", {"Title", "Description"}},
        {"MissionDialog", "MissionDialogController", {"Cond1", "MissionName", "MissionDescription", "ButtonBackground"}},
        {"ArmoryDialog", "ArmoryDialogController",
         {"ActiveBtn", "InactiveBtn", "InactiveText", "Subtitle", "ActivePrice", "InactivePrice"}},
    };
    for (const Named& named : controllers) {
        const Engine::Json* component = ComponentJson(named.Object, named.Type);
        ASSERT_TRUE(component) << named.Type << " on '" << named.Object << "'";
        for (const std::string& field : named.Fields) {
            // The key is tested before it is read, because the Json is const and indexing it
            // cannot add a missing key.
            ASSERT_TRUE(component->contains(field) && (*component)[field].is_string()) << named.Type << "." << field;
            const std::string path = (*component)[field].get<std::string>();
            // The path is resolved from the template's root, not from the object that holds the
            // controller, so a dialog must write its own name at the front of its paths.
            EXPECT_TRUE(dialogs->GetTransform().Find(path)) << named.Type << "." << field << " names '" << path << "'";
        }
    }
    // Needs no null check, because the loop above has already asserted this same component. The
    // colours are compared as text, so a different spelling of the same colour fails too.
    const Engine::Json* mission = ComponentJson("MissionDialog", "MissionDialogController");
    EXPECT_EQ((*mission)["BtnActiveColor"], "#3c8c3cff");
    EXPECT_EQ((*mission)["BtnInactiveColor"], "#7a7a7aff");

    // The rows the dialogs fill, each with its icon, count and done mark.
    struct Row {
        const char* Path;
        const char* Icon;
    } rows[] = {{"BuildingDialog/Food", "sprite:meat"},
                {"BuildingDialog/Wood", "sprite:wood"},
                {"BuildingDialog/Skins", "sprite:skin"},
                {"MissionDialog/People", "sprite:person"}};
    for (const Row& row : rows) {
        GameObject& object = Child(*dialogs, row.Path);
        EXPECT_EQ(Child(object, "Icon").GetComponent<Engine::Image>()->Sprite->Name(), row.Icon) << row.Path;
        EXPECT_TRUE(Child(object, "Quantity/Count").GetComponent<Engine::Text>()) << row.Path;
        const auto* done = Child(object, "Quantity/Icon Done").GetComponent<Engine::Image>();
        // Asserted before its name is read, so a row without a done mark fails with its own path
        // instead of stopping the program.
        ASSERT_TRUE(done && done->Sprite) << row.Path;
        EXPECT_EQ(done->Sprite->Name(), "sprite:check");
    }
    EXPECT_EQ(Child(*dialogs, "ConditionDialog/Lock").GetComponent<Engine::Image>()->Sprite->Name(), "sprite:lock");

    // The two buttons call their own dialog's controller; the greyed buy button cannot be pressed.
    struct Click {
        const char* Path;
        const char* Target;
        const char* Type;
        const char* Method;
    } clicks[] = {{"MissionDialog/Start", "MissionDialog", "MissionDialogController", "OnStartButton"},
                  {"ArmoryDialog/Buy", "ArmoryDialog", "ArmoryDialogController", "Buy"}};
    for (const Click& click : clicks) {
        GameObject& object = Child(*dialogs, click.Path);
        EXPECT_TRUE(object.GetComponent<Engine::Image>()) << click.Path;
        const auto* button = object.GetComponent<Engine::Button>();
        ASSERT_TRUE(button) << click.Path;
        ASSERT_EQ(button->OnClick.size(), 1u) << click.Path;
        // The target must be the dialog itself, by address. A copied button that still points at
        // another dialog fails here even though its label looks right.
        EXPECT_EQ(button->OnClick[0].Target.Get(), &Child(*dialogs, click.Target)) << click.Path;
        EXPECT_EQ(button->OnClick[0].Component, click.Type);
        EXPECT_EQ(button->OnClick[0].Method, click.Method);
    }
    // It is the missing Button component that makes the greyed button dead, so adding one to it
    // would break this rule.
    EXPECT_FALSE(Child(*dialogs, "ArmoryDialog/BuyDisabled").GetComponent<Engine::Button>());
    EXPECT_EQ(TextAt(*dialogs, "MissionDialog/Start/Label").Value, "Start");
    EXPECT_EQ(TextAt(*dialogs, "ConditionDialog/Description").Value, "Build House1 lvl1 first");
}

// A separate class, so that the plain template tests run once and only the fit test repeats for
// each screen.
class ContextDialogFitTest : public ContextDialogsTemplateTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(ContextDialogFitTest, EachDialogHangsAboveItsPointAndFitsTheScreenWhenCentred) {
    ASSERT_TRUE(dialogs);
    const Vector2 screen = GetParam().Size;
    // SetScreenPosition and ScreenRect take no screen size, so the size under test has to be set
    // globally before the dialogs are moved or measured.
    Engine::Input::SetScreenSize(screen);
    // The dialogs are moved about below, so the test works on a copy and leaves the loaded
    // template as it was.
    GameObject& copy = Engine::Instantiate(*dialogs);
    for (const char* name : {"BuildingDialog", "ConditionDialog", "MissionDialog", "ArmoryDialog"}) {
        GameObject& dialog = Child(copy, name);
        EXPECT_FALSE(dialog.ActiveSelf()) << name << " waits for its building";
        auto& rect = *dialog.GetComponent<Engine::RectTransform>();
        // Pixel y grows downwards, so a pivot of (0.5, 1) is the middle of the bottom edge, and
        // the dialog extends upwards from the point it is given.
        EXPECT_EQ(rect.Pivot, Vector2(0.5f, 1.0f)) << name << " sits above the point it is moved to";
        EXPECT_LE(rect.Size.x, 560.0f) << name;
        EXPECT_LE(rect.Size.y, 420.0f) << name;

        // Moved to a point, the dialog's bottom centre is there.
        rect.SetScreenPosition(Vector2(screen.x * 0.3f, screen.y * 0.7f));
        // On the 1080x1920 screen the point is (324, 1344), so the rectangle must have its centre
        // at x = 324 and its bottom at y = 1344, each within half a pixel.
        const PixelRect atPoint = rect.ScreenRect();
        EXPECT_NEAR(atPoint.Center().x, screen.x * 0.3f, 0.5f) << name;
        EXPECT_NEAR(atPoint.Max().y, screen.y * 0.7f, 0.5f) << name;

        // The pivot is at the bottom, so centring the dialog means putting its bottom at half the
        // sum of the two heights. With a dialog 400 pixels high on a 1920 screen the bottom goes
        // to 1160 and the top to 760, which leaves 760 on both sides. The height is the one
        // measured on screen, so any scaling is already in it.
        rect.SetScreenPosition(Vector2(screen.x * 0.5f, (screen.y + atPoint.Size.y) * 0.5f));
        const PixelRect centred = rect.ScreenRect();
        EXPECT_TRUE(Inside(centred, {{0, 0}, screen})) << name;
        std::vector<std::pair<std::string, GameObject*>> parts;
        CollectRects(dialog, name, parts);
        // Measured after the move, so the parts are compared with the dialog where it now stands.
        // This also shows that they moved along with it.
        for (const auto& [path, part] : parts) EXPECT_TRUE(Inside(RectOn(*part, screen), centred)) << path;
    }
}

// Runs the fit test on the same three screens as the HUD layout, under the same names.
INSTANTIATE_TEST_SUITE_P(Hud, ContextDialogFitTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& row) { return std::string(row.param.Name); });

}  // namespace
}  // namespace OmbraskTests
