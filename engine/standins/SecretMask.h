// Masking of secrets (SDK keys, tokens) before they reach a log line or a file.
#pragma once

#include <string>
#include <string_view>

namespace Engine::Vendor {

/// `secret` with every character but the last four replaced by '*'; a secret of
/// four characters or fewer is masked whole, so that it never shows in full.
std::string MaskSecret(std::string_view secret);

}  // namespace Engine::Vendor
