/*
 * Looks up a mission by wrapping the index round the list.
 */
#include "state/ConfigMain.h"

#include "engine/core/Log.h"

namespace Template::Configs {

Mission ConfigMain::GetMission(int index) const {
    if (MissionsList.empty()) {
        if (!_reportedNoMissions)
            Engine::Debug::LogError("ConfigMain '" + Name() + "': MissionsList is empty; a blank mission stands in");
        _reportedNoMissions = true;
        return {};
    }
    // With 5 missions, index 7 gives 2, and index -1 gives (-1 + 5) % 5 = 4, the last.
    const int count = static_cast<int>(MissionsList.size());
    return MissionsList[static_cast<std::size_t>(((index % count) + count) % count)];
}

}  // namespace Template::Configs
