// The values outside services take: a flag, a whole number, a number or a text,
// and an insertion-ordered map of them under text keys (event parameters,
// remote-configuration defaults). Order matters: events are logged and written
// with their parameters in the order they were added.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine::Vendor {

using VendorValue = std::variant<bool, std::int64_t, double, std::string>;

/// The text form of a value: "true"/"false", digits, the shortest exact number, the text itself.
std::string ValueText(const VendorValue& value);
/// The value as JSON (a number that is not finite becomes null).
nlohmann::ordered_json ValueJson(const VendorValue& value);
/// The value of a JSON scalar; false for arrays, objects and null.
bool ValueFromJson(const nlohmann::ordered_json& json, VendorValue& value);

/// Values under text keys, kept in the order they were first set. Setting a key
/// that is present replaces its value in place. Small maps: lookups walk the list.
class OrderedValues {
public:
    using Entry = std::pair<std::string, VendorValue>;

    OrderedValues() = default;
    OrderedValues(std::initializer_list<Entry> entries);

    /// Sets `key` (typed overloads, so that a text literal never turns into a flag).
    OrderedValues& Set(std::string key, VendorValue value);
    OrderedValues& Set(std::string key, const char* text) { return Set(std::move(key), VendorValue(std::string(text))); }
    OrderedValues& Set(std::string key, std::string text) { return Set(std::move(key), VendorValue(std::move(text))); }
    OrderedValues& Set(std::string key, bool flag) { return Set(std::move(key), VendorValue(flag)); }
    OrderedValues& Set(std::string key, int number) { return Set(std::move(key), VendorValue(std::int64_t{number})); }
    OrderedValues& Set(std::string key, std::int64_t number) { return Set(std::move(key), VendorValue(number)); }
    OrderedValues& Set(std::string key, double number) { return Set(std::move(key), VendorValue(number)); }

    /// The value under `key`, or null.
    const VendorValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    std::size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    void Clear() { _entries.clear(); }

    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

    /// A JSON object with the keys in order.
    nlohmann::ordered_json ToJson() const;
    bool operator==(const OrderedValues&) const = default;

private:
    std::vector<Entry> _entries;
};

}  // namespace Engine::Vendor
