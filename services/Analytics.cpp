/*
 * Builds events from ad and mission moments and sends them to two services. The video and level
 * senders fill an ordered parameter list and pass it to the two-argument OnEvent, which logs it,
 * sends it and catches the services' exceptions. Level events also need a registered ConfigMain
 * with missions; without one an error is logged and nothing is sent.
 */
#include "services/Analytics.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/platform/Network.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/standins/AnalyticsService.h"
#include "engine/standins/SocialSdk.h"
#include "framework/ToolBox.h"
#include "state/ConfigMain.h"
#include "state/SaturatedCount.h"

namespace Template::Controllers {

using Engine::Vendor::AnalyticsService;
using Engine::Vendor::SocialSdk;

Velkor::Common::VelkorLogger& Analytics::Logger() {
    // One logger for the process, made at first use (the active scene is read per line).
    static Velkor::Common::VelkorLogger logger("Analytics", true);
    return logger;
}

// The three video reports go out under one event name; only "result" tells request, start and
// watch apart.
void Analytics::SendVideoEvent(bool rv, const std::string& placement, const char* result) {
    Parameters parameters;
    parameters.Set("ad_type", rv ? "rewarded" : "interstitial")
        .Set("placement", placement)
        .Set("result", result)
        .Set("connection", Engine::Network::IsReachable());
    OnEvent("video_ads_available", parameters);
}

void Analytics::SendVideoAvailable(bool rv, const std::string& placement, bool success) {
    SendVideoEvent(rv, placement, success ? "success" : "not_available");
}

void Analytics::SendVideoStarted(bool rv, const std::string& placement, bool success) {
    SendVideoEvent(rv, placement, success ? "started" : "not_started");
}

void Analytics::SendVideoWatched(bool rv, const std::string& placement, bool success) {
    SendVideoEvent(rv, placement, success ? "watched" : "not_watched");
}

bool Analytics::LevelParameters(const Data::DataGameState& state, bool start, const char* eventName,
                                Parameters& parameters) {
    const Configs::ConfigMain* config = Velkor::Common::ToolBox::Get<Configs::ConfigMain>();
    if (!config) {
        Engine::Debug::LogError(std::string("Analytics: no ConfigMain is registered in this scene; \"") + eventName +
                                "\" is not sent");
        return false;
    }
    const int count = static_cast<int>(config->MissionsList.size());
    // Besides naming the mistake, this return keeps the remainder below from dividing by zero.
    if (count == 0) {
        Engine::Debug::LogError(std::string("Analytics: ConfigMain.MissionsList is empty; \"") + eventName +
                                "\" is not sent (add the campaign's missions to ConfigMain)");
        return false;
    }
    // CurrentMission keeps growing past the list, which is played in a loop.
    const int index = (state.CurrentMission % count + count) % count;
    // With 5 missions and CurrentMission 12, index is 2 and loop 13: a start sends level_number
    // 13, a finish sends 3, and both send level_loop 13. A CurrentMission of -1 gives index (-1 +
    // 5) % 5 = 4.
    const int loop = Data::SaturatedAdd(state.CurrentMission, 1);
    parameters.Set("level_number", start ? loop : index + 1)
        .Set("level_name", config->MissionsList[static_cast<std::size_t>(index)].MissionName)
        .Set("level_count", count)
        .Set("level_loop", loop);
    return true;
}

void Analytics::SendLevelStart(const Data::DataGameState& state) {
    const int level = Data::SaturatedAdd(state.CurrentMission, 1);
    // The preference keeps just the last number sent, with -1 read when none is stored yet, so a
    // repeat is dropped only while it equals that last number.
    if (Engine::PlayerPrefs::GetInt(CashStartedLevelPref, -1) == level) return;
    Parameters parameters;
    // The parameters are checked first, so that a scene without its configuration
    // does not mark the level as reported when nothing was sent.
    if (!LevelParameters(state, true, "level_start", parameters)) return;
    // Stored and saved before sending: an exit in between loses the event instead of sending it
    // twice. Since OnEvent swallows the services' exceptions, a failed send is not tried again by
    // the next call for this level.
    Engine::PlayerPrefs::SetInt(CashStartedLevelPref, level);
    Engine::PlayerPrefs::Save();
    OnEvent("level_start", parameters);
}

// Unlike the start, nothing is remembered here: a second call for the same mission sends the event
// again.
void Analytics::SendLevelFinish(const Data::DataGameState& state) {
    Parameters parameters;
    if (!LevelParameters(state, false, "level_finish", parameters)) return;
    OnEvent("level_finish", parameters);
}

void Analytics::OnEvent(const std::string& eventName, const Parameters& parameters) {
    if (LogEvents) {
        std::string text = "send event " + eventName + "\n";
        for (const auto& [key, value] : parameters) {
            text.append("  ").append(key).append(" : ").append(Engine::Vendor::ValueText(value)).append("\n");
        }
        Logger().LogDebug(text);
    }
    // The order matters on failure: an exception from the analytics service skips the social SDK,
    // while one from the social SDK comes after the event was logged and flushed.
    try {
        AnalyticsService::LogEvent(eventName, parameters);
        AnalyticsService::Flush();
        if (LogEvents) Logger().LogDebug("analytics service took " + eventName);
        SocialSdk::LogAppEvent(eventName, std::nullopt, parameters);
    } catch (const std::exception& failure) {
        Engine::Debug::LogError("Analytics: the event " + eventName + " is lost: " + failure.what());
    }
}

// Here the social SDK goes first, so an exception from it keeps the event from the analytics
// service. LogEvents is not consulted.
void Analytics::OnEvent(const std::string& eventName) {
    try {
        SocialSdk::LogAppEvent(eventName);
        AnalyticsService::LogEvent(eventName);
        AnalyticsService::Flush();
    } catch (const std::exception& failure) {
        Engine::Debug::LogError("Analytics: the event " + eventName + " is lost: " + failure.what());
    }
}

std::vector<std::pair<std::string, std::string>> Analytics::ToStringMap(const Parameters& parameters) {
    std::vector<std::pair<std::string, std::string>> texts;
    texts.reserve(parameters.Count());
    for (const auto& [key, value] : parameters) texts.emplace_back(key, Engine::Vendor::ValueText(value));
    return texts;
}

}  // namespace Template::Controllers
