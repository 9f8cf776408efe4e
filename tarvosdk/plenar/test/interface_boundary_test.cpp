// The interface boundary: a result passes through, an exception becomes one
// error line under the operation's name and the fallback.
#include "tarvo/support/plenar/interface_boundary.h"

#include "plenar_testing/log_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using plenar_testing::log_capture;
using Tarvo::Support::AtInterfaceBoundary;

TEST(InterfaceBoundary, AResultPassesThroughWithoutALine)
{
    log_capture log;
    // The overload with a fallback value returns the lambda's result when nothing is thrown. The
    // overload without one just runs the action. Neither writes any "fail:" line on success.
    EXPECT_EQ(AtInterfaceBoundary(TARVO_LOG_SITE, 0, [] { return 7; }), 7);
    bool ran = false;
    AtInterfaceBoundary(TARVO_LOG_SITE, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(log.countContaining("fail:"), 0u) << log.dump();
}

TEST(InterfaceBoundary, TheLineCarriesTheCallersName)
{
    log_capture log;
    AtInterfaceBoundary(TARVO_LOG_SITE, [] { throw std::runtime_error("x"); });
    // TARVO_LOG_SITE names the enclosing function, and gtest's TEST macro puts the body in a
    // method called TestBody, so the line is filed under that name.
    EXPECT_TRUE(log.has(1, "TestBody", "fail: exception <x>")) << log.dump();
}

TEST(InterfaceBoundary, AnExceptionBecomesTheLineAndTheFallback)
{
    struct odd {};
    const struct {
        const char* function;
        void (*raise)();
        const char* line;
    } cases[] = {
        {"link", [] { throw std::runtime_error("no pads"); }, "fail: exception <no pads>"},
        {"setup", [] { throw odd{}; }, "fail: exception <unknown>"},
    };
    for (const auto& c : cases) {
        log_capture log;
        // TARVO_LOG_SITE_AS files the line under the given name instead. Each case calls both
        // overloads once, so exactly two matching level-1 lines are expected. A std::exception
        // contributes its what() text, and any other thrown type is written as "unknown".
        EXPECT_FALSE(AtInterfaceBoundary(TARVO_LOG_SITE_AS(c.function), false, [&] {
            c.raise();
            return true;
        }));
        AtInterfaceBoundary(TARVO_LOG_SITE_AS(c.function), [&] { c.raise(); });
        EXPECT_EQ(log.count(1, c.function, c.line), 2u) << log.dump();
    }
}

} // namespace
