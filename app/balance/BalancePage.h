// report.html of a sweep: a self-contained page (inline SVG, no scripts) drawn from
// the summary that Summarise writes: the games that failed, the walls, a box plot of
// the time to win each mission, percentile bands of the stock and the tribe over
// time, the share of games still playing the campaign through, and the tables.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace Ombrask::Balance {

std::string BalancePage(const nlohmann::json& summary);

/// Shared by the balance pages: the head of the document with its style, titled.
std::string PageHead(const std::string& title);

}  // namespace Ombrask::Balance
