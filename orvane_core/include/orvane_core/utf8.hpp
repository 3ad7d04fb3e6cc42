#pragma once
// UTF-8 text, read and written one Unicode scalar value at a time. Malformed
// input never fails: each maximal ill-formed subsequence reads as one U+FFFD,
// the replacement practice the Unicode standard recommends.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

// The scalar value that starts at `pos`; `pos` moves past it (or past the
// ill-formed bytes that read as U+FFFD). `pos` must be below text.size().
char32_t next(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of a scalar value (U+FFFD for a surrogate or a value
// past U+10FFFF).
void append(std::string& out, char32_t c);

// Appends `text` with every ill-formed subsequence replaced by U+FFFD.
void append_lossy(std::string& out, std::string_view text);

// Whether `text` is well-formed UTF-8 throughout (no overlong form,
// surrogate or value past U+10FFFF).
bool is_valid(std::string_view text);

// Calls f(c) for every scalar value of the text, in order, allocating nothing.
template <typename F> void for_each(std::string_view text, F&& f) {
    for (std::size_t pos = 0; pos < text.size();)
        f(next(text, pos));
}

} // namespace orvane::utf8
