// The text of a string record as .NET's UTF-8 decoder reads it: well-formed
// characters are kept, and every ill-formed sequence becomes one U+FFFD (the
// replacement character). A save's texts are therefore always valid UTF-8,
// whatever bytes the file held, and every tool can print them.
#pragma once

#include <string>
#include <string_view>

namespace Engine::Nrbf {

/// `bytes` as valid UTF-8. Each maximal ill-formed subpart (a byte that cannot
/// start a character, or a start with the continuation bytes that still fit it,
/// cut short) is replaced by one U+FFFD, as the Unicode standard advises and .NET
/// does; overlong forms, surrogates and code points past U+10FFFF are ill-formed.
std::string DecodeUtf8(std::string_view bytes);

}  // namespace Engine::Nrbf
