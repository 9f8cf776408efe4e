/*
 * Turns the text of a JSON Lines detection script into a plate_script. ParseScript splits the text
 * into lines, skips blank and '#' lines, and hands each remaining line to ReadLine with one strict
 * jsoncpp reader. ReadLine picks ReadPlate, ReadVehicle or ReadClock through kKinds by the "kind"
 * key; these read their keys through line_object and refuse a line by throwing line_error. The
 * first refusal ends the parse with the origin and line number, and out is assigned only after
 * every line has passed.
 */
#include "script_parser.h"

#include "plate_templates.h"
#include "plate_text.h"
#include "script_line.h"
#include "script_vehicle_keys.h"

#include <json/json.h>

#include <cmath>
#include <memory>

namespace rask_internal {

namespace {

// Applied to every character when a line has no "confidence" key.
constexpr float kDefaultConfidence = 0.99f;

// Text, confidences and template of a plate, and what the script says
// about its vehicle: the keys plates and vehicles share.
plate_detection ReadLook(line_object& line)
{
    plate_detection look;
    std::string why;
    // The text is read first because SetCharConfidences below works on the look it fills.
    if (!PlateTextFromUtf8(line.string("text"), look, why))
        Refuse("\"text\": " + why);

    bool ok = true;
    if (!line.has("confidence")) {
        ok = SetCharConfidences(look, nullptr, 0, kDefaultConfidence, why);
    } else {
        // get is used rather than number because the value may be a list or a single number; get
        // still marks the key read for refuseUnknownKeys.
        const Json::Value& v = line.get("confidence");
        // A list passes its values and their count with a 0 fallback; a single number passes no
        // list and serves as the value itself.
        if (v.isArray()) {
            std::vector<float> list;
            // Number refuses each item that is non-numeric, boolean or non-finite, naming the key
            // "confidence".
            for (const Json::Value& item : v)
                list.push_back(static_cast<float>(line_object::Number(item, line.name("confidence"))));
            ok = SetCharConfidences(look, list.data(), list.size(), 0.0f, why);
        } else {
            ok = SetCharConfidences(look, nullptr, 0, static_cast<float>(line_object::Number(v, line.name("confidence"))), why);
        }
    }
    if (!ok)
        Refuse("\"confidence\": " + why);

    // The key is optional, and without it look keeps its default code. A name is looked up with
    // FindPlateTemplate; an unsigned 32-bit number is taken as the code as it stands.
    if (line.has("template")) {
        const Json::Value& v = line.get("template");
        if (v.isString()) {
            const plate_template* t = FindPlateTemplate(v.asString());
            if (t == nullptr)
                Refuse("\"template\": unknown plate template <" + v.asString() + ">");
            look.templateCode = t->code();
        } else if (v.isUInt()) {
            look.templateCode = v.asUInt();
        } else {
            Refuse("\"template\" must be a template name or a code (0..4294967295)");
        }
    }
    // Reads the vehicle keys from this same line, so they count as read.
    look.attributes = ReadVehicleAttributes(line);
    return look;
}

void ReadPlate(line_object& line, plate_script& script)
{
    // "ts" comes first, so a plate line without it is refused before any other key is looked at.
    const uint64_t ts = line.time("ts");
    plate_detection plate = ReadLook(line);
    line.numbers("quad", plate.quad, 8);
    if (line.has("vehicle")) {
        double vehicle[4];
        line.numbers("vehicle", vehicle, 4);
        for (int i = 0; i < 4; ++i) {
            // Refuses values such as 12.5 (a fraction, since trunc changes it) or 40000 (beyond
            // kCoordinateLimit), which also keeps the int32_t cast in range.
            if (vehicle[i] != std::trunc(vehicle[i]) || std::fabs(vehicle[i]) > kCoordinateLimit)
                Refuse("\"vehicle\" must hold whole numbers within -32767..32767");
            plate.vehicle[i] = static_cast<int32_t>(vehicle[i]);
        }
    }
    if (const std::string why = CheckPlate(plate); !why.empty())
        Refuse(why);
    // The check runs after every optional key has had its chance to be read, so a present optional
    // key is never reported as unknown.
    line.refuseUnknownKeys();
    // Plates with the same ts collect in one list, in line order.
    script.plates[ts].push_back(plate);
}

void ReadVehicle(line_object& line, plate_script& script)
{
    const plate_detection look = ReadLook(line);
    vehicle_spec spec;
    if (line.has("from"))
        spec.from = line.time("from");
    line.numbers("start", spec.start, 2);
    line.numbers("end", spec.end, 2);
    // Equal has() results mean both keys were given or neither was, and either way the line is
    // refused.
    if (line.has("speed") == line.has("duration"))
        Refuse("give \"speed\" (pixels per second) or \"duration\" (microseconds)");
    if (line.has("speed")) {
        spec.speed = line.number("speed");
        if (!(spec.speed > 0))
            Refuse("\"speed\" must be above 0");
    } else {
        spec.duration = line.time("duration");
        if (spec.duration == 0)
            Refuse("\"duration\" must be above 0");
    }
    // "width" is either a list of exactly two numbers or one number copied into both entries.
    const Json::Value& width = line.get("width");
    if (width.isArray())
        line.numbers("width", spec.width, 2);
    else
        spec.width[0] = spec.width[1] = line_object::Number(width, line.name("width"));
    if (line.has("aspect")) {
        spec.aspect = line.number("aspect");
        if (!(spec.aspect > 0))
            Refuse("\"aspect\" must be above 0");
    }
    line.refuseUnknownKeys();

    vehicle_path path;
    // MakeVehiclePath checks what needs several values together; a non-empty reason refuses the
    // line.
    if (const std::string why = MakeVehiclePath(spec, look, path); !why.empty())
        Refuse(why);
    script.vehicles.push_back(path);
}

void ReadClock(line_object& line, plate_script& script)
{
    // Each clock line assigns script.clock, so a later clock line overrides an earlier one.
    const std::string clock = line.string("clock");
    if (clock == "absolute")
        script.clock = script_clock::absolute;
    else if (clock == "relative")
        script.clock = script_clock::relative;
    else
        Refuse("\"clock\" must be \"absolute\" or \"relative\", not \"" + clock + "\"");
    line.refuseUnknownKeys();
}

struct line_kind {
    const char* name;
    void (*read)(line_object&, plate_script&);
};

// Looked up by ReadLine in order; a new kind of line needs an entry here and its reader.
constexpr line_kind kKinds[] = {
    {"plate", ReadPlate},
    {"vehicle", ReadVehicle},
    {"clock", ReadClock},
};

// jsoncpp reports "* Line 1, Column 7\n  Missing ...\n"; one line of text
// reads better after the script's own line number.
std::string OneLine(const std::string& messages)
{
    std::string out;
    bool space = false;
    for (const char c : messages) {
        if (c == '\n' || c == '\t' || c == ' ') {
            space = !out.empty();
            continue;
        }
        // Only an asterisk before any kept character is dropped; later ones stay.
        if (c == '*' && out.empty())
            continue;
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

void ReadLine(std::string_view text, Json::CharReader& reader, plate_script& script)
{
    Json::Value value;
    std::string messages;
    // Parses between explicit bounds, so the view into the script text needs no terminating NUL.
    if (!reader.parse(text.data(), text.data() + text.size(), &value, &messages))
        Refuse("not a JSON object (" + OneLine(messages) + ")");
    // Valid JSON that is an array, number or string is refused too.
    if (!value.isObject())
        Refuse("not a JSON object");
    line_object line(value);
    // Reading "kind" through string marks it read, so refuseUnknownKeys does not report it.
    const std::string kind = line.string("kind");
    for (const line_kind& k : kKinds) {
        if (kind == k.name) {
            k.read(line, script);
            return;
        }
    }
    Refuse("unknown kind \"" + kind + "\" (plate, vehicle or clock)");
}

} // namespace

bool ParseScript(std::string_view text, const std::string& origin, plate_script& out, std::string& error)
{
    Json::CharReaderBuilder builder;
    // strictMode turns off jsoncpp's relaxed features, such as comments and trailing text after
    // the value, and stackLimit caps how deep nesting may go.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder.settings_["stackLimit"] = 16;
    // One reader serves every line of the script.
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());

    // A byte-order mark some editors put first is no part of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    plate_script script;
    // Counts every line, skipped ones included, so messages give the line number an editor shows.
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final newline, the last line takes the rest of the text and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Accepts CRLF line endings.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        // A comment may be indented; a line of only spaces and tabs is treated as blank.
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        // A line with a NUL byte is refused with its line number before any parsing.
        if (line.find('\0') != std::string_view::npos) {
            error = origin + ":" + std::to_string(number) + ": line holds a NUL byte";
            return false;
        }
        try {
            ReadLine(line, *reader, script);
        } catch (const line_error& e) {
            error = origin + ":" + std::to_string(number) + ": " + e.what();
            return false;
        } catch (const Json::Exception& e) {
            error = origin + ":" + std::to_string(number) + ": " + e.what();
            return false;
        }
    }
    // This is the only place out changes, so a failed parse leaves it as it was.
    out = std::move(script);
    return true;
}

} // namespace rask_internal
