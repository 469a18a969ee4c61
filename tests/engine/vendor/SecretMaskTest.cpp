// Masking a secret leaves only its last four characters readable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/vendor/SecretMask.h"
#include "tests/engine/vendor/VendorTestSupport.h"

namespace {

// Compares each secret's mask with the expected text: an empty secret stays empty, three or four
// characters become all stars, and only from the fifth on does a tail stay readable, as in
// "*bcde".
TEST(SecretMask, OnlyTheLastFourCharactersShowAndShortSecretsAreMaskedWhole) {
    struct Case {
        std::string secret;
        std::string masked;
    };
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
