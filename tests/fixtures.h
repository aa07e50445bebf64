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

}  // namespace tinta::testing
