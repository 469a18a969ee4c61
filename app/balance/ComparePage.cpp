// Comparing two sweeps mission by mission.
#include "app/balance/ComparePage.h"

#include <cmath>
#include <map>

#include <fmt/format.h>

#include "app/balance/BalancePage.h"
#include "app/balance/Percentiles.h"
#include "app/bot/SvgPlot.h"

namespace Ombrask::Balance {

namespace {

using Ombrask::App::EscapeXml;

// Joins two sweep summaries by mission index and turns the joined rows into an HTML table. Compare
// does the arithmetic and leaves every figure in seconds in a JSON object; ComparePage only reads
// that object back, formats it in minutes and decides nothing itself. The standard error of a
// median links the two halves: it is computed per side, combined, and tested against the
// difference of the medians. The constant below is the number of wins each side needs before that
// test counts.
constexpr int kFewestWins = 3;

}  // namespace

// Reads the sample's sigma from the quartiles, so a few very slow games hardly move it. With an
// IQR of 60 s over 9 wins it gives 0.929 * 60 / 3, about 18.6 s.
double MedianStandardError(double iqr, int count) {
    // No wins means no median; returning 0 avoids the division by zero, and the comparable flag in
    // Compare keeps that 0 from marking anything.
    if (count <= 0) return 0;
    return 1.2533 / 1.349 * iqr / std::sqrt(static_cast<double>(count));
}

nlohmann::json Compare(const nlohmann::json& a, const nlohmann::json& b, const std::string& nameA, const std::string& nameB) {
    struct Side {
        const nlohmann::json* Mission = nullptr;
    };
    // The ordered map gives rows in ascending index, whatever the order of the inputs. An index
    // listed twice on one side keeps its last entry.
    std::map<int, std::pair<Side, Side>> byIndex;
    // These copies must outlive the loop below, as the map holds pointers to their elements.
    const nlohmann::json missionsA = a.value("missions", nlohmann::json::array());
    const nlohmann::json missionsB = b.value("missions", nlohmann::json::array());
    for (const nlohmann::json& m : missionsA) byIndex[m.value("index", 0)].first.Mission = &m;
    for (const nlohmann::json& m : missionsB) byIndex[m.value("index", 0)].second.Mission = &m;
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& [index, sides] : byIndex) {
        const nlohmann::json* any = sides.first.Mission ? sides.first.Mission : sides.second.Mission;
        // A mission absent from one side gets an empty spread with a count of 0, so its row is
        // still written but cannot be marked.
        const Spread sa = sides.first.Mission ? Spread::FromJson((*sides.first.Mission)["secondsToWin"]) : Spread{};
        const Spread sb = sides.second.Mission ? Spread::FromJson((*sides.second.Mission)["secondsToWin"]) : Spread{};
        // Two sides with errors of 18.6 s each combine to about 26.3 s, so their medians must lie
        // more than about 52.6 s apart to be marked.
        const double se = std::sqrt(std::pow(MedianStandardError(sa.P75 - sa.P25, sa.Count), 2) +
                                    std::pow(MedianStandardError(sb.P75 - sb.P25, sb.Count), 2));
        // Positive when B is slower. When one side has no wins its median reads 0, so the figure
        // is then just the other side's median, signed.
        const double difference = sb.P50 - sa.P50;
        const bool comparable = sa.Count >= kFewestWins && sb.Count >= kFewestWins;
        rows.push_back({{"index", index},
                        {"name", any->value("name", std::string())},
                        {"a", {{"won", sa.Count}, {"p50", sa.P50}, {"p90", sa.P90}}},
                        {"b", {{"won", sb.Count}, {"p50", sb.P50}, {"p90", sb.P90}}},
                        {"medianDifference", difference},
                        {"p90Difference", sb.P90 - sa.P90},
                        {"standardError", se},
                        {"comparable", comparable},
                        {"marked", comparable && std::abs(difference) > 2 * se}});
    }
    // The seed lists are compared as arrays, so the same seeds in another order count as
    // different.
    return {{"kind", "ombrask balance comparison"},
            {"a", {{"name", nameA}, {"gamesCounted", a.value("gamesCounted", 0)}, {"minutes", a.value("minutes", 0.0)}}},
            {"b", {{"name", nameB}, {"gamesCounted", b.value("gamesCounted", 0)}, {"minutes", b.value("minutes", 0.0)}}},
            {"sameSeeds", a.value("seeds", nlohmann::json::array()) == b.value("seeds", nlohmann::json::array())},
            {"missions", rows}};
}

// Needs the keys a, b and missions that Compare writes, since they are read from a const object
// without a fallback.
std::string ComparePage(const nlohmann::json& comparison) {
    const nlohmann::json& a = comparison["a"];
    const nlohmann::json& b = comparison["b"];
    std::string html = PageHead("ombrask balance comparison");
    html += fmt::format("<h1>A: <code>{}</code> against B: <code>{}</code></h1>\n", EscapeXml(a.value("name", std::string())),
                        EscapeXml(b.value("name", std::string())));
    html += fmt::format("<p>A counts {} games, B {}, of {:g} and {:g} minutes{}. Times are minutes to win a mission from the "
                        "win before it; differences are B minus A.</p>\n",
                        a.value("gamesCounted", 0), b.value("gamesCounted", 0), a.value("minutes", 0.0), b.value("minutes", 0.0),
                        comparison.value("sameSeeds", false) ? ", on the same seeds" : "; the seeds differ");
    // The factor, the two standard errors and the three games are spelled out as text here; a
    // change to kFewestWins or to the rule in Compare has to be repeated in this paragraph.
    html += "<p>A row is marked when the medians differ by more than twice the standard error of the difference: each "
            "median's standard error is taken as 0.93 × IQR / √n (n the games that won it, IQR the spread "
            "between its 25th and 75th percentiles), and the two are added in quadrature. That is about the 95 % level; "
            "a mission won in fewer than three games on either side is not marked.</p>\n";
    html += "<table><tr><th>#</th><th>Mission</th><th>A won</th><th>A median</th><th>A 90th</th><th>B won</th><th>B median</th>"
            "<th>B 90th</th><th>Median difference</th><th>90th difference</th><th>Standard error</th></tr>\n";
    const auto minutes = [](double seconds) { return fmt::format("{:.2f}", seconds / 60.0); };
    // The explicit plus sign shows the direction of a change: 90 s prints as +1.50 and -45 s as
    // -0.75.
    const auto signedMinutes = [](double seconds) { return fmt::format("{:+.2f}", seconds / 60.0); };
    for (const nlohmann::json& row : comparison["missions"]) {
        const bool marked = row.value("marked", false);
        html += fmt::format("<tr{}><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td>"
                            "<td>{}{}</td><td>{}</td><td>{}</td></tr>\n",
                            marked ? " class=\"marked\"" : "", row.value("index", 0), EscapeXml(row.value("name", std::string())),
                            row["a"].value("won", 0), minutes(row["a"].value("p50", 0.0)), minutes(row["a"].value("p90", 0.0)),
                            row["b"].value("won", 0), minutes(row["b"].value("p50", 0.0)), minutes(row["b"].value("p90", 0.0)),
                            signedMinutes(row.value("medianDifference", 0.0)), marked ? " (marked)" : "",
                            signedMinutes(row.value("p90Difference", 0.0)), minutes(row.value("standardError", 0.0)));
    }
    return html + "</table>\n</body></html>\n";
}

}  // namespace Ombrask::Balance
