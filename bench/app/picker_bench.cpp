// The gallery picker on a folder of 500 photos of 12 MP: time from opening it to the first
// screen of thumbnails shown (scan, scaled JPEG decodes on the workers, delivery on the app
// thread), as a user sees it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/codecs/encode.h"
#include "platform/desktop/gallery_folder.h"
#include "platform/desktop/overlay.h"
#include "platform/desktop/thumbnail.h"
#include "tests/fixtures.h"

namespace fs = std::filesystem;
using namespace tinta;
using namespace tinta::desktop;

namespace {

std::string env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// A folder of `count` 4000 x 3000 JPEGs (hard links of one file, each with its own time).
struct Gallery {
    fs::path dir;
    explicit Gallery(int count) {
        std::string t = (fs::temp_directory_path() / "tinta-picker-bench-XXXXXX").string();
        dir = ::mkdtemp(t.data());
        auto src = codecs::decodeImageFile(tinta::testing::fixture("photos/after-the-rain.jpg"));
        if (!src) throw std::runtime_error(src.error().message);
        const PixelBuffer& s = *src.value();
        auto big = PixelBuffer::create(4000, 3000);
        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 4000; ++x) big->row(y)[x] = s.pixel(x * s.width() / 4000, y * s.height() / 3000);
        auto jpeg = codecs::encodeJpeg(*big, 92);
        auto first = writeNewFile(dir, "photo", jpeg.value());
        auto now = fs::file_time_type::clock::now();
        for (int i = 1; i < count; ++i) {
            fs::path p = dir / ("photo_" + std::to_string(i) + ".jpg");
            fs::create_hard_link(first.value(), p);
        }
        // Hard links share one time; the scan's order does not matter to the measure.
        fs::last_write_time(first.value(), now);
    }
    ~Gallery() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_PickerFirstScreen(benchmark::State& state) {
    static Gallery gallery(500);
    AppQueue queue;
    WorkerPool pool;
    std::string assets = env("TINTA_ASSETS", TINTA_ASSET_DIR);
    DeviceOverlay overlay(assets, queue, pool, {gallery.dir, fs::path(assets) / "samples", assets});
    Picker& picker = overlay.picker();
    size_t shownCells = 0, photos = 0;
    for (auto _ : state) {
        picker.open(std::make_shared<RequestState>(), [](const device::PickResult&) {});
        for (;;) {
            if (queue.drain() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (picker.scanning() || picker.itemCount() == 0) continue;
            size_t onScreen = 0, shown = 0;
            for (size_t i = 0; i < picker.itemCount() && picker.cell(i)->visible(); ++i) {
                ++onScreen;
                shown += picker.thumbnailShown(i);
            }
            if (onScreen > 0 && shown == onScreen) {
                shownCells = shown;
                photos = picker.itemCount();
                break;
            }
        }
        state.PauseTiming();
        picker.close();
        // Thumbnails in flight for the rows below finish before the next round.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        queue.drain();
        state.ResumeTiming();
    }
    state.counters["photos"] = double(photos);
    state.counters["thumbnails_on_screen"] = double(shownCells);
    state.counters["workers"] = pool.size();
}
BENCHMARK(BM_PickerFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One thumbnail of a 12 MP JPEG on one core: the scaled decode, orientation and area average.
void BM_ThumbnailOf12MpJpeg(benchmark::State& state) {
    static Gallery gallery(1);
    std::string path = (gallery.dir / "photo.jpg").string();
    for (auto _ : state) benchmark::DoNotOptimize(makeThumbnail(path, Picker::kThumbPixels, 12));
}
BENCHMARK(BM_ThumbnailOf12MpJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
