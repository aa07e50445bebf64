// SPDX-License-Identifier: GPL-3.0-or-later
// Every decoding error is one line that begins with the file's name, whatever text the
// libraries give (libheif's may carry line breaks).
#include "tests/platform/codecs/codec_test_support.h"

namespace tinta::codecs::testing {
namespace {

TEST(OneLine, JoinsLinesAndDropsControlCharacters) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"plain text", "plain text"},
        {"first line\nsecond line", "first line; second line"},
        {"ends with a break\n", "ends with a break"},
        {"windows\r\nbreak", "windows; break"},
        {"many\n\n\nbreaks", "many; breaks"},
        {"space before \n and after", "space before; and after"},
        {"\nleading break", "leading break"},
        {"tab\there", "tab here"},
        {"bell\a and escape\x1b", "bell and escape"},
    };
    for (const Case& c : cases) EXPECT_EQ(oneLine(c.in), c.out) << c.in;
}

struct DamagedCase {
    const char* fixture;
    size_t keep;  // bytes kept from the start of the file
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.fixture << " cut to " << c.keep; }

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, IsAnErrorOnOneLineNamingTheFile) {
    const DamagedCase c = GetParam();
    auto bytes = readBytes(fixture(c.fixture));
    ASSERT_GT(bytes.size(), c.keep) << c.fixture;
    bytes.resize(c.keep);
    auto decoded = decodeImage(bytes, "damaged photo.img");
    ASSERT_FALSE(decoded.ok());
    const std::string& message = decoded.error().message;
    EXPECT_EQ(message.rfind("damaged photo.img: ", 0), 0u) << message;
    EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
    EXPECT_GT(message.size(), std::string("damaged photo.img: ").size() + 8) << message;
}

// The HEIF and AVIF cuts end inside the item data: libheif's reason for them ends in a line break.
INSTANTIATE_TEST_SUITE_P(Cuts, DamagedFile,
                         ::testing::Values(DamagedCase{"heic/sunset_q50.heic", 1000}, DamagedCase{"heic/sunset_q50.heic", 3000},
                                           DamagedCase{"heic/sunset_q50.heic", 100}, DamagedCase{"heic/sunset_q50.avif", 1000},
                                           DamagedCase{"photos/chelsea.png", 2000}, DamagedCase{"photos/sunset.jpg", 3000},
                                           DamagedCase{"webp/yellow_rose.lossy-with-alpha.webp", 600}));

}  // namespace
}  // namespace tinta::codecs::testing
