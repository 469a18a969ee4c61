// libFuzzer target: the save reader must answer every input with a state or an
// error, within its limits, and never crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/GameStateFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto state = Template::Data::DecodeGameState(data, size, error);
    // Whatever was read must write again and read back.
    if (state) {
        const std::string again = Template::Data::EncodeGameState(*state);
        std::string secondError;
        if (!Template::Data::DecodeGameState(reinterpret_cast<const std::uint8_t*>(again.data()), again.size(),
                                             secondError))
            __builtin_trap();
    }
    return 0;
}
