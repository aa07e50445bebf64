#pragma once
// Where the shared test images are: the folder TINTA_FIXTURES names, else the one the build was
// configured with (../shared/fixtures beside the checkout).
#include <cstdlib>
#include <string>

namespace tinta::testing {

inline std::string fixturesDir() {
    const char* dir = std::getenv("TINTA_FIXTURES");
    return dir && *dir ? dir : TINTA_FIXTURE_DIR_DEFAULT;
}

inline std::string fixture(const std::string& relative) { return fixturesDir() + "/" + relative; }

#ifdef TINTA_TEST_DATA_DIR
// The few test files made by our own scripts, kept in the checkout (tests/data).
inline std::string testData(const std::string& name) { return std::string(TINTA_TEST_DATA_DIR) + "/" + name; }
#endif

}  // namespace tinta::testing
