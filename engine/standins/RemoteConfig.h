// The local remote-configuration service: a stand-in for a vendor service that
// answers a fetch with values set on a server. Values are the defaults given by
// the game, overlaid (once a fetch has completed) by the scalars of the optional
// file "remote_config.json" in the data directory, an object such as
//     { "test_value": "from the server", "money_animation_speed": 1.5 }
//
// A fetch always completes on a later frame, never inside FetchAsync. A missing
// file is a successful fetch with nothing from the server; a file that is not a
// JSON object of scalars is a failed fetch (the task faults with the reason, a
// warning names the file) and the values stay as they were.
//
// State belongs to the current Runtime and is forgotten when it ends. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/Async.h"
#include "engine/standins/VendorValues.h"

namespace Engine::Vendor {

enum class ConfigValueSource : std::uint8_t {
    Static,   // neither a default nor a fetched value: the empty value
    Default,  // the game's default
    Remote,   // from the last successful fetch
};

struct ConfigValue {
    VendorValue Value = std::string();
    ConfigValueSource Source = ConfigValueSource::Static;

    /// The value's text form.
    std::string StringValue() const { return ValueText(Value); }
    /// A number, a flag as 0/1, or a text read as a number; 0 otherwise.
    double DoubleValue() const;
    /// A flag, a number other than 0, or the text "true"; false otherwise.
    bool BooleanValue() const;
};

class RemoteConfig {
public:
    static constexpr const char* FileName = "remote_config.json";

    /// Replaces the defaults.
    static void SetDefaults(const OrderedValues& defaults);
    /// Fetches and activates the server's values (see the header).
    static Task<void> FetchAsync();
    /// The value under `key`: the fetched one, else the default, else the empty value.
    static ConfigValue GetValue(std::string_view key);
    /// The values of the last successful fetch.
    static const OrderedValues& FetchedValues();
};

}  // namespace Engine::Vendor
