// Summing a sweep's games up per mission and over time.
#include "app/balance/Summary.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "app/balance/Percentiles.h"

namespace Ombrask::Balance {

namespace {

// Reduces each game's report to stretches, one for the time spent on a mission up to its win, and
// then pools the stretches of all counted games. Stretches does the per-game work for both
// outputs: Summarise builds the JSON summary from it, and GamesCsv writes the same stretches out
// as rows. Summarise goes over the counted games once, filling per-mission and per-resource lists
// and a record per game, and only then derives medians, walls and the curves over time from them.
// The small readers used throughout replace missing or wrongly typed fields with a fallback
// instead of throwing.
double Number(const nlohmann::json& json, const char* name, double fallback = 0) {
    return json.is_object() && json.contains(name) && json[name].is_number() ? json[name].get<double>() : fallback;
}

std::string Text(const nlohmann::json& json, const char* name) {
    return json.is_object() && json.contains(name) && json[name].is_string() ? json[name].get<std::string>() : std::string();
}

// When the game won the last mission of the campaign's list for the first time, or -1.
double CampaignDoneSeconds(const std::vector<MissionStretch>& stretches, int length) {
    // CampaignLength gives 0 when the list cannot be read; the end of the campaign is then unknown
    // and the game counts as not having finished it.
    if (length <= 0) return -1;
    // The counter is zero-based, so a campaign of 20 missions is done with the win of index 19.
    // The first such win is taken, even if a reloaded save wins it again.
    for (const MissionStretch& stretch : stretches)
        if (stretch.Index == length - 1 && stretch.Won) return stretch.EndSeconds;
    return -1;
}

// The game's sample at a moment: the last one taken by then (the first before any).
const nlohmann::json* SampleAt(const nlohmann::json& samples, double seconds) {
    // Stays null only for an empty list. The early break relies on samples in ascending time.
    const nlohmann::json* found = nullptr;
    for (const nlohmann::json& sample : samples) {
        // The half second of slack lets a sample taken slightly late, at 60.3 s, still stand for
        // minute 1. The first sample is accepted whatever its time, so an early moment gets a
        // value too.
        if (!found || Number(sample, "seconds") <= seconds + 0.5) found = &sample;
        if (Number(sample, "seconds") > seconds + 0.5) break;
    }
    return found;
}

// These names are both the keys read from a game's samples and the keys of the rows written to the
// summary.
constexpr const char* kStock[] = {"wood", "food", "skins", "tribe"};

}  // namespace

// Folds consecutive attempts at the same mission into one stretch. A new stretch opens when the
// mission index changes or the previous stretch was won.
std::vector<MissionStretch> Stretches(const nlohmann::json& gameReport) {
    std::vector<MissionStretch> stretches;
    // A stretch that is not won ends with the game, and so does an attempt with no recorded end.
    const double gameEnd = Number(gameReport, "minutes") * 60.0;
    // Copied so that they can be sorted while the report stays as it was.
    std::vector<nlohmann::json> attempts;
    if (gameReport.contains("missions") && gameReport["missions"].contains("list"))
        for (const nlohmann::json& attempt : gameReport["missions"]["list"]) attempts.push_back(attempt);
    // The sort is stable, so attempts with equal start times keep the report's order.
    std::stable_sort(attempts.begin(), attempts.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        return Number(a, "startSeconds") < Number(b, "startSeconds");
    });
    // The end of the latest win. Stretches start here and not at their first attempt, so
    // preparation between missions counts towards the time to win: after a win at 300 s, an
    // attempt from 420 s to a win at 600 s gives a stretch of 300 to 600 s but only 180 s of play.
    double from = 0;
    for (const nlohmann::json& attempt : attempts) {
        const int index = static_cast<int>(Number(attempt, "index", -1));
        if (stretches.empty() || stretches.back().Index != index || stretches.back().Won) {
            // A mission played again after its win (a reloaded save) opens a stretch of its own.
            stretches.push_back({.Index = index, .Name = Text(attempt, "name"), .Type = Text(attempt, "type"),
                                 .StartSeconds = from, .EndSeconds = gameEnd});
        }
        MissionStretch& stretch = stretches.back();
        const double start = Number(attempt, "startSeconds");
        const double end = attempt.contains("endSeconds") && attempt["endSeconds"].is_number()
                               ? attempt["endSeconds"].get<double>()
                               : gameEnd;
        ++stretch.Attempts;
        // An end before its start adds nothing, so play time cannot shrink.
        stretch.PlaySeconds += std::max(0.0, end - start);
        const std::string outcome = Text(attempt, "outcome");
        // Any outcome other than lost or won still counts as an attempt and as play time.
        if (outcome == "lost") ++stretch.Losses;
        if (outcome == "won") {
            stretch.Won = true;
            // Replaces the provisional end at the end of the game, and moves the start of the next
            // stretch with it.
            stretch.EndSeconds = end;
            from = end;
        }
    }
    if (gameReport.contains("events") && gameReport["events"].is_array())
        for (const nlohmann::json& event : gameReport["events"]) {
            const double at = Number(event, "seconds");
            const std::string kind = Text(event, "kind");
            // Each event goes to the first stretch that holds it, and the break keeps it from
            // being counted twice. This has to run after all wins are known, as they set the ends
            // of the stretches.
            for (MissionStretch& stretch : stretches) {
                const bool first = &stretch == &stretches.front();
                // The start is exclusive and the end inclusive: an event at exactly 300 s belongs
                // to the stretch that ends there, not to the one that begins there. The first
                // stretch has no predecessor, so it includes its own start.
                if (!(at <= stretch.EndSeconds && (at > stretch.StartSeconds || (first && at >= stretch.StartSeconds)))) continue;
                if (kind == "death") ++stretch.Deaths;
                if (kind == "purchase") ++stretch.Purchases;
                if (kind == "adShown") ++stretch.AdsShown;
                if (kind == "adWatched") ++stretch.VideosWatched;
                break;
            }
        }
    return stretches;
}

