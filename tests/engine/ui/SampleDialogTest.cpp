// The sample dialog template of assets/ui: it loads without errors, its copy's button
// is bound to the copy's own controller, and a tap or a press by path buys.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Interface.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using UiTest::GameObject;

// Stands in for the game's dialog controller the template names.
class SampleDialogController : public Engine::Component {
public:
    int Bought = 0;
    void Buy() { ++Bought; }
    void Close() { GetGameObject().SetActive(false); }
    template <class B>
    static void Describe(B& type) {
        type.Method("Buy", &SampleDialogController::Buy).Method("Close", &SampleDialogController::Close);
    }
};

class SampleDialog : public UiTest::UiFixture {
protected:
    SampleDialog() {
        Engine::TypeRegistry::Instance().RegisterComponent<SampleDialogController>();
        Engine::AssetDatabase::Instance().Clear();
    }
    ~SampleDialog() override { Engine::AssetDatabase::Instance().Clear(); }
};

TEST_F(SampleDialog, TheTemplateLoadsAndItsCopyBuysByTapAndByPath) {
    Engine::LogCapture capture;
    GameObject* original = Engine::AssetDatabase::Instance().LoadTemplate("ui/SampleDialog.json");
    ASSERT_TRUE(original);
    EXPECT_TRUE(capture.Lines(Engine::LogLevel::Error).empty()) << testing::PrintToString(capture.Lines());
    GameObject& dialog = Engine::Instantiate(*original, &canvas.GetTransform());
    auto& controller = *dialog.GetComponent<SampleDialogController>();

    const auto* title = dialog.GetTransform().Find("Title")->GetGameObject().GetComponent<Engine::Text>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Value, "Armory");
    EXPECT_EQ(title->Style, Engine::FontStyle::Bold);
    const auto* icon = dialog.GetTransform().Find("Quantity/Icon")->GetGameObject().GetComponent<Engine::Image>();
    ASSERT_TRUE(icon && icon->Sprite);
    EXPECT_EQ(icon->Sprite->Name(), "sprite:meat");
    EXPECT_EQ(icon->FillMethod, Engine::FillMethod::Radial);
    EXPECT_FLOAT_EQ(icon->FillAmount(), 0.6f);
    EXPECT_FALSE(dialog.GetTransform().Find("Quantity/Icon Done")->GetGameObject().ActiveSelf());

    // The copy's binding points at the copy, not at the template it came from.
    GameObject& buy = dialog.GetTransform().Find("Buy")->GetGameObject();
    const auto& button = *buy.GetComponent<Engine::Button>();
    ASSERT_EQ(button.OnClick.size(), 1u);
    EXPECT_EQ(button.OnClick[0].Target.Get(), &dialog);
    UiTest::ExpectRect(RectOf(buy), {310, 1090}, {460, 150});

    Engine::Input::PointerDown(3, {540, 1165});
    Engine::Input::PointerUp(3, {540, 1165});
    runtime.Frame();
    EXPECT_EQ(controller.Bought, 1);
    EXPECT_TRUE(Engine::Interface::PressButton("Canvas/SampleDialog(Clone)/Buy"));
    EXPECT_EQ(controller.Bought, 2);

    // Close hides the dialog, and with it the buy button.
    EXPECT_TRUE(Engine::Interface::PressButton("SampleDialog(Clone)/Close"));
    EXPECT_FALSE(dialog.ActiveSelf());
    EXPECT_FALSE(Engine::Interface::PressButton("SampleDialog(Clone)/Buy"));
    EXPECT_EQ(controller.Bought, 2);
}

}  // namespace
