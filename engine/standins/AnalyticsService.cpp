/*
 * Stamps each event with the local time and passes it as a JSON record to one log shared by the
 * whole process. Both LogEvent forms meet in Keep, which attaches the system to the current
 * Runtime before it appends, so that SceneUnloaded can recognise that Runtime's end and write what
 * is left. Flush and PendingCount go straight to the same log.
 */
#include "engine/standins/AnalyticsService.h"

#include "engine/core/Runtime.h"
#include "engine/core/DateTime.h"
#include "engine/standins/JsonLinesFile.h"

namespace Engine::Vendor {
namespace {

// Holds the event log and flushes what is left when the Runtime it serves ends.
class AnalyticsSystem final : public RuntimeSystem {
public:
    static AnalyticsSystem& Instance() {
        // Never destroyed, so that a Runtime ending late at exit never sees a dead system.
        static AnalyticsSystem* system = new AnalyticsSystem();
        return *system;
    }

    JsonLinesFile Log{AnalyticsService::FileName, "analytics"};

    void Attach() { AttachToCurrentRuntime(*this, _attached); }

    void SceneUnloaded(Scene& scene) override {
        Runtime* runtime = Runtime::CurrentOrNull();
        // Other scenes may unload while the game runs; only the persistent scene of the attached
        // Runtime marks its end.
        if (runtime != _attached || !runtime || &scene != &runtime->PersistentScene()) return;
        _attached = nullptr;
        Log.Flush();
        Log.ForgetFailures();
    }

private:
    Runtime* _attached = nullptr;
};

void Keep(std::string_view name, nlohmann::ordered_json parameters) {
    AnalyticsSystem& system = AnalyticsSystem::Instance();
    system.Attach();
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["time"] = LocalClock::Now().ToString();
    record["name"] = std::string(name);
    record["parameters"] = std::move(parameters);
    system.Log.Append(record);
}

}  // namespace

void AnalyticsService::LogEvent(std::string_view name, const OrderedValues& parameters) {
    Keep(name, parameters.ToJson());
}

void AnalyticsService::LogEvent(std::string_view name) { Keep(name, nlohmann::ordered_json::object()); }

bool AnalyticsService::Flush() { return AnalyticsSystem::Instance().Log.Flush(); }

// An event arriving with 256 waiting makes Append flush first, so the count goes from 256 to 1.
std::size_t AnalyticsService::PendingCount() { return AnalyticsSystem::Instance().Log.PendingCount(); }

}  // namespace Engine::Vendor
