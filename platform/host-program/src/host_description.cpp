#include "host_description.h"

#include "plenar_host/description_error.h"
#include "plenar_host/description_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace plenar_host_program {

namespace {

constexpr std::string_view kDetectionsKey = "detections";

// A member of the top-level object, as places in the text.
struct member_span {
    std::size_t key_begin = 0;     // the key's opening quote
    std::size_t value_end = 0;     // one past the value's last character
    std::size_t comma_before = std::string_view::npos;
    std::size_t comma_after = std::string_view::npos;
    std::size_t value_begin = 0;
};

// Just enough of a JSON scanner to find the top-level members: strings with
// their escapes, comments (descriptions may carry them), nesting. Anything
// it cannot follow yields no span, and the text goes to the parser as it is,
// which then names the fault.
class member_scanner {
public:
    explicit member_scanner(std::string_view text) : mText(text) {}

    // Every top-level member named `wanted`, in text order; nothing when the
    // text is not an object the scanner can follow to its end.
    std::vector<member_span> find(std::string_view wanted)
    {
        std::vector<member_span> found;
        skipBlank();
        if (!take('{'))
            return {};
        skipBlank();
        if (take('}'))
            return {};
        std::size_t lastComma = std::string_view::npos;
        for (;;) {
            skipBlank();
            if (mAt >= mText.size() || mText[mAt] != '"')
                return {};
            member_span span;
            span.key_begin = mAt;
            span.comma_before = lastComma;
            if (!skipString())
                return {};
            const std::string_view key = mText.substr(span.key_begin + 1, mAt - span.key_begin - 2);
            skipBlank();
            if (!take(':'))
                return {};
            skipBlank();
            span.value_begin = mAt;
            if (!skipValue())
                return {};
            span.value_end = mAt;
            skipBlank();
            if (mAt < mText.size() && mText[mAt] == ',')
                span.comma_after = mAt;
            if (key == wanted)
                found.push_back(span);
            if (take('}'))
                return found;
            if (!take(','))
                return {};
            lastComma = mAt - 1;
        }
    }

private:
    bool take(char c)
    {
        if (mAt < mText.size() && mText[mAt] == c) {
            ++mAt;
            return true;
        }
        return false;
    }

    void skipBlank()
    {
        while (mAt < mText.size()) {
            const char c = mText[mAt];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++mAt;
            } else if (mText.substr(mAt, 2) == "//") {
                const std::size_t end = mText.find('\n', mAt);
                mAt = end == std::string_view::npos ? mText.size() : end;
            } else if (mText.substr(mAt, 2) == "/*") {
                const std::size_t end = mText.find("*/", mAt + 2);
                mAt = end == std::string_view::npos ? mText.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // At an opening quote; ends past the closing one.
    bool skipString()
    {
        ++mAt;
        while (mAt < mText.size()) {
            const char c = mText[mAt++];
            if (c == '\\')
                ++mAt;
            else if (c == '"')
                return true;
        }
        return false;
    }

    // Any value: a string, a container (brackets counted outside strings and
    // comments) or a bare word (number, true, false, null).
    bool skipValue()
    {
        if (mAt >= mText.size())
            return false;
        if (mText[mAt] == '"')
            return skipString();
        if (mText[mAt] == '{' || mText[mAt] == '[') {
            int depth = 0;
            while (mAt < mText.size()) {
                skipBlank();
                if (mAt >= mText.size())
                    return false;
                const char c = mText[mAt];
                if (c == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                ++mAt;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        const std::size_t start = mAt;
        while (mAt < mText.size() && std::strchr(",}] \t\r\n/", mText[mAt]) == nullptr)
            ++mAt;
        return mAt > start;
    }

    std::string_view mText;
    std::size_t mAt = 0;
};

void Blank(std::string& text, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end && i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            text[i] = ' ';
    }
}

// Reads a JSON string literal that holds a plain path; escapes other than
// \" \\ \/ are refused (a path needs none of them).
std::optional<std::string> PlainString(std::string_view literal)
{
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        char c = literal[i];
        if (c == '\\') {
            c = literal[++i];
            if (c != '"' && c != '\\' && c != '/')
                return std::nullopt;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            return std::nullopt;
        }
        out += c;
    }
    return out;
}

} // namespace

std::string ResolvePath(const std::string& path, const std::string& directory)
{
    if (path.empty() || path.front() == '/' || directory.empty())
        return path;
    return (std::filesystem::path(directory) / path).lexically_normal().string();
}

host_description ParseHostDescription(std::string_view text, const std::string& origin, const std::string& directory)
{
    // The scanner and the parser both read the text after the mark, so
    // places found by either name the same lines.
    text = plenar_host::WithoutByteOrderMark(text);
    host_description d;
    std::string rest(text);
    const std::vector<member_span> spans = member_scanner(text).find(kDetectionsKey);
    const plenar_host::line_table lines(spans.empty() ? std::string_view() : text);
    if (spans.size() > 1)
        throw plenar_host::description_error(origin, lines.lineAt(spans[1].key_begin), "\"detections\" is given twice");
    if (!spans.empty()) {
        const member_span* span = &spans.front();
        d.detections_line = lines.lineAt(span->value_begin);
        const auto path = PlainString(text.substr(span->value_begin, span->value_end - span->value_begin));
        if (!path || path->empty())
            throw plenar_host::description_error(origin, d.detections_line,
                                                 "\"detections\" must be a non-empty text naming a file "
                                                 "(escapes other than \\\" \\\\ \\/ are not taken)");
        d.detections = ResolvePath(*path, directory);
        Blank(rest, span->key_begin, span->value_end);
        // One separator goes with the member: the one after it, or for the
        // last member the one before it.
        if (span->comma_after != std::string_view::npos)
            Blank(rest, span->comma_after, span->comma_after + 1);
        else if (span->comma_before != std::string_view::npos)
            Blank(rest, span->comma_before, span->comma_before + 1);
    }
    d.pipeline = plenar_host::ParsePipeline(rest, origin);
    return d;
}

host_description LoadHostDescription(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw plenar_host::description_error(path, 0, std::string("cannot read: ") + std::strerror(errno));
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        throw plenar_host::description_error(path, 0, "cannot read");
    const std::string directory = std::filesystem::path(path).parent_path().string();
    return ParseHostDescription(text.str(), path, directory);
}

} // namespace plenar_host_program
