// Frame and scene-load times of a bot's run (see BotFrameTimes.h).
#include "app/bot/BotFrameTimes.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace Ombrask::App {

// Only spares reallocations while frames are recorded. A zero or negative count returns first,
// since the cast to size_t would turn a negative one into an enormous request.
void BotFrameTimes::Reserve(long long frames) {
    if (frames <= 0) return;
    _frames.reserve(static_cast<std::size_t>(frames));
    _unbaked.reserve(static_cast<std::size_t>(frames));
}

// Opens a load that stays pending until a later frame closes it. If one is already pending, its
// time is stored first, so two calls in a row give two loads.
void BotFrameTimes::SceneLoaded(double milliseconds) {
    if (_loading) _loads.push_back(static_cast<float>(_loadMs));
    _loadMs = milliseconds;
    _loading = true;
}

// Sorts a frame into a load or the frame samples, never both. A 200 ms frame that loaded a scene,
// followed by a plain 40 ms one, gives one load of 240 ms and no frame sample.
void BotFrameTimes::Frame(double milliseconds, bool loadedScene, bool baked, double seconds) {
    if (_loading) {
        // The new scene's first frame belongs to its load; a load during it goes on.
        _loadMs += milliseconds;
        if (loadedScene) return;
        _loads.push_back(static_cast<float>(_loadMs));
        _loading = false;
        return;
    }
    if (loadedScene) {
        _loadMs = milliseconds;
        _loading = true;
        return;
    }
    _frames.push_back(static_cast<float>(milliseconds));
    // Frames with a bake stay in the overall figures but reach neither the unbaked samples nor the
    // slowest list.
    if (baked) return;
    _unbaked.push_back(static_cast<float>(milliseconds));
    // The list runs from slowest to fastest, so its last entry is the one to beat; a tie with it
    // doesn't get in.
    if (_slowest.size() == SlowKept && !(milliseconds > _slowest.back().Milliseconds)) return;
    if (_slowest.size() == SlowKept) _slowest.pop_back();
    const auto at = std::find_if(_slowest.begin(), _slowest.end(), [&](const Slow& slow) { return milliseconds > slow.Milliseconds; });
    _slowest.insert(at, Slow{milliseconds, seconds});
}

// Stores a load whose first frame never came, which the summaries would otherwise miss. Calling it
// again adds nothing.
void BotFrameTimes::Finish() {
    if (!_loading) return;
    _loads.push_back(static_cast<float>(_loadMs));
    _loading = false;
}

// Takes its samples by value because it sorts them; the median, percentile and budget count all
// need that order. No samples leaves the summary's defaults with a count of 0.
BotFrameTimes::Summary BotFrameTimes::Summarise(std::vector<float> milliseconds) {
    Summary summary;
    summary.Count = static_cast<long long>(milliseconds.size());
    if (milliseconds.empty()) return summary;
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t n = milliseconds.size();
    summary.MedianMs = n % 2 ? milliseconds[n / 2] : (double(milliseconds[n / 2 - 1]) + milliseconds[n / 2]) / 2;
    // Nearest rank, counted from 1: 150 samples give ceil(148.5) = 149, so index 148. With 50
    // samples the rank is 50, the maximum itself.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
    summary.P99Ms = milliseconds[std::clamp<std::size_t>(rank, 1, n) - 1];
    summary.MaxMs = milliseconds.back();
    // Counts samples strictly above the budget, which is cast to float to match their precision.
    summary.Over16_7 = static_cast<long long>(
        milliseconds.end() - std::upper_bound(milliseconds.begin(), milliseconds.end(), static_cast<float>(FrameBudgetMs)));
    return summary;
}

nlohmann::json BotFrameTimes::ToJson() const {
    const auto json = [](const Summary& s) {
        return nlohmann::json{{"count", s.Count},   {"medianMs", s.MedianMs}, {"p99Ms", s.P99Ms},
                              {"maxMs", s.MaxMs},   {"over16_7ms", s.Over16_7}};
    };
    nlohmann::json slowest = nlohmann::json::array();
    for (const Slow& slow : _slowest) slowest.push_back({{"ms", slow.Milliseconds}, {"atSeconds", slow.Seconds}});
    return {{"frames", json(Frames())}, {"framesWithoutNavigationBakes", json(FramesWithoutBakes())},
            {"slowestWithoutNavigationBakes", slowest}, {"sceneLoads", json(SceneLoads())}};
}

std::string BotFrameTimes::Line() const {
    const Summary frames = Frames(), unbaked = FramesWithoutBakes(), loads = SceneLoads();
    return fmt::format(
        "frames: {}, median {:.3f} ms, 99th percentile {:.3f} ms, max {:.3f} ms, {} over {} ms; "
        "without navigation bakes: {}, median {:.3f} ms, 99th percentile {:.3f} ms, max {:.3f} ms; "
        "scene loads: {}, median {:.1f} ms, max {:.1f} ms",
        frames.Count, frames.MedianMs, frames.P99Ms, frames.MaxMs, frames.Over16_7, FrameBudgetMs, unbaked.Count,
        unbaked.MedianMs, unbaked.P99Ms, unbaked.MaxMs, loads.Count, loads.MedianMs, loads.MaxMs);
}

}  // namespace Ombrask::App
