// SPDX-License-Identifier: GPL-3.0-or-later
// A picked photo's date taken and camera, and the EXIF block of a saved image: what it holds,
// what it never carries over (location, serial numbers, maker notes), and that it goes into the
// JPEG without changing the picture.
#include <libexif/exif-data.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/desktop/codecs/encode.h"
#include "platform/desktop/codecs/jpeg_markers.h"
#include "platform/desktop/codecs/photo_metadata.h"
#include "tests/platform/codecs/codec_test_support.h"
#include "tests/platform/exif_readback.h"

namespace tinta::codecs::testing {
namespace {

using tinta::testing::ExifReadBack;
using tinta::testing::testData;

// Local time is UTC for every test here, so a fixed instant has one text.
class InUtc : public ::testing::Environment {
public:
    void SetUp() override {
        // The 1 replaces a TZ that is already set, and tzset makes the C library take up the new
        // value. GoogleTest runs this before the first test, so it holds for every test in the
        // same program.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};
// The variable exists to make the call run during static initialisation, ahead of RUN_ALL_TESTS.
// GoogleTest owns the environment and deletes it, so nothing here may.
const auto* const kUtc = ::testing::AddGlobalTestEnvironment(new InUtc);

constexpr std::time_t kSaveTime = 1'800'000'000;  // 2027-01-15 08:00:00 UTC
// The same instant as kSaveTime in EXIF's form, with colons in the date as well. The two change
// together, and they agree only while local time is UTC.
const std::string kSaveTimeText = "2027:01:15 08:00:00";

// An empty string stands for a field the photo does not have.
device::PhotoInfo info(std::string date, std::string make, std::string model) {
    return {std::move(date), std::move(make), std::move(model)};
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    // A file that cannot be read is recorded as a failure and then treated as empty, so the
    // remaining files of a table are still tried.
    auto bytes = readImageFile(path);
    EXPECT_TRUE(bytes.ok()) << path;
    return bytes.ok() ? bytes.value() : std::vector<uint8_t>{};
}

TEST(PhotoInfo, ReadsDateTakenAndCameraOfEveryKindOfFile) {
    struct Case {
        std::string path;
        device::PhotoInfo expected;
    };
    // An expected {} means three empty fields. readPhotoInfo has no error to return, so a file
    // without EXIF, a cut JPEG, text named .jpg and an empty file must all end in the same empty
    // result.
    const Case cases[] = {
        {testData("camera_gps.jpg"), info("2021:07:04 18:30:05", "Fixture Optics", "FX-100 GPS")},
        // Padded with spaces by the camera: the names come without them.
        {fixture("photos/IMG_1054.JPG"), info("2020:09:12 11:49:38", "Canon", "Canon PowerShot SX530 HS")},
        {fixture("photos/after-the-rain.jpg"), info("2014:11:18 17:43:55", "PENTAX", "PENTAX K-7")},
        {fixture("exif/bug725582-testrotate.jpg"), info("2013:06:23 16:49:15", "Panasonic", "DMC-GF1")},
        {fixture("exif/exif8_portrait_made.jpg"), {}},  // an orientation and nothing else
        {fixture("photos/sunset.jpg"), {}},
        {fixture("photos/chelsea.png"), {}},
        {fixture("webp/yellow_rose.lossy.webp"), {}},
        {fixture("heic/sunset_q50.heic"), {}},
        {fixture("corrupt/sunset_trunc_after_headers.jpg"), {}},
        {fixture("corrupt/text_renamed.jpg"), {}},
        {fixture("corrupt/empty.jpg"), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(readPhotoInfo(fileBytes(c.path)), c.expected) << c.path;
}

// A TIFF block (no "Exif" header) with the three fields as given, made with libexif.
std::vector<uint8_t> blockWith(const std::string& date, const std::string& make, const std::string& model,
                               bool bigEndian = false) {
    ExifData* data = exif_data_new();
    // Decides how the numbers in the block are stored when it is saved; the texts are the same
    // bytes either way.
    exif_data_set_byte_order(data, bigEndian ? EXIF_BYTE_ORDER_MOTOROLA : EXIF_BYTE_ORDER_INTEL);
    auto put = [&](ExifIfd ifd, ExifTag tag, const std::string& text) {
        // An empty text leaves the entry out altogether instead of writing an empty value.
        if (text.empty()) return;
        ExifEntry* e = exif_entry_new();
        exif_content_add_entry(data->ifd[ifd], e);
        e->tag = tag;
        e->format = EXIF_FORMAT_ASCII;
        // An EXIF text counts its closing zero, so "Maker" has 6 components, and at one byte each
        // the size is the same number.
        e->components = e->size = unsigned(text.size() + 1);
        // libexif releases this memory together with the entry, by default through free, so it has
        // to come from the C allocator and not from new. calloc also supplies the closing zero
        // that the memcpy leaves untouched.
        e->data = static_cast<unsigned char*>(std::calloc(1, text.size() + 1));
        std::memcpy(e->data, text.data(), text.size());
        // The IFD took its own reference when the entry was added; this gives up ours, and the
        // entry then lives as long as `data`.
        exif_entry_unref(e);
    };
    put(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, date);
    put(EXIF_IFD_0, EXIF_TAG_MAKE, make);
    put(EXIF_IFD_0, EXIF_TAG_MODEL, model);
    unsigned char* bytes = nullptr;
    unsigned size = 0;
    exif_data_save_data(data, &bytes, &size);
    std::vector<uint8_t> out(bytes + 6, bytes + size);  // without "Exif\0\0", as PNG and WebP hold it
    // The saved block is memory handed to the caller, separate from `data`, so it is freed by
    // itself once copied.
    std::free(bytes);
    exif_data_unref(data);
    return out;
}

TEST(PhotoInfo, KeepsOnlyValuesThatAreWhatTheySayTheyAre) {
    struct Case {
        const char* label;
        std::string date, make, model;
        device::PhotoInfo expected;
    };
    const std::string longName(65, 'x');
    // Each field is judged alone: a refused date or name comes out empty and its neighbours stay.
    // The 65-character name is dropped whole, not shortened. The literal "Mo\x7f" "del" is in two
    // pieces because a hex escape takes every hex digit after it, and would swallow the d and e.
    const Case cases[] = {
        {"plain", "2019:03:02 01:02:03", "Maker", "Model 7", info("2019:03:02 01:02:03", "Maker", "Model 7")},
        {"unknown date written as zeros", "0000:00:00 00:00:00", "Maker", "", info("", "Maker", "")},
        {"unknown date written as blanks", "    :  :     :  :  ", "", "M", info("", "", "M")},
        {"no such month", "2019:13:02 01:02:03", "", "", {}},
        {"not EXIF's form", "2019-03-02T01:02:03", "", "", {}},
        {"control bytes dropped", "", "Ma\x01ker\t", "Mo\x7f" "del", info("", "Maker", "Model")},
        {"a name that long is not one", "", longName, "ok", info("", "", "ok")},
        {"only blanks", "", "    ", "   ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(photoInfoFromExif(blockWith(c.date, c.make, c.model)), c.expected) << c.label;
        // The same fields again with the numbers in the other byte order. A reader that assumed
        // one order would misread the tags, counts and offsets here.
        EXPECT_EQ(photoInfoFromExif(blockWith(c.date, c.make, c.model, true)), c.expected) << c.label << ", big-endian";
    }
}

// PNG's eXIf and WebP's EXIF chunk hold the bare TIFF block; both are found and read.
TEST(PhotoInfo, ReadsPngAndWebpBlocks) {
    const std::vector<uint8_t> block = blockWith("2018:05:06 07:08:09", "Maker", "Model");
    const device::PhotoInfo expected = info("2018:05:06 07:08:09", "Maker", "Model");
    // Four opaque pixels of 4 bytes, two to a row: red, green, blue and dark grey. What they show
    // is unimportant; they give each file a valid image to carry the block.
    const uint8_t rgba[4 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};

    spng_ctx* enc = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(enc, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{2, 2, 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 0, 0, 0};
    spng_set_ihdr(enc, &ihdr);
    // The cast is there because spng_exif has a non-const pointer. The chunk is set before
    // encoding starts, as it is written ahead of the image data.
    spng_exif chunk{block.size(), reinterpret_cast<char*>(const_cast<uint8_t*>(block.data()))};
    ASSERT_EQ(spng_set_exif(enc, &chunk), 0);
    // FINALIZE adds the closing IEND chunk, without which the PNG would be incomplete.
    ASSERT_EQ(spng_encode_image(enc, rgba, sizeof rgba, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    EXPECT_EQ(readPhotoInfo(takePng(enc)), expected) << "png";

    uint8_t* lossless = nullptr;
    // 8 is the row stride, two pixels of 4 bytes. The function reports failure by returning 0.
    const size_t size = WebPEncodeLosslessRGBA(rgba, 2, 2, 8, &lossless);
    ASSERT_GT(size, 0u);
    WebPMux* mux = WebPMuxNew();
    WebPData image{lossless, size}, exif{block.data(), block.size()}, assembled{};
    // The last argument 1 makes the mux copy the data, here and for the EXIF chunk, so it does not
    // depend on the caller's buffers.
    ASSERT_EQ(WebPMuxSetImage(mux, &image, 1), WEBP_MUX_OK);
    ASSERT_EQ(WebPMuxSetChunk(mux, "EXIF", &exif, 1), WEBP_MUX_OK);
    ASSERT_EQ(WebPMuxAssemble(mux, &assembled), WEBP_MUX_OK);
    const std::vector<uint8_t> webp(assembled.bytes, assembled.bytes + assembled.size);
    // `assembled` and `lossless` are separate allocations of libwebp, each with its own release
    // call. `webp` already has its copy, so the order of these three does not affect the check
    // below.
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    WebPFree(lossless);
    EXPECT_EQ(readPhotoInfo(webp), expected) << "webp";
}

// A small opaque picture.
std::shared_ptr<PixelBuffer> picture(int width, int height) {
    // Red grows with x and green with y, wrapping at 256: pixel (40, 3) has red 280 % 256 = 24 and
    // green 33. Full alpha suits JPEG, which cannot store transparency.
    return makeImage(width, height, [](int x, int y) { return argb(255, 7 * x % 256, 11 * y % 256, 90); });
}

// What a saved image's block may hold: nothing else is ever written.
const std::set<std::pair<int, int>> kAllowed = {
    {EXIF_IFD_0, EXIF_TAG_ORIENTATION},          {EXIF_IFD_0, EXIF_TAG_X_RESOLUTION},
    {EXIF_IFD_0, EXIF_TAG_Y_RESOLUTION},         {EXIF_IFD_0, EXIF_TAG_RESOLUTION_UNIT},
    {EXIF_IFD_0, EXIF_TAG_YCBCR_POSITIONING},    {EXIF_IFD_0, EXIF_TAG_SOFTWARE},
    {EXIF_IFD_0, EXIF_TAG_DATE_TIME},            {EXIF_IFD_0, EXIF_TAG_MAKE},
    {EXIF_IFD_0, EXIF_TAG_MODEL},                {EXIF_IFD_EXIF, EXIF_TAG_EXIF_VERSION},
    {EXIF_IFD_EXIF, EXIF_TAG_COMPONENTS_CONFIGURATION}, {EXIF_IFD_EXIF, EXIF_TAG_FLASH_PIX_VERSION},
    {EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE},       {EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION},
    {EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION}, {EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL},
};

TEST(SavedExif, SaysWhatMadeItWhenAndFromWhichPhoto) {
    struct Case {
        const char* label;
        // No value means the image does not come from a single photo; a PhotoInfo with empty
        // fields means it does, but that the photo told nothing. Neither may leave a date taken or
        // a camera in the result.
        std::optional<device::PhotoInfo> source;
        // What must be read back. std::nullopt is not equal to an empty string, so a tag written
        // with no text would fail.
        std::optional<std::string> date, make, model;
    };
    const Case cases[] = {
        {"one photo changed", info("2021:07:04 18:30:05", "Maker", "Model"), "2021:07:04 18:30:05", "Maker", "Model"},
        {"a photo with only a camera", info("", "Maker", ""), std::nullopt, "Maker", std::nullopt},
        {"a photo without EXIF", device::PhotoInfo{}, std::nullopt, std::nullopt, std::nullopt},
        {"not one photo", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"a source's bad date is not passed on", info("yesterday", "", ""), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Neither 33 nor 21 is a multiple of the 8-pixel JPEG block, so the size tags below must
        // hold the picture's own size and not a padded one.
        auto saved = encodeSavedJpeg(*picture(33, 21), {kSaveTime, 0, 0, c.source});
        ASSERT_TRUE(saved.ok()) << c.label << ": " << saved.error().message;
        ExifReadBack exif(saved.value());
        EXPECT_EQ(exif.text(EXIF_IFD_0, EXIF_TAG_SOFTWARE), "Tinta") << c.label;
        EXPECT_EQ(exif.text(EXIF_IFD_0, EXIF_TAG_DATE_TIME), kSaveTimeText) << c.label;
        // 1 means the rows and columns are stored the way they are shown, so a viewer does not
        // turn the picture.
        EXPECT_EQ(exif.number(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1u) << c.label;
        EXPECT_EQ(exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), 33u) << c.label;
        EXPECT_EQ(exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 21u) << c.label;
        EXPECT_TRUE(exif.has(EXIF_IFD_0, EXIF_TAG_X_RESOLUTION)) << c.label << ": the standard's required entries";
        EXPECT_TRUE(exif.has(EXIF_IFD_EXIF, EXIF_TAG_EXIF_VERSION)) << c.label;
        EXPECT_EQ(exif.text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), c.date) << c.label;
        EXPECT_EQ(exif.text(EXIF_IFD_0, EXIF_TAG_MAKE), c.make) << c.label;
        EXPECT_EQ(exif.text(EXIF_IFD_0, EXIF_TAG_MODEL), c.model) << c.label;
        // Goes through every tag present, not a list of unwanted ones. A newly written tag
        // therefore fails until it is added to kAllowed on purpose.
        for (const auto& tag : exif.tags())
            EXPECT_TRUE(kAllowed.count(tag)) << c.label << ": IFD " << tag.first << " tag 0x" << std::hex << tag.second;
    }
}

// Saved from real camera files and from one that carries a location, a serial number, an
// owner and a maker note: the date taken and camera go along, nothing else does.
TEST(SavedExif, NeverCarriesLocationSerialNumbersOrMakerNotes) {
    const std::string sources[] = {testData("camera_gps.jpg"), fixture("photos/IMG_1054.JPG"),
                                   fixture("photos/after-the-rain.jpg")};
    for (const std::string& path : sources) {
        std::vector<uint8_t> original = fileBytes(path);
        ExifReadBack before(original);
        // A source with neither a maker note nor a location would let the checks below pass
        // without proving anything.
        ASSERT_TRUE(before.has(EXIF_IFD_EXIF, EXIF_TAG_MAKER_NOTE) || before.count(EXIF_IFD_GPS) > 0)
            << path << ": the source has something that must not leak";
        auto decoded = decodeImage(original, path);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        const device::PhotoInfo from = readPhotoInfo(original);
        // The encoder receives the pixels and the three fields of `from`, not the original file's
        // bytes.
        auto saved = encodeSavedJpeg(*decoded.value(), {kSaveTime, 0, 0, from});
        ASSERT_TRUE(saved.ok()) << saved.error().message;

        ExifReadBack after(saved.value());
        // These compare with plain strings, which works because each of the three sources has a
        // date, a make and a model, as the table in ReadsDateTakenAndCameraOfEveryKindOfFile
        // lists.
        EXPECT_EQ(after.text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), from.dateTimeOriginal) << path;
        EXPECT_EQ(after.text(EXIF_IFD_0, EXIF_TAG_MAKE), from.make) << path;
        EXPECT_EQ(after.text(EXIF_IFD_0, EXIF_TAG_MODEL), from.model) << path;
        EXPECT_EQ(after.count(EXIF_IFD_GPS), 0u) << path;
        EXPECT_EQ(after.count(EXIF_IFD_1), 0u) << path << ": no thumbnail of the original";
        EXPECT_EQ(after.count(EXIF_IFD_INTEROPERABILITY), 0u) << path;
        for (ExifTag tag : {EXIF_TAG_MAKER_NOTE, EXIF_TAG_BODY_SERIAL_NUMBER, EXIF_TAG_IMAGE_UNIQUE_ID,
                            EXIF_TAG_CAMERA_OWNER_NAME, EXIF_TAG_LENS_SERIAL_NUMBER})
            EXPECT_FALSE(after.has(EXIF_IFD_EXIF, tag)) << path << ": tag 0x" << std::hex << tag;
        EXPECT_FALSE(after.has(EXIF_IFD_0, EXIF_TAG_ARTIST)) << path;
        // Nor anywhere else in the file, in whatever form.
        const std::string bytes(saved.value().begin(), saved.value().end());
        // Searching the raw bytes also covers segments outside the EXIF block, which the tag
        // lookups above do not see. The string was built from a range, so zero bytes do not end it
        // early.
        for (const char* secret : {"LEAK", "Jane Fixture", "FixtureCam"})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << path << ": " << secret;
    }
}

TEST(SavedExif, GoesInWithoutChangingThePicture) {
    auto image = picture(64, 40);
    // The quality has to match the one encodeSavedJpeg uses, or the two pictures would differ and
    // the exact comparison at the end would fail.
    auto plain = encodeJpeg(*image, 95);
    auto saved = encodeSavedJpeg(*image, {kSaveTime, 0, 0, std::nullopt});
    ASSERT_TRUE(plain.ok() && saved.ok());
    // JFIF's APP0 stays first; the EXIF block follows it.
    ASSERT_GE(saved.value().size(), 24u);
    EXPECT_EQ(saved.value()[2], 0xFF);
    EXPECT_EQ(saved.value()[3], 0xE0);
    // A segment's big-endian length counts its own two bytes but not the marker, so adding it to
    // 4, where it is stored, gives the next marker. The usual length of 16 puts APP1 at byte 20.
    const size_t app1 = 4 + (size_t(saved.value()[4]) << 8 | saved.value()[5]);
    EXPECT_EQ(saved.value()[app1], 0xFF);
    EXPECT_EQ(saved.value()[app1 + 1], 0xE1);
    EXPECT_FALSE(detail::scanJpegMarkers(saved.value()).exif.empty());
    auto a = decodeImage(plain.value(), "plain.jpg");
    auto b = decodeImage(saved.value(), "saved.jpg");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(rmse(*a.value(), *b.value()), 0.0);
}

TEST(SavedExif, InsertingRefusesWhatIsNotAJpegOrDoesNotFit) {
    auto jpeg = encodeJpeg(*picture(8, 8), 95);
    ASSERT_TRUE(jpeg.ok());
    // The smallest block with a proper shape: the 6-byte Exif header, a little-endian TIFF header
    // whose first directory is at offset 8, and that directory with a count of 0 entries. 16 bytes
    // in all.
    const std::vector<uint8_t> small = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    struct Case {
        const char* label;
        std::vector<uint8_t> jpeg, exif;
        bool ok;
    };
    // A segment's length is a 16-bit number that includes its own two bytes, so at most 65533
    // bytes fit and 70000 must be refused, not cut. An empty input counts as not being a JPEG.
    const Case cases[] = {
        {"a JPEG and a block", jpeg.value(), small, true},
        {"PNG bytes", fileBytes(fixture("photos/chelsea.png")), small, false},
        {"nothing", {}, small, false},
        {"a block larger than a segment holds", jpeg.value(), std::vector<uint8_t>(70'000, 0), false},
    };
    for (const Case& c : cases) {
        auto out = insertExif(c.jpeg, c.exif);
        EXPECT_EQ(out.ok(), c.ok) << c.label;
        if (out.ok()) {
            // The 4 extra bytes are the segment's marker and its length. With the 16-byte block
            // the file grows by 20, which also shows that insertExif adds no Exif header itself:
            // the block has to bring it.
            EXPECT_EQ(out.value().size(), c.jpeg.size() + c.exif.size() + 4) << c.label;
        }
    }
}

}  // namespace
}  // namespace tinta::codecs::testing
