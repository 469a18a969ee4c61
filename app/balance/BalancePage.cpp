// Drawing a sweep's summary as a page.
#include "app/balance/BalancePage.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/bot/SvgPlot.h"

namespace Ombrask::Balance {

namespace {

using Ombrask::App::EscapeXml;
using Ombrask::App::SvgPlot;

// Reads a number one or two keys deep and gives 0 for a missing key, a non-object on the way or a
// value that is not a number. With {"secondsToWin": {"max": 90}}, the keys "secondsToWin" and
// "max" give 90, and "p50" gives 0. A caller cannot tell a real 0 from a missing figure, which is
// why BoxPlot checks "count" first.
double Get(const nlohmann::json& json, const char* a, const char* b = nullptr) {
    const nlohmann::json* at = &json;
    for (const char* key : {a, b}) {
        if (!key) break;
        if (!at->is_object() || !at->contains(key)) return 0;
        at = &(*at)[key];
    }
    return at->is_number() ? at->get<double>() : 0;
}

// Index 3 and name "Hunt" give "3 Hunt". The name is not escaped here, so text put straight into
// HTML has to be escaped by the caller, as the tables below do with their own cells.
std::string MissionLabel(const nlohmann::json& mission) {
    return fmt::format("{} {}", mission.value("index", 0), mission.value("name", std::string()));
}

// One row per mission: the box from the 25th to the 75th percentile of the time to
// win, the median across it, whiskers to the 10th and 90th, a dot at the slowest.
std::string BoxPlot(const nlohmann::json& missions) {
    // Counted in minutes and never below 1, so the axis keeps some width when no mission was won.
    // A slowest win of 1800 seconds gives 30, and the axis then ends at 31.5.
    double slowest = 1;
    for (const nlohmann::json& m : missions) slowest = std::max(slowest, Get(m, "secondsToWin", "max") / 60.0);
    // At least one row, because an empty mission list would otherwise give a vertical range from 0
    // to 0.
    const double rows = static_cast<double>(std::max<std::size_t>(missions.size(), 1));
    // The vertical range is given as rows to 0, the reverse of the other charts, so the first
    // mission is at the top. The height grows by 24 for each row: ten missions make 310.
    SvgPlot plot({.Width = 1000, .Height = 70 + 24 * rows, .Left = 200}, {0, slowest * 1.05}, {rows, 0});
    plot.Axes("minutes to win (from the mission before's win)", "", false);
    plot.Legend("25th-75th percentile", "#a8c8e8");
    plot.Legend("median", "#1f4e79");
    plot.Legend("10th-90th", "#555");
    plot.Legend("slowest", "#b83a2e");
    double row = 0;
    for (const nlohmann::json& m : missions) {
        // Every mission must carry "secondsToWin", even one that nobody won, because operator[] on
        // a const object does not allow a missing key.
        const nlohmann::json& s = m["secondsToWin"];
        // A row is one unit high. The box fills 0.2 to 0.8 of it and the whisker ends 0.3 to 0.7,
        // which leaves a gap between neighbouring rows.
        const double mid = row + 0.5;
        plot.RowLabel(mid, MissionLabel(m));
        // Without a single win there are no percentiles to draw, and Get would put the whole box
        // at 0, so such a row gets only a text.
        if (Get(s, "count") > 0) {
            const auto at = [&](const char* p) { return Get(s, p) / 60.0; };
            plot.Segment(at("p10"), mid, at("p90"), mid, "#555", 1);
            plot.Segment(at("p10"), row + 0.3, at("p10"), row + 0.7, "#555", 1);
            plot.Segment(at("p90"), row + 0.3, at("p90"), row + 0.7, "#555", 1);
            plot.Box(at("p25"), row + 0.2, at("p75"), row + 0.8, "#a8c8e8", "#1f4e79",
                     fmt::format("{}: median {:.1f} min, 10th {:.1f}, 90th {:.1f}, slowest {:.1f}", MissionLabel(m), at("p50"),
                                 at("p10"), at("p90"), at("max")));
            // Comes after the box because shapes drawn later in an SVG cover earlier ones, and the
            // box would hide the median.
            plot.Segment(at("p50"), row + 0.2, at("p50"), row + 0.8, "#1f4e79", 2.5);
            plot.Dot(at("max"), mid, "#b83a2e");
            const std::string won = fmt::format("won in {} of {}", m.value("won", 0), m.value("reached", 0));
            // The text goes beside the slowest dot when there is room for it, otherwise in front
            // of the lower whisker.
            if (plot.Fits(at("max"), won, 10))
                plot.Label(at("max"), row + 0.65, won, 10, "#555");
            else
                plot.LabelBefore(at("p10"), row + 0.65, won, 10, "#555");
        } else {
            plot.Label(0, row + 0.65, fmt::format("never won ({} reached it)", m.value("reached", 0)), 11, "#b83a2e");
        }
        // Moves on for missions without a win as well, so each mission keeps its own row.
        row += 1;
    }
    return plot.Finish();
}

// The 10th to 90th percentile band of one figure over the minutes, and its median.
std::string BandChart(const nlohmann::json& overTime, const char* figure, const char* color, const std::string& yName,
                      double minutes) {
    std::vector<double> x, low, high;
    std::vector<std::pair<double, double>> median;
    // Starts at 1 so that a figure that stays at 0 still gets a usable scale. Looking at the 90th
    // percentile is enough, since the median cannot lie above it.
    double top = 1;
    for (const nlohmann::json& row : overTime) {
        x.push_back(Get(row, "minute"));
        // `figure` must be a key in every row, as operator[] on a const object does not allow a
        // missing one.
        low.push_back(Get(row[figure], "p10"));
        high.push_back(Get(row[figure], "p90"));
        median.emplace_back(x.back(), Get(row[figure], "p50"));
        top = std::max(top, high.back());
    }
    // The width follows the planned minutes and not the last row, so charts of one report share
    // the same time axis. It is at least 1 to keep the range from being empty.
    SvgPlot plot({.Width = 1000, .Height = 240}, {0, std::max(minutes, 1.0)}, {0, top * 1.05});
    plot.Axes("minutes of play", yName);
    // The band is drawn before the line, so that the median stays visible on top of it.
    plot.Band(x, low, high, color);
    plot.Line(median, color);
    plot.Legend(std::string(figure) + ": median", color);
    plot.Legend("10th-90th percentile", "#ccc");
    return plot.Finish();
}

std::string StillGoingChart(const nlohmann::json& overTime, double minutes) {
    std::vector<std::pair<double, double>> points;
    // "stillGoing" is a share from 0 to 1, so 0.25 is drawn at 25 on the fixed scale of 0 to 100.
    for (const nlohmann::json& row : overTime) points.emplace_back(Get(row, "minute"), Get(row, "stillGoing") * 100);
    SvgPlot plot({.Width = 1000, .Height = 220}, {0, std::max(minutes, 1.0)}, {0, 100});
    plot.Axes("minutes of play", "% of games");
    plot.Line(points, "#6b3fa0");
    plot.Legend("games still playing the campaign through", "#6b3fa0");
    return plot.Finish();
}

// 90 seconds give "1.5". A percentile that is missing from the summary reads as 0 through Get and
// so prints as "0.0".
std::string Minutes(double seconds) { return fmt::format("{:.1f}", seconds / 60.0); }

}  // namespace

// Opens the html and body elements and leaves closing them to the caller, as BalancePage does in
// its last line. Only the title is escaped. Table cells are set to the right for numbers, except
// the second column, which holds the names in the mission table.
std::string PageHead(const std::string& title) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/><title>" + EscapeXml(title) +
           "</title>\n<style>body{font-family:sans-serif;margin:24px;background:#f3efe4;color:#2b2418}"
           "table{border-collapse:collapse;margin:8px 0}td,th{border:1px solid #bbb;padding:3px 8px;text-align:right}"
           "td:nth-child(2),th:nth-child(2){text-align:left}h2{margin-top:28px}svg{display:block;width:100%;height:auto}"
           ".wall{color:#b83a2e}.marked{background:#f6d6cf}code{font-size:90%}</style></head><body>\n";
}

