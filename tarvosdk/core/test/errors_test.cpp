/*
 * Checks the exception hierarchy at compile time, and at run time that a thrown params_error is
 * caught by a generic_error handler and carries std::exception's default what text.
 */
#include "tarvo/errors.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

TEST(Errors, HierarchyAndSize)
{
    static_assert(std::is_base_of_v<std::exception, Tarvo::generic_error>);
    static_assert(std::is_base_of_v<Tarvo::generic_error, Tarvo::internal_error>);
    static_assert(std::is_base_of_v<Tarvo::generic_error, Tarvo::external_error>);
    static_assert(std::is_base_of_v<Tarvo::external_error, Tarvo::not_found_error>);
    static_assert(std::is_base_of_v<Tarvo::external_error, Tarvo::params_error>);
    static_assert(std::is_base_of_v<std::exception, Tarvo::Support::stop_propagation>);
    // A generic_error handler therefore never catches stop_propagation.
    static_assert(!std::is_base_of_v<Tarvo::generic_error, Tarvo::Support::stop_propagation>);
    // params_error adds no data beyond the vtable pointer.
    static_assert(sizeof(Tarvo::params_error) == sizeof(void*));

    // A params_error is caught as a generic_error; the text is the library's default.
    try {
        throw Tarvo::params_error();
    } catch (const Tarvo::generic_error& e) {
        EXPECT_STREQ(e.what(), std::exception().what());
    }
}

} // namespace
