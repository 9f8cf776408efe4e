/*
 * Parses a JSON pipeline description into a pipeline_description, and reports each refusal as a
 * description_error that carries the origin and a line number. ParsePipeline strips a byte order
 * mark and bounds nesting depth. It then parses with strict jsoncpp settings and reads the
 * sections in a fixed order: units first, which fill the name set, then links, source, and finally
 * alarms, stats and outputs, with links and outputs checked against that set. description_reader
 * maps each jsoncpp value back to a line through its start offset in a line_table built over the
 * same text the parser saw. LoadPipeline reads a whole file and passes it on, with the path as the
 * origin.
 */
#include "plenar_host/pipeline_description.h"

#include "plenar_host/description_error.h"
#include "plenar_host/description_text.h"

#include <json/json.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace plenar_host {

namespace {

// Turns jsoncpp values back into places in the text.
class description_reader {
public:
    // The line table must be built over exactly the text given to jsoncpp, or start offsets land
    // on the wrong lines. mOrigin is held by reference, so origin must outlive the reader.
    description_reader(std::string_view text, const std::string& origin) : mLines(text), mOrigin(origin) {}

    // Every check below relies on this never returning: code after a failed check is never
    // reached.
    [[noreturn]] void fail(const Json::Value& at, const std::string& reason) const
    {
        throw description_error(mOrigin, lineOf(at), reason);
    }

    // getOffsetStart is a byte offset into the parsed text, and the line table turns it into a
    // line number.
    int lineOf(const Json::Value& value) const { return lineAt(static_cast<std::size_t>(value.getOffsetStart())); }
    int lineAt(std::size_t offset) const { return mLines.lineAt(offset); }

    // Refuses keys outside `allowed`: a misspelt key would otherwise be
    // ignored silently.
    void onlyKeys(const Json::Value& object, const char* what, std::initializer_list<const char*> allowed) const
    {
        // Each member name is compared in turn against the allowed list, and a refusal points at
        // the line of the offending value.
        for (const std::string& key : object.getMemberNames()) {
            const bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return key == k; });
            if (!known)
                fail(object[key], std::string("unknown key \"") + key + "\" in " + what);
        }
    }

    // A missing key has no place of its own, so the failure points at the line of the enclosing
    // object.
    const Json::Value& member(const Json::Value& object, const char* key, const char* what) const
    {
        if (!object.isMember(key))
            fail(object, std::string(what) + " needs \"" + key + "\"");
        return object[key];
    }

    // An optional key that is absent yields an empty string, while a present but empty one fails.
    // An empty result from an optional key therefore always means the key was absent.
    std::string text(const Json::Value& object, const char* key, const char* what, bool required = true) const
    {
        if (!required && !object.isMember(key))
            return {};
        const Json::Value& value = member(object, key, what);
        if (!value.isString() || value.asString().empty())
            fail(value, std::string("\"") + key + "\" of " + what + " must be a non-empty text");
        return value.asString();
    }

    // An absent key returns fallback unchecked. The negative test runs before asUInt64, so that
    // call only ever sees non-negative integers. Example: width 0 with min 1 fails with "from 1 to
    // 65535".
    std::uint64_t number(const Json::Value& object, const char* key, const char* what, std::uint64_t min,
                         std::uint64_t max, std::uint64_t fallback) const
    {
        if (!object.isMember(key))
            return fallback;
        const Json::Value& value = object[key];
        if (!value.isIntegral() || (value.isInt64() && value.asInt64() < 0) || value.asUInt64() < min ||
            value.asUInt64() > max)
            fail(value, std::string("\"") + key + "\" of " + what + " must be a whole number from " +
                            std::to_string(min) + " to " + std::to_string(max));
        return value.asUInt64();
    }

    const Json::Value& array(const Json::Value& object, const char* key, bool required) const
    {
        // A shared empty array lets callers loop over an absent optional key just as over a
        // present one.
        static const Json::Value empty(Json::arrayValue);
        if (!object.isMember(key)) {
            if (required)
                fail(object, std::string("the description needs \"") + key + "\"");
            return empty;
        }
        const Json::Value& value = object[key];
        if (!value.isArray())
            fail(value, std::string("\"") + key + "\" must be an array");
        return value;
    }

    void requireObject(const Json::Value& value, const char* what) const
    {
        if (!value.isObject())
            fail(value, std::string(what) + " must be an object");
    }

private:
    const line_table mLines;
    const std::string& mOrigin;
};

