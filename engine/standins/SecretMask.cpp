/*
 * Builds a mask as long as its input: a ten-character secret becomes six stars and its last four
 * characters.
 */
#include "engine/standins/SecretMask.h"

namespace Engine::Vendor {

std::string MaskSecret(std::string_view secret) {
    constexpr std::size_t kShown = 4;
    if (secret.size() <= kShown) return std::string(secret.size(), '*');
    std::string masked(secret.size() - kShown, '*');
    masked.append(secret.substr(secret.size() - kShown));
    return masked;
}

}  // namespace Engine::Vendor
