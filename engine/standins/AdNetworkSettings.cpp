/*
 * Turns a JSON file into a settings struct that holds usable values whatever the file contains.
 * Loading picks one file, reading turns its text into JSON, and parsing copies the accepted fields
 * over a default-built struct; each stage logs its own problem and hands back defaults instead of
 * throwing for bad content. The float settings are driven by one table of names, members and
 * ranges, while the seed is handled apart because it is a 64-bit integer.
 */
#include "engine/standins/AdNetworkSettings.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/platform/DataDirectory.h"

namespace Engine::Vendor {
namespace {

void Report(const std::string& source, const std::string& field, const std::string& what) {
    Debug::LogError(fmt::format("ad network settings {}: field '{}': {}", source, field, what));
}

// Ties a JSON key to the struct member it fills, through a pointer to member, so one loop can
// check and store every float setting.
struct FloatField {
    const char* Name;
    float AdNetworkSettings::*Member;
    float Min;  // inclusive
    float Max;  // inclusive
};

// Lies well below the largest float (about 3.4e38), so a value that passes the range check cannot
// overflow when narrowed. RangeText also compares against it to leave the bound out of messages.
constexpr float kNoLimit = 1e30f;

const std::vector<FloatField>& FloatFields() {
    // Built once and never changed afterwards, so the parser may keep a pointer to an entry. A new
    // float setting needs a row here, or its key is reported as unknown.
    static const std::vector<FloatField> fields{
        {"InitSeconds", &AdNetworkSettings::InitSeconds, 0, kNoLimit},
        {"LoadLatencySeconds", &AdNetworkSettings::LoadLatencySeconds, 0, kNoLimit},
        {"FillRate", &AdNetworkSettings::FillRate, 0, 1},
        {"LoadFailureRate", &AdNetworkSettings::LoadFailureRate, 0, 1},
        {"DisplayFailureRate", &AdNetworkSettings::DisplayFailureRate, 0, 1},
        {"InterstitialSeconds", &AdNetworkSettings::InterstitialSeconds, 0, kNoLimit},
        {"RewardedSeconds", &AdNetworkSettings::RewardedSeconds, 0, kNoLimit},
        {"SkipDelaySeconds", &AdNetworkSettings::SkipDelaySeconds, 0, kNoLimit},
        {"HeadlessCloseAfterSeconds", &AdNetworkSettings::HeadlessCloseAfterSeconds, -kNoLimit, kNoLimit},
    };
    return fields;
}

std::string RangeText(const FloatField& field) {
    if (field.Max >= kNoLimit && field.Min <= -kNoLimit) return "a number";
    if (field.Max >= kNoLimit) return fmt::format("a number of at least {}", field.Min);
    return fmt::format("a number from {} to {}", field.Min, field.Max);
}

}  // namespace

AdNetworkSettings ParseAdNetworkSettings(const nlohmann::json& json, const std::string& source) {
    AdNetworkSettings settings;
    if (!json.is_object()) {
        Debug::LogError("ad network settings " + source + ": expected a JSON object; the defaults are used");
        return settings;
    }
    const AdNetworkSettings defaults;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& value = it.value();
        if (key == "Seed") {
            // The JSON library stores parsed non-negative integers as unsigned, but a value built
            // in code from an int is signed, hence the second test. 7 is accepted; -1 and 7.0 are
            // not.
            if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0))
                settings.Seed = value.get<std::uint64_t>();
            else
                Report(source, key, fmt::format("expected a whole number of at least 0, found {}; the default {} is used",
                                                value.dump(), defaults.Seed));
            continue;
        }
        const FloatField* field = nullptr;
        for (const FloatField& candidate : FloatFields())
            if (key == candidate.Name) field = &candidate;
        if (!field) {
            Report(source, key, "no such setting; it is ignored (check its spelling)");
            continue;
        }
        const float fallback = defaults.*(field->Member);
        const bool number = value.is_number();
        // Read only when it is a number, since get would throw on a string or null.
        const double read = number ? value.get<double>() : 0.0;
        // Checked as a double, before narrowing: a FillRate of 1.5 exceeds 1, so it is reported
        // and 1.0 stays.
        if (!number || !std::isfinite(read) || read < field->Min || read > field->Max) {
            Report(source, key,
                   fmt::format("expected {}, found {}; the default {} is used", RangeText(*field), value.dump(), fallback));
            continue;
        }
        settings.*(field->Member) = static_cast<float>(read);
    }
    return settings;
}

AdNetworkSettings ReadAdNetworkSettings(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Debug::LogError("ad network settings " + path.string() + ": cannot be read; the defaults are used");
        return {};
    }
    std::stringstream text;
    text << file.rdbuf();
    // The false turns exceptions off; a syntax error yields a discarded value instead.
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded()) {
        Debug::LogError("ad network settings " + path.string() + ": not valid JSON; the defaults are used");
        return {};
    }
    return ParseAdNetworkSettings(json, path.string());
}

AdNetworkSettings LoadAdNetworkSettings() {
    std::error_code ignored;
    const std::filesystem::path local = DataDirectory::Path() / AdNetworkSettingsFileName;
    // The first file that exists decides alone: fields it lacks take the defaults, not the shipped
    // file's values, even when it fails to parse. With the error code passed, a failed existence
    // check counts as absent instead of throwing.
    if (std::filesystem::exists(local, ignored)) return ReadAdNetworkSettings(local);
    const std::filesystem::path shipped = AssetDatabase::Instance().Root() / "vendor" / AdNetworkSettingsFileName;
    if (std::filesystem::exists(shipped, ignored)) return ReadAdNetworkSettings(shipped);
    Debug::LogWarning("ad network settings: neither " + local.string() + " nor " + shipped.string() +
                      " exists; the defaults are used");
    return {};
}

}  // namespace Engine::Vendor
