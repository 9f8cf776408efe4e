/*
 * Builds one JSON text front to back in a string. JsonQuoted escapes every text. Each value call
 * first runs separate, which puts a comma before every value but the first in the innermost
 * container and writes nothing right after a key. Open containers are kept on a stack of closers,
 * so close only pops a matching closer, and finish appends the closers of whatever is still open.
 */
#include "json_line.h"

#include "utf8_text.h"

#include <cmath>
#include <cstdio>

namespace plenar_host_program {

std::string JsonQuoted(std::string_view text)
{
    // Escaping runs over the text ValidUtf8 returns, not over the raw input; reserve counts only
    // the two quotes, so escapes can still grow the string.
    const std::string valid = ValidUtf8(text);
    std::string out;
    out.reserve(valid.size() + 2);
    out += '"';
    for (const char c : valid) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

json_line::json_line()
{
    open('{', '}');
}

void json_line::separate()
{
    // The comma for this position was already written before the key, so the one value that
    // follows a key writes none and spends the flag.
    if (mAfterKey) {
        mAfterKey = false;
        return;
    }
    // The constructor opens the line's own object, so mOpen is empty only after finish has closed
    // everything; then no comma is written.
    if (!mOpen.empty()) {
        if (!mOpen.back().empty)
            mText += ',';
        mOpen.back().empty = false;
    }
}

json_line& json_line::key(std::string_view name)
{
    separate();
    mText += JsonQuoted(name);
    mText += ':';
    mAfterKey = true;
    return *this;
}

json_line& json_line::string(std::string_view text)
{
    separate();
    mText += JsonQuoted(text);
    return *this;
}

json_line& json_line::number(std::uint64_t value)
{
    separate();
    mText += std::to_string(value);
    return *this;
}

json_line& json_line::number(std::int64_t value)
{
    separate();
    mText += std::to_string(value);
    return *this;
}

json_line& json_line::real(double value, int digits)
{
    // NaN and infinities have no JSON number form, so they are written as null; large finite
    // values still come out valid, e.g. 1e20 with 7 digits is "1e+20".
    if (!std::isfinite(value))
        return null();
    separate();
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    mText += text;
    return *this;
}

json_line& json_line::boolean(bool value)
{
    separate();
    mText += value ? "true" : "false";
    return *this;
}

json_line& json_line::null()
{
    separate();
    mText += "null";
    return *this;
}

json_line& json_line::raw(std::string_view json)
{
    separate();
    mText += json;
    return *this;
}

json_line& json_line::open(char opener, char closer)
{
    separate();
    mText += opener;
    // The container itself was separated as a value by the call above; it starts empty so that its
    // own first value gets no comma.
    mOpen.push_back({closer, true});
    return *this;
}

// A close that does not match the innermost container is a caller's slip;
// it is ignored rather than allowed to write an unbalanced line.
json_line& json_line::close(char closer)
{
    // A key with no value gets null before the closer, so the line never holds {"a":}.
    if (mAfterKey)
        null();
    if (!mOpen.empty() && mOpen.back().closer == closer) {
        mOpen.pop_back();
        mText += closer;
    }
    return *this;
}

json_line& json_line::beginObject()
{
    return open('{', '}');
}

json_line& json_line::endObject()
{
    return close('}');
}

json_line& json_line::beginArray()
{
    return open('[', ']');
}

json_line& json_line::endArray()
{
    return close(']');
}

std::string json_line::finish()
{
    // A key left without a value would make the line invalid.
    if (mAfterKey)
        null();
    // This also closes the object the constructor opened.
    while (!mOpen.empty()) {
        mText += mOpen.back().closer;
        mOpen.pop_back();
    }
    return std::move(mText);
}

} // namespace plenar_host_program
