// The spread of a set of numbers as the balance pages show it: the 10th, 25th,
// 50th, 75th and 90th percentiles and the largest, read with linear interpolation
// between the sorted values (so that 3 values give a 50th percentile of the middle
// one and a 90th percentile between the two largest).
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

namespace Ombrask::Balance {

/// The value at `fraction` (0 to 1) of the sorted `values`, interpolated; 0 when empty.
double Percentile(std::vector<double> values, double fraction);

struct Spread {
    int Count = 0;
    double P10 = 0, P25 = 0, P50 = 0, P75 = 0, P90 = 0, Max = 0;

    static Spread Of(const std::vector<double>& values);
    nlohmann::json ToJson() const;
    /// Reads ToJson's form; missing numbers read as 0.
    static Spread FromJson(const nlohmann::json& json);
};

}  // namespace Ombrask::Balance