int CampaignLength(const std::filesystem::path& assets) {
    std::ifstream in(assets / "configs" / "ConfigMain.json", std::ios::binary);
    if (!in) return 0;
    std::stringstream text;
    text << in.rdbuf();
    // Parsing with exceptions off and comments allowed gives a discarded value on bad input; that
    // is no object, so the check below returns 0 for it.
    const nlohmann::json config = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (!config.is_object() || !config.contains("MissionsList") || !config["MissionsList"].is_array()) return 0;
    return static_cast<int>(config["MissionsList"].size());
}

nlohmann::json Summarise(const std::vector<GameResult>& games, const SummaryInfo& info) {
    nlohmann::json summary = {{"kind", "ombrask balance report"}, {"minutes", info.Minutes}, {"startTime", info.StartTime},
                              {"assets", info.Assets}, {"campaignLength", info.CampaignLength}};
    std::vector<std::uint64_t> seeds;
    nlohmann::json failed = nlohmann::json::array();
    // Points into the caller's vector. Games that are not Ok appear in the failed list only, and
    // take no part in any figure below apart from the seeds and the number played.
    std::vector<const GameResult*> counted;
    for (const GameResult& game : games) {
        seeds.push_back(game.Seed);
        if (game.Ok())
            counted.push_back(&game);
        else
            failed.push_back({{"seed", game.Seed}, {"status", game.Status}, {"detail", game.Detail}, {"command", game.Command}});
    }
    summary["seeds"] = seeds;
    summary["gamesPlayed"] = games.size();
    summary["gamesCounted"] = counted.size();
    summary["failedGames"] = failed;

    // Per mission, by the campaign's counter.
    struct Gathered {
        std::string Name, Type;
        int Reached = 0, Won = 0, Attempts = 0, Losses = 0, Deaths = 0, Purchases = 0, AdsShown = 0, Videos = 0;
        std::vector<double> Seconds, Play;
        std::vector<double> UnwonSeconds;  // the stretches of the games that reached it and did not win it
    };
    // Ordered by index, which the search for walls relies on when it compares a mission with the
    // one before it.
    std::map<int, Gathered> missions;
    nlohmann::json perGame = nlohmann::json::array();
    // One entry per counted game, with -1 for a campaign not finished, so that those games still
    // weigh in the share still going.
    std::vector<double> campaignDone;
    std::map<std::string, std::vector<double>> earned, spent;
    std::map<std::string, std::vector<double>> firstRaised;  // building: minutes, of the games that raised it
    std::vector<double> campShares, wallSeconds, memory;
    for (const GameResult* game : counted) {
        // An untimed game is left out, as a 0 would pull the percentiles down. The same holds for
        // memory on the next line.
        if (game->WallSeconds > 0) wallSeconds.push_back(game->WallSeconds);
        if (Number(game->Report, "peakMemoryKiB") > 0) memory.push_back(Number(game->Report, "peakMemoryKiB") / 1024.0);
        const nlohmann::json& report = game->Report;
        const std::vector<MissionStretch> stretches = Stretches(report);
        for (const MissionStretch& stretch : stretches) {
            Gathered& m = missions[stretch.Index];
            // The name and type come from the first stretch that has a name.
            if (m.Name.empty()) {
                m.Name = stretch.Name;
                m.Type = stretch.Type;
            }
            ++m.Reached;
            m.Attempts += stretch.Attempts;
            m.Losses += stretch.Losses;
            m.Deaths += stretch.Deaths;
            m.Purchases += stretch.Purchases;
            m.AdsShown += stretch.AdsShown;
            m.Videos += stretch.VideosWatched;
            if (stretch.Won) {
                ++m.Won;
                m.Seconds.push_back(stretch.Seconds());
                m.Play.push_back(stretch.PlaySeconds);
            } else {
                // Kept apart from the winning times, so that unfinished stretches do not distort
                // the median but can be measured against it later.
                m.UnwonSeconds.push_back(stretch.Seconds());
            }
        }
        int won = 0;
        for (const MissionStretch& stretch : stretches) won += stretch.Won ? 1 : 0;
        const double done = CampaignDoneSeconds(stretches, info.CampaignLength);
        campaignDone.push_back(done);

        nlohmann::json perMinute = nlohmann::json::array();
        const nlohmann::json samples = report.value("samples", nlohmann::json::array());
        // The small addition keeps a duration that rounding left just under a whole minute from
        // losing its last row. Both ends are included: 30 minutes give 31 rows.
        for (int minute = 0; minute <= static_cast<int>(std::floor(info.Minutes + 1e-9)); ++minute)
            if (const nlohmann::json* sample = SampleAt(samples, minute * 60.0)) {
                nlohmann::json row = {{"minute", minute}};
                for (const char* stock : kStock) row[stock] = Number(*sample, stock);
                perMinute.push_back(row);
            }
        nlohmann::json buildings = nlohmann::json::object();
        if (report.contains("events"))
            for (const nlohmann::json& event : report["events"])
                if (Text(event, "kind") == "built") {
                    const std::string detail = Text(event, "detail");
                    // The building's id is the text up to the first space, or the whole detail
                    // when there is none.
                    const std::string id = detail.substr(0, detail.find(' '));
                    // Only the first event for an id is kept, so firstRaised gets at most one
                    // figure per game and its size is the number of games that raised the
                    // building.
                    if (!buildings.contains(id)) buildings[id] = Number(event, "seconds") / 60.0;
                }
        for (const auto& [id, minute] : buildings.items()) firstRaised[id].push_back(minute.get<double>());
        const nlohmann::json resources = report.value("resources", nlohmann::json::object());
        for (const auto& [name, flow] : resources.items()) {
            // Both lists grow together, so each name in earned also has its values in spent when
            // the two are paired further down.
            earned[name].push_back(Number(flow, "earned"));
            spent[name].push_back(Number(flow, "spent"));
        }
        const nlohmann::json scenes = report.value("sceneSeconds", nlohmann::json::object());
        double total = 0, camp = 0;
        for (const auto& [scene, seconds] : scenes.items()) {
            total += seconds.is_number() ? seconds.get<double>() : 0;
            if (scene == "CampScene") camp = seconds.get<double>();
        }
        // A game with no scene time has no share and is skipped. 600 s of camp in 2400 s in all
        // gives 0.25.
        if (total > 0) campShares.push_back(camp / total);
        // A campaign not finished is written as null, so readers do not take the internal -1 for a
        // time.
        perGame.push_back({{"seed", game->Seed},
                           {"missionsWon", won},
                           {"campaignDoneSeconds", done < 0 ? nlohmann::json() : nlohmann::json(done)},
                           {"deaths", Number(report, "deaths")},
                           {"wallSeconds", game->WallSeconds},
                           {"peakMemoryMiB", Number(report, "peakMemoryKiB") / 1024.0},
                           {"purchases", Number(report, "purchases")},
                           {"buildingsFirstRaisedMinute", buildings},
                           {"resources", resources},
                           {"sceneSeconds", scenes},
                           {"perMinute", perMinute}});
    }

    nlohmann::json missionList = nlohmann::json::array();
    nlohmann::json walls = nlohmann::json::array();
    const double countedGames = static_cast<double>(counted.size());
    double previousMedian = -1;
    int previousIndex = -1;
    for (const auto& [index, m] : missions) {
        const Spread seconds = Spread::Of(m.Seconds);
        const Spread play = Spread::Of(m.Play);
        // Whether at least half of the counted games won it, tested by doubling to stay in whole
        // numbers: of 5 games 3 wins pass (6 >= 5) and 2 do not (4 < 5). Medians resting on fewer
        // wins are not used for the comparison of neighbours.
        const bool inReach = countedGames > 0 && m.Won * 2 >= static_cast<int>(countedGames);
        // A stretch without a win is stuck once it is longer than twice the median winning time.
        // With a median of 200 s, 450 s without a win counts and 350 s does not, as that game may
        // simply have run out of time. A mission nobody won has no median, so its count stays 0.
        int stuck = 0;
        if (!m.Seconds.empty())
            for (const double unwon : m.UnwonSeconds) stuck += unwon > 2 * seconds.P50 ? 1 : 0;
        // At least 1, so the averages below cannot divide by zero.
        const double reached = std::max(1, m.Reached);
        missionList.push_back({{"index", index},
                               {"name", m.Name},
                               {"type", m.Type},
                               {"reached", m.Reached},
                               {"won", m.Won},
                               {"stuck", stuck},
                               {"attempts", m.Attempts},
                               {"losses", m.Losses},
                               {"deaths", m.Deaths},
                               {"purchases", m.Purchases},
                               {"adsShown", m.AdsShown},
                               {"videosWatched", m.Videos},
                               {"perGameReached",
                                {{"attempts", m.Attempts / reached},
                                 {"losses", m.Losses / reached},
                                 {"deaths", m.Deaths / reached},
                                 {"purchases", m.Purchases / reached},
                                 {"adsShown", m.AdsShown / reached},
                                 {"videosWatched", m.Videos / reached}}},
                               {"secondsToWin", seconds.ToJson()},
                               {"playSeconds", play.ToJson()}});
        // Only directly neighbouring missions are compared, so a gap in the indices does not pass
        // for a jump in difficulty. After a median of 120 s, 250 s makes a wall and 240 s does
        // not.
        if (inReach && previousMedian > 0 && previousIndex == index - 1 && seconds.P50 > 2 * previousMedian)
            walls.push_back({{"index", index},
                             {"name", m.Name},
                             {"reason", fmt::format("median time to win {:.0f} s, more than twice the {:.0f} s of mission {}",
                                                    seconds.P50, previousMedian, previousIndex)}});
        // At least a tenth must be stuck: 1 of 10 is enough, 1 of 11 is not. This is separate from
        // the test above, so one mission can be listed twice with two reasons.
        if (m.Reached > 0 && stuck * 10 >= m.Reached && stuck > 0)
            walls.push_back({{"index", index},
                             {"name", m.Name},
                             {"reason", fmt::format("{} of the {} games that reached it are stuck on it", stuck, m.Reached)}});
        // -1 switches the comparison off for the next mission when too few games won this one.
        previousMedian = inReach ? seconds.P50 : -1;
        previousIndex = index;
    }
    summary["missions"] = missionList;
    summary["walls"] = walls;

    // Over time: the stock and the tribe, and the games still playing the campaign through.
    nlohmann::json overTime = nlohmann::json::array();
    for (int minute = 0; minute <= static_cast<int>(std::floor(info.Minutes + 1e-9)); ++minute) {
        nlohmann::json row = {{"minute", minute}};
        for (const char* stock : kStock) {
            std::vector<double> values;
            // Goes through every game's rows for this minute. Games without samples have no rows
            // and add no value, so they do not count as zero stock.
            for (const nlohmann::json& game : perGame)
                for (const nlohmann::json& sample : game["perMinute"])
                    if (sample["minute"] == minute) values.push_back(sample[stock].get<double>());
            const Spread spread = Spread::Of(values);
            row[stock] = {{"p10", spread.P10}, {"p50", spread.P50}, {"p90", spread.P90}};
        }
        int going = 0;
        // A campaign won at 1800 s is still going at minute 29 and no longer at minute 30. One
        // that was not finished counts as going to the end.
        for (const double done : campaignDone) going += (done < 0 || done > minute * 60.0) ? 1 : 0;
        // With no counted games the share is 0 and not a division by zero.
        row["stillGoing"] = counted.empty() ? 0.0 : going / countedGames;
        overTime.push_back(row);
    }
    summary["overTime"] = overTime;

    nlohmann::json resources = nlohmann::json::object();
    for (const auto& [name, values] : earned)
        resources[name] = {{"earned", Spread::Of(values).ToJson()}, {"spent", Spread::Of(spent[name]).ToJson()}};
    summary["resources"] = resources;
    nlohmann::json buildings = nlohmann::json::object();
    for (const auto& [id, minutes] : firstRaised)
        buildings[id] = {{"gamesRaised", minutes.size()}, {"firstRaisedMinute", Spread::Of(minutes).ToJson()}};
    summary["buildings"] = buildings;
    summary["campShare"] = Spread::Of(campShares).ToJson();
    // The cost of a game: wall seconds (when the sweep timed it) and peak resident memory.
    summary["wallSeconds"] = Spread::Of(wallSeconds).ToJson();
    summary["peakMemoryMiB"] = Spread::Of(memory).ToJson();
    // Read back from the per-game records, so this spread and the list of games rest on the same
    // counts.
    std::vector<double> wins;
    for (const nlohmann::json& game : perGame) wins.push_back(game["missionsWon"].get<double>());
    summary["missionsWon"] = Spread::Of(wins).ToJson();
    summary["games"] = perGame;
    return summary;
}

