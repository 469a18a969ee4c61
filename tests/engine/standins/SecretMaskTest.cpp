// Masking a secret leaves only its last four characters readable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/standins/SecretMask.h"
#include "tests/engine/standins/VendorTestSupport.h"

namespace {

// Runs MaskSecret over a table of secrets around the four-character limit: "abcd" becomes "****",
// while "abcde" becomes "*bcde".
TEST(SecretMask, OnlyTheLastFourCharactersShowAndShortSecretsAreMaskedWhole) {
    struct Case {
        std::string secret;
        std::string masked;
    };
    // The last key has 86 characters, so 82 stars precede its readable ending.
    const std::vector<Case> cases{
        {"", ""},
        {"abc", "***"},
        {"abcd", "****"},
        {"abcde", "*bcde"},
        {VendorTests::TestSdkKey(), std::string(82, '*') + "Zq9_"},
    };
    for (const Case& c : cases) EXPECT_EQ(Engine::Vendor::MaskSecret(c.secret), c.masked) << c.secret;
}

}  // namespace
