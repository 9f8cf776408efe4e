/*
 * Helpers for tests that run the staged plenar-host as a child process and check what it prints.
 * RunHost puts HostProgram() in front of the caller's arguments and hands them to RunProcess.
 * temp_dir holds the scratch files a run reads. ParseJsonLines turns the captured stdout into one
 * JSON object per line. ReadFinalTracks builds on that parse to check a finished run and collect
 * its final track lines by plate text.
 */
#include "program_kit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace plenar_host_program_testing {

std::string StageRoot()
{
    // When the variable is unset the root is empty, so HostProgram() becomes "/bin/plenar-host"
    // and spawning fails with a "cannot start" error.
    const char* root = std::getenv("TARVO_DIST_HOME");
    return root != nullptr ? root : "";
}

std::string HostProgram()
{
    return StageRoot() + "/bin/plenar-host";
}

std::string SharedFile(const std::string& name)
{
    return StageRoot() + "/share/plenar/" + name;
}

process_result RunHost(const std::vector<std::string>& args, std::chrono::milliseconds timeout)
{
    std::vector<std::string> all{HostProgram()};
    all.insert(all.end(), args.begin(), args.end());
    return RunProcess(all, timeout);
}

temp_dir::temp_dir()
{
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable string
    // and not a temporary.
    std::string pattern = (std::filesystem::temp_directory_path() / "plenar-host-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

temp_dir::~temp_dir()
{
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(mPath, ignored);
}

std::string temp_dir::write(const std::string& name, const std::string& text) const
{
    const std::string path = mPath + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<Json::Value> ParseJsonLines(const std::string& text, std::vector<std::string>* bad)
{
    Json::CharReaderBuilder builder;
    // Strict mode rejects comments and other relaxations, so only plain JSON counts.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::vector<Json::Value> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        Json::Value value;
        std::string errors;
        // A line that parses but is not an object, such as a bare number, array or empty line,
        // goes to `bad` like a syntax error. getline drops the trailing newline, so output ending
        // in "\n" adds no empty last line.
        if (reader->parse(line.data(), line.data() + line.size(), &value, &errors) && value.isObject())
            values.push_back(std::move(value));
        else if (bad != nullptr)
            bad->push_back(line);
    }
    return values;
}

void ReadFinalTracks(const process_result& r, const std::string& unit, const char* added,
                     std::map<std::string, Json::Value>& finals)
{
    // ASSERT_* returns from this void function on failure, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> bad;
    const auto lines = ParseJsonLines(r.out, &bad);
    ASSERT_TRUE(bad.empty()) << bad.front();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["type"], "summary");
    EXPECT_EQ(lines.back()["ok"], true) << lines.back();

    for (const Json::Value& line : lines) {
        if (line["type"] != "track")
            continue;
        EXPECT_EQ(line["unit"], unit);
        // A later final line with the same text replaces an earlier one, so `finals` keeps the
        // last.
        if (line["final"].asBool())
            finals[line["text"].asString()] = line;
        else
            EXPECT_FALSE(line.isMember(added)) << "a start report is passed on unchanged: " << line;
    }
}

} // namespace plenar_host_program_testing
