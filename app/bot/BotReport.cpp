// The bot's report: JSON for scripts, HTML with inline SVG charts for people.
#include "app/bot/BotReport.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <system_error>

#include <fmt/format.h>

namespace Ombrask::App {

namespace {

std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

struct Series {
    const char* Name;
    const char* Color;
    std::function<int(const BotSample&)> Value;
};

constexpr double kChartWidth = 800;
constexpr double kChartHeight = 220;
constexpr double kMargin = 40;

// A line chart of the samples, one polyline per series, time along x in minutes.
std::string LineChart(const std::vector<BotSample>& samples, double minutes, const std::vector<Series>& series) {
    int top = 1;
    for (const BotSample& sample : samples)
        for (const Series& s : series) top = std::max(top, s.Value(sample));
    const double spanSeconds = std::max(1.0, minutes * 60.0);
    const auto x = [&](double seconds) { return kMargin + seconds / spanSeconds * (kChartWidth - 2 * kMargin); };
    const auto y = [&](int value) {
        return kChartHeight - kMargin + -static_cast<double>(value) / top * (kChartHeight - 2 * kMargin);
    };
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\">\n"
        "<rect width=\"100%\" height=\"100%\" fill=\"#fbf8f1\"/>\n"
        "<line x1=\"{2}\" y1=\"{3}\" x2=\"{4}\" y2=\"{3}\" stroke=\"#555\"/>"
        "<line x1=\"{2}\" y1=\"{2}\" x2=\"{2}\" y2=\"{3}\" stroke=\"#555\"/>\n"
        "<text x=\"{2}\" y=\"{5}\" font-size=\"12\" text-anchor=\"end\" dx=\"-4\">{6}</text>"
        "<text x=\"{2}\" y=\"{3}\" font-size=\"12\" text-anchor=\"end\" dx=\"-4\">0</text>\n",
        kChartWidth, kChartHeight, kMargin, kChartHeight - kMargin, kChartWidth - kMargin, kMargin + 4, top);
    for (int minute = 0; minute <= static_cast<int>(minutes); ++minute)
        svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\" text-anchor=\"middle\">{}</text>", x(minute * 60.0),
                           kChartHeight - kMargin + 16, minute);
    svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"11\">min</text>\n", kChartWidth - kMargin + 6,
                       kChartHeight - kMargin + 16);
    double legendX = kMargin + 10;
    for (const Series& s : series) {
        std::string points;
        for (const BotSample& sample : samples) points += fmt::format("{:.1f},{:.1f} ", x(sample.Seconds), y(s.Value(sample)));
        svg += fmt::format("<polyline fill=\"none\" stroke=\"{}\" stroke-width=\"2\" points=\"{}\"/>\n", s.Color, points);
        svg += fmt::format("<rect x=\"{:.0f}\" y=\"12\" width=\"12\" height=\"12\" fill=\"{}\"/>"
                           "<text x=\"{:.0f}\" y=\"23\" font-size=\"12\">{}</text>\n",
                           legendX, s.Color, legendX + 16, s.Name);
        legendX += 90;
    }
    return svg + "</svg>\n";
}

// One bar per mission along the run's time, coloured by how it ended.
std::string Timeline(const std::vector<BotMission>& missions, double minutes) {
    const double spanSeconds = std::max(1.0, minutes * 60.0);
    const double rowHeight = 22;
    const double height = kMargin + rowHeight * static_cast<double>(std::max<std::size_t>(missions.size(), 1)) + 10;
    const auto x = [&](double seconds) { return kMargin + seconds / spanSeconds * (kChartWidth - 2 * kMargin); };
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1:.0f}\" viewBox=\"0 0 {0} {1:.0f}\">\n"
        "<rect width=\"100%\" height=\"100%\" fill=\"#fbf8f1\"/>\n",
        kChartWidth, height);
    for (int minute = 0; minute <= static_cast<int>(minutes); ++minute)
        svg += fmt::format("<line x1=\"{0:.1f}\" y1=\"20\" x2=\"{0:.1f}\" y2=\"{1:.0f}\" stroke=\"#ddd\"/>"
                           "<text x=\"{0:.1f}\" y=\"14\" font-size=\"11\" text-anchor=\"middle\">{2}</text>\n",
                           x(minute * 60.0), height - 6, minute);
    double row = kMargin - 14;
    for (const BotMission& mission : missions) {
        const double end = mission.EndSeconds < 0 ? spanSeconds : mission.EndSeconds;
        const char* color = mission.Outcome == "won" ? "#3c8c3c" : mission.Outcome == "lost" ? "#b83a2e" : "#999";
        svg += fmt::format(
            "<rect x=\"{:.1f}\" y=\"{:.0f}\" width=\"{:.1f}\" height=\"16\" fill=\"{}\"><title>{}</title></rect>"
            "<text x=\"{:.1f}\" y=\"{:.0f}\" font-size=\"12\">{} {} ({})</text>\n",
            x(mission.StartSeconds), row, std::max(2.0, x(end) - x(mission.StartSeconds)), color, Escape(mission.Name),
            x(end) + 4, row + 12, mission.Index, Escape(mission.Name), mission.Outcome);
        row += rowHeight;
    }
    return svg + "</svg>\n";
}

}  // namespace

void BotReport::MissionStarted(int index, std::string name, std::string type, int goal, double seconds) {
    MissionEnded("unfinished", seconds);
    Missions.push_back({index, std::move(name), std::move(type), seconds, -1, "unfinished", goal, 0});
}

