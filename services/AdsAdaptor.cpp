/*
 * Keeps one interstitial and one rewarded video on hand and plays them on request. Awake claims
 * the single instance, sets up the service, subscribes the handlers and starts the first loads.
 * From then on the service's events drive the cycle: a close or a failed display asks for the next
 * video, and a failed load asks again after a growing delay. The Show methods store the placement,
 * and for rewarded videos the callbacks, that the later event handlers use.
 */
#include "services/AdsAdaptor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "framework/ToolBox.h"
#include "services/Analytics.h"
#include "state/ConfigMain.h"

namespace _0_Project::Scripts::Controllers {

using Engine::Vendor::AdNetwork;
using Template::Controllers::Analytics;

namespace {

// Runs a stored callback once: it is cleared before it runs, so that a callback that
// starts another video keeps the callbacks that video stores.
void RunOnce(std::function<void()>& callback) {
    if (!callback) return;
    // A moved-from std::function is left in an unspecified state, so the move alone need not empty
    // the stored callback; the nullptr that follows does. The local keeps the callable alive while
    // it runs, even if it stores a new callback in the same member.
    std::function<void()> run = std::move(callback);
    callback = nullptr;
    run();
}

}  // namespace

void AdsAdaptor::Awake() {
    if (_instance) {
        // The run's adaptor already listens to the service; a second listener would
        // report every event again under its own (empty) placements. Only this
        // component goes: whatever else shares its object stays.
        Engine::Destroy(*this);
        return;
    }
    GetTransform().SetParent(nullptr);
    _instance = this;
    Engine::DontDestroyOnLoad(GetGameObject());

    // The loads below start without waiting for the initialised event, whose handler does nothing.
    _subscriptions.push_back(AdNetwork::OnSdkInitialized().Subscribe([] {}));
    AdNetwork::SetSdkKey(SdkKey);
    AdNetwork::InitializeSdk();

    // Each of these subscribes its handlers before its first load, so no answer to that load can
    // go unheard.
    InitializeInterstitialAds();
    InitializeRewardedAds();

    // Counting from here makes the first interstitial wait too: with a cool-down of 30, an adaptor
    // created at 5 s refuses cooled-down requests until 35 s. The configured length is read just
    // this once, so a ConfigMain registered later has no effect.
    _interCooldownTimer = Engine::Time::GameTime();
    if (const auto* config = Velkor::Common::ToolBox::Get<Template::Configs::ConfigMain>())
        _interCooldown = config->InterCooldownS;
    else
        Engine::Debug::LogError("AdsAdaptor: no ConfigMain is registered when the adaptor is created; the "
                                "interstitial cool-down stays " +
                                std::to_string(static_cast<int>(_interCooldown)) +
                                " s (create the adaptor in a scene whose bootstrap registers ConfigMain)");
}

void AdsAdaptor::InitializeInterstitialAds() {
    auto& events = AdNetwork::Interstitial();
    _subscriptions.push_back(events.OnLoaded.Subscribe(
        [this](const std::string& unit, const AdInfo& info) { OnInterstitialLoadedEvent(unit, info); }));
    _subscriptions.push_back(events.OnLoadFailed.Subscribe(
        [this](const std::string& unit, const AdError& error) { OnInterstitialLoadFailedEvent(unit, error); }));
    _subscriptions.push_back(events.OnDisplayed.Subscribe(
        [this](const std::string& unit, const AdInfo& info) { OnInterstitialDisplayedEvent(unit, info); }));
    _subscriptions.push_back(events.OnClicked.Subscribe(
        [this](const std::string& unit, const AdInfo& info) { OnInterstitialClickedEvent(unit, info); }));
    _subscriptions.push_back(events.OnHidden.Subscribe(
        [this](const std::string& unit, const AdInfo& info) { OnInterstitialHiddenEvent(unit, info); }));
    _subscriptions.push_back(
        events.OnDisplayFailed.Subscribe([this](const std::string& unit, const AdError& error, const AdInfo& info) {
            OnInterstitialAdFailedToDisplayEvent(unit, error, info);
        }));
    LoadInterstitial();
}

void AdsAdaptor::InitializeRewardedAds() {
    auto& events = AdNetwork::Rewarded();
    _subscriptions.push_back(events.OnLoaded.Subscribe(
        [this](const std::string& unit, const AdInfo& info) { OnRewardedAdLoadedEvent(unit, info); }));
    _subscriptions.push_back(events.OnLoadFailed.Subscribe(
        [this](const std::string& unit, const AdError& error) { OnRewardedAdLoadFailedEvent(unit, error); }));
    _subscriptions.push_back(events.OnDisplayed.Subscribe(
        [this](const std::string& unit, const AdInfo& info) { OnRewardedAdDisplayedEvent(unit, info); }));
    _subscriptions.push_back(events.OnClicked.Subscribe(
        [this](const std::string& unit, const AdInfo& info) { OnRewardedAdClickedEvent(unit, info); }));
    _subscriptions.push_back(events.OnRevenuePaid.Subscribe(
        [this](const std::string& unit, const AdInfo& info) { OnRewardedAdRevenuePaidEvent(unit, info); }));
    _subscriptions.push_back(events.OnHidden.Subscribe(
        [this](const std::string& unit, const AdInfo& info) { OnRewardedAdHiddenEvent(unit, info); }));
    _subscriptions.push_back(
        events.OnDisplayFailed.Subscribe([this](const std::string& unit, const AdError& error, const AdInfo& info) {
            OnRewardedAdFailedToDisplayEvent(unit, error, info);
        }));
    _subscriptions.push_back(
        events.OnReceivedReward.Subscribe([this](const std::string& unit, const AdReward& reward, const AdInfo& info) {
            OnRewardedAdReceivedRewardEvent(unit, reward, info);
        }));
    LoadRewardedAd();
}

// ---- Requests ----------------------------------------------------------------

void AdsAdaptor::ShowInterstitial(const std::string& placement, bool cooldownEnabled) {
    // With the timer at 100 s and a cool-down of 30, a request at 129 s is dropped silently and
    // one at 130 s passes. The return comes before the placement is stored, so a request refused
    // here cannot relabel the events of an earlier video.
    if (cooldownEnabled && Engine::Time::GameTime() - _interCooldownTimer < _interCooldown) return;
    _currentInterPlacement = placement;
    if (!AdNetwork::IsInterstitialReady(InterstitialAdUnit)) {
        Analytics::SendVideoAvailable(false, placement, false);
        return;
    }
    _interCooldownTimer = Engine::Time::GameTime();
    Analytics::SendVideoAvailable(false, placement, true);
    Analytics::SendVideoStarted(false, placement, true);
    AdNetwork::ShowInterstitial(InterstitialAdUnit);
}

void AdsAdaptor::ShowRewarded(std::function<void()> onReward, std::function<void()> onCancel,
                              std::function<void()> notLoaded, const std::string& placement) {
    _currentRVPlacement = placement;
    // When none is ready, onReward and onCancel are dropped unstored, and notLoaded, which may be
    // empty, runs before this method returns.
    if (!AdNetwork::IsRewardedAdReady(RewardedAdUnit)) {
        Analytics::SendVideoAvailable(true, placement, false);
        if (notLoaded) notLoaded();
        return;
    }
    Analytics::SendVideoAvailable(true, placement, true);
    Analytics::SendVideoStarted(true, placement, true);
    AdNetwork::ShowRewardedAd(RewardedAdUnit);
    // A rewarded video also holds back interstitials: started at 200 s with a cool-down of 30, it
    // blocks cooled-down requests until 230 s.
    _interCooldownTimer = Engine::Time::GameTime();
    _onReward = std::move(onReward);
    _onRewardCancel = std::move(onCancel);
}

void AdsAdaptor::LoadInterstitial() { AdNetwork::LoadInterstitial(InterstitialAdUnit); }

void AdsAdaptor::LoadRewardedAd() { AdNetwork::LoadRewardedAd(RewardedAdUnit); }

// ldexp(1, n) is 2 to the power n: the first failure gives 2 s, the third 8 s, and from the sixth
// on min holds the result at 64 s. The handlers count the failure before they ask, so a delay of 1
// s does not occur.
float AdsAdaptor::RetryDelay(int attempts) { return std::ldexp(1.0f, std::min(6, attempts)); }

// ---- Interstitial events -----------------------------------------------------

void AdsAdaptor::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) { _interRetryAttempt = 0; }

