// The balance report: the games of a sweep summed up per mission and over time.
//
// A mission's stretch, in one game, runs from the win of the mission before it (the
// start of the game for the first) to its own win, or to the end of the game when it
// is not won. "Time to win" is the stretch's length: the camp's preparation and every
// attempt. "Play" is the time spent in the mission's own scene, over all attempts.
// Deaths, members bought, ads shown and videos watched are counted in the stretch,
// so they are what it took to reach and win the mission.
//
// The walls, the missions that stop players:
//   - its median time to win is more than twice the one before (both won by at least
//     half of the games), or
//   - of the games that reached it, a tenth or more are stuck on it: they did not win
//     it although their stretch lasted more than twice the median time of those that
//     did (a game whose time ran out just after reaching it is not counted as stuck).
// Only the games that played through cleanly count; the others are listed by seed
// with the command that plays them again.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/balance/Sweep.h"

namespace Ombrask::Balance {

/// One mission's stretch in one game.
struct MissionStretch {
    int Index = 0;
    std::string Name;
    std::string Type;
    double StartSeconds = 0;  // the previous mission's win, or 0
    double EndSeconds = 0;    // its own win, or the game's end
    bool Won = false;
    int Attempts = 0;
    int Losses = 0;
    double PlaySeconds = 0;
    int Deaths = 0;
    int Purchases = 0;
    int AdsShown = 0;
    int VideosWatched = 0;

    double Seconds() const { return EndSeconds - StartSeconds; }
};

/// The stretches of the missions one game reached, in the campaign's order.
std::vector<MissionStretch> Stretches(const nlohmann::json& gameReport);

struct SummaryInfo {
    double Minutes = 0;
    std::string StartTime{};
    std::string Assets{};
    /// Missions in the campaign's list: a game has played it through once it has won
    /// that many (0: not known, every game counts as still going).
    int CampaignLength = 0;
};

/// report.json of a sweep.
nlohmann::json Summarise(const std::vector<GameResult>& games, const SummaryInfo& info);

/// games.csv: a header and one row per game and mission reached (a game that
/// reached none, or failed, has one row with its status and empty mission fields).
std::string GamesCsv(const std::vector<GameResult>& games);

/// The number of missions in the campaign's list of an assets folder
/// (configs/ConfigMain.json), or 0 when it cannot be read.
int CampaignLength(const std::filesystem::path& assets);

}  // namespace Ombrask::Balance
