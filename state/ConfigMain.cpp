#include "state/ConfigMain.h"

#include <stdexcept>

namespace Template::Configs {

Mission ConfigMain::GetMission(int index) const {
    if (MissionsList.empty()) throw std::logic_error("ConfigMain '" + Name() + "': MissionsList is empty");
    const int count = static_cast<int>(MissionsList.size());
    return MissionsList[static_cast<std::size_t>(((index % count) + count) % count)];
}

}  // namespace Template::Configs
