#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace toolkit {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.

// The length of the well-formed sequence that starts at s[i], with its code point in 'cp'; 0 when
// the bytes there do not start one.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp);

bool isValidUtf8(std::string_view s);

// UTF-8 to UTF-16; a byte that does not start a well-formed sequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view s);

} // namespace toolkit
