// One level's requirements of a building, and also the running tally of what has
// been loaded into a building towards its next level.
#pragma once

#include <memory>
#include <string>

namespace Template::Data {
class DataGameState;
}

namespace Ombrask::Controllers {

class BuildingRequirements {
public:
    /// Another building that must have reached a level first; an empty id means none.
    struct BuildDependency {
        std::string BuildingId;
        int Level = 0;

        template <class B>
        static void Describe(B& type) {
            type.Field("BuildingId", &BuildDependency::BuildingId).Field("Level", &BuildDependency::Level);
        }
    };

    int ResWood = 0;
    int ResFood = 0;
    int ResSkins = 0;
    int ResPeople = 0;
    std::shared_ptr<BuildDependency> BuildAfter;  // may be empty

    /// True when the stock holds at least this much of each resource and the crowd
    /// has at least ResPeople members.
    bool CheckGameState(const Template::Data::DataGameState& state) const;
    /// Sets the four amounts to 0; BuildAfter stays.
    void Clear();

    template <class B>
    static void Describe(B& type) {
        type.Field("ResWood", &BuildingRequirements::ResWood)
            .Field("ResFood", &BuildingRequirements::ResFood)
            .Field("ResSkins", &BuildingRequirements::ResSkins)
            .Field("ResPeople", &BuildingRequirements::ResPeople)
            .Field("BuildAfter", &BuildingRequirements::BuildAfter);
    }
};

}  // namespace Ombrask::Controllers
