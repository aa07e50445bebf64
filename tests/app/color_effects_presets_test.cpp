// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/renderer/kernels.h"
#include "engine/scene/library.h"
#include "platform/desktop/codecs/decode.h"
#include "tests/fixtures.h"

// The 74 presets on real photos, through the scalar reference kernels: every thumbnail has a
// preset, no two look alike, and none wrecks a photo.
namespace tinta::app {
namespace {

// Measures what each colour preset does to real photos instead of comparing images with stored
// ones. The fixture loads the asset library and yields the preset ids in table order, and one test
// checks the filter lists alone. The parameterised test shrinks a photo, runs each preset on a
// copy, and judges the copies by mean difference, clipped share and mean luma, first against the
// photo and then against each other. The kernels write in place, so each look needs a buffer of
// its own.
std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

using Image = std::shared_ptr<PixelBuffer>;

// The view points into the buffer's own memory: a kernel given it changes the buffer, which must
// outlive the view.
SurfaceView viewOf(PixelBuffer& p) { return {p.data(), p.width(), p.height(), p.stride()}; }

// The photo halved until it is at most `maxWidth` wide: thumbnail-like and quick to filter.
Image smallPhoto(const std::string& path, int maxWidth) {
    auto decoded = codecs::decodeImageFile(path);
    EXPECT_TRUE(decoded.ok()) << path;
    // EXPECT does not stop the function, so a failed decode leaves here, before its value is read.
    // The caller asserts on the null.
    if (!decoded.ok()) return nullptr;
    const PixelBuffer& src = *decoded.value();
    // The decoded photo is const here, so the work starts on a copy. Rows are copied one at a time
    // because the stride may exceed the width.
    Image cur = PixelBuffer::create(src.width(), src.height());
    for (int y = 0; y < src.height(); ++y) std::copy(src.row(y), src.row(y) + src.width(), cur->row(y));
    while (cur->width() > maxWidth) {
        // Halves round up, so an odd size keeps its last column or row: with a limit of 360, a
        // width of 1001 goes to 501 and then 251. A width of 1 stays 1, so maxWidth must be at
        // least 1 for the loop to end.
        Image half = PixelBuffer::create((cur->width() + 1) / 2, (cur->height() + 1) / 2);
        kernels::scalar::downsample2x(viewOf(*cur), viewOf(*half));
        cur = half;
    }
    return cur;
}

// Filters run in list order, each on the result of the one before, and the photo itself stays
// unchanged for the next preset.
Image applied(const PixelBuffer& photo, const FilterList& filters) {
    Image out = PixelBuffer::create(photo.width(), photo.height());
    for (int y = 0; y < photo.height(); ++y) std::copy(photo.row(y), photo.row(y) + photo.width(), out->row(y));
    for (const Filter& f : filters) {
        if (auto* m = std::get_if<ColorMatrixFilter>(&f)) kernels::scalar::colorMatrix(viewOf(*out), *m);
        if (auto* b = std::get_if<BlurFilter>(&f)) kernels::scalar::boxBlur(viewOf(*out), b->blurX, b->blurY, b->quality);
    }
    return out;
}

// Byte 0 is blue, 1 green and 2 red, as the weights in lumaOf show. For 0xFF102030, channel 1 is
// 0x20, or 32.
int channel(uint32_t p, int c) { return (p >> (8 * c)) & 255; }

// Mean absolute difference per channel, in 0..255 levels, away from the edges.
double meanDifference(const PixelBuffer& a, const PixelBuffer& b) {
    // Both buffers must have the same size, since the bounds come from the first one. Each side
    // must exceed 8 pixels, or nothing is counted and the division has no meaning.
    const int e = 4;
    double sum = 0;
    long n = 0;
    for (int y = e; y < a.height() - e; ++y)
        for (int x = e; x < a.width() - e; ++x) {
            for (int c = 0; c < 3; ++c) sum += std::abs(channel(a.pixel(x, y), c) - channel(b.pixel(x, y), c));
            n += 3;
        }
    return sum / n;
}

// The weights add up to 1, so the result stays in 0..255. Pure green gives about 149.7.
double lumaOf(uint32_t v) { return 0.299 * channel(v, 2) + 0.587 * channel(v, 1) + 0.114 * channel(v, 0); }

// Share of pixels with detail in the photo that the look burns to white or crushes to black
// in all three channels (shadows that were black already do not count).
double newlyClippedShare(const PixelBuffer& look, const PixelBuffer& photo) {
    long clipped = 0;
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x) {
            uint32_t v = look.pixel(x, y);
            bool white = true, black = true;
            for (int c = 0; c < 3; ++c) {
                // All three channels must be at the limit, give or take one level: pure red (255,
                // 0, 0) is neither white nor black.
                white &= channel(v, c) >= 254;
                black &= channel(v, c) <= 1;
            }
            const double before = lumaOf(photo.pixel(x, y));
            // A pixel of luma 240 that turns white is not counted, while one of luma 200 is.
            clipped += (white && before < 235) || (black && before > 16);
        }
    return double(clipped) / (double(look.width()) * look.height());
}

double meanLuma(const PixelBuffer& p) {
    double sum = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            sum += lumaOf(p.pixel(x, y));
        }
    return sum / (double(p.width()) * p.height());
}

