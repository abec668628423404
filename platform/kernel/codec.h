// The one CP932 <-> UTF-8 codec of the platform, for its edges (host file names, fonts, the
// display's window names and keys, the command line). What happens at input that does not
// convert (a byte that is no CP932 or a lead byte without its trail, UTF-8 that is malformed or
// a character CP932 lacks) is the caller's choice:
//   Fail     the conversion fails (a host file name: a changed name would open another file)
//   Cut      the text ends before it (what came before is kept)
//   Replace  each bad character becomes a mark and the rest is converted: U+FFFD in UTF-8, '?'
//            in CP932
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace codec {

enum class BadInput { Fail, Cut, Replace };

// False for Fail at bad input (`out` then holds the text before it), and when the C library has
// no CP932 converter. `out` is replaced.
bool Cp932ToUtf8(std::string_view cp932, std::string* out, BadInput policy);
bool Utf8ToCp932(std::string_view utf8, std::string* out, BadInput policy);

// One character: a single byte, or lead << 8 | trail, to its code point; 0 when it is none.
uint32_t Cp932CharToUnicode(unsigned code);
// One code point to its one or two CP932 bytes; empty when CP932 lacks it.
std::string UnicodeToCp932(uint32_t codePoint);

} // namespace codec
