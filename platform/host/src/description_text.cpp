/*
 * Text helpers for parsing descriptions. They strip a UTF-8 byte order mark, find where bracket
 * nesting first exceeds a limit while skipping strings and comments, and map byte offsets to
 * 1-based line numbers through a table of line starts.
 */
#include "plenar_host/description_text.h"

#include <algorithm>

namespace plenar_host {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

std::string_view WithoutByteOrderMark(std::string_view text) noexcept
{
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    return text;
}

// Returns the offset of the first '[' or '{' that takes the depth past maxDepth; with maxDepth 1,
// "[[1]]" gives 1. Closers at depth 0 are ignored rather than driving the depth below zero.
std::optional<std::size_t> TooDeepAt(std::string_view text, unsigned maxDepth)
{
    unsigned depth = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            // A string ends at the next quote not escaped; an unterminated
            // one is the parser's to report.
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                if (text[at] == '\\')
                    ++at;
            }
            // Steps over the closing quote. If that goes past the end, the outer loop simply
            // stops.
            ++at;
        } else if (c == '/' && text.substr(at, 2) == "//") {
            const std::size_t end = text.find('\n', at);
            // A line comment runs to its newline, or to the end of the text when there is none.
            at = end == std::string_view::npos ? text.size() : end + 1;
        } else if (c == '/' && text.substr(at, 2) == "/*") {
            const std::size_t end = text.find("*/", at + 2);
            at = end == std::string_view::npos ? text.size() : end + 2;
        } else {
            if (c == '[' || c == '{') {
                if (++depth > maxDepth)
                    return at;
            } else if ((c == ']' || c == '}') && depth > 0) {
                --depth;
            }
            ++at;
        }
    }
    return std::nullopt;
}

line_table::line_table(std::string_view text)
{
    mStarts.push_back(0);
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        mStarts.push_back(at + 1);
}

int line_table::lineAt(std::size_t offset) const noexcept
{
    // The first line start past `offset` closes its line.
    const auto next = std::upper_bound(mStarts.begin(), mStarts.end(), offset);
    return static_cast<int>(next - mStarts.begin());
}

} // namespace plenar_host
