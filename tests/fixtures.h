// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the test images are: the folder TINTA_FIXTURES names, else the one the build was
// configured with (tests/fixtures in the checkout).
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tinta::testing {

// A test image that is not there. Thrown, so that gtest fails the test at once with the file's
// name, instead of the test going on to read nothing (an empty buffer indexed, a decode waited
// for that never comes).
struct MissingFixture : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline std::string fixturesDir() {
    const char* dir = std::getenv("TINTA_FIXTURES");
    return dir && *dir ? dir : TINTA_FIXTURE_DIR_DEFAULT;
}

// Names under absent/ stand for a file that does not exist (a photo deleted before its pick):
// no such folder is ever among the fixtures.
inline bool meantToBeAbsent(const std::string& relative) { return relative.starts_with("absent/"); }

inline std::string fixture(const std::string& relative) {
    std::string path = fixturesDir() + "/" + relative;
    std::error_code ec;
    if (!meantToBeAbsent(relative) && !std::filesystem::exists(path, ec))
        throw MissingFixture("missing test fixture " + path + " (tests/fixtures/SOURCES.md lists them)");
    return path;
}

#ifdef TINTA_TEST_DATA_DIR
// The few test files made by our own scripts, kept in the checkout (tests/data).
inline std::string testData(const std::string& name) { return std::string(TINTA_TEST_DATA_DIR) + "/" + name; }
#endif

}  // namespace tinta::testing
