// The local ad mediation service: a stand-in for a vendor SDK behind the interface
// the game needs. It initialises with an SDK key, loads interstitials and rewarded
// videos by ad-unit id (with latency, fill and failures drawn from a seeded
// stream; see AdNetworkSettings.h), tells whether one is ready, and shows it as a
// full-screen ad with a countdown whose on-screen state is plain data (Screen) for
// the interface to draw, closed with Close().
//
// Events: every outcome is an event (Interstitial(), Rewarded(), OnSdkInitialized())
// delivered on the main thread in the PreUpdate phase of a later frame, never
// inside the call that caused it. Events of one frame arrive in the order they
// happened.
//
// Showing: while an ad is on screen the time scale is 0 (play stands still); when
// it closes the time scale it had before is restored. Ads play in real time. An
// interstitial may be closed once its skip delay has passed; a rewarded video may be
// closed at any time, but pays out (OnReceivedReward) only when it plays to its end.
// Headless, an ad closes itself at its end (or earlier, by the settings).
//
// The SDK key is never written in full: messages show it masked (MaskSecret).
//
// Lifetime: the network is one per process. Its state (initialisation, loaded ads,
// the ad on screen, the settings) belongs to the current Runtime and is forgotten
// when that Runtime ends; subscriptions stay until their Subscription is dropped.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/standins/AdNetworkSettings.h"
#include "engine/standins/VendorEvent.h"

namespace Engine::Vendor {

enum class AdKind : std::uint8_t { Interstitial, Rewarded };

enum class AdErrorCode : int {
    NotInitialized = -5,  // a load or show before InitializeSdk (or before it finished, for a show)
    InvalidSdkKey = -6,   // the key is not 86 letters, digits, '-' or '_'
    NetworkError = -1009,
    NoFill = 204,
    NotReady = -24,        // a show with no ready ad for the unit
    AlreadyShowing = -23,  // a show while another ad is on screen
    DisplayFailed = -4205,
};

struct AdInfo {
    std::string AdUnitId;
    AdKind Kind = AdKind::Interstitial;
    std::string NetworkName = "LocalAdNetwork";
    double Revenue = 0;  // US dollars for the impression
};

struct AdError {
    AdErrorCode Code = AdErrorCode::NetworkError;
    std::string Message;
};

struct AdReward {
    std::string Label = "reward";
    int Amount = 1;
};

/// Events of interstitials. Each carries the ad-unit id first.
struct InterstitialEvents {
    Event<std::string, AdInfo> OnLoaded;
    Event<std::string, AdError> OnLoadFailed;
    Event<std::string, AdInfo> OnDisplayed;
    Event<std::string, AdInfo> OnClicked;
    Event<std::string, AdInfo> OnHidden;
    Event<std::string, AdError, AdInfo> OnDisplayFailed;
};

/// Events of rewarded videos. Each carries the ad-unit id first.
struct RewardedEvents {
    Event<std::string, AdInfo> OnLoaded;
    Event<std::string, AdError> OnLoadFailed;
    Event<std::string, AdInfo> OnDisplayed;
    Event<std::string, AdInfo> OnClicked;
    Event<std::string, AdInfo> OnRevenuePaid;  // right after OnDisplayed
    Event<std::string, AdInfo> OnHidden;
    Event<std::string, AdError, AdInfo> OnDisplayFailed;
    Event<std::string, AdReward, AdInfo> OnReceivedReward;  // at the video's end, before OnHidden
};

/// The ad on screen, for the interface to draw. Updated at every frame's PreUpdate
/// and by the calls below.
struct AdScreen {
    bool Showing = false;
    AdKind Kind = AdKind::Interstitial;
    std::string AdUnitId;
    /// Seconds of real time until the ad's end; 0 at and after the end.
    float SecondsLeft = 0;
    /// Whether Close() would close it now.
    bool MayClose = false;
    /// A rewarded video that has played to its end (its reward is paid).
    bool RewardEarned = false;
};

class AdNetwork {
public:
    /// Sets the key passed to the service; checked when the SDK initialises.
    static void SetSdkKey(std::string key);
    /// The key as messages show it: all but its last four characters masked.
    static std::string MaskedSdkKey();
    /// Starts initialisation (the settings are read now, unless SetSettings gave them).
    /// OnSdkInitialized follows after the settings' InitSeconds; called again once
    /// initialised, it reports OnSdkInitialized again on the next frame.
    static void InitializeSdk();
    static bool IsInitialized();

    static Event<>& OnSdkInitialized();
    static InterstitialEvents& Interstitial();
    static RewardedEvents& Rewarded();

    /// Asks for an ad for `adUnitId`. Answered by OnLoaded or OnLoadFailed after the
    /// load latency (counted from the end of initialisation when it is still running).
    /// A unit that is loading already is not asked again; a ready one reports
    /// OnLoaded again.
    static void LoadInterstitial(std::string_view adUnitId);
    static void LoadRewardedAd(std::string_view adUnitId);
    /// True when an ad of that kind is loaded for the unit and not yet shown.
    static bool IsInterstitialReady(std::string_view adUnitId);
    static bool IsRewardedAdReady(std::string_view adUnitId);
    /// Shows the ready ad of the unit (it is used up), or reports OnDisplayFailed.
    static void ShowInterstitial(std::string_view adUnitId);
    static void ShowRewardedAd(std::string_view adUnitId);

    /// The ad on screen (Showing false when none).
    static const AdScreen& Screen();
    /// Closes the ad on screen when it may be closed; false (nothing happens) when no
    /// ad shows or an interstitial's skip delay has not passed. OnHidden follows.
    static bool Close();
    /// The player touched the ad: OnClicked follows. False when no ad shows.
    static bool Click();

    /// Replaces the settings (and re-seeds the draws); from then on, the files are not read.
    static void SetSettings(const AdNetworkSettings& settings);
    static const AdNetworkSettings& Settings();

    /// True when `key` has the form of an SDK key: 86 letters, digits, '-' or '_'.
    static bool IsWellFormedKey(std::string_view key);
};

}  // namespace Engine::Vendor
