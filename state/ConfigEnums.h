// The enumerations of the configuration records: a task's resource, a mission's
// kind (which scene it plays in) and the haptic kinds.
#pragma once

#include "engine/data/FieldTraits.h"

namespace Template::Configs {

enum class ResType { Wood = 0, Food = 1, Skins = 2 };
enum class MissionType { HUNTING = 0, GATHERING = 1, WAR = 2 };
enum class TapticTypes { Light = 0, Medium = 1, Hard = 2, Success = 3, Warning = 4, Error = 5 };

}  // namespace Template::Configs

ENGINE_ENUM_NAMES(Template::Configs::ResType, "Wood", "Food", "Skins");
ENGINE_ENUM_NAMES(Template::Configs::MissionType, "HUNTING", "GATHERING", "WAR");
ENGINE_ENUM_NAMES(Template::Configs::TapticTypes, "Light", "Medium", "Hard", "Success", "Warning", "Error");
