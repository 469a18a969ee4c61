// Percentiles of the balance lab's figures.
#include "app/balance/Percentiles.h"

#include <algorithm>
#include <cmath>

namespace Ombrask::Balance {

// Sorts its own copy of the values and interpolates between the two neighbours of the wanted
// position. Spread::Of gathers the fixed set of percentiles from it, and ToJson and FromJson carry
// that set through the summary, so their key names must stay in step.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Four values at 0.9 give position 2.7: the third value plus 70 % of the step to the fourth.
    const double at = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    // At fraction 1 there is no value above, so the last one serves as both neighbours.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

Spread Spread::Of(const std::vector<double>& values) {
    Spread spread;
    spread.Count = static_cast<int>(values.size());
    // Leaves all figures at 0; max_element below needs at least one value to point to.
    if (values.empty()) return spread;
    spread.P10 = Percentile(values, 0.10);
    spread.P25 = Percentile(values, 0.25);
    spread.P50 = Percentile(values, 0.50);
    spread.P75 = Percentile(values, 0.75);
    spread.P90 = Percentile(values, 0.90);
    spread.Max = *std::max_element(values.begin(), values.end());
    return spread;
}

nlohmann::json Spread::ToJson() const {
    return {{"count", Count}, {"p10", P10}, {"p25", P25}, {"p50", P50}, {"p75", P75}, {"p90", P90}, {"max", Max}};
}

Spread Spread::FromJson(const nlohmann::json& json) {
    Spread spread;
    if (!json.is_object()) return spread;
    const auto number = [&](const char* name) { return json.contains(name) && json[name].is_number() ? json[name].get<double>() : 0.0; };
    spread.Count = static_cast<int>(number("count"));
    spread.P10 = number("p10");
    spread.P25 = number("p25");
    spread.P50 = number("p50");
    spread.P75 = number("p75");
    spread.P90 = number("p90");
    spread.Max = number("max");
    return spread;
}

}  // namespace Ombrask::Balance
