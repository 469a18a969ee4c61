// A string record's bytes read as .NET's UTF-8 decoder reads them: well-formed
// text is kept byte for byte, and each maximal ill-formed subpart becomes one
// U+FFFD, so that what comes out is always valid UTF-8.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "engine/nrbf/Utf8Text.h"

namespace {

using Engine::Nrbf::DecodeUtf8;

#define R "\xEF\xBF\xBD"  // U+FFFD, the replacement character

TEST(Utf8Text, WellFormedTextIsKeptByteForByte) {
    const std::string texts[] = {
        "",
        "House1",
        "H\xC3\xBCtte",                          // ü
        "\xE2\x82\xAC 5",                        // €
        "\xF0\x9F\x94\xA5 Campfire",             // an emoji, four bytes
        "\xED\x9F\xBF \xEE\x80\x80 \xF4\x8F\xBF\xBF",  // U+D7FF, U+E000, U+10FFFF: the edges of the ranges
        std::string("a\0b", 3),                  // a zero byte is a character like any other
    };
    for (const std::string& text : texts) EXPECT_EQ(DecodeUtf8(text), text);
}

TEST(Utf8Text, EachIllFormedSubpartBecomesOneReplacementCharacter) {
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Text;
    };
    const Case cases[] = {
        {"a lone continuation byte", "a\x80z", "a" R "z"},
        {"a byte that never starts a character", "\xFF\xFE", R R},
        {"an overlong two-byte form", "\xC0\xAF", R R},
        {"an overlong three-byte form", "\xE0\x80\xAF", R R R},
        {"an overlong four-byte form", "\xF0\x80\x80\xAF", R R R R},
        {"a surrogate", "\xED\xA0\x80", R R R},
        {"a code point past U+10FFFF", "\xF4\x90\x80\x80", R R R R},
        {"a start cut short by a letter", "\xE2\x82z", R "z"},
        {"a four-byte start cut short by another start", "\xF0\x9F\x94\xC3\xBC", R "\xC3\xBC"},
        {"a start cut short by the end", "ok\xF0\x9F\x94", "ok" R},
        // The example of the Unicode standard's chapter 3 on maximal subparts.
        {"the standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" R R R "b" R "c" R R "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DecodeUtf8(c.Bytes), c.Text);
    }
}

TEST(Utf8Text, WhatComesOutIsAlwaysWellFormed) {
    // Every pair of bytes, between a letter and a continuation byte. The JSON
    // writer, which refuses ill-formed UTF-8, is the independent judge.
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const std::string bytes = {'x', static_cast<char>(first), static_cast<char>(second), '\x80'};
            const std::string text = DecodeUtf8(bytes);
            EXPECT_NO_THROW(nlohmann::json(text).dump()) << first << " " << second;
            EXPECT_EQ(DecodeUtf8(text), text) << first << " " << second;
        }
    }
}

#undef R

}  // namespace
