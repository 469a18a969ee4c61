// The ad network's state and the per-frame system that runs its timers and
// delivers its events (see AdNetwork.h for the contract).
#include "engine/standins/AdNetwork.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/standins/SecretMask.h"

namespace Engine::Vendor {
namespace {

// Plays the part of an ad network with real-time timers and seeded random draws. The AdNetwork
// functions forward to one shared system, where a load fills a slot, a show empties it and stops
// game time, and PreUpdate moves initialisation, loads and the ad on screen forward. Outcomes
// don't reach handlers directly: they are queued with a frame number and delivered at the end of
// PreUpdate. Initialisation must have been started before a load can succeed and finished before a
// show can. When the Runtime's persistent scene unloads, the state is reset for the next run.
constexpr std::size_t kSdkKeyLength = 86;
// Sums of 1/60 s frame steps reach a whole number of seconds only up to rounding.
constexpr double kTimeEpsilon = 1e-6;
constexpr double kInterstitialRevenue = 0.004;
constexpr double kRewardedRevenue = 0.012;

// Moves from None to Running to Done, and returns to None only when the Runtime ends.
enum class InitState : std::uint8_t { None, Running, Done };
// A load takes a slot from Empty to Loading and on to Ready, or back to Empty if it fails. Showing
// the ad empties it again.
enum class SlotState : std::uint8_t { Empty, Loading, Ready };

// There is one slot per pair of kind and unit, so the same unit id used for both kinds has two
// independent slots. Slots are made by the first load and stay until the reset.
struct Slot {
    AdKind Kind = AdKind::Interstitial;
    std::string Unit;
    SlotState State = SlotState::Empty;
    bool WaitsForInit = false;  // the latency starts when initialisation ends
    double DoneAt = 0;          // real time of the load's outcome
};

// The ad on screen. The durations are copied from the settings when it starts, so later settings
// don't change its length or skip delay.
struct Showing {
    bool Active = false;
    AdInfo Info;
    double StartedAt = 0;
    float Duration = 0;
    float SkipDelay = 0;
    float SavedTimeScale = 1;
    bool RewardGiven = false;
};

class AdNetworkSystem final : public RuntimeSystem {
public:
    static AdNetworkSystem& Instance() {
        // Never destroyed, so that a Runtime ending late at exit never sees a dead system.
        static AdNetworkSystem* system = new AdNetworkSystem();
        return *system;
    }

    // The reset in SceneUnloaded leaves the three handler sets alone, so subscriptions carry over
    // into the next run.
    Event<> Initialized;
    InterstitialEvents InterstitialHandlers;
    RewardedEvents RewardedHandlers;

    std::string SdkKey;
    AdNetworkSettings Settings;
    AdScreen Screen;

    // Hands over _attached, which SceneUnloaded later compares with the current Runtime to tell
    // whether the ending run is the one served here.
    void Attach() { AttachToCurrentRuntime(*this, _attached); }

    bool IsInitialized() const { return _init == InitState::Done; }

    void InitializeSdk() {
        Attach();
        // Settings passed to SetSettings take precedence, and the loaded ones are read once per
        // run, so a repeated call neither overwrites them nor restarts the random sequence.
        if (!_settingsGiven && !_settingsRead) {
            Settings = LoadAdNetworkSettings();
            _settingsRead = true;
            _rng.seed(Settings.Seed);
        }
        // The log gets only this masked form, never the key itself.
        const std::string masked = MaskSecret(SdkKey);
        Debug::Log("ad network: initialising with SDK key " + masked);
        // A malformed key doesn't stop initialisation. It still completes, and each load then
        // fails in FinishLoad with InvalidSdkKey.
        if (!AdNetwork::IsWellFormedKey(SdkKey))
            Debug::LogError("ad network: the SDK key " + masked + " (" + std::to_string(SdkKey.size()) +
                            " characters) is not a key of 86 letters, digits, '-' or '_', so no ad will load; set "
                            "the key in the ads adaptor's settings");
        switch (_init) {
            case InitState::None:
                _init = InitState::Running;
                _initDoneAt = Time::RealtimeSinceStartup() + Settings.InitSeconds;
                break;
            case InitState::Running: break;  // the running initialisation reports once
            // A call after the end is answered with another Initialized event, so a caller that
            // came late and waits for it isn't left hanging.
            case InitState::Done: Post(NextFrame(), [this] { Initialized.Invoke(); }); break;
        }
    }

