// Two sweeps of the same seeds side by side (two assets folders, or two earlier
// reports): per mission, the median and 90th-percentile time to win of each and the
// difference, marked where the difference of the medians is larger than the spread
// between seeds would explain.
//
// The rule: the standard error of a median of n games is taken as 0.93 * IQR / sqrt(n)
// (the normal approximation, 1.2533 * sigma / sqrt(n), with sigma read robustly as
// IQR / 1.349); a difference is marked when it is more than twice the standard error
// of the difference, sqrt(se_a^2 + se_b^2), about the 95 % level. A mission won in
// fewer than three games on either side is never marked.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace Ombrask::Balance {

/// The standard error of the median of `count` values with interquartile range `iqr`.
double MedianStandardError(double iqr, int count);

/// compare.json: per mission index present on either side, both spreads, the
/// differences (b minus a) and whether the median's difference is marked.
nlohmann::json Compare(const nlohmann::json& a, const nlohmann::json& b, const std::string& nameA, const std::string& nameB);

/// compare.html, from Compare's result.
std::string ComparePage(const nlohmann::json& comparison);

}  // namespace Ombrask::Balance
