/*
 * Converts values that are a flag, a whole number, a real number or a text to plain text and to
 * and from JSON, and keeps them under unique keys in order of insertion. Set maintains that
 * uniqueness, and both the list constructor and ToJson build on it.
 */
#include "engine/standins/VendorValues.h"

#include <cmath>

#include <fmt/format.h>

namespace Engine::Vendor {

std::string ValueText(const VendorValue& value) {
    struct Visitor {
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
        std::string operator()(std::int64_t number) const { return std::to_string(number); }
        // Gives the shortest text that reads back as the same number: 0.1 becomes "0.1", where
        // std::to_string would give "0.100000".
        std::string operator()(double number) const { return fmt::format("{}", number); }
        std::string operator()(const std::string& text) const { return text; }
    };
    return std::visit(Visitor{}, value);
}

nlohmann::ordered_json ValueJson(const VendorValue& value) {
    struct Visitor {
        nlohmann::ordered_json operator()(bool flag) const { return flag; }
        nlohmann::ordered_json operator()(std::int64_t number) const { return number; }
        nlohmann::ordered_json operator()(double number) const {
            // JSON has no form for infinity or NaN, so they become null, which ValueFromJson does
            // not accept back.
            return std::isfinite(number) ? nlohmann::ordered_json(number) : nlohmann::ordered_json(nullptr);
        }
        nlohmann::ordered_json operator()(const std::string& text) const { return text; }
    };
    return std::visit(Visitor{}, value);
}

bool ValueFromJson(const nlohmann::ordered_json& json, VendorValue& value) {
    if (json.is_boolean()) {
        // Whole numbers stay exact as far as int64 reaches: 9223372036854775807 is kept as an
        // integer, while one more fails this test and becomes a double in the next branch.
        value = json.get<bool>();
    } else if (json.is_number_integer() && !(json.is_number_unsigned() && json.get<std::uint64_t>() > INT64_MAX)) {
        value = json.get<std::int64_t>();
    } else if (json.is_number()) {
        value = json.get<double>();
    } else if (json.is_string()) {
        value = json.get<std::string>();
    } else {
        // Null, arrays and objects end here, with `value` left untouched.
        return false;
    }
    return true;
}

OrderedValues::OrderedValues(std::initializer_list<Entry> entries) {
    // A repeated key keeps its first place and takes its last value: a=1, b=2, a=3 gives a=3, b=2.
    for (const Entry& entry : entries) Set(entry.first, entry.second);
}

OrderedValues& OrderedValues::Set(std::string key, VendorValue value) {
    for (Entry& entry : _entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return *this;
        }
    }
    _entries.emplace_back(std::move(key), std::move(value));
    return *this;
}

// The result points into _entries and is no copy, so use it before changing the set.
const VendorValue* OrderedValues::Find(std::string_view key) const {
    for (const Entry& entry : _entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

nlohmann::ordered_json OrderedValues::ToJson() const {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const Entry& entry : _entries) object[entry.first] = ValueJson(entry.second);
    return object;
}

}  // namespace Engine::Vendor