    void SetSettings(const AdNetworkSettings& settings) {
        Attach();
        Settings = settings;
        _settingsGiven = true;
        // Reseeding restarts the draws: the same seed and the same order of calls give the same
        // failures and fills.
        _rng.seed(Settings.Seed);
    }

    void Load(AdKind kind, std::string_view unit) {
        Attach();
        // No slot is made here, so the request isn't remembered; after initialising, the caller
        // must load again.
        if (_init == InitState::None) {
            PostLoadFailed(kind, std::string(unit), NextFrame(),
                           {AdErrorCode::NotInitialized, "the SDK is not initialised (call InitializeSdk first)"});
            return;
        }
        Slot& slot = SlotFor(kind, unit);
        switch (slot.State) {
            // An ad already waiting is reported again instead of being replaced.
            case SlotState::Ready: PostLoaded(slot, NextFrame()); return;
            // A second request joins the one under way, and both get a single outcome event.
            case SlotState::Loading: return;
            case SlotState::Empty:
                slot.State = SlotState::Loading;
                slot.WaitsForInit = _init == InitState::Running;
                // For a slot that waits for initialisation this is provisional; PreUpdate sets it
                // again when initialisation ends.
                slot.DoneAt = Time::RealtimeSinceStartup() + Settings.LoadLatencySeconds;
                return;
        }
    }

    bool IsReady(AdKind kind, std::string_view unit) const {
        if (_init != InitState::Done) return false;
        const Slot* slot = FindSlot(kind, unit);
        return slot && slot->State == SlotState::Ready;
    }

    void Show(AdKind kind, std::string_view unitView) {
        Attach();
        const std::string unit(unitView);
        // Built before the checks because the failure events carry it too.
        AdInfo info = InfoFor(kind, unit);
        if (_init != InitState::Done) {
            PostDisplayFailed(info, {AdErrorCode::NotInitialized, "the SDK has not finished initialising"});
            return;
        }
        if (_showing.Active) {
            PostDisplayFailed(info, {AdErrorCode::AlreadyShowing, "another ad is on screen"});
            return;
        }
        Slot* slot = FindSlot(kind, unit);
        if (!slot || slot->State != SlotState::Ready) {
            PostDisplayFailed(info, {AdErrorCode::NotReady, "no ad is loaded for this ad unit"});
            return;
        }
        slot->State = SlotState::Empty;  // an ad is shown once
        // The slot has been emptied by now, so a failed display also uses up the ad. Draw stays
        // below 1, so a rate of 0 never fails and a rate of 1 always does.
        if (Draw() < Settings.DisplayFailureRate) {
            PostDisplayFailed(info, {AdErrorCode::DisplayFailed, "the ad could not be displayed"});
            return;
        }
        _showing = Showing{};
        _showing.Active = true;
        _showing.Info = info;
        _showing.StartedAt = Time::RealtimeSinceStartup();
        _showing.Duration = kind == AdKind::Rewarded ? Settings.RewardedSeconds : Settings.InterstitialSeconds;
        _showing.SkipDelay = Settings.SkipDelaySeconds;
        // Saved before the game is stopped so that CloseNow can put it back. The ad's own timing
        // runs on real time and goes on at scale 0.
        _showing.SavedTimeScale = Time::TimeScale();
        Time::SetTimeScale(0);
        // Fills Screen at once, so it describes the ad in the same frame rather than after the
        // next PreUpdate.
        Refresh(Time::RealtimeSinceStartup());
        if (kind == AdKind::Rewarded) {
            Post(NextFrame(), [this, info] {
                RewardedHandlers.OnDisplayed.Invoke(info.AdUnitId, info);
                RewardedHandlers.OnRevenuePaid.Invoke(info.AdUnitId, info);
            });
        } else {
            Post(NextFrame(), [this, info] { InterstitialHandlers.OnDisplayed.Invoke(info.AdUnitId, info); });
        }
    }

    bool Close() {
        if (!_showing.Active) return false;
        const double now = Time::RealtimeSinceStartup();
        // Screen dates from the last update, and the skip delay may have passed since.
        Refresh(now);
        if (!Screen.MayClose) return false;
        // Has to come before CloseNow, which wipes _showing. It also queues the reward ahead of
        // the hidden event. A rewarded ad closed early still closes, but without a reward.
        PayIfPlayedOut(now, NextFrame());
        CloseNow(NextFrame());
        return true;
    }

