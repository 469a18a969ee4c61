/*
 * Looks a setting up in two shared sets, the fetched values first and the game's defaults second,
 * and converts the result to a number or a flag on request. FetchAsync reads the file into a fresh
 * set and puts it in place only when the whole file was usable. SetDefaults and FetchAsync attach
 * the system to the current Runtime, which lets SceneUnloaded empty both sets when it ends.
 */
#include "engine/standins/RemoteConfig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataDirectory.h"

namespace Engine::Vendor {
namespace {

class RemoteConfigSystem final : public RuntimeSystem {
public:
    static RemoteConfigSystem& Instance() {
        // Never destroyed, so that a Runtime ending late at exit never sees a dead system.
        static RemoteConfigSystem* system = new RemoteConfigSystem();
        return *system;
    }

    OrderedValues Defaults;
    OrderedValues Fetched;

    void Attach() { AttachToCurrentRuntime(*this, _attached); }

    void SceneUnloaded(Scene& scene) override {
        Runtime* runtime = Runtime::CurrentOrNull();
        // Unloading an ordinary scene must keep the values, so only the attached Runtime's
        // persistent scene gets past this line.
        if (runtime != _attached || !runtime || &scene != &runtime->PersistentScene()) return;
        _attached = nullptr;
        Defaults.Clear();
        Fetched.Clear();
    }

private:
    Runtime* _attached = nullptr;
};

RemoteConfigSystem& System() { return RemoteConfigSystem::Instance(); }

// The server's answer: the file's scalars in order; throws std::runtime_error when
// the file is there but unusable.
OrderedValues ReadServerValues(const std::filesystem::path& path) {
    OrderedValues values;
    std::error_code ignored;
    // The error_code form does not throw: a path that cannot be examined counts as absent and
    // gives an empty set.
    if (!std::filesystem::exists(path, ignored)) return values;
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("remote config " + path.string() + ": cannot be read");
    std::stringstream text;
    text << file.rdbuf();
    // With exceptions turned off, a syntax error gives a discarded value, so the next check
    // handles broken text and a non-object alike.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw std::runtime_error("remote config " + path.string() + ": expected a JSON object of values");
    for (const auto& [key, item] : json.items()) {
        VendorValue value;
        // One nested object, array or null rejects the whole file, even if earlier fields were
        // good.
        if (!ValueFromJson(item, value))
            throw std::runtime_error("remote config " + path.string() + ": field '" + key +
                                     "': expected a text, a number or true/false, found " + item.dump());
        values.Set(key, std::move(value));
    }
    return values;
}

}  // namespace

double ConfigValue::DoubleValue() const {
    if (const auto* number = std::get_if<double>(&Value)) return *number;
    if (const auto* whole = std::get_if<std::int64_t>(&Value)) return static_cast<double>(*whole);
    if (const auto* flag = std::get_if<bool>(&Value)) return *flag ? 1.0 : 0.0;
    const std::string& text = std::get<std::string>(Value);
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // The text must be a number to its very end: "1.5" gives 1.5, while "1.5x" stops at the x and
    // gives 0.
    return end && end != text.c_str() && *end == '\0' ? parsed : 0.0;
}

bool ConfigValue::BooleanValue() const {
    if (const auto* flag = std::get_if<bool>(&Value)) return *flag;
    // Texts are compared exactly and not read as numbers: "1" is false here although DoubleValue
    // gives 1 for it.
    if (const auto* text = std::get_if<std::string>(&Value)) return *text == "true";
    return DoubleValue() != 0.0;
}

void RemoteConfig::SetDefaults(const OrderedValues& defaults) {
    System().Attach();
    System().Defaults = defaults;
}

Task<void> RemoteConfig::FetchAsync() {
    System().Attach();
    co_await Yield();  // a fetch is never answered inside the call
    const std::filesystem::path path = DataDirectory::Path() / FileName;
    try {
        // The whole set is replaced, so a key gone from the file falls back to its default. If
        // reading throws, the assignment never happens and the old set remains.
        System().Fetched = ReadServerValues(path);
    } catch (const std::exception& failure) {
        Debug::LogWarning(std::string(failure.what()) + "; the values stay as they were");
        throw;
    }
}

ConfigValue RemoteConfig::GetValue(std::string_view key) {
    if (const VendorValue* fetched = System().Fetched.Find(key)) return {*fetched, ConfigValueSource::Remote};
    if (const VendorValue* fallback = System().Defaults.Find(key)) return {*fallback, ConfigValueSource::Default};
    return {};
}

// Refers to the live set, so a later successful fetch or the Runtime's end changes what the caller
// sees.
const OrderedValues& RemoteConfig::FetchedValues() { return System().Fetched; }

}  // namespace Engine::Vendor
