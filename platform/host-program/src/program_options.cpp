/*
 * Parses the command line against the kOptions table. Each argument is either an option, found by
 * its long name or one letter, whose setter checks and converts its value and throws usage_error,
 * or an operand. Every argument is parsed before --help and --version return, so a bad option
 * still fails alongside them. Otherwise exactly one operand, the description path, must remain.
 */
#include "program_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace plenar_host_program {

namespace {

// What each option sets; a table so that the parser, the help text and the
// "needs a value" check cannot drift apart.
using setter = void (*)(program_options&, const std::string&);

struct option_entry {
    const char* long_name;
    char short_name;
    const char* value_name; // null: a flag
    setter set;
};

int LogLevel(const std::string& text)
{
    int level = -1;
    // from_chars must consume the whole text, so "3x", " 3" and "" fail. A sign is accepted, so
    // "-1" parses and is then rejected by the range check.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
    if (error != std::errc() || end != text.data() + text.size() || level < 0 || level > 5)
        throw usage_error("--log-level must be a whole number from 0 to 5, not \"" + text + "\"");
    return level;
}

std::chrono::milliseconds Duration(const std::string& text)
{
    char* end = nullptr;
    // strtod also accepts "inf" and "nan", which isfinite rejects. For "" it sets end to the
    // start, which equals the end of an empty text, so the empty check below is needed.
    const double seconds = std::strtod(text.c_str(), &end);
    // A day is far beyond any run the program is meant for; the bound keeps
    // the conversion to milliseconds exact.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > 86400)
        throw usage_error("--duration must be a number of seconds above 0 and at most 86400, not \"" + text + "\"");
    // Rounding up keeps every positive value at least 1 ms: "0.0015" is 1.5 ms and becomes 2 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

std::string NonEmpty(const char* option, const std::string& text)
{
    // main takes an empty output as standard output, so without this "--output=" would silently
    // write to standard output.
    if (text.empty())
        throw usage_error(std::string(option) + " needs a non-empty value");
    return text;
}

// A zero short_name marks an option with only a long form; a null value_name marks a flag, whose
// setter ignores its argument.
const option_entry kOptions[] = {
    {"help", 'h', nullptr, [](program_options& o, const std::string&) { o.help = true; }},
    {"version", 'V', nullptr, [](program_options& o, const std::string&) { o.version = true; }},
    {"output", 'o', "FILE", [](program_options& o, const std::string& v) { o.output = NonEmpty("--output", v); }},
    {"detections", 'd', "FILE",
     [](program_options& o, const std::string& v) { o.detections = NonEmpty("--detections", v); }},
    {"duration", 't', "SECONDS", [](program_options& o, const std::string& v) { o.duration = Duration(v); }},
    {"log-level", 'l', "N", [](program_options& o, const std::string& v) { o.log_level = LogLevel(v); }},
    {"log-file", 0, "FILE", [](program_options& o, const std::string& v) { o.log_file = NonEmpty("--log-file", v); }},
};

const option_entry* FindLong(const std::string& name)
{
    for (const option_entry& e : kOptions) {
        if (name == e.long_name)
            return &e;
    }
    return nullptr;
}

const option_entry* FindShort(char name)
{
    for (const option_entry& e : kOptions) {
        // The zero check keeps the argument "-" plus a NUL byte from selecting --log-file.
        if (e.short_name != 0 && e.short_name == name)
            return &e;
    }
    return nullptr;
}

} // namespace

program_options ParseOptions(const std::vector<std::string>& args)
{
    program_options o;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-", anything not starting with '-', and everything after "--" are operands.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const option_entry* entry = nullptr;
        std::optional<std::string> inlineValue;
        std::string shown = arg;
        // A long option splits at its first '=', so --output=a=b gives the value "a=b"; shown
        // drops the value, so errors name only the option.
        if (arg.compare(0, 2, "--") == 0) {
            const std::size_t eq = arg.find('=');
            const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            shown = "--" + name;
            if (eq != std::string::npos)
                inlineValue = arg.substr(eq + 1);
            entry = FindLong(name);
        } else if (arg.size() == 2) {
            entry = FindShort(arg[1]);
        }
        if (entry == nullptr)
            throw usage_error("unknown option \"" + shown + "\"");
        // A flag refuses an inline value, so "--help=x" is a usage error.
        if (entry->value_name == nullptr) {
            if (inlineValue)
                throw usage_error(shown + " takes no value");
            entry->set(o, {});
            continue;
        }
        // The next argument is taken as the value whatever it looks like, so "-o -t" uses "-t" as
        // the file name.
        if (!inlineValue) {
            if (i + 1 >= args.size())
                throw usage_error(shown + " needs a value (" + entry->value_name + ")");
            inlineValue = args[++i];
        }
        // A repeated option overwrites the earlier one: "-t 5 -t 10" leaves 10 seconds.
        entry->set(o, *inlineValue);
    }
    // Returning here lets --help and --version run without a description.
    if (o.help || o.version)
        return o;
    if (operands.empty())
        throw usage_error("no pipeline description given");
    // Only the second operand is named in the error, even when more follow.
    if (operands.size() > 1)
        throw usage_error("one pipeline description only, got \"" + operands[1] + "\" as well");
    o.description = operands.front();
    return o;
}

std::string UsageLine()
{
    return "usage: plenar-host [options] <pipeline.json>";
}

std::string HelpText()
{
    return UsageLine() + R"(

Runs a pipeline of plenar units on the host's synthetic video source and
writes every scene and track event as one JSON object per line.

The description names the units (deliverable, type, configuration), the
links between them, the video source, alarms, statistics and the units
whose events are written; "detections" names the detection script the
stand-in recogniser plays back (relative to the description's directory).
See docs/plenar-host.md and platform/host/README.md.

Options:
  -o, --output FILE       write the JSON lines to FILE (default: standard output)
  -d, --detections FILE   detection script to play back, instead of the
                          description's "detections"
  -t, --duration SECONDS  stop after this long, even if the source goes on
                          (default: when the source has sent all its frames,
                          or on SIGINT/SIGTERM)
  -l, --log-level N       log lines up to level N to standard error or the
                          log file: 0 none, 1 errors, 2 warnings (default),
                          3 info, 4 debug, 5 trace
      --log-file FILE     append log lines to FILE instead of standard error
  -V, --version           print the version and exit
  -h, --help              print this help and exit

Output: one JSON object per line, each with "type": "track", "scene",
"stats" (statistics lines of the units), and last "summary" (frames,
scenes, tracks, duration, how the run ended). Errors go to standard error.

Environment: TARVO_DIST_HOME is the installation root the deliverables
are loaded from (default /opt/tarvo/).

Exit status:
  0  the run completed (also when stopped by --duration or a signal)
  1  the run failed: a deliverable or unit could not be loaded, set up,
     started or stopped, a unit failed, or the output could not be written
  2  usage error: bad command line, unreadable or invalid pipeline
     description (reported as FILE:LINE: reason), or invalid detection script
)";
}

} // namespace plenar_host_program
