// The dynamic symbols of a shared library as the toolchain's nm lists them,
// for the tests that check what a deliverable exports and what it leaves to
// the process's libraries:
//
//   DynamicSymbols(PLENAR_NM, PLENAR_SBR_PLUGIN, "--defined-only")
//
// Names come without their version suffix ("LogWrite@VER" is "LogWrite"). A
// library nm cannot be run on is a test failure and an empty set.
//
// Header only.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace plenar_testing {

inline std::set<std::string> DynamicSymbols(const std::string& nm, const std::string& library,
                                            const std::string& options)
{
    const std::string command = nm + " -D " + options + " '" + library + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::set<std::string> names;
    if (!pipe) {
        ADD_FAILURE() << "popen: " << command;
        return names;
    }
    char row[512];
    while (std::fgets(row, sizeof row, pipe.get()) != nullptr) {
        // "<value> <kind> <name>" for a defined symbol, "<kind> <name>" for
        // an undefined one: the name is the last field either way.
        std::istringstream fields(row);
        std::string field, last;
        while (fields >> field)
            last = field;
        if (!last.empty())
            names.insert(last.substr(0, last.find('@')));
    }
    return names;
}

} // namespace plenar_testing
