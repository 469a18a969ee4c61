// What a bot's run of the campaign leaves behind: the missions it played (when each
// started and ended, and how), samples of the stock and the tribe every ten
// seconds, the ads it saw and watched, and the deaths, written as report.json and
// as a self-contained report.html with line charts and a timeline of missions.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bot/BotFrameTimes.h"

namespace Ombrask::App {

struct BotMission {
    int Index = 0;  // the campaign's mission counter when it was started
    std::string Name;
    std::string Type;  // "HUNTING", "GATHERING" or "WAR"
    double StartSeconds = 0;
    double EndSeconds = -1;  // -1 while it runs
    std::string Outcome;     // "won", "lost", "abandoned" (left without either) or "unfinished"
    int Goal = 0;            // the task's amount
    int Earned = 0;          // the task's resource gained in the mission's scene
};

struct BotSample {
    double Seconds = 0;
    int Wood = 0;
    int Food = 0;
    int Skins = 0;
    int Tribe = 0;
};

/// A moment of the run worth placing on its timeline.
struct BotEvent {
    double Seconds = 0;
    std::string Kind;    // "purchase", "death", "adShown", "adWatched" or "built"
    std::string Detail;  // the ad's kind ("rewarded", "interstitial"); the building and level ("House1 2")
};

/// What the stock gained of one resource over the run and what left it (loaded into
/// buildings, paid for members).
struct BotFlow {
    int Earned = 0;
    int Spent = 0;
};

struct BotAds {
    int Shown = 0;
    int Watched = 0;  // rewarded: played to the end; interstitial: closed by the player
};

class BotReport {
public:
    double Minutes = 0;
    std::uint64_t Seed = 0;
    std::vector<BotMission> Missions;
    std::vector<BotSample> Samples;
    std::map<std::string, BotAds> Ads;  // "interstitial", "rewarded"
    int Deaths = 0;
    int NeutralsCollected = 0;
    int NeutralsTotal = 0;
    bool CampfireLit = false;
    std::map<std::string, int> BuildingLevels;
    int Purchases = 0;  // members bought at the armory
    int ReviveOffers = 0;      // revive dialogs seen
    int Revives = 0;           // of them, taken with the video
    int CompleteDialogs = 0;   // mission-complete dialogs seen
    int BonusVideos = 0;       // of them, taken with the video
    int SaveNotices = 0;       // notices about the save seen
    int SaveNoticesClosed = 0;  // of them, closed with a tap
    /// The most objects each pool ("spears", "wood", "meat", "skins") held in any scene.
    std::map<std::string, int> PoolPeaks;
    std::map<std::string, int> SoundsStarted;  // voices the mixer started during the run, by clip name
    long long PeakMemoryKiB = 0;  // the process's peak resident memory, 0 when unknown
    int ErrorLines = 0;           // error lines the game logged during the run
    BotFrameTimes FrameTimes;     // how long each frame took to simulate
    std::vector<BotEvent> Events;  // in the order they happened
    std::map<std::string, BotFlow> Flows;  // "wood", "food", "skins"
    std::map<std::string, double> SceneSeconds;  // seconds of play spent in each scene

    void Note(double seconds, std::string kind, std::string detail = {});

    void MissionStarted(int index, std::string name, std::string type, int goal, double seconds);
    /// Ends the mission under way, if any.
    void MissionEnded(const std::string& outcome, double seconds);
    bool MissionRunning() const { return !Missions.empty() && Missions.back().EndSeconds < 0; }

    int Won(const std::string& type = {}) const;
    int Lost(const std::string& type = {}) const;

    nlohmann::json ToJson() const;
    std::string ToHtml() const;
    /// Writes DIR/report.json and DIR/report.html; false with `error` set on failure.
    bool Write(const std::filesystem::path& directory, std::string& error) const;
};

}  // namespace Ombrask::App
