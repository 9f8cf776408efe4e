// One line of JSON Lines output, written front to back: keys appear in the
// order the program adds them (a reader of the output sees the time stamp
// and kind first), texts are escaped and made valid UTF-8, numbers that JSON
// cannot hold (NaN, infinities) become null. Separators are placed by the
// writer, so callers only open, fill and close containers.
//
//   json_line line;                 // the line's own object is open
//   line.field("type", "track").field("ts", ts);
//   line.key("alarms").beginArray().string("gate-1").endArray();
//   write(line.finish());           // closes what is open, no newline
//
// Owned by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plenar_host_program {

class json_line {
public:
    json_line();

    // A key of the innermost object; the next value call gives its value.
    json_line& key(std::string_view name);

    json_line& string(std::string_view text);
    json_line& number(std::uint64_t value);
    json_line& number(std::int64_t value);
    json_line& number(int value) { return number(static_cast<std::int64_t>(value)); }
    json_line& number(unsigned value) { return number(static_cast<std::uint64_t>(value)); }
    // `digits` significant digits: 7 keeps a float's value without the noise
    // of its binary form (0.95f, not 0.949999988).
    json_line& real(double value, int digits = 7);
    json_line& boolean(bool value);
    json_line& null();
    // A JSON text the caller has checked, inserted as it is.
    json_line& raw(std::string_view json);

    json_line& beginObject();
    json_line& endObject();
    json_line& beginArray();
    json_line& endArray();

    // key + value in one call.
    json_line& field(std::string_view name, std::string_view text) { return key(name).string(text); }
    json_line& field(std::string_view name, const char* text) { return key(name).string(text); }
    json_line& field(std::string_view name, std::uint64_t value) { return key(name).number(value); }
    json_line& field(std::string_view name, std::int64_t value) { return key(name).number(value); }
    json_line& field(std::string_view name, int value) { return key(name).number(value); }
    json_line& field(std::string_view name, unsigned value) { return key(name).number(value); }
    json_line& field(std::string_view name, bool value) { return key(name).boolean(value); }

    // Closes every open container and returns the text.
    std::string finish();

private:
    struct container {
        char closer; // '}' or ']'
        bool empty;  // nothing written into it yet
    };

    void separate();
    json_line& open(char opener, char closer);
    json_line& close(char closer);

    std::string mText;
    std::vector<container> mOpen; // innermost last
    bool mAfterKey = false;
};

// `text` as a JSON string literal, quotes included.
std::string JsonQuoted(std::string_view text);

} // namespace plenar_host_program
