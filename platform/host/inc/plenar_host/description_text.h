// The text of a JSON description (a pipeline description, a detection
// script) as the readers see it, before and after the JSON parser: a UTF-8
// byte-order mark some editors put first is no part of the text, nesting is
// bounded before a recursive parser meets it, and places in the text are
// turned into line numbers from a table built in one pass, so a text with
// many elements costs time in proportion to its size.
//
// Pure functions and a read-only table; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace plenar_host {

// `text` without a leading UTF-8 byte-order mark.
std::string_view WithoutByteOrderMark(std::string_view text) noexcept;

// The deepest nesting of arrays and objects the readers take.
constexpr unsigned kMaxDescriptionDepth = 1000;

// Where `text` opens its array or object number `maxDepth + 1` levels deep,
// or nothing when it never nests that deep. Brackets inside strings and
// comments (// and /* */) do not count.
std::optional<std::size_t> TooDeepAt(std::string_view text, unsigned maxDepth = kMaxDescriptionDepth);

// Line numbers (from 1) of places in one text. The text must outlive
// nothing: only the line starts are kept.
class line_table {
public:
    explicit line_table(std::string_view text);

    // The line holding the character at `offset` (the last line for an
    // offset past the end).
    int lineAt(std::size_t offset) const noexcept;

private:
    std::vector<std::size_t> mStarts; // offset of each line's first character; mStarts[0] == 0
};

} // namespace plenar_host
