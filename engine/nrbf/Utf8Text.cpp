#include "engine/nrbf/Utf8Text.h"

#include <algorithm>
#include <cstdint>

namespace Engine::Nrbf {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// A byte that starts a character: the character's length in bytes and the range
// its second byte must fall in (which rules out overlong forms, surrogates and
// code points past U+10FFFF). Later continuation bytes are always 80 to BF.
struct Start {
    int Length = 0;  // 0: the byte cannot start a character
    std::uint8_t Low = 0x80;
    std::uint8_t High = 0xBF;
};

Start StartOf(std::uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {};  // continuation bytes, C0, C1 and F5 to FF
}

}  // namespace

std::string DecodeUtf8(std::string_view bytes) {
    // Ids are plain ASCII as a rule: such text is its own decoding.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[at]);
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            ++at;
            continue;
        }
        const Start start = StartOf(lead);
        std::size_t end = at + 1;  // past the bytes that fit the character so far
        for (int i = 1; i < start.Length && end < bytes.size(); ++i, ++end) {
            const auto next = static_cast<std::uint8_t>(bytes[end]);
            if (next < (i == 1 ? start.Low : 0x80) || next > (i == 1 ? start.High : 0xBF)) break;
        }
        if (start.Length > 0 && end - at == static_cast<std::size_t>(start.Length))
            text.append(bytes.substr(at, end - at));
        else
            text.append(kReplacement);
        at = end;
    }
    return text;
}

}  // namespace Engine::Nrbf
