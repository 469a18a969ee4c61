// The one component that talks to the ad mediation service. It initialises the
// service with the game's SDK key, keeps one interstitial and one rewarded video
// loaded (retrying failed loads after 2, 4, 8, 16, 32, then 64 seconds of game
// time), keeps a cool-down between interstitials (ConfigMain.InterCooldownS,
// restarted by every shown interstitial and started rewarded video), runs the
// caller's callbacks when a rewarded video pays out or closes, and reports every
// ad event to Analytics.
//
// One adaptor per run. The first adaptor created becomes Instance and survives
// scene loads; every play scene carries one (so that a run may start in any of
// them), and an adaptor created while Instance lives gives way: it removes itself
// before it subscribes, so that every event of the service is heard and reported
// once. Instance is empty again once that adaptor is destroyed (at the end of the run).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/standins/AdNetwork.h"

namespace _0_Project::Scripts::Controllers {

class AdsAdaptor : public Engine::Component {
public:
    /// Designer-set ids of the service's ad units.
    std::string InterstitialAdUnit = "YOUR_AD_UNIT_ID";
    std::string RewardedAdUnit = "YOUR_AD_UNIT_ID";
    /// Designer-set key of the ad service (86 letters, digits, '-' or '_'). It is
    /// passed to the service only; messages show it masked.
    std::string SdkKey;

    /// The process-wide adaptor that callers use; null before the first adaptor's
    /// creation and after its destruction.
    static AdsAdaptor* Instance() { return _instance.Get(); }
    static void SetInstance(AdsAdaptor* adaptor) { _instance = adaptor; }

    /// Becomes Instance and starts the service, or gives way to the Instance that lives.
    void Awake() override;

    /// Shows an interstitial when the cool-down (if `cooldownEnabled`) allows and one is ready.
    void ShowInterstitial(const std::string& placement, bool cooldownEnabled);
    /// Shows a rewarded video when one is ready, else runs `notLoaded` at once.
    /// `onReward` runs when it pays out, `onCancel` when it closes or fails to show.
    void ShowRewarded(std::function<void()> onReward, std::function<void()> onCancel, std::function<void()> notLoaded,
                      const std::string& placement);
    /// Asks the service for an interstitial of InterstitialAdUnit.
    void LoadInterstitial();
    /// Asks the service for a rewarded video of RewardedAdUnit.
    void LoadRewardedAd();

    template <class B>
    static void Describe(B& type) {
        type.Field("InterstitialAdUnit", &AdsAdaptor::InterstitialAdUnit)
            .Field("RewardedAdUnit", &AdsAdaptor::RewardedAdUnit)
            .Field("SdkKey", &AdsAdaptor::SdkKey);
    }

private:
    using AdInfo = Engine::Vendor::AdInfo;
    using AdError = Engine::Vendor::AdError;
    using AdReward = Engine::Vendor::AdReward;

    void InitializeInterstitialAds();
    void InitializeRewardedAds();

    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const AdError& errorInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const AdError& errorInfo,
                                              const AdInfo& adInfo);

    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const AdError& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdError& errorInfo, const AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdReward& reward, const AdInfo& adInfo);

    /// Seconds of game time before the next load after `attempts` failures in a row.
    static float RetryDelay(int attempts);

    int _interRetryAttempt = 0;
    int _rwRetryAttempt = 0;
    float _interCooldown = 30;
    float _interCooldownTimer = 0;
    std::string _currentInterPlacement;
    std::string _currentRVPlacement;
    static inline Engine::Ref<AdsAdaptor> _instance;
    std::function<void()> _onReward;
    std::function<void()> _onRewardCancel;
    std::function<void()> _onRewardNotLoaded;  // never set: the not-loaded callback runs directly
    // The service's handlers of this adaptor; dropped with it.
    std::vector<Engine::Vendor::Subscription> _subscriptions;
};

}  // namespace _0_Project::Scripts::Controllers