    bool Click() {
        // A click leaves the ad open, and each one posts its own event.
        if (!_showing.Active) return false;
        const AdInfo info = _showing.Info;
        if (info.Kind == AdKind::Rewarded)
            Post(NextFrame(), [this, info] { RewardedHandlers.OnClicked.Invoke(info.AdUnitId, info); });
        else
            Post(NextFrame(), [this, info] { InterstitialHandlers.OnClicked.Invoke(info.AdUnitId, info); });
        return true;
    }

    // The order matters: initialisation may release waiting loads, loads and the ad on screen then
    // post their outcomes for this frame, and Deliver comes last so those go out in the same call.
    void PreUpdate() override {
        const double now = Time::RealtimeSinceStartup();
        const std::int64_t frame = Time::FrameCount();
        if (_init == InitState::Running && now + kTimeEpsilon >= _initDoneAt) {
            _init = InitState::Done;
            Debug::Log("ad network: initialised");
            Post(frame, [this] { Initialized.Invoke(); });
            for (Slot& slot : _slots) {
                if (!slot.WaitsForInit) continue;
                slot.WaitsForInit = false;
                // With initialisation ending at 2.0 s and a latency of 0.5 s, a load asked for at
                // 0.3 s is due at 2.5 s, not 0.8 s.
                slot.DoneAt = now + Settings.LoadLatencySeconds;
            }
        }
        for (Slot& slot : _slots)
            if (slot.State == SlotState::Loading && !slot.WaitsForInit && now + kTimeEpsilon >= slot.DoneAt)
                FinishLoad(slot, frame);
        if (_showing.Active) StepShowing(now, frame);
        Deliver(frame);
    }

    void SceneUnloaded(Scene& scene) override {
        Runtime* runtime = Runtime::CurrentOrNull();
        // Other scenes come and go during a run without touching loaded ads or queued events; only
        // the persistent scene of the attached Runtime leads to the reset.
        if (runtime != _attached || !runtime || &scene != &runtime->PersistentScene()) return;
        // The Runtime quits or ends: the next run starts with a network that knows nothing.
        _attached = nullptr;
        _init = InitState::None;
        _slots.clear();
        // Events not delivered yet are dropped, so none of them reaches a handler in the next run.
        _queue.clear();
        _showing = Showing{};
        Screen = AdScreen{};
        SdkKey.clear();
        Settings = AdNetworkSettings{};
        _settingsGiven = _settingsRead = false;
        _rng.seed(Settings.Seed);
    }

private:
    struct Pending {
        std::int64_t Frame = 0;  // delivered in the PreUpdate of this frame or a later one
        std::function<void()> Deliver;
    };

    // Used for events caused by a direct call: the handler runs in a later PreUpdate, never inside
    // the call that caused it.
    static std::int64_t NextFrame() { return Time::FrameCount() + 1; }

    // A draw in [0, 1) made from the top 53 bits, the same on every platform.
    double Draw() { return static_cast<double>(_rng() >> 11) * 0x1.0p-53; }

    // Appends, and Deliver keeps that order, so events due together arrive in the order they were
    // posted.
    void Post(std::int64_t frame, std::function<void()> deliver) { _queue.push_back({frame, std::move(deliver)}); }

    Slot* FindSlot(AdKind kind, std::string_view unit) {
        for (Slot& slot : _slots)
            if (slot.Kind == kind && slot.Unit == unit) return &slot;
        return nullptr;
    }
    const Slot* FindSlot(AdKind kind, std::string_view unit) const {
        // The cast only lets both versions share one search, which changes nothing.
        return const_cast<AdNetworkSystem*>(this)->FindSlot(kind, unit);
    }
    // Adding a slot may move the others in memory, so a reference or pointer to a slot must not be
    // held across this call.
    Slot& SlotFor(AdKind kind, std::string_view unit) {
        if (Slot* slot = FindSlot(kind, unit)) return *slot;
        _slots.push_back(Slot{kind, std::string(unit)});
        return _slots.back();
    }

    static AdInfo InfoFor(AdKind kind, const std::string& unit) {
        AdInfo info;
        info.AdUnitId = unit;
        info.Kind = kind;
        info.Revenue = kind == AdKind::Rewarded ? kRewardedRevenue : kInterstitialRevenue;
        return info;
    }