constexpr std::uint64_t kMax16 = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
// One 365-day year in milliseconds, 31,536,000,000; used as the bound for alarm and stats times.
constexpr std::uint64_t kMaxMillis = 365ull * 24 * 3600 * 1000;

// "* Line 3, Column 5\n  Syntax error: ..." -> line 3 and the first reason.
void ThrowSyntax(const std::string& origin, const std::string& errors)
{
    // Line stays 0 when the errors text names no line. The reason is the first non-empty line
    // after the first newline, with its leading spaces dropped.
    int line = 0;
    const auto at = errors.find("Line ");
    if (at != std::string::npos)
        std::sscanf(errors.c_str() + at, "Line %d", &line);
    std::string reason = "not valid JSON";
    const auto nl = errors.find('\n');
    if (nl != std::string::npos) {
        std::string rest = errors.substr(nl + 1);
        rest = rest.substr(0, rest.find('\n'));
        rest.erase(0, rest.find_first_not_of(' '));
        if (!rest.empty())
            reason += ": " + rest;
    }
    throw description_error(origin, line, reason);
}

// Empty indentation makes an object conf a one-line JSON text.
std::string Compact(const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

// The names of the units read so far; looked up for every unit, link and
// output, so a set rather than a walk over the units.
using unit_names = std::set<std::string, std::less<>>;

// Units are required and non-empty. Each needs a name and a type, and exactly one of bundle or
// node. A node must name a unit that appears earlier in the array, so the order of units matters.
void ReadUnits(const description_reader& r, const Json::Value& root, pipeline_description& d, unit_names& names)
{
    const Json::Value& units = r.array(root, "units", true);
    if (units.empty())
        r.fail(units, "\"units\" must name at least one unit");
    for (const Json::Value& u : units) {
        r.requireObject(u, "a unit");
        r.onlyKeys(u, "a unit", {"name", "bundle", "node", "type", "conf"});
        unit_description unit;
        unit.line = r.lineOf(u);
        unit.name = r.text(u, "name", "a unit");
        unit.type = r.text(u, "type", "a unit");
        unit.bundle = r.text(u, "bundle", "a unit", false);
        unit.node = r.text(u, "node", "a unit", false);
        // The two emptiness tests are equal when both keys are given or both are absent, and both
        // of those cases are refused.
        if (unit.bundle.empty() == unit.node.empty())
            r.fail(u, "unit \"" + unit.name + "\" needs exactly one of \"bundle\" and \"node\"");
        if (names.count(unit.name) != 0)
            r.fail(u["name"], "unit name \"" + unit.name + "\" is used twice");
        // Names are inserted only after all checks pass, so a unit naming itself as node fails
        // here too.
        if (!unit.node.empty() && names.count(unit.node) == 0)
            r.fail(u["node"], "node \"" + unit.node + "\" is not a unit described before \"" + unit.name + "\"");
        if (!u.isMember("conf"))
            unit.conf = "{}";
        else if (u["conf"].isString())
            unit.conf = u["conf"].asString();
        else if (u["conf"].isObject())
            unit.conf = Compact(u["conf"]);
        else
            r.fail(u["conf"], "\"conf\" of unit \"" + unit.name + "\" must be a text or an object");
        names.insert(unit.name);
        d.units.push_back(std::move(unit));
    }
}

// Whether the first `count` links leave the units free of cycles: producers
// must be stoppable before their consumers. Kahn's order, in time linear in
// the links.
bool Acyclic(const std::vector<link_description>& links, std::size_t count)
{
    // The string_view keys point into the links' own strings, which stay unchanged during the
    // call.
    std::unordered_map<std::string_view, std::vector<std::string_view>> consumers;
    std::unordered_map<std::string_view, std::size_t> producers; // links into each unit
    // Every from-unit is seeded with a count of 0, so units with no incoming link start out free.
    for (std::size_t i = 0; i < count; ++i) {
        consumers[links[i].from].push_back(links[i].to);
        ++producers[links[i].to];
        producers.try_emplace(links[i].from, 0);
    }
    std::vector<std::string_view> free;
    for (const auto& [unit, n] : producers) {
        if (n == 0)
            free.push_back(unit);
    }
    std::size_t ordered = 0;
    while (!free.empty()) {
        const std::string_view unit = free.back();
        free.pop_back();
        ++ordered;
        for (const std::string_view consumer : consumers[unit]) {
            if (--producers[consumer] == 0)
                free.push_back(consumer);
        }
    }
    // Units on a cycle never reach zero. Example: a->b and b->a give both units count 1, nothing
    // is free, and 0 != 2 returns false.
    return ordered == producers.size();
}

// Each link is first checked on its own (names, repeats); the first link
// that closes a cycle is then found by halving, so that a long list of
// links costs n log n rather than a search of the graph per link. Faults
// are reported in text order either way.
void ReadLinks(const description_reader& r, const Json::Value& root, const unit_names& names,
               pipeline_description& d)
{
    // given catches repeated from/to pairs. places stays parallel to d.links, so that a cycle
    // fault can point at the line of the link that closes it.
    std::set<std::pair<std::string, std::string>> given;
    std::vector<const Json::Value*> places;
    std::exception_ptr fault; // the first link refused on its own
    for (const Json::Value& l : r.array(root, "links", false)) {
        // A per-link refusal is held rather than thrown at once. The links accepted before it are
        // still searched for a cycle, and since they come earlier in the text, a cycle among them
        // is reported first.
        try {
            r.requireObject(l, "a link");
            r.onlyKeys(l, "a link", {"from", "to"});
            link_description link{r.text(l, "from", "a link"), r.text(l, "to", "a link"), r.lineOf(l)};
            for (const char* key : {"from", "to"}) {
                const std::string& name = std::strcmp(key, "from") == 0 ? link.from : link.to;
                if (names.count(name) == 0)
                    r.fail(l[key], "link names unknown unit \"" + name + "\"");
            }
            // A self-link is refused here directly, with the same wording the cycle search would
            // use.
            if (link.from == link.to)
                r.fail(l, "link from \"" + link.from + "\" to \"" + link.to + "\" closes a cycle");
            if (!given.emplace(link.from, link.to).second)
                r.fail(l, "link from \"" + link.from + "\" to \"" + link.to + "\" is given twice");
            places.push_back(&l);
            d.links.push_back(std::move(link));
        } catch (const description_error&) {
            fault = std::current_exception();
            break;
        }
    }
    if (!Acyclic(d.links, d.links.size())) {
        // Invariant: the prefix of length acyclic has no cycle (0 trivially), and the prefix of
        // length cyclic has one. Adding links never removes a cycle, which is why halving is
        // valid.
        std::size_t acyclic = 0, cyclic = d.links.size(); // lengths of prefixes known to be so
        while (cyclic - acyclic > 1) {
            // Example: 5 links, with index 3 closing a cycle. mid 2 makes acyclic 2, mid 3 makes
            // acyclic 3, and mid 4 makes cyclic 4. The loop stops and links[3] is reported.
            const std::size_t mid = acyclic + (cyclic - acyclic) / 2;
            (Acyclic(d.links, mid) ? acyclic : cyclic) = mid;
        }
        const link_description& closing = d.links[cyclic - 1];
        r.fail(*places[cyclic - 1], "link from \"" + closing.from + "\" to \"" + closing.to + "\" closes a cycle");
    }
    if (fault)
        std::rethrow_exception(fault);
}

// An absent "source" leaves d.source as constructed. Each absent key keeps the field's current
// value.
void ReadSource(const description_reader& r, const Json::Value& root, pipeline_description& d)
{
    if (!root.isMember("source"))
        return;
    const Json::Value& s = root["source"];
    r.requireObject(s, "\"source\"");
    r.onlyKeys(s, "\"source\"", {"width", "height", "format", "fps", "frames", "start_ts", "ts_step", "at_end"});
    media_source_options& o = d.source;
    // The bound of 1 to 65535 keeps the cast to uint16 from truncating.
    o.width = static_cast<std::uint16_t>(r.number(s, "width", "\"source\"", 1, kMax16, o.width));
    o.height = static_cast<std::uint16_t>(r.number(s, "height", "\"source\"", 1, kMax16, o.height));
    o.frames = r.number(s, "frames", "\"source\"", 0, kMax64, o.frames);
    o.start_ts = r.number(s, "start_ts", "\"source\"", 0, kMax64, o.start_ts);
    o.ts_step = r.number(s, "ts_step", "\"source\"", 0, kMax64, o.ts_step);
    if (s.isMember("format")) {
        // A non-string format also yields nullopt, so it fails with the same message.
        const auto kind = s["format"].isString() ? FrameKindFromName(s["format"].asString()) : std::nullopt;
        if (!kind)
            r.fail(s["format"], "\"format\" of \"source\" must be one of \"grey\", \"i420\", \"nv12\", \"bgr\"");
        o.kind = *kind;
    }
    if (s.isMember("fps")) {
        const Json::Value& fps = s["fps"];
        // Any numeric value is accepted, including fractions, from 0 to 1000 inclusive.
        if (!fps.isNumeric() || fps.asDouble() < 0 || fps.asDouble() > 1000)
            r.fail(fps, "\"fps\" of \"source\" must be a number from 0 to 1000");
        o.fps = fps.asDouble();
    }
    if (s.isMember("at_end")) {
        const Json::Value& end = s["at_end"];
        // The comparison is between Json values, so a non-string at_end matches neither text and
        // fails.
        if (end == "hang_up")
            o.at_end = end_of_stream::hang_up;
        else if (end == "idle")
            o.at_end = end_of_stream::idle;
        else
            r.fail(end, "\"at_end\" of \"source\" must be \"hang_up\" or \"idle\"");
    }
}

// Alarms each need a text, and at_ms defaults to 0. A present "stats" without period_ms gives a
// period of 0. Each output must be a string naming a unit. A repeated output is dropped without
// error, and the order of first appearance is kept.
void ReadRest(const description_reader& r, const Json::Value& root, const unit_names& names, pipeline_description& d)
{
    for (const Json::Value& a : r.array(root, "alarms", false)) {
        r.requireObject(a, "an alarm");
        r.onlyKeys(a, "an alarm", {"text", "at_ms"});
        d.alarms.push_back({r.text(a, "text", "an alarm"),
                            std::chrono::milliseconds(r.number(a, "at_ms", "an alarm", 0, kMaxMillis, 0)), r.lineOf(a)});
    }
    if (root.isMember("stats")) {
        const Json::Value& s = root["stats"];
        r.requireObject(s, "\"stats\"");
        r.onlyKeys(s, "\"stats\"", {"period_ms"});
        d.stats_period = std::chrono::milliseconds(r.number(s, "period_ms", "\"stats\"", 0, kMaxMillis, 0));
    }
    std::set<std::string> outputs;
    for (const Json::Value& o : r.array(root, "outputs", false)) {
        if (!o.isString() || names.count(o.asString()) == 0)
            r.fail(o, "\"outputs\" must name described units");
        if (outputs.insert(o.asString()).second)
            d.outputs.push_back(o.asString());
    }
}

} // namespace