// The library is static and shared by the tests of a suite, because loading the assets is needed
// only once. A derived suite inherits these hooks and loads its own.
class ColorEffectPresets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library = new SceneLibrary;
        Result<bool> r = library->loadAssets(envOr("TINTA_ASSETS", "assets"));
        ASSERT_TRUE(r.ok()) << r.error().message;
    }
    static void TearDownTestSuite() {
        delete library;
        library = nullptr;
    }
    // The presets in strip order, as the generated thumbnail table gives them.
    static std::vector<std::string> presetIds() {
        std::vector<std::string> ids;
        const Table* t = library->table("colorEffectThumbnails");
        EXPECT_NE(t, nullptr);
        if (!t) return ids;
        int col = t->column("preset");
        EXPECT_GE(col, 0);
        // A missing column has only been reported by the EXPECT above, so the loop checks the
        // index again before reading with it.
        for (size_t r = 0; col >= 0 && r < t->size(); ++r) ids.push_back(t->text(r, col));
        return ids;
    }
    static const FilterList& preset(const std::string& id) {
        const FilterList* f = library->preset(id);
        EXPECT_NE(f, nullptr) << id;
        // The function returns a reference, so the fallback for an unknown id must outlive the
        // call. The test can then go on to the next id.
        static const FilterList none;
        return f ? *f : none;
    }
    static SceneLibrary* library;
};
SceneLibrary* ColorEffectPresets::library = nullptr;

TEST_F(ColorEffectPresets, EveryThumbnailHasItsPresetOfMatricesAndBlurs) {
    int blurs = 0;
    const std::vector<std::string> ids = presetIds();
    EXPECT_EQ(ids.size(), 74u);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        const FilterList& f = preset(id);
        EXPECT_FALSE(f.empty());
        EXPECT_LE(f.size(), 3u);
        for (const Filter& one : f) {
            if (auto* m = std::get_if<ColorMatrixFilter>(&one)) {
                // Alpha stays as it is: a preset never makes the photo see-through.
                EXPECT_EQ((std::array<double, 5>{m->m[15], m->m[16], m->m[17], m->m[18], m->m[19]}),
                          (std::array<double, 5>{0, 0, 0, 1, 0}));
                EXPECT_FALSE(m->isIdentity());
            }
            if (auto* b = std::get_if<BlurFilter>(&one)) {
                ++blurs;
                // A whole-photo blur: gentle, or the thumbnail turns to mush.
                EXPECT_LE(b->blurX, 3);
                EXPECT_LE(b->blurY, 3);
                EXPECT_LE(b->quality, 2);
            }
        }
    }
    // This counts blur filters over all presets together, so a preset with two blurs counts twice.
    EXPECT_LE(blurs, 4) << "blur presets stay few";
}

struct Photo {
    const char* path;
};

// The base is a plain test fixture, so the parameter comes in through WithParamInterface.
class PresetsOnAPhoto : public ColorEffectPresets, public ::testing::WithParamInterface<Photo> {};

TEST_P(PresetsOnAPhoto, NoTwoLookAlikeAndNoneWrecksThePhoto) {
    Image photo = smallPhoto(testing::fixture(GetParam().path), 360);
    ASSERT_NE(photo, nullptr);
    const double baseLuma = meanLuma(*photo);

    const std::vector<std::string> ids = presetIds();
    // Every look is kept, in the order of the ids, because the pair loop below needs them all at
    // once.
    std::vector<Image> looks;
    for (const std::string& id : ids) {
        looks.push_back(applied(*photo, preset(id)));
        const PixelBuffer& look = *looks.back();
        EXPECT_GE(meanDifference(look, *photo), 4.0) << id << " barely changes the photo";
        EXPECT_LE(newlyClippedShare(look, *photo), 0.03) << id << " burns or crushes large areas";
        const double luma = meanLuma(look);
        EXPECT_GT(luma, baseLuma * 0.7) << id << " darkens the photo too far";
        // With a photo of mean luma 100, a look must lie between 70 and 145. The added 10 gives
        // dark photos room: 20 may rise to 37, not just 27.
        EXPECT_LT(luma, baseLuma * 1.35 + 10) << id << " washes the photo out";
    }
    std::vector<std::pair<double, std::string>> pairs;
    // Taking j below i visits each pair once: 74 presets make 2701 pairs.
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const double d = meanDifference(*looks[i], *looks[j]);
            pairs.emplace_back(d, ids[j] + " and " + ids[i]);
            EXPECT_GE(d, 4.0) << pairs.back().second << " look alike";
        }
    std::sort(pairs.begin(), pairs.end());
    std::printf("closest on %s:", GetParam().path);
    // The sort put the smallest differences first. Reading six entries needs at least four
    // presets, which make exactly six pairs.
    for (size_t k = 0; k < 6; ++k) std::printf("  %s %.2f", pairs[k].second.c_str(), pairs[k].first);
    std::printf("\n");
}

INSTANTIATE_TEST_SUITE_P(Photos, PresetsOnAPhoto,
                         ::testing::Values(Photo{"photos/IMG_1054.JPG"}, Photo{"photos/after-the-rain.jpg"},
                                           Photo{"photos/Wine_by_Jakkub_Mede.jpg"}),
                         [](const auto& info) {
                             // GoogleTest wants letters, digits and underscores in these names, so
                             // "photos/after-the-rain.jpg" becomes "after_the_rain". The names
                             // must also differ from each other.
                             std::string s = info.param.path;
                             s = s.substr(s.find('/') + 1);
                             s = s.substr(0, s.find('.'));
                             std::replace(s.begin(), s.end(), '-', '_');
                             return s;
                         });

}  // namespace
}  // namespace tinta::app