    void PostLoaded(const Slot& slot, std::int64_t frame) {
        // The handler call gets its own copy of the info, so it doesn't depend on what becomes of
        // the slot before delivery.
        const AdInfo info = InfoFor(slot.Kind, slot.Unit);
        if (slot.Kind == AdKind::Rewarded)
            Post(frame, [this, info] { RewardedHandlers.OnLoaded.Invoke(info.AdUnitId, info); });
        else
            Post(frame, [this, info] { InterstitialHandlers.OnLoaded.Invoke(info.AdUnitId, info); });
    }
    void PostLoadFailed(AdKind kind, std::string unit, std::int64_t frame, AdError error) {
        if (kind == AdKind::Rewarded)
            Post(frame, [this, unit, error] { RewardedHandlers.OnLoadFailed.Invoke(unit, error); });
        else
            Post(frame, [this, unit, error] { InterstitialHandlers.OnLoadFailed.Invoke(unit, error); });
    }
    void PostDisplayFailed(const AdInfo& info, AdError error) {
        if (info.Kind == AdKind::Rewarded)
            Post(NextFrame(), [this, info, error] { RewardedHandlers.OnDisplayFailed.Invoke(info.AdUnitId, error, info); });
        else
            Post(NextFrame(),
                 [this, info, error] { InterstitialHandlers.OnDisplayFailed.Invoke(info.AdUnitId, error, info); });
    }

    // Checks the key first, then a server failure, then the fill, with a fresh draw for each of
    // the last two. With a failure rate of 0.1 and a fill rate of 0.8, 10 % of loads fail, 18 %
    // (0.9 x 0.2) find no ad and 72 % become ready.
    void FinishLoad(Slot& slot, std::int64_t frame) {
        if (!AdNetwork::IsWellFormedKey(SdkKey)) {
            slot.State = SlotState::Empty;
            PostLoadFailed(slot.Kind, slot.Unit, frame, {AdErrorCode::InvalidSdkKey, "the SDK key is not valid"});
        } else if (Draw() < Settings.LoadFailureRate) {
            slot.State = SlotState::Empty;
            PostLoadFailed(slot.Kind, slot.Unit, frame, {AdErrorCode::NetworkError, "the ad server did not answer"});
        } else if (Draw() >= Settings.FillRate) {
            slot.State = SlotState::Empty;
            PostLoadFailed(slot.Kind, slot.Unit, frame, {AdErrorCode::NoFill, "no ad to fill the request"});
        } else {
            slot.State = SlotState::Ready;
            PostLoaded(slot, frame);
        }
    }

    void Refresh(double now) {
        const double elapsed = now - _showing.StartedAt;
        const bool atEnd = elapsed + kTimeEpsilon >= _showing.Duration;
        Screen.Showing = true;
        Screen.Kind = _showing.Info.Kind;
        Screen.AdUnitId = _showing.Info.AdUnitId;
        Screen.SecondsLeft = atEnd ? 0.0f : static_cast<float>(_showing.Duration - elapsed);
        // A rewarded ad may be closed at any time, an interstitial after the skip delay or at its
        // end, whichever is first: 5 s long with a delay of 8 s, it can be closed at 5 s.
        Screen.MayClose = _showing.Info.Kind == AdKind::Rewarded || atEnd || elapsed + kTimeEpsilon >= _showing.SkipDelay;
        Screen.RewardEarned = _showing.RewardGiven;
    }

    // A rewarded video that has reached its end pays out once.
    void PayIfPlayedOut(double now, std::int64_t frame) {
        if (_showing.Info.Kind != AdKind::Rewarded || _showing.RewardGiven) return;
        if (now - _showing.StartedAt + kTimeEpsilon < _showing.Duration) return;
        // Both StepShowing and Close come through here, and this flag keeps the second from paying
        // again.
        _showing.RewardGiven = true;
        Screen.RewardEarned = true;
        const AdInfo info = _showing.Info;
        Post(frame, [this, info] { RewardedHandlers.OnReceivedReward.Invoke(info.AdUnitId, AdReward{}, info); });
    }

