// The ad overlay over scripted frames of the local ad network: it is up exactly while
// an ad shows and then holds every pointer, its countdown follows the seconds left,
// its close button works only once the ad may be closed (pressed by path or by a
// finger), a rewarded video closed early pays nothing, and one overlay outlives the
// scenes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/input/Input.h"
#include "engine/ui/Interface.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/standins/AdNetwork.h"
#include "engine/standins/AdOverlay.h"
#include "tests/engine/standins/VendorTestSupport.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::GameObject;
using Engine::Input;
using Engine::Vector2;
using Engine::Vendor::AdInfo;
using Engine::Vendor::AdKind;
using Engine::Vendor::AdNetwork;
using Engine::Vendor::AdNetworkSettings;
using Engine::Vendor::AdOverlay;
using Engine::Vendor::AdReward;
using Engine::Vendor::Subscription;
using VendorTests::FramesIn;

// A handler on the default layer over the whole screen, as the floating joystick's area is.
struct JoystickArea final : Engine::PointerHandler {
    int Downs = 0;
    bool HitTest(Vector2) const override { return true; }
    void OnPointerDown(const Engine::PointerEvent&) override { ++Downs; }
};

// The network's events the overlay causes, as "<I|R>.<event>".
class Recorder {
public:
    Recorder() {
        Watch("I", AdNetwork::Interstitial());
        Watch("R", AdNetwork::Rewarded());
        _subscriptions.push_back(AdNetwork::Rewarded().OnReceivedReward.Subscribe(
            [this](const std::string&, const AdReward&, const AdInfo&) { Events.push_back("R.reward"); }));
    }
    std::vector<std::string> Take() { return std::exchange(Events, {}); }
    std::vector<std::string> Events;

private:
    template <class E>
    void Watch(const std::string& kind, E& events) {
        _subscriptions.push_back(
            events.OnClicked.Subscribe([this, kind](const std::string&, const AdInfo&) { Events.push_back(kind + ".clicked"); }));
        _subscriptions.push_back(
            events.OnHidden.Subscribe([this, kind](const std::string&, const AdInfo&) { Events.push_back(kind + ".hidden"); }));
    }
    std::vector<Subscription> _subscriptions;
};

// Interstitials of 5 s that may be closed after 2 s; rewarded videos of 10 s.
AdNetworkSettings QuickSettings() {
    AdNetworkSettings settings;
    settings.InitSeconds = 0;
    settings.LoadLatencySeconds = 0;
    settings.InterstitialSeconds = 5;
    settings.RewardedSeconds = 10;
    settings.SkipDelaySeconds = 2;
    return settings;
}

// A camp scene with the overlay, the joystick area beneath it and an initialised network.
class AdOverlayTest : public ::testing::Test {
protected:
    explicit AdOverlayTest(Engine::RuntimeSettings settings = {}) : runtime(settings) {
        Input::SetScreenSize({1080, 1920});
        runtime.CreateScene("Camp");
        Input::AddHandler(joystick);
        AdNetwork::SetSdkKey(VendorTests::TestSdkKey());
        AdNetwork::SetSettings(QuickSettings());
        AdNetwork::InitializeSdk();
        overlay = &AdOverlay::Ensure();
        Step();
    }
    ~AdOverlayTest() override { Input::RemoveHandler(joystick); }

    virtual void Step() { runtime.Frame(); }
    void StepSeconds(double seconds) {
        for (int i = 0; i < FramesIn(seconds); ++i) Step();
    }

    // Loads an ad of `kind` and shows it; it is on screen from the next frame.
    void Show(AdKind kind) {
        const std::string unit = kind == AdKind::Rewarded ? "rewarded" : "interstitial";
        if (kind == AdKind::Rewarded)
            AdNetwork::LoadRewardedAd(unit);
        else
            AdNetwork::LoadInterstitial(unit);
        Step();
        if (kind == AdKind::Rewarded)
            AdNetwork::ShowRewardedAd(unit);
        else
            AdNetwork::ShowInterstitial(unit);
        ASSERT_TRUE(AdNetwork::Screen().Showing);
        recorder.Take();
    }

    GameObject* Part(const std::string& path) const {
        Engine::Transform* found = overlay->GetTransform().Find("AdCanvas/" + path);
        return found ? &found->GetGameObject() : nullptr;
    }
    bool Shown(const std::string& path) const {
        GameObject* part = Part(path);
        return part && part->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) const { return Part(path)->GetComponent<Engine::Text>()->Value; }
    Vector2 CentreOf(const std::string& path) const {
        return Engine::PlacementOf(*Part(path), Input::ScreenSize()).Screen().Center();
    }
    void Tap(Vector2 position) {
        Input::PointerDown(1, position);
        Input::PointerUp(1, position);
        Step();
    }

    OmbraskTests::TempDataDir dir;
    Engine::Runtime runtime;
    JoystickArea joystick;
    Recorder recorder;
    AdOverlay* overlay = nullptr;
};

// The corner of the backdrop, away from every other widget of the overlay.
const Vector2 kBackdropOnly{540, 1850};

