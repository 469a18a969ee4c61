// A mission of the campaign: what the tribe needs to start it, its goal, and the
// scene it plays in. Value records, copied when passed.
#pragma once

#include <string>

#include "state/ConfigEnums.h"

namespace Template::Configs {

struct MissionRequirements {
    int ResPeople = 0;  // members needed to start

    template <class B>
    static void Describe(B& type) {
        type.Field("ResPeople", &MissionRequirements::ResPeople).Range(0, 100000);
    }
};

struct MissionTask {
    ResType Type = ResType::Wood;  // the resource to collect
    int Value = 0;                 // how much of it

    template <class B>
    static void Describe(B& type) {
        type.Field("Type", &MissionTask::Type).Field("Value", &MissionTask::Value).Range(0, 100000000);
    }
};

struct Mission {
    std::string MissionName;
    std::string MissionDescription;
    int IndexOnScene = 0;  // which level variant of the mission scene
    MissionRequirements Requirements;
    Template::Configs::MissionTask MissionTask;
    Template::Configs::MissionType MissionType = Template::Configs::MissionType::HUNTING;
    bool ShowRewarded = false;  // the mission-complete dialog offers the rewarded multiplier

    template <class B>
    static void Describe(B& type) {
        type.Field("MissionName", &Mission::MissionName)
            .Field("MissionDescription", &Mission::MissionDescription)
            .Field("IndexOnScene", &Mission::IndexOnScene).Range(0, 1000)
            .Field("Requirements", &Mission::Requirements)
            .Field("MissionTask", &Mission::MissionTask)
            .Field("MissionType", &Mission::MissionType)
            .Field("ShowRewarded", &Mission::ShowRewarded);
    }
};

}  // namespace Template::Configs
