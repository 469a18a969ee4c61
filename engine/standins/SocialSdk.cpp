/*
 * Imitates an SDK by queueing its answers under a frame number and delivering them from PreUpdate
 * once that frame is reached. Init and the interface calls fill two separate queues; activations
 * and app events skip them and go through Record to the log file. All state sits in one
 * process-wide system, and the calls that queue, record or change settings attach it to the
 * current Runtime so that SceneUnloaded can reset it.
 */
#include "engine/standins/SocialSdk.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/DateTime.h"
#include "engine/standins/JsonLinesFile.h"

namespace Engine::Vendor {
namespace {

// A std::exception from the game's callback ends in the log, so the other callbacks due in the
// same frame still run.
void RunGuarded(const std::function<void()>& action) {
    if (!action) return;
    try {
        action();
    } catch (const std::exception& failure) {
        Debug::LogException(failure);
    }
}

class SocialSystem final : public RuntimeSystem {
public:
    static SocialSystem& Instance() {
        // Never destroyed, so that a Runtime ending late at exit never sees a dead system.
        static SocialSystem* system = new SocialSystem();
        return *system;
    }

    JsonLinesFile Log{SocialSdk::FileName, "social SDK"};
    SocialSdkSettings Settings;
    bool Initialized = false;
    bool InterfaceShown = false;
    std::function<void(bool)> HideHandler;

    void Attach() { AttachToCurrentRuntime(*this, _attached); }

    void Init(std::function<void()> done) {
        Attach();
        // The due frame is fixed here: Init in frame 10 with InitFrames 3 completes in frame 13,
        // and a setting of 0 is raised to 1. Changing InitFrames afterwards does not move it.
        _pending.push_back({Time::FrameCount() + std::max(1, Settings.InitFrames), std::move(done)});
    }

    void Record(nlohmann::ordered_json record) {
        Attach();
        // The record is copied into a new object so that "time" comes first; ordered_json keeps
        // the order of insertion.
        nlohmann::ordered_json line = nlohmann::ordered_json::object();
        line["time"] = LocalClock::Now().ToString();
        for (auto& [key, value] : record.items()) line[key] = value;
        Log.Append(line);
        Log.Flush();
    }

    void PostInterface(bool shown) {
        Attach();
        // The flag changes at once but the handler hears of it a frame later. Showing and hiding
        // within one frame queues both changes, and neither cancels the other.
        InterfaceShown = shown;
        _interface.push_back({Time::FrameCount() + 1, shown});
    }

    void PreUpdate() override {
        const std::int64_t frame = Time::FrameCount();
        // Callbacks may start new initialisations; those wait for their own frames.
        std::vector<PendingInit> due;
        // Due entries leave the queue before any callback runs, because a callback that calls Init
        // adds to _pending and would disturb a loop over it.
        std::erase_if(_pending, [&](PendingInit& pending) {
            if (pending.Frame > frame) return false;
            due.push_back(std::move(pending));
            return true;
        });
        for (PendingInit& pending : due) {
            // Set before the callback so that IsInitialized is already true inside it.
            // InitSucceeds is read now, not when Init was called.
            if (Settings.InitSucceeds) Initialized = true;
            RunGuarded(pending.Done);
        }
        std::vector<PendingInterface> changes;
        std::erase_if(_interface, [&](const PendingInterface& change) {
            if (change.Frame > frame) return false;
            changes.push_back(change);
            return true;
        });
        for (const PendingInterface& change : changes) {
            // Read afresh for each change, and copied so that a handler that replaces itself
            // through Init stays alive until its call returns.
            std::function<void(bool)> handler = HideHandler;
            if (handler) RunGuarded([&] { handler(!change.Shown); });
        }
    }

    void SceneUnloaded(Scene& scene) override {
        Runtime* runtime = Runtime::CurrentOrNull();
        if (runtime != _attached || !runtime || &scene != &runtime->PersistentScene()) return;
        _attached = nullptr;
        Log.Discard();
        Log.ForgetFailures();
        _pending.clear();
        _interface.clear();
        Initialized = false;
        InterfaceShown = false;
        HideHandler = nullptr;
        // The next Runtime starts from the default settings, whatever this one had set.
        Settings = SocialSdkSettings{};
    }

private:
    struct PendingInit {
        std::int64_t Frame = 0;
        std::function<void()> Done;
    };
    struct PendingInterface {
        std::int64_t Frame = 0;
        bool Shown = false;
    };
    Runtime* _attached = nullptr;
    std::vector<PendingInit> _pending;
    std::vector<PendingInterface> _interface;
};

SocialSystem& System() { return SocialSystem::Instance(); }

}  // namespace

bool SocialSdk::IsInitialized() { return System().Initialized; }

void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHideUnity) {
    if (onHideUnity) System().HideHandler = std::move(onHideUnity);
    System().Init(std::move(onInitComplete));
}

void SocialSdk::ActivateApp() { System().Record({{"kind", "activate_app"}}); }

void SocialSdk::LogAppEvent(std::string_view name, std::optional<float> valueToSum, const OrderedValues& parameters) {
    nlohmann::ordered_json record = {{"kind", "app_event"}, {"name", std::string(name)}};
    // Without a value the field is left out rather than written as null.
    if (valueToSum) record["value"] = *valueToSum;
    record["parameters"] = parameters.ToJson();
    System().Record(std::move(record));
}

void SocialSdk::ShowInterface() { System().PostInterface(true); }
void SocialSdk::HideInterface() { System().PostInterface(false); }
bool SocialSdk::InterfaceShown() { return System().InterfaceShown; }

void SocialSdk::SetSettings(const SocialSdkSettings& settings) {
    // Attached first, since SceneUnloaded resets the settings only for the Runtime it is attached
    // to.
    System().Attach();
    System().Settings = settings;
}

}  // namespace Engine::Vendor