TEST_F(AdOverlayTest, TheOverlayIsUpExactlyWhileAnAdShowsAndTitlesItsKind) {
    struct Case {
        AdKind Kind;
        const char* Title;
        bool RewardNote;
        double Seconds;
    };
    const Case cases[] = {
        {AdKind::Interstitial, "Advertisement", false, 5},
        {AdKind::Rewarded, "Rewarded video", true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_FALSE(overlay->IsShowing());
        EXPECT_FALSE(Shown("")) << "no ad: the canvas is off";
        Show(c.Kind);
        Step();
        ASSERT_TRUE(overlay->IsShowing());
        EXPECT_EQ(TextOf("Title"), c.Title);
        EXPECT_EQ(Shown("RewardNote"), c.RewardNote);
        if (c.RewardNote) {
            EXPECT_EQ(TextOf("RewardNote"), "Watch to the end to get your reward");
        }
        EXPECT_TRUE(Shown("Body/Picture"));
        EXPECT_FALSE(TextOf("Body/Line").empty());
        // Headless, the ad closes itself at its end; the overlay goes in that frame.
        StepSeconds(c.Seconds - 2.0 / 60.0);
        EXPECT_TRUE(overlay->IsShowing());
        Step();
        EXPECT_FALSE(AdNetwork::Screen().Showing);
        EXPECT_FALSE(overlay->IsShowing());
    }
}

TEST_F(AdOverlayTest, TheOverlayIsTheTopmostCanvasAndHoldsEveryPointerWhileUp) {
    // A game dialog on a high-order canvas with a button over the middle of the screen.
    GameObject& hud = GameObject::Create("Hud");
    hud.AddComponent<Engine::Canvas>().SortOrder = 1000;
    GameObject& buy = GameObject::Create("Buy", hud.GetTransform());
    buy.AddComponent<Engine::RectTransform>().Size = {1080, 1920};
    buy.AddComponent<Engine::Image>();
    int bought = 0;
    buy.AddComponent<Engine::Button>().OnClickListener = [&] { ++bought; };

    Show(AdKind::Interstitial);
    Step();
    struct Case {
        const char* Name;
        std::function<Vector2()> Where;
        std::vector<std::string> Events;
    };
    const Case cases[] = {
        {"a tap on the advert is a click on the ad", [&] { return CentreOf("Body"); }, {"I.clicked"}},
        {"a tap on the backdrop does nothing", [] { return kBackdropOnly; }, {}},
        {"a tap where the close button will be does nothing", [&] { return CentreOf("Close"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Tap(c.Where());
        Step();  // the network's events come a frame later
        EXPECT_EQ(recorder.Take(), c.Events);
        EXPECT_EQ(bought, 0);
        EXPECT_EQ(joystick.Downs, 0);
        EXPECT_TRUE(AdNetwork::Screen().Showing);
    }
}

TEST_F(AdOverlayTest, PointersReachTheHandlerBeneathWhileNoAdShows) {
    Tap(kBackdropOnly);
    Tap({540, 960});
    EXPECT_EQ(joystick.Downs, 2) << "before any ad";
    Show(AdKind::Interstitial);
    Step();
    Tap({540, 960});
    Tap(kBackdropOnly);
    EXPECT_EQ(joystick.Downs, 2) << "the advert and the backdrop take the taps";
    StepSeconds(5);
    ASSERT_FALSE(overlay->IsShowing());
    Tap({540, 960});
    Tap(kBackdropOnly);
    EXPECT_EQ(joystick.Downs, 4) << "after the ad";
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"I.clicked", "I.hidden"}));
}

TEST_F(AdOverlayTest, TheCountdownShowsTheWholeSecondsLeft) {
    struct Moment {
        int Frames;  // frames of 1/60 s since the ad appeared
        const char* Shows;
    };
    const Moment moments[] = {{1, "5"}, {30, "5"}, {60, "4"}, {90, "4"}, {239, "2"}, {240, "1"}, {299, "1"}};
    Show(AdKind::Interstitial);
    int frames = 0;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.Frames);
        for (; frames < moment.Frames; ++frames) Step();
        EXPECT_TRUE(Shown("Countdown"));
        EXPECT_EQ(TextOf("Countdown/Value"), moment.Shows);
    }
}

