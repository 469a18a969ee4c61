// The simulation time of every frame of a bot's run, as the wall clock measured it:
// the frames of play (median, 99th percentile, maximum, and how many missed a 60 Hz
// display's 16.7 ms), and the scene loads counted apart with their own times. A scene
// load is the frame that loaded the scene together with the new scene's first frame
// (where its objects start and its navigation mesh is baked); a load outside any frame
// (the first scene) starts one too. The frames of play that rebaked the navigation
// mesh (a building raised, a tree felled) are also summed up without them, so that
// the rest of the frame's work can be read on its own.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Ombrask::App {

class BotFrameTimes {
public:
    /// What one set of times comes to, in milliseconds.
    struct Summary {
        long long Count = 0;
        double MedianMs = 0;
        double P99Ms = 0;  // the 99th percentile (nearest rank)
        double MaxMs = 0;
        long long Over16_7 = 0;  // how many took longer than 16.7 ms
    };

    /// The longest a frame may take for a 60 Hz display, in milliseconds.
    static constexpr double FrameBudgetMs = 16.7;

    /// Keeps room for `frames` frames, so that recording allocates nothing.
    void Reserve(long long frames);
    /// A scene loaded outside any frame, taking `milliseconds`; the next frame joins it.
    void SceneLoaded(double milliseconds);
    /// One frame of `milliseconds`; `loadedScene` when a scene was loaded during it,
    /// `baked` when it baked a navigation mesh; `seconds`: the simulated time it ended at.
    void Frame(double milliseconds, bool loadedScene, bool baked = false, double seconds = 0);
    /// Closes a scene load still waiting for its first frame (at the end of the run).
    void Finish();

    /// Every frame of play (outside scene loads).
    Summary Frames() const { return Summarise(_frames); }
    /// The frames of play that baked no navigation mesh.
    Summary FramesWithoutBakes() const { return Summarise(_unbaked); }
    Summary SceneLoads() const { return Summarise(_loads); }

    nlohmann::json ToJson() const;
    /// One line for the console, such as "frames: 72000, median 0.41 ms, 99th
    /// percentile 1.20 ms, max 5.31 ms, 0 over 16.7 ms; without navigation bakes: ...;
    /// scene loads: 33, ...".
    std::string Line() const;

    static Summary Summarise(std::vector<float> milliseconds);

    /// One of the longest frames of play that baked no navigation mesh.
    struct Slow {
        double Milliseconds = 0;
        double Seconds = 0;  // the simulated time it ended at
    };
    /// The longest of them (at most SlowKept), longest first: where to look next.
    const std::vector<Slow>& SlowestWithoutBakes() const { return _slowest; }
    static constexpr std::size_t SlowKept = 5;

private:
    std::vector<float> _frames;
    std::vector<float> _unbaked;
    std::vector<Slow> _slowest;
    std::vector<float> _loads;
    double _loadMs = 0;
    bool _loading = false;  // a load is waiting for the new scene's first frame
};

}  // namespace Ombrask::App