    void StepShowing(double now, std::int64_t frame) {
        Refresh(now);
        PayIfPlayedOut(now, frame);
        // With a display the ad stays until Close is called, even past its end; a headless run has
        // to close it itself.
        if (!Application::IsHeadless()) return;
        const double elapsed = now - _showing.StartedAt;
        const float closeAfter = Settings.HeadlessCloseAfterSeconds;
        // A negative setting lets the ad play to its end. Otherwise it closes after that many
        // seconds but not before closing is allowed: a setting of 2 with an interstitial's skip
        // delay of 5 closes at 5 s.
        const bool close = closeAfter < 0 ? Screen.SecondsLeft <= 0
                                          : Screen.MayClose && elapsed + kTimeEpsilon >= closeAfter;
        if (close) CloseNow(frame);
    }

    void CloseNow(std::int64_t frame) {
        // Copied out first, because the hidden event needs it after _showing is cleared.
        const AdInfo info = _showing.Info;
        Time::SetTimeScale(_showing.SavedTimeScale);
        _showing = Showing{};
        Screen = AdScreen{};
        if (info.Kind == AdKind::Rewarded)
            Post(frame, [this, info] { RewardedHandlers.OnHidden.Invoke(info.AdUnitId, info); });
        else
            Post(frame, [this, info] { InterstitialHandlers.OnHidden.Invoke(info.AdUnitId, info); });
    }

    void Deliver(std::int64_t frame) {
        // Handlers may post (for a later frame), so the due events are taken out first.
        std::vector<Pending> due;
        // Events not yet due slide to the front in their old order. At frame 10 a queue for frames
        // 10, 11, 9 delivers the first and third and keeps the one for 11.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _queue.size(); ++i) {
            if (_queue[i].Frame <= frame)
                due.push_back(std::move(_queue[i]));
            else
                _queue[kept++] = std::move(_queue[i]);
        }
        _queue.resize(kept);
        for (Pending& pending : due) pending.Deliver();
    }

    Runtime* _attached = nullptr;
    InitState _init = InitState::None;
    double _initDoneAt = 0;
    bool _settingsGiven = false;
    bool _settingsRead = false;
    std::mt19937_64 _rng{1};
    std::vector<Slot> _slots;
    std::vector<Pending> _queue;
    Showing _showing;
};

AdNetworkSystem& System() { return AdNetworkSystem::Instance(); }

}  // namespace

// Only stored here. FinishLoad reads the key when a load ends, so a key set after initialising
// still counts for loads that finish later.
void AdNetwork::SetSdkKey(std::string key) { System().SdkKey = std::move(key); }
std::string AdNetwork::MaskedSdkKey() { return MaskSecret(System().SdkKey); }
void AdNetwork::InitializeSdk() { System().InitializeSdk(); }
bool AdNetwork::IsInitialized() { return System().IsInitialized(); }

Event<>& AdNetwork::OnSdkInitialized() { return System().Initialized; }
InterstitialEvents& AdNetwork::Interstitial() { return System().InterstitialHandlers; }
RewardedEvents& AdNetwork::Rewarded() { return System().RewardedHandlers; }

void AdNetwork::LoadInterstitial(std::string_view adUnitId) { System().Load(AdKind::Interstitial, adUnitId); }
void AdNetwork::LoadRewardedAd(std::string_view adUnitId) { System().Load(AdKind::Rewarded, adUnitId); }
bool AdNetwork::IsInterstitialReady(std::string_view adUnitId) { return System().IsReady(AdKind::Interstitial, adUnitId); }
bool AdNetwork::IsRewardedAdReady(std::string_view adUnitId) { return System().IsReady(AdKind::Rewarded, adUnitId); }
void AdNetwork::ShowInterstitial(std::string_view adUnitId) { System().Show(AdKind::Interstitial, adUnitId); }
void AdNetwork::ShowRewardedAd(std::string_view adUnitId) { System().Show(AdKind::Rewarded, adUnitId); }

// Refers to the live object, which each update and close rewrites; copy it to keep a moment's
// values.
const AdScreen& AdNetwork::Screen() { return System().Screen; }
bool AdNetwork::Close() { return System().Close(); }
bool AdNetwork::Click() { return System().Click(); }

void AdNetwork::SetSettings(const AdNetworkSettings& settings) { System().SetSettings(settings); }
const AdNetworkSettings& AdNetwork::Settings() { return System().Settings; }

bool AdNetwork::IsWellFormedKey(std::string_view key) {
    if (key.size() != kSdkKeyLength) return false;
    // Plain ranges rather than std::isalnum, whose answer depends on the locale and which must not
    // be given a negative char.
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

}  // namespace Engine::Vendor
