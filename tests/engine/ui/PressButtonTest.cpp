// Pressing buttons by path, as tests and bots do: the bound registered operation is
// called; a missing, hidden or disabled button is refused; bad bindings are error lines.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Interface.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using Engine::Interface::PressButton;
using UiTest::GameObject;

// Builds small dialogs whose "Buy" button is bound to a counter component, presses them by path
// and reads the counter and the log. The counter shows whether a press got through and how often;
// the log shows why it did not. The fixture registers the counter type by name, since a binding
// holds the component and the operation as text. Tests that hide or switch something off do it to
// the same objects the helper made.
class ShopCounter : public Engine::Component {
public:
    int Bought = 0;
    void Buy() { ++Bought; }
    template <class B>
    static void Describe(B& type) {
        // This text is what a binding refers to, so it has to match the operation name given in
        // Dialog below.
        type.Method("Buy", &ShopCounter::Buy);
    }
};

class PressButtonTest : public UiTest::UiFixture {
protected:
    // Runs for each test, after the base class has set up the stage and its interface types.
    PressButtonTest() { Engine::TypeRegistry::Instance().RegisterComponent<ShopCounter>(); }

    // A dialog with a shop and a "Buy" button bound to the shop's Buy.
    Engine::Button& Dialog(const std::string& name, ShopCounter*& shop, const std::string& componentName = "ShopCounter") {
        GameObject& dialog = Widget(name);
        // The dialog object holds the component; the caller only gets a pointer to read the count,
        // valid while the dialog lives.
        shop = &dialog.AddComponent<ShopCounter>();
        GameObject& buy = Widget("Buy", dialog.GetTransform());
        buy.AddComponent<Engine::Image>();
        auto& button = buy.AddComponent<Engine::Button>();
        // Target object, component type and operation, looked up by name when the button is
        // pressed.
        button.OnClick.push_back({Engine::Ref<GameObject>(dialog), componentName, "Buy"});
        return button;
    }
};

TEST_F(PressButtonTest, APathOrATailOfItPressesTheButtonAndCallsItsBoundOperation) {
    ShopCounter* shop = nullptr;
    Dialog("Dialog", shop);
    int expected = 0;
    for (const char* path : {"Canvas/Dialog/Buy", "Dialog/Buy", "Buy"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(PressButton(path));
        // The count goes 1, 2, 3 over the three paths, so each press calls the operation exactly
        // once.
        EXPECT_EQ(shop->Bought, ++expected);
    }
    // Without a component type the first component that has the operation is called.
    ShopCounter* other = nullptr;
    Dialog("Other", other, "");
    // Two buttons are named "Buy" by now; the longer tail tells them apart.
    EXPECT_TRUE(PressButton("Other/Buy"));
    EXPECT_EQ(other->Bought, 1);
}

TEST_F(PressButtonTest, AMissingHiddenOrDisabledButtonIsRefusedAndCallsNothing) {
    ShopCounter* shop = nullptr;
    Engine::Button& button = Dialog("Dialog", shop);
    struct Case {
        const char* Name;
        const char* Path;
        std::function<void()> Arrange;
        std::function<void()> Restore;
        const char* Warning;
        bool Refused;  // the button itself refuses a direct Press too
    };
    // The button's parent is the dialog object, which the helper does not return.
    GameObject& dialog = button.GetTransform().Parent()->GetGameObject();
    // The steps hold references to the dialog, button and canvas above. Every Arrange is undone by
    // its Restore, so each row starts from a button that can be pressed.
    const Case cases[] = {
        {"no such button", "Canvas/Dialog/Sell", [] {}, [] {}, "no button at 'Canvas/Dialog/Sell'", false},
        {"an object without a button", "Canvas/Dialog", [] {}, [] {}, "no button at 'Canvas/Dialog'", false},
        {"its dialog hidden", "Canvas/Dialog/Buy", [&] { dialog.SetActive(false); }, [&] { dialog.SetActive(true); }, "is hidden", true},
        {"the button component switched off", "Buy", [&] { button.SetEnabled(false); }, [&] { button.SetEnabled(true); }, "is hidden", true},
        {"its canvas switched off", "Buy", [&] { canvasComponent.SetEnabled(false); }, [&] { canvasComponent.SetEnabled(true); }, "is hidden", true},
        {"not interactable", "Dialog/Buy", [&] { button.Interactable = false; }, [&] { button.Interactable = true; }, "is not interactable", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Arrange();
        Engine::LogCapture capture;
        EXPECT_FALSE(PressButton(c.Path));
        EXPECT_TRUE(capture.Contains(c.Warning)) << testing::PrintToString(capture.Lines());
        // In the first two rows only the path is wrong. A direct press there would go through and
        // spoil the zero count below.
        if (c.Refused) {
            EXPECT_FALSE(button.Press());
        }
        EXPECT_EQ(shop->Bought, 0);
        // Reached even when a check fails, because the EXPECT macros do not leave the loop; an
        // ASSERT here would also drop the remaining rows.
        c.Restore();
    }
}

TEST_F(PressButtonTest, OfTwoButtonsWithTheSameNameTheShownOneIsPressed) {
    ShopCounter* hidden = nullptr;
    ShopCounter* shown = nullptr;
    // The hidden dialog is made first, so simply taking the first match by creation order would
    // press the wrong button.
    Dialog("BuildingDialog", hidden).GetTransform().Parent()->GetGameObject().SetActive(false);
    Dialog("ArmoryDialog", shown);
    EXPECT_TRUE(PressButton("Buy"));
    EXPECT_EQ(hidden->Bought, 0);
    EXPECT_EQ(shown->Bought, 1);
}

TEST_F(PressButtonTest, ABrokenBindingIsAnErrorLineAndTheOtherCallsStillRun) {
    ShopCounter* shop = nullptr;
    Engine::Button& button = Dialog("Dialog", shop);
    GameObject& gone = GameObject::Create("Gone");
    // The three broken calls go in front of the good one, which ends up last; it runs only if none
    // of them stops the loop. The list is built before the insertion, so front() still means the
    // good call here.
    button.OnClick.insert(button.OnClick.begin(), {
        {Engine::Ref<GameObject>(gone), "ShopCounter", "Buy"},   // destroyed below
        {Engine::Ref<GameObject>(canvas), "ShopCounter", "Buy"},  // no such component there
        {button.OnClick.front().Target, "ShopCounter", "Sell"},   // no such operation
    });
    Engine::Destroy(gone);
    // The frame comes after Destroy and before the press, and `gone` must not be used from here
    // on.
    runtime.Frame();
    Engine::LogCapture capture;
    EXPECT_TRUE(PressButton("Buy"));
    EXPECT_EQ(shop->Bought, 1);
    const std::vector<std::string> errors = capture.Lines(Engine::LogLevel::Error);
    // An ASSERT, since the lines below index the list. The errors come in the order of the calls.
    ASSERT_EQ(errors.size(), 3u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Button 'Canvas/Dialog/Buy': the object of its 'Buy' call is missing"), std::string::npos);
    EXPECT_NE(errors[1].find("'Canvas' has no ShopCounter component"), std::string::npos);
    EXPECT_NE(errors[2].find("has no operation 'Sell'"), std::string::npos);
}

}  // namespace