// Failure and retry feed each other through the service's events until a load succeeds; the loaded
// handler then sets the count back to 0, and the next failure starts again at 2 s.
void AdsAdaptor::OnInterstitialLoadFailedEvent(const std::string&, const AdError&) {
    ++_interRetryAttempt;
    Invoke([this] { LoadInterstitial(); }, RetryDelay(_interRetryAttempt));
}

// Interstitials count as watched as soon as they are displayed, rewarded videos when the reward
// arrives.
void AdsAdaptor::OnInterstitialDisplayedEvent(const std::string&, const AdInfo&) {
    Analytics::SendVideoWatched(false, _currentInterPlacement, true);
}

void AdsAdaptor::OnInterstitialClickedEvent(const std::string&, const AdInfo&) {}

void AdsAdaptor::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) { LoadInterstitial(); }

void AdsAdaptor::OnInterstitialAdFailedToDisplayEvent(const std::string&, const AdError&, const AdInfo&) {
    Analytics::SendVideoStarted(false, _currentInterPlacement, false);
    LoadInterstitial();
}

// ---- Rewarded events ---------------------------------------------------------

void AdsAdaptor::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) { _rwRetryAttempt = 0; }

void AdsAdaptor::OnRewardedAdLoadFailedEvent(const std::string&, const AdError&) {
    ++_rwRetryAttempt;
    Invoke([this] { LoadRewardedAd(); }, RetryDelay(_rwRetryAttempt));
}

void AdsAdaptor::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {}

void AdsAdaptor::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}

void AdsAdaptor::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo&) {}

// The closing callback also runs after a payout, since paying out clears only _onReward; callers
// must read it as "closed", not as "no reward".
void AdsAdaptor::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) {
    RunOnce(_onRewardCancel);
    Analytics::SendVideoWatched(true, _currentRVPlacement, false);
    LoadRewardedAd();
}

// A video that fails to show ends like a closed one: the closing callback runs, "not_watched" is
// reported and the next load starts.
void AdsAdaptor::OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdError&, const AdInfo& adInfo) {
    OnRewardedAdHiddenEvent(adUnitId, adInfo);
}

void AdsAdaptor::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&, const AdInfo&) {
    RunOnce(_onReward);
    Analytics::SendVideoWatched(true, _currentRVPlacement, true);
}

}  // namespace _0_Project::Scripts::Controllers