void BotReport::MissionEnded(const std::string& outcome, double seconds) {
    if (!MissionRunning()) return;
    Missions.back().EndSeconds = seconds;
    Missions.back().Outcome = outcome;
}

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
    for (const char* type : {"HUNTING", "GATHERING", "WAR"}) byType[type] = {{"won", Won(type)}, {"lost", Lost(type)}};
    json["missions"] = {{"won", Won()}, {"lost", Lost()}, {"byType", byType}, {"list", nlohmann::json::array()}};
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
    json["peakMemoryKiB"] = PeakMemoryKiB;
    json["errorLines"] = ErrorLines;
    json["frameTimes"] = FrameTimes.ToJson();
    return json;
}

std::string BotReport::ToHtml() const {
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>ombrask bot report</title>\n"
        "<style>body{font-family:sans-serif;margin:24px;background:#f3efe4;color:#2b2418}"
        "table{border-collapse:collapse}td,th{border:1px solid #bbb;padding:3px 8px;text-align:left}"
        "h2{margin-top:28px}</style></head><body>\n";
    html += fmt::format("<h1>The bot's campaign: {:g} minutes, seed {}</h1>\n", Minutes, Seed);
    html += fmt::format("<p>Missions won {}, lost {}; deaths {}; neutral cavemen collected {} of {}; campfire {}; "
                        "members bought {}; revives taken {} of {}; bonus videos {} of {} mission-complete dialogs.</p>\n",
                        Won(), Lost(), Deaths, NeutralsCollected, NeutralsTotal, CampfireLit ? "lit" : "not lit",
                        Purchases, Revives, ReviveOffers, BonusVideos, CompleteDialogs);
    html += "<h2>Stock</h2>\n";
    html += LineChart(Samples, Minutes,
                      {{"wood", "#8a5a2b", [](const BotSample& s) { return s.Wood; }},
                       {"food", "#c0392b", [](const BotSample& s) { return s.Food; }},
                       {"skins", "#d4a017", [](const BotSample& s) { return s.Skins; }}});
    html += "<h2>Tribe</h2>\n";
    html += LineChart(Samples, Minutes, {{"tribe", "#2e6fb8", [](const BotSample& s) { return s.Tribe; }}});
    html += "<h2>Missions</h2>\n";
    html += Timeline(Missions, Minutes);
    html += "<table><tr><th>#</th><th>Mission</th><th>Type</th><th>Start (min)</th><th>End (min)</th><th>Outcome</th><th>Earned / goal</th></tr>\n";
    for (const BotMission& mission : Missions)
        html += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{:.2f}</td><td>{}</td><td>{}</td><td>{} / {}</td></tr>\n",
                            mission.Index, Escape(mission.Name), mission.Type, mission.StartSeconds / 60.0,
                            mission.EndSeconds < 0 ? std::string("-") : fmt::format("{:.2f}", mission.EndSeconds / 60.0),
                            mission.Outcome, mission.Earned, mission.Goal);
    html += "</table>\n<h2>Ads</h2>\n<table><tr><th>Kind</th><th>Shown</th><th>Watched</th></tr>\n";
    for (const auto& [kind, ads] : Ads) html += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td></tr>\n", kind, ads.Shown, ads.Watched);
    html += "</table>\n<h2>Buildings</h2>\n<table><tr><th>Building</th><th>Level</th></tr>\n";
    for (const auto& [id, level] : BuildingLevels) html += fmt::format("<tr><td>{}</td><td>{}</td></tr>\n", Escape(id), level);
    html += "</table>\n<h2>Health of the run</h2>\n<table><tr><th>Pool</th><th>Most objects</th></tr>\n";
    for (const auto& [pool, peak] : PoolPeaks) html += fmt::format("<tr><td>{}</td><td>{}</td></tr>\n", Escape(pool), peak);
    html += fmt::format("</table>\n<p>Peak memory {:.1f} MB; error lines {}.</p>\n", static_cast<double>(PeakMemoryKiB) / 1024.0,
                        ErrorLines);
    const BotFrameTimes::Summary frames = FrameTimes.Frames(), unbaked = FrameTimes.FramesWithoutBakes(),
                                 loads = FrameTimes.SceneLoads();
    html += fmt::format("<h2>Frame times</h2>\n<table><tr><th></th><th>Count</th><th>Median (ms)</th><th>99th percentile (ms)</th>"
                        "<th>Max (ms)</th><th>Over {} ms</th></tr>\n",
                        BotFrameTimes::FrameBudgetMs);
    for (const auto& [name, summary] : {std::pair{"frames of play", frames}, std::pair{"of them, without navigation bakes", unbaked},
                                        std::pair{"scene loads", loads}})
        html += fmt::format("<tr><td>{}</td><td>{}</td><td>{:.3f}</td><td>{:.3f}</td><td>{:.3f}</td><td>{}</td></tr>\n", name,
                            summary.Count, summary.MedianMs, summary.P99Ms, summary.MaxMs, summary.Over16_7);
    html += "</table>\n";
    return html + "</body></html>\n";
}

bool BotReport::Write(const std::filesystem::path& directory, std::string& error) const {
    std::error_code code;
    std::filesystem::create_directories(directory, code);
    if (code) {
        error = "cannot create '" + directory.string() + "': " + code.message();
        return false;
    }
    const std::pair<const char*, std::string> files[] = {{"report.json", ToJson().dump(2) + "\n"}, {"report.html", ToHtml()}};
    for (const auto& [name, text] : files) {
        const std::filesystem::path path = directory / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            error = "cannot write '" + path.string() + "'";
            return false;
        }
    }
    return true;
}

}  // namespace Ombrask::App
