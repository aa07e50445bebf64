// SPDX-License-Identifier: GPL-3.0-or-later
// Every file of the fixture folder: the size it decodes to, or the error it gives.
#include <libheif/heif.h>

#include <cctype>
#include <filesystem>
#include <set>

#include "tests/platform/codecs/codec_test_support.h"
#include "tests/platform/codecs/fixture_table.h"

namespace tinta::codecs::testing {
namespace {

// Looks at the libheif present at run time, since builds differ in the codecs they carry. Plugins
// load in heif_init, so the question is asked before heif_deinit and the answer kept in a local.
bool avifDecoderPresent() {
    heif_init(nullptr);
    bool present = heif_have_decoder_for_format(heif_compression_AV1);
    heif_deinit();
    return present;
}

class FixtureDecode : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureDecode, GivesItsSizeOrItsError) {
    FixtureCase c = GetParam();
    std::string name = std::filesystem::path(c.path).filename().string();
    // The whole expectation is replaced, sizes included: without an AV1 decoder even a row that
    // expects another error must fail with this text.
    if (name.ends_with(".avif") && !avifDecoderPresent()) c = {c.path, 0, 0, "no AVIF decoder"};

    auto decoded = decodeImageFile(fixture(c.path));
    // A null error marks a file that must decode; only then do width and height count.
    if (c.error) {
        ASSERT_FALSE(decoded.ok()) << c.path << " decoded as " << decoded.value()->width() << "x" << decoded.value()->height();
        const std::string& message = decoded.error().message;
        // The message starts with the bare file name, without its folder: "chelsea_png_named.jpg:
        // " for corrupt/chelsea_png_named.jpg.
        EXPECT_TRUE(message.starts_with(name + ": ")) << message;
        EXPECT_NE(message.find(c.error), std::string::npos) << message;
    } else {
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(decoded.value()->width(), c.width) << c.path;
        EXPECT_EQ(decoded.value()->height(), c.height) << c.path;
    }
}

INSTANTIATE_TEST_SUITE_P(AllFixtures, FixtureDecode, ::testing::ValuesIn(fixtureTable()),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                             std::string id;
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must be unique: photos/chelsea.png becomes
                             // photos_chelsea_png, so two paths differing only in punctuation
                             // would clash. The cast keeps negative char values out of isalnum,
                             // where they are undefined.
                             for (char ch : std::string(info.param.path)) id += std::isalnum((unsigned char)ch) ? ch : '_';
                             return id;
                         });

// A fixture added to the folder without an expectation here would go untested.
TEST(FixtureFolder, EveryImageFileHasAnExpectation) {
    std::set<std::string> listed;
    for (const FixtureCase& c : fixtureTable()) listed.insert(c.path);
    std::filesystem::path root = fixture("");
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md" || entry.path().extension() == ".icc") continue;
        // generic_string writes forward slashes on every platform, so the lookup does not depend
        // on the system's separator.
        std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
        EXPECT_TRUE(listed.count(relative)) << relative << " has no expected outcome";
    }
}

// The same bytes decode the same whatever the file is called: only the content counts.
TEST(FixtureFolder, PngBehindAJpegNameEqualsTheOriginal) {
    auto original = load("photos/chelsea.png");
    auto renamed = load("corrupt/chelsea_png_named.jpg");
    ASSERT_TRUE(original && renamed);
    EXPECT_EQ(rmse(*original, *renamed), 0.0);
}

}  // namespace
}  // namespace tinta::codecs::testing