// A linear search over units. The returned pointer points into the units vector.
const unit_description* pipeline_description::find(std::string_view name) const
{
    for (const unit_description& unit : units) {
        if (unit.name == name)
            return &unit;
    }
    return nullptr;
}

pipeline_description ParsePipeline(std::string_view text, const std::string& origin)
{
    // Places are offsets into the text the parser is given: the mark goes
    // before it, not inside it.
    text = WithoutByteOrderMark(text);
    // The reader is built over the stripped text, which is the same text the parser receives
    // below.
    const description_reader r(text, origin);
    // Nesting is bounded here, with the place named, before the parser's
    // own recursion meets it.
    if (const auto deep = TooDeepAt(text))
        throw description_error(origin, r.lineAt(*deep),
                                "nested more than " + std::to_string(kMaxDescriptionDepth) + " levels deep");

    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    // Duplicate keys and trailing content after the root become syntax errors rather than being
    // ignored.
    builder["rejectDupKeys"] = true;
    builder["failIfExtra"] = true;
    builder["collectComments"] = false;
    // The mark was already removed above, so the parser is not asked to skip it.
    builder["skipBom"] = false;
    builder["stackLimit"] = kMaxDescriptionDepth + 2; // above the bound checked above, root included
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            ThrowSyntax(origin, errors);
    } catch (const Json::Exception& e) {
        throw description_error(origin, 0, std::string("not valid JSON: ") + e.what());
    }

    r.requireObject(root, "a pipeline description");
    r.onlyKeys(root, "the description", {"units", "links", "source", "alarms", "stats", "outputs"});
    pipeline_description d;
    d.origin = origin;
    unit_names names;
    // Units must be read first, because links and outputs are checked against the names they
    // insert.
    ReadUnits(r, root, d, names);
    ReadLinks(r, root, names, d);
    ReadSource(r, root, d);
    ReadRest(r, root, names, d);
    return d;
}

pipeline_description LoadPipeline(const std::string& path)
{
    // Binary mode passes the bytes unchanged, so parser offsets match the text.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw description_error(path, 0, std::string("cannot read: ") + std::strerror(errno));
    std::ostringstream text;
    text << file.rdbuf();
    // Only a hard read error counts here, since the stream's end-of-file state after a complete
    // read is expected.
    if (file.bad())
        throw description_error(path, 0, "cannot read");
    return ParsePipeline(text.str(), path);
}

} // namespace plenar_host
