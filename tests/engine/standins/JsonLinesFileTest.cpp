// The JSON-lines log under the analytics and social stand-ins: a record cut short
// in the file (a full disk, a kill mid-write) is left on a line of its own, and the
// records that follow it stay whole lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/standins/JsonLinesFile.h"
#include "tests/support/TempDataDir.h"

namespace {

namespace fs = std::filesystem;
using Engine::Vendor::JsonLinesFile;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(JsonLinesFile, ARecordCutShortInTheFileNeverGluesOntoTheNextOne) {
    struct Case {
        const char* name;
        const char* Before;  // the file's bytes before the flush; null: no file
        const char* After;
    };
    const Case cases[] = {
        {"no file yet", nullptr, "{\"name\":\"a\"}\n{\"name\":\"b\"}\n"},
        {"an empty file", "", "{\"name\":\"a\"}\n{\"name\":\"b\"}\n"},
        {"whole records", "{\"name\":\"old\"}\n", "{\"name\":\"old\"}\n{\"name\":\"a\"}\n{\"name\":\"b\"}\n"},
        {"a record cut short", "{\"name\":\"old\"}\n{\"name\":\"cu",
         "{\"name\":\"old\"}\n{\"name\":\"cu\n{\"name\":\"a\"}\n{\"name\":\"b\"}\n"},
        {"a cut first record", "{", "{\n{\"name\":\"a\"}\n{\"name\":\"b\"}\n"},
        {"a record whole but for its line break", "{\"name\":\"old\"}",
         "{\"name\":\"old\"}\n{\"name\":\"a\"}\n{\"name\":\"b\"}\n"},
    };
    for (const char* fileName : {"analytics.jsonl", "social.jsonl"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(fileName) + ": " + c.name);
            OmbraskTests::TempDataDir dir("ombrask-json-lines");
            const fs::path path = dir.Root / fileName;
            if (c.Before) std::ofstream(path, std::ios::binary) << c.Before;
            JsonLinesFile log(fileName, "test");
            log.Append(nlohmann::ordered_json{{"name", "a"}});
            log.Append(nlohmann::ordered_json{{"name", "b"}});
            ASSERT_TRUE(log.Flush());
            EXPECT_EQ(Slurp(path), c.After);
            // The next flush finds a whole line at the end and adds no blank one.
            log.Append(nlohmann::ordered_json{{"name", "c"}});
            ASSERT_TRUE(log.Flush());
            EXPECT_EQ(Slurp(path), std::string(c.After) + "{\"name\":\"c\"}\n");
        }
    }
}

}  // namespace
