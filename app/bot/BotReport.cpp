// The bot's report: JSON for scripts, HTML with inline SVG charts for people.
#include "app/bot/BotReport.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <system_error>

#include <fmt/format.h>

#include "app/bot/SvgPlot.h"

namespace Ombrask::App {

namespace {

// Gathers a run's missions, events and totals, then turns them into one JSON text and one HTML
// page and writes both to a directory. The caller fills the public fields directly, while
// MissionStarted, MissionEnded and Note append to or close entries in the lists. The mission under
// way is the last entry of Missions with a negative EndSeconds, so missions follow one another and
// do not overlap. Wins and losses are counted from that list on demand, not kept as separate
// totals. Both texts are built without changing the report, so close the last mission first if it
// should show an end.
std::string Escape(const std::string& text) { return EscapeXml(text); }

// One line of a chart. Value picks the number to plot out of a sample, so a new line needs just
// another entry. Name and Color are bare pointers and must outlive the chart; string literals do.
struct Series {
    const char* Name;
    const char* Color;
    std::function<int(const BotSample&)> Value;
};

// Shared by the line charts and the timeline. The page's style then sets every svg to the full
// width of its body.
constexpr double kChartWidth = 1000;

// A line chart of the samples, one line per series, time along x in minutes. With
// `missions`, each mission's start (solid) and end (dashed, coloured by how it ended)
// is marked across the chart; with `events`, each purchase is a pin under the top.
std::string LineChart(const std::vector<BotSample>& samples, double minutes, const std::vector<Series>& series,
                      const std::string& yName, const std::vector<BotMission>* missions = nullptr,
                      const std::vector<BotEvent>* events = nullptr) {
    // Starts at 1, not 0, so that no samples, or samples of nothing but zeros, still give the y
    // axis some height.
    int top = 1;
    for (const BotSample& sample : samples)
        for (const Series& s : series) top = std::max(top, s.Value(sample));
    // The lower limit on minutes keeps the x range from having no width. The 5% on top leaves air
    // above the highest point: a peak of 200 gives an axis up to 210.
    SvgPlot plot({.Width = kChartWidth, .Height = 260}, {0, std::max(minutes, 1e-3)}, {0, top * 1.05});
    plot.Axes("minutes of play", yName);
    if (missions)
        for (const BotMission& mission : *missions) {
            // Times are recorded in seconds and the axis is in minutes, so a mission started at 90
            // s is marked at 1.5.
            plot.VerticalMark(mission.StartSeconds / 60.0, "#7a9cc6", fmt::format("mission {} ({}) starts", mission.Index, mission.Name));
            if (mission.EndSeconds >= 0)
                plot.VerticalMark(mission.EndSeconds / 60.0, mission.Outcome == "won" ? "#3c8c3c" : "#b83a2e",
                                  fmt::format("mission {} ({}) {}", mission.Index, mission.Name, mission.Outcome), true);
        }
    // Of the events just the purchases get a pin; deaths, ads and buildings are passed over here
    // and appear in the JSON.
    if (events)
        for (const BotEvent& event : *events)
            if (event.Kind == "purchase") plot.PinMark(event.Seconds / 60.0, "#6b3fa0", "a member bought");
    // Each series walks the samples again and draws its own line on the shared y scale found
    // above, which is why `top` had to be taken over the whole set first.
    for (const Series& s : series) {
        std::vector<std::pair<double, double>> points;
        points.reserve(samples.size());
        for (const BotSample& sample : samples) points.emplace_back(sample.Seconds / 60.0, s.Value(sample));
        plot.Line(points, s.Color);
        plot.Legend(s.Name, s.Color);
    }
    // The marks get legend entries when their list was given, even if it is empty. The tribe chart
    // passes no events and so has no purchase entry.
    if (missions) {
        plot.Legend("mission start", "#7a9cc6");
        plot.Legend("mission end", "#3c8c3c");
    }
    if (events) plot.Legend("member bought", "#6b3fa0");
    return plot.Finish();
}

// One bar per mission along the run's time, coloured by how it ended.
std::string Timeline(const std::vector<BotMission>& missions, double minutes) {
    // At least one row, so that a run without missions still has a valid y range. The height grows
    // with the rows: five missions give 62 + 22 * 5 = 172.
    const double rows = static_cast<double>(std::max<std::size_t>(missions.size(), 1));
    // The y range is given upside down, from `rows` to 0, so that row 0, the first mission, comes
    // out at the top.
    SvgPlot plot({.Width = kChartWidth, .Height = 62 + 22 * rows, .Left = 20}, {0, std::max(minutes, 1e-3)}, {rows, 0});
    plot.Axes("minutes of play", "", false);
    double row = 0;
    for (const BotMission& mission : missions) {
        // A mission still running is drawn up to the end of the run, since its EndSeconds of -1
        // would put the bar's end before its start.
        const double end = (mission.EndSeconds < 0 ? minutes * 60.0 : mission.EndSeconds) / 60.0;
        // Grey stands for missions neither won nor lost, such as unfinished or abandoned ones.
        const char* color = mission.Outcome == "won" ? "#3c8c3c" : mission.Outcome == "lost" ? "#b83a2e" : "#999";
        // The bar fills 0.15 to 0.85 of its row, which leaves a gap of 0.3 of a row between
        // neighbours.
        plot.Box(mission.StartSeconds / 60.0, row + 0.15, end, row + 0.85, color, "none", mission.Name);
        // After the bar when there is room, else before it: never cut at the right edge.
        const std::string label = fmt::format("{} {} ({})", mission.Index, mission.Name, mission.Outcome);
        if (plot.Fits(end, label))
            plot.Label(end, row + 0.7, label);
        else
            plot.LabelBefore(mission.StartSeconds / 60.0, row + 0.7, label);
        row += 1;
    }
    return plot.Finish();
}

}  // namespace

// Closes a mission still open as "unfinished" at the same second before adding the new one. This
// must come first, because MissionEnded acts on the last entry and would otherwise close the
// newcomer.
void BotReport::MissionStarted(int index, std::string name, std::string type, int goal, double seconds) {
    MissionEnded("unfinished", seconds);
    // The values follow the order of BotMission's fields, so a field added in the middle shifts
    // them. The end of -1 marks the mission as running, and the outcome already reads "unfinished"
    // in case nobody closes it.
    Missions.push_back({index, std::move(name), std::move(type), seconds, -1, "unfinished", goal, 0});
}

// Does nothing when no mission runs, so callers need not check, and a second call cannot overwrite
// the outcome set by the first.
void BotReport::MissionEnded(const std::string& outcome, double seconds) {
    if (!MissionRunning()) return;
    Missions.back().EndSeconds = seconds;
    Missions.back().Outcome = outcome;
}

// The order of the calls is the order in the report; nothing sorts the events by time afterwards.
void BotReport::Note(double seconds, std::string kind, std::string detail) {
    Events.push_back({seconds, std::move(kind), std::move(detail)});
}

// An empty `type` counts missions of every type. Abandoned and unfinished ones count neither here
// nor in Lost, so the two sums may come to less than the number of missions.
int BotReport::Won(const std::string& type) const {
    return static_cast<int>(std::count_if(Missions.begin(), Missions.end(), [&](const BotMission& m) {
        return m.Outcome == "won" && (type.empty() || m.Type == type);
    }));
}

int BotReport::Lost(const std::string& type) const {
    return static_cast<int>(std::count_if(Missions.begin(), Missions.end(), [&](const BotMission& m) {
        return m.Outcome == "lost" && (type.empty() || m.Type == type);
    }));
}

nlohmann::json BotReport::ToJson() const {
    nlohmann::json json;
    json["minutes"] = Minutes;
    json["seed"] = Seed;
    nlohmann::json byType = nlohmann::json::object();
    // The three types are fixed, so scripts find their keys even when none of that type was
    // played. A mission of another type counts in the totals below but in none of these.
    for (const char* type : {"HUNTING", "GATHERING", "WAR"}) byType[type] = {{"won", Won(type)}, {"lost", Lost(type)}};
    // The list is made an array up front, so that a run without missions writes [] and not null.
    json["missions"] = {{"won", Won()}, {"lost", Lost()}, {"byType", byType}, {"list", nlohmann::json::array()}};
    // A mission without an end gets null for endSeconds, so that a script cannot take the internal
    // -1 for a time.
    for (const BotMission& mission : Missions)
        json["missions"]["list"].push_back({{"index", mission.Index},
                                            {"name", mission.Name},
                                            {"type", mission.Type},
                                            {"startSeconds", mission.StartSeconds},
                                            {"endSeconds", mission.EndSeconds < 0 ? nlohmann::json() : nlohmann::json(mission.EndSeconds)},
                                            {"outcome", mission.Outcome},
                                            {"goal", mission.Goal},
                                            {"earned", mission.Earned}});
    json["samples"] = nlohmann::json::array();
    for (const BotSample& sample : Samples)
        json["samples"].push_back({{"seconds", sample.Seconds},
                                   {"wood", sample.Wood},
                                   {"food", sample.Food},
                                   {"skins", sample.Skins},
                                   {"tribe", sample.Tribe}});
    json["ads"] = nlohmann::json::object();
    // Both kinds are written even if no such ad came up, with zeros. The lookup uses find because
    // the method is const and operator[] would insert a missing key.
    for (const char* kind : {"interstitial", "rewarded"}) {
        const auto found = Ads.find(kind);
        const BotAds ads = found == Ads.end() ? BotAds{} : found->second;
        json["ads"][kind] = {{"shown", ads.Shown}, {"watched", ads.Watched}};
    }
    json["deaths"] = Deaths;
    json["neutrals"] = {{"collected", NeutralsCollected}, {"total", NeutralsTotal}};
    json["campfireLit"] = CampfireLit;
    json["buildings"] = BuildingLevels;
    json["purchases"] = Purchases;
    json["revive"] = {{"offered", ReviveOffers}, {"watched", Revives}};
    json["missionComplete"] = {{"dialogs", CompleteDialogs}, {"videos", BonusVideos}};
    json["saveNotices"] = {{"shown", SaveNotices}, {"closed", SaveNoticesClosed}};
    json["pools"] = PoolPeaks;
    json["sounds"] = SoundsStarted;
    json["peakMemoryKiB"] = PeakMemoryKiB;
    json["errorLines"] = ErrorLines;
    json["frameTimes"] = FrameTimes.ToJson();
    json["events"] = nlohmann::json::array();
    // "detail" is left out when empty, so readers must treat that key as optional.
    for (const BotEvent& event : Events) {
        nlohmann::json entry = {{"seconds", event.Seconds}, {"kind", event.Kind}};
        if (!event.Detail.empty()) entry["detail"] = event.Detail;
        json["events"].push_back(std::move(entry));
    }
    json["resources"] = nlohmann::json::object();
    // As with the ads, a resource without an entry in Flows is written with zeros, not left out.
    for (const char* resource : {"wood", "food", "skins"}) {
        const auto found = Flows.find(resource);
        const BotFlow flow = found == Flows.end() ? BotFlow{} : found->second;
        json["resources"][resource] = {{"earned", flow.Earned}, {"spent", flow.Spent}};
    }
    json["sceneSeconds"] = SceneSeconds;
    return json;
}

// Builds the page as one string with its style and charts inline, so the file can be moved or
// opened on its own. The sections are appended in reading order, and each table is closed by the
// string that opens the next heading.
std::string BotReport::ToHtml() const {
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/><title>ombrask bot report</title>\n"
        "<style>body{font-family:sans-serif;margin:24px;background:#f3efe4;color:#2b2418}"
        "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:3px 8px;text-align:left}"
        "h2{margin-top:28px}svg{display:block;width:100%;height:auto}</style></head><body>\n";
    html += fmt::format("<h1>The bot's campaign: {:g} minutes, seed {}</h1>\n", Minutes, Seed);
    html += fmt::format("<p>Missions won {}, lost {}; deaths {}; neutral cavemen collected {} of {}; campfire {}; "
                        "members bought {}; revives taken {} of {}; bonus videos {} of {} mission-complete dialogs.</p>\n",
                        Won(), Lost(), Deaths, NeutralsCollected, NeutralsTotal, CampfireLit ? "lit" : "not lit",
                        Purchases, Revives, ReviveOffers, BonusVideos, CompleteDialogs);
    html += "<h2>Stock</h2>\n";
    // The three stocks share one axis, so the largest of them sets the scale for the others.
    // Missions and purchases are marked on it to show what moved the stock.
    html += LineChart(Samples, Minutes,
                      {{"wood", "#8a5a2b", [](const BotSample& s) { return s.Wood; }},
                       {"food", "#c0392b", [](const BotSample& s) { return s.Food; }},
                       {"skins", "#d4a017", [](const BotSample& s) { return s.Skins; }}},
                      "in stock", &Missions, &Events);
    html += "<h2>Tribe</h2>\n";
    html += LineChart(Samples, Minutes, {{"tribe", "#2e6fb8", [](const BotSample& s) { return s.Tribe; }}}, "members", &Missions);
    html += "<h2>Missions</h2>\n";
    html += Timeline(Missions, Minutes);
    html += "<table><tr><th>#</th><th>Mission</th><th>Type</th><th>Start (min)</th><th>End (min)</th><th>Outcome</th><th>Earned / goal</th></tr>\n";
    // Names go through Escape because a "<" or "&" in one would break the table. A mission without
    // an end shows "-" in that column.
    for (const BotMission& mission : Missions)
        html += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{:.2f}</td><td>{}</td><td>{}</td><td>{} / {}</td></tr>\n",
                            mission.Index, Escape(mission.Name), mission.Type, mission.StartSeconds / 60.0,
                            mission.EndSeconds < 0 ? std::string("-") : fmt::format("{:.2f}", mission.EndSeconds / 60.0),
                            mission.Outcome, mission.Earned, mission.Goal);
    html += "</table>\n<h2>Ads</h2>\n<table><tr><th>Kind</th><th>Shown</th><th>Watched</th></tr>\n";
    // Unlike the JSON, this lists the kinds found in the map, so a run without ads leaves the
    // table with its heading alone.
    for (const auto& [kind, ads] : Ads) html += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td></tr>\n", kind, ads.Shown, ads.Watched);
    html += "</table>\n<h2>Buildings</h2>\n<table><tr><th>Building</th><th>Level</th></tr>\n";
    for (const auto& [id, level] : BuildingLevels) html += fmt::format("<tr><td>{}</td><td>{}</td></tr>\n", Escape(id), level);
    html += "</table>\n<h2>Health of the run</h2>\n<table><tr><th>Pool</th><th>Most objects</th></tr>\n";
    for (const auto& [pool, peak] : PoolPeaks) html += fmt::format("<tr><td>{}</td><td>{}</td></tr>\n", Escape(pool), peak);
    // KiB divided by 1024: 204800 KiB reads as 200.0 MB. An unknown peak is stored as 0 and prints
    // as 0.0.
    html += fmt::format("</table>\n<p>Peak memory {:.1f} MB; error lines {}.</p>\n", static_cast<double>(PeakMemoryKiB) / 1024.0,
                        ErrorLines);
    // Each call hands a copy of the recorded times to Summarise, so the results are taken once and
    // kept for the table.
    const BotFrameTimes::Summary frames = FrameTimes.Frames(), unbaked = FrameTimes.FramesWithoutBakes(),
                                 loads = FrameTimes.SceneLoads();
    // The heading prints the constant itself, so it follows if the budget is changed.
    html += fmt::format("<h2>Frame times</h2>\n<table><tr><th></th><th>Count</th><th>Median (ms)</th><th>99th percentile (ms)</th>"
                        "<th>Max (ms)</th><th>Over {} ms</th></tr>\n",
                        BotFrameTimes::FrameBudgetMs);
    // The pairs must be of one type to form a list; std::pair turns the literals of different
    // lengths into plain character pointers.
    for (const auto& [name, summary] : {std::pair{"frames of play", frames}, std::pair{"of them, without navigation bakes", unbaked},
                                        std::pair{"scene loads", loads}})
        html += fmt::format("<tr><td>{}</td><td>{}</td><td>{:.3f}</td><td>{:.3f}</td><td>{:.3f}</td><td>{}</td></tr>\n", name,
                            summary.Count, summary.MedianMs, summary.P99Ms, summary.MaxMs, summary.Over16_7);
    html += "</table>\n";
    return html + "</body></html>\n";
}

// Stops at the first failure with `error` filled in. The JSON goes first, so it may already be on
// disk when the page fails.
bool BotReport::Write(const std::filesystem::path& directory, std::string& error) const {
    std::error_code code;
    // An existing directory is no error here: the call then returns false but leaves `code` clear,
    // so `code` is what gets tested.
    std::filesystem::create_directories(directory, code);
    if (code) {
        error = "cannot create '" + directory.string() + "': " + code.message();
        return false;
    }
    // Both texts are complete before the first file is opened.
    const std::pair<const char*, std::string> files[] = {{"report.json", ToJson().dump(2) + "\n"}, {"report.html", ToHtml()}};
    for (const auto& [name, text] : files) {
        const std::filesystem::path path = directory / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes what is still buffered, so a full disk may show up here. A failed open
        // or write also leaves the stream in a failed state, so the one check after this covers
        // all three.
        out.close();
        if (!out) {
            error = "cannot write '" + path.string() + "'";
            return false;
        }
    }
    return true;
}

}  // namespace Ombrask::App