// Builds the page as one string from top to bottom: headline, failed games, walls, charts, then
// the tables. It calculates almost nothing itself; the figures come ready from the summary. Text
// taken from the summary passes through EscapeXml before it is put into the HTML here, because
// paths, commands and names may contain & or <.
std::string BalancePage(const nlohmann::json& summary) {
    const double minutes = Get(summary, "minutes");
    std::string html = PageHead("ombrask balance report");
    html += fmt::format("<h1>The campaign over {} games of {:g} minutes</h1>\n", summary.value("gamesPlayed", 0), minutes);
    // "campShare" is a fraction, so 0.35 prints as 35 %. "missionsWon" and "campShare" must be
    // present in the summary, while the values read with value() have a fallback.
    html += fmt::format(
        "<p>{} games counted of {} played; missions won per game: median {:g} (10th percentile {:g}, 90th {:g}); time in the "
        "camp: median {:.0f} % of play. Assets: <code>{}</code>; start time {}.</p>\n",
        summary.value("gamesCounted", 0), summary.value("gamesPlayed", 0), Get(summary["missionsWon"], "p50"),
        Get(summary["missionsWon"], "p10"), Get(summary["missionsWon"], "p90"), Get(summary["campShare"], "p50") * 100,
        EscapeXml(summary.value("assets", std::string()).empty() ? std::string("the game's own") : summary["assets"].get<std::string>()), EscapeXml(summary.value("startTime", std::string())));

    // A summary without this list is treated like one with an empty list.
    const nlohmann::json failed = summary.value("failedGames", nlohmann::json::array());
    html += "<h2>Games that failed</h2>\n";
    if (failed.empty()) html += "<p>None: every game played through without an error line.</p>\n";
    else {
        html += "<table><tr><th>Seed</th><th>What happened</th><th>Play it again</th></tr>\n";
        for (const nlohmann::json& game : failed)
            html += fmt::format("<tr><td>{}</td><td>{}: {}</td><td><code>{}</code></td></tr>\n", game.value("seed", 0),
                                EscapeXml(game.value("status", std::string())), EscapeXml(game.value("detail", std::string())),
                                EscapeXml(game.value("command", std::string())));
        html += "</table>\n";
    }

    // The walls have already been chosen in the summary and are only listed here. This paragraph
    // puts the rule into words, so a change to the rule has to be made in this text as well.
    html += "<h2>Walls</h2>\n<p>A wall is a mission whose median time to win is more than twice the one before it (both won "
            "by at least half of the games), or one that a tenth or more of the games that reach it are stuck on (not won "
            "after more than twice its median time).</p>\n";
    const nlohmann::json walls = summary.value("walls", nlohmann::json::array());
    if (walls.empty()) html += "<p>None.</p>\n";
    else {
        html += "<ul>\n";
        for (const nlohmann::json& wall : walls)
            html += fmt::format("<li class=\"wall\">{} {}: {}</li>\n", wall.value("index", 0),
                                EscapeXml(wall.value("name", std::string())), EscapeXml(wall.value("reason", std::string())));
        html += "</ul>\n";
    }

    const nlohmann::json missions = summary.value("missions", nlohmann::json::array());
    const nlohmann::json overTime = summary.value("overTime", nlohmann::json::array());
    html += "<h2>Time to win each mission</h2>\n" + BoxPlot(missions);
    html += "<h2>Stock over time</h2>\n";
    html += BandChart(overTime, "wood", "#8a5a2b", "wood", minutes);
    html += BandChart(overTime, "food", "#c0392b", "food", minutes);
    html += BandChart(overTime, "skins", "#d4a017", "skins", minutes);
    html += "<h2>Tribe over time</h2>\n" + BandChart(overTime, "tribe", "#2e6fb8", "members", minutes);
    html += "<h2>Games still going</h2>\n<p>The share of games that have not yet won the last mission of the campaign's "
            "list.</p>\n" +
            StillGoingChart(overTime, minutes);

    html += "<h2>Missions</h2>\n<p>Minutes to win from the mission before's win; play is the time in the mission's own "
            "scene. Attempts, losses, deaths, members bought, ads and videos are per game that reached the mission, "
            "counted from the win before it to its own.</p>\n"
            "<table><tr><th>#</th><th>Mission</th><th>Type</th><th>Reached</th><th>Won</th><th>10th</th><th>Median</th>"
            "<th>90th</th><th>Slowest</th><th>Play median (s)</th><th>Attempts</th><th>Losses</th><th>Deaths</th>"
            "<th>Bought</th><th>Ads shown</th><th>Videos watched</th></tr>\n";
    for (const nlohmann::json& m : missions) {
        // The times to win are converted to minutes, but "playSeconds" is printed in seconds, as
        // its column heading says.
        const nlohmann::json& s = m["secondsToWin"];
        const nlohmann::json& per = m["perGameReached"];
        // Values match the cells by position alone: 16 headings, 16 placeholders and 16 arguments.
        // A new column has to be added at the same place in all three.
        html += fmt::format(
            "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{:.0f}</td>"
            "<td>{:.2f}</td><td>{:.2f}</td><td>{:.2f}</td><td>{:.2f}</td><td>{:.2f}</td><td>{:.2f}</td></tr>\n",
            m.value("index", 0), EscapeXml(m.value("name", std::string())), EscapeXml(m.value("type", std::string())),
            m.value("reached", 0), m.value("won", 0), Minutes(Get(s, "p10")), Minutes(Get(s, "p50")), Minutes(Get(s, "p90")),
            Minutes(Get(s, "max")), Get(m["playSeconds"], "p50"), Get(per, "attempts"), Get(per, "losses"), Get(per, "deaths"),
            Get(per, "purchases"), Get(per, "adsShown"), Get(per, "videosWatched"));
    }
    html += "</table>\n<h2>Resources</h2>\n<table><tr><th>Resource</th><th>Earned (median)</th><th>Spent (median)</th>"
            "<th>Spent / earned</th></tr>\n";
    const nlohmann::json resources = summary.value("resources", nlohmann::json::object());
    for (const auto& [name, flow] : resources.items()) {
        // The last column is the ratio of the two medians, not the median of each game's ratio.
        // Earned 200 and spent 150 give 75 %; with nothing earned it shows 0 %, which avoids
        // dividing by zero.
        const double earned = Get(flow, "earned", "p50"), spent = Get(flow, "spent", "p50");
        html += fmt::format("<tr><td>{}</td><td>{:g}</td><td>{:g}</td><td>{:.0f} %</td></tr>\n", EscapeXml(name), earned, spent,
                            earned > 0 ? spent / earned * 100 : 0.0);
    }
    html += "</table>\n<h2>Buildings</h2>\n<table><tr><th>Building</th><th>Games that raised it</th>"
            "<th>First raised (median minute)</th></tr>\n";
    const nlohmann::json buildings = summary.value("buildings", nlohmann::json::object());
    // "firstRaisedMinute" is in minutes already, so it is printed directly and not passed through
    // Minutes(), which would divide it by 60.
    for (const auto& [id, building] : buildings.items())
        html += fmt::format("<tr><td>{}</td><td>{}</td><td>{:.1f}</td></tr>\n", EscapeXml(id), building.value("gamesRaised", 0),
                            Get(building, "firstRaisedMinute", "p50"));
    return html + "</table>\n</body></html>\n";
}

}  // namespace Ombrask::Balance
