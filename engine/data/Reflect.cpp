/*
 * Loads, writes, copies and remaps an object through its type's list of fields, so the four walks
 * here hold no knowledge of any class. Each walk hands a type-erased object pointer to the fields,
 * which do the typed work. The rest serves that reading: it words the messages for refused values
 * and turns JSON into colours. Problems go to the LoadContext and loading carries on.
 */
#include "engine/data/Reflect.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/data/LoadContext.h"

namespace Engine {

// The object must really be of the described type, since fields cast the bare pointer unchecked. A
// null value reads nothing, yet the closing checks still run.
void ReadFields(const TypeInfo& type, void* object, const Json& value, LoadContext& context,
                std::initializer_list<std::string_view> ignoredKeys) {
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(ignoredKeys.begin(), ignoredKeys.end(), key) != ignoredKeys.end()) continue;
        // Opened before the lookup, so an unknown key is reported under its own name.
        LoadContext::FieldScope scope(context, key);
        const FieldInfo* field = type.FindField(key);
        if (!field) {
            context.Error(type.Name + " has no such field");
            continue;
        }
        field->Read(object, it.value(), context);
    }
    // Runs over the declared fields, not the keys found, so a NotEmpty list the file never
    // mentions is still reported.
    for (const auto& field : type.Fields) field->CheckRead(object, context);
}

void WriteFields(const TypeInfo& type, const void* object, Json& out) {
    for (const auto& field : type.Fields) {
        Json value;
        field->Write(object, value);
        out[field->Name] = std::move(value);
    }
}

void CopyFields(const TypeInfo& type, void* to, const void* from) {
    for (const auto& field : type.Fields) field->Copy(to, from);
}

void RemapFields(const TypeInfo& type, void* object, const RemapTable& table) {
    for (const auto& field : type.Fields) field->Remap(object, table);
}

namespace Detail {
std::string NumberText(long long value) { return std::to_string(value); }
std::string NumberText(double value) { return fmt::format("{}", value); }
// Kept apart from the double overload: 0.1f widened to double would print as 0.10000000149011612
// instead of 0.1.
std::string NumberText(float value) { return fmt::format("{}", value); }

std::string OutOfRange(const std::string& value, double min, double max, bool whole, const std::string& kept) {
    auto bound = [whole](double limit) {
        return whole ? NumberText(static_cast<long long>(limit)) : NumberText(limit);
    };
    return std::string(whole ? "expected a whole number" : "expected a number") + " from " + bound(min) + " to " +
           bound(max) + ", found " + value + "; it stays " + kept;
}

const char* JsonKindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a flag";
        case Json::value_t::string: return "a text";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "a whole number";
        case Json::value_t::number_float: return "a number";
        default: return "something else";
    }
}

namespace {
// Counts containers, not values: [[1]] passes with 2 levels and fails with 1. Recursion stops at
// the limit, however deep the input goes.
bool NestedAtMost(const Json& value, int levels) {
    if (!value.is_structured()) return true;
    if (levels == 0) return false;
    return std::all_of(value.begin(), value.end(), [&](const Json& inner) { return NestedAtMost(inner, levels - 1); });
}
}  // namespace

std::string ShownInMessage(const Json& value) {
    constexpr std::size_t kLongest = 100;
    if (!NestedAtMost(value, 4)) return JsonKindName(value);
    // Invalid UTF-8 is replaced, because the default handler would throw while a message is being
    // built.
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() <= kLongest) return text;
    // Looks at the first byte to be dropped. If a two-byte character fills bytes 99 and 100, the
    // cut moves back to 99 and drops it whole.
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    return text.substr(0, cut) + "...";
}
}  // namespace Detail

void FieldTraits<Color>::Read(Color& field, const Json& value, LoadContext& context) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // The length test comes first, so text[0] exists, and the digit test means stoi below
        // cannot throw.
        const bool ok = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                        text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) {
            context.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + text + "\"");
            return;
        }
        // For "#ff8000", channel(3) reads "80", which is 128, giving about 0.502.
        auto channel = [&](std::size_t at) { return static_cast<float>(std::stoi(text.substr(at, 2), nullptr, 16)) / 255.0f; };
        field = {channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.0f};
        return;
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4) &&
        std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_number(); })) {
        // Array numbers are taken as they are, neither divided by 255 nor clamped; a missing
        // fourth one means alpha 1.
        field = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                 value.size() == 4 ? value[3].get<float>() : 1.0f};
        return;
    }
    context.Error("expected a colour [r, g, b(, a)] or \"#rrggbb\", found " + value.dump());
}

}  // namespace Engine
