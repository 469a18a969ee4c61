// libFuzzer target: the save reader must answer every input with a state or an
// error, within its limits, and never crash, hang or allocate without bound; its
// texts are always valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "state/GameStateFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto state = Template::Data::DecodeGameState(data, size, error);
    // Whatever was read must print as JSON, and write again and read back, unless
    // its texts (one string may be named by many records) make it too long to save.
    if (state) {
        std::uintmax_t texts = 0;
        for (const auto& building : state->BuildingStates) {
            if (!building) continue;
            texts += building->BuildingId.size();
            try {
                (void)nlohmann::json(building->BuildingId).dump();
            } catch (const nlohmann::json::exception&) {
                __builtin_trap();
            }
        }
        std::string again;
        std::string secondError;
        if (!Template::Data::EncodeGameState(*state, again, secondError)) {
            if (texts < Engine::Nrbf::Limits{}.MaxBytes / 2) __builtin_trap();
            return 0;
        }
        if (!Template::Data::DecodeGameState(reinterpret_cast<const std::uint8_t*>(again.data()), again.size(),
                                             secondError))
            __builtin_trap();
    }
    return 0;
}