// Writes one row per stretch. A game that failed, or that has no missions, still gets a row with
// its seed and status, so no seed is missing from the table.
std::string GamesCsv(const std::vector<GameResult>& games) {
    std::string csv =
        "seed,status,index,name,type,won,attempts,losses,seconds_to_win,play_seconds,deaths,purchases,ads_shown,"
        "videos_watched\n";
    // Text holding a comma, a quote or a line break is wrapped in quotes with inner quotes
    // doubled: a "b" becomes "a ""b""". Other text passes unchanged.
    const auto quoted = [](const std::string& text) {
        if (text.find_first_of(",\"\n") == std::string::npos) return text;
        std::string out = "\"";
        for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        return out + "\"";
    };
    for (const GameResult& game : games) {
        const std::vector<MissionStretch> stretches = game.Ok() ? Stretches(game.Report) : std::vector<MissionStretch>{};
        if (stretches.empty()) csv += fmt::format("{},{},,,,,,,,,,,,\n", game.Seed, quoted(game.Status));
        // The time to win is left empty for a stretch without a win, so a spreadsheet does not
        // average it in as 0; the play time is written either way.
        for (const MissionStretch& s : stretches)
            csv += fmt::format("{},{},{},{},{},{},{},{},{},{:.2f},{},{},{},{}\n", game.Seed, game.Status, s.Index, quoted(s.Name),
                               s.Type, s.Won ? 1 : 0, s.Attempts, s.Losses, s.Won ? fmt::format("{:.2f}", s.Seconds()) : "",
                               s.PlaySeconds, s.Deaths, s.Purchases, s.AdsShown, s.VideosWatched);
    }
    return csv;
}

}  // namespace Ombrask::Balance