TEST_F(AdOverlayTest, TheCloseButtonClosesTheAdOnlyOnceItMayBeClosed) {
    struct Case {
        const char* Name;
        std::function<void()> Press;
    };
    const Case cases[] = {
        {"pressed by its path", [] { Engine::Interface::PressButton("AdCanvas/Close"); }},
        {"tapped by a finger", [this] { Tap(CentreOf("Close")); }},
        {"held, dragged within it and released",
         [this] {
             const Vector2 centre = CentreOf("Close");
             Input::PointerDown(2, centre);
             Step();
             Input::PointerMove(2, centre + Vector2(20, 10));
             Step();
             Input::PointerUp(2, centre + Vector2(20, 10));
             Step();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::Time::SetTimeScale(1);
        Show(AdKind::Interstitial);
        StepSeconds(1);
        EXPECT_FALSE(AdNetwork::Screen().MayClose);
        EXPECT_FALSE(Shown("Close"));
        {
            Engine::LogCapture log;
            EXPECT_FALSE(Engine::Interface::PressButton("AdCanvas/Close"));
            EXPECT_TRUE(log.Contains("'AdCanvas/Close' is hidden"));
        }
        c.Press();
        ASSERT_TRUE(AdNetwork::Screen().Showing) << "too early: the ad stays";
        EXPECT_TRUE(overlay->IsShowing());

        StepSeconds(1);
        ASSERT_TRUE(AdNetwork::Screen().MayClose);
        EXPECT_TRUE(Shown("Close"));
        EXPECT_TRUE(Part("Close")->GetComponent<Engine::Button>()->Interactable);
        EXPECT_EQ(TextOf("Close/Label"), "Close \u00D7");
        c.Press();
        EXPECT_FALSE(AdNetwork::Screen().Showing);
        EXPECT_FALSE(overlay->IsShowing()) << "the overlay goes with the press";
        EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << "play goes on";
        Step();
        EXPECT_EQ(recorder.Take(), std::vector<std::string>{"I.hidden"});
        EXPECT_EQ(joystick.Downs, 0);
    }
}

TEST_F(AdOverlayTest, ARewardedVideoClosedBeforeItsEndPaysNothing) {
    Show(AdKind::Rewarded);
    Step();
    EXPECT_TRUE(Shown("Close")) << "a rewarded video may be closed at any time";
    StepSeconds(3);
    EXPECT_EQ(TextOf("Countdown/Value"), "7");
    ASSERT_TRUE(Engine::Interface::PressButton("AdCanvas/Close"));
    EXPECT_FALSE(overlay->IsShowing());
    StepSeconds(10);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"R.hidden"}) << "no reward";
}

TEST_F(AdOverlayTest, OneOverlayServesEverySceneAndASpareTakesOverWhenItIsGone) {
    // A second overlay, placed under an object of the camp scene, stays idle.
    GameObject& holder = GameObject::Create("Holder");
    GameObject& spareObject = GameObject::Create("Spare", holder.GetTransform());
    spareObject.AddComponent<AdOverlay>();
    EXPECT_EQ(AdOverlay::Instance(), overlay);
    EXPECT_EQ(&AdOverlay::Ensure(), overlay);
    EXPECT_EQ(spareObject.GetTransform().ChildCount(), 0) << "an idle overlay builds nothing";
    EXPECT_EQ(overlay->GetGameObject().GetScene(), &runtime.PersistentScene());

    runtime.CreateScene("Hunting");  // the camp and its spare go
    Show(AdKind::Interstitial);
    Step();
    EXPECT_EQ(AdOverlay::Instance(), overlay);
    EXPECT_TRUE(overlay->IsShowing()) << "the overlay outlives the camp scene";
    StepSeconds(5);

    // A spare in the new scene takes over when the overlay is destroyed.
    GameObject& other = GameObject::Create("Other");
    GameObject& child = GameObject::Create("Overlay", other.GetTransform());
    AdOverlay& second = child.AddComponent<AdOverlay>();
    Engine::Destroy(overlay->GetGameObject());
    Step();  // freed at the end of this frame
    Step();
    EXPECT_EQ(AdOverlay::Instance(), &second);
    EXPECT_EQ(child.GetTransform().Parent(), nullptr) << "the new overlay stands at the root";
    EXPECT_EQ(child.GetScene(), &runtime.PersistentScene());
    overlay = &second;
    Show(AdKind::Rewarded);
    Step();
    EXPECT_TRUE(second.IsShowing());

    // The component alone removed takes its canvas along: nothing stays up un-updated.
    Engine::Destroy(second);
    Step();
    EXPECT_EQ(AdOverlay::Instance(), nullptr);
    EXPECT_EQ(child.GetTransform().Find("AdCanvas"), nullptr);
    Tap(kBackdropOnly);
    EXPECT_EQ(joystick.Downs, 1);
}

// With a window the player closes the ad: a rewarded video played out waits, says so,
// and pays before it goes.
class WindowedAdOverlayTest : public AdOverlayTest {
protected:
    WindowedAdOverlayTest() : AdOverlayTest(Engine::RuntimeSettings{.Headless = false}) {}
    void Step() override { runtime.Frame(1.0 / 60.0); }
};

TEST_F(WindowedAdOverlayTest, ARewardedVideoWatchedToItsEndSaysTheRewardIsEarnedAndPaysOnClose) {
    Show(AdKind::Rewarded);
    StepSeconds(10);
    Step();
    ASSERT_TRUE(AdNetwork::Screen().RewardEarned);
    EXPECT_TRUE(overlay->IsShowing()) << "the ad waits for the player";
    EXPECT_FALSE(Shown("Countdown")) << "no seconds left";
    EXPECT_EQ(TextOf("RewardNote"), "Reward earned!");
    Tap(CentreOf("Close"));
    EXPECT_FALSE(overlay->IsShowing());
    Step();
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"R.reward", "R.hidden"}));
}

}  // namespace
