// SPDX-License-Identifier: GPL-3.0-or-later
// What the metadata adds to a load and a save: reading a camera photo's date taken and camera
// (done on every load, beside the decode), and a 1024x1024 save with its EXIF block, as the
// gallery writes it. Targets: the read well under a millisecond; the save under 15 ms, as a
// plain encode.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

#include "platform/desktop/codecs/decode.h"
#include "platform/desktop/codecs/photo_metadata.h"
#include "tests/fixtures.h"

namespace {

using tinta::testing::fixture;

void BM_ReadPhotoInfo(benchmark::State& state) {
    // A camera's file: EXIF with a maker note and a thumbnail, before 1.5 MB of picture.
    auto bytes = tinta::codecs::readImageFile(fixture("photos/IMG_1054.JPG"));
    if (!bytes) {
        state.SkipWithError(bytes.error().message.c_str());
        return;
    }
    for (auto _ : state) {
        auto info = tinta::codecs::readPhotoInfo(bytes.value());
        benchmark::DoNotOptimize(info.model.data());
    }
}

void BM_SaveWithExif1024(benchmark::State& state) {
    auto photo = tinta::codecs::decodeImageFile(fixture("photos/sunset.jpg"));
    if (!photo) {
        state.SkipWithError(photo.error().message.c_str());
        return;
    }
    const tinta::device::PhotoInfo source{"2020:09:12 11:49:38", "Canon", "Canon PowerShot SX530 HS"};
    for (auto _ : state) {
        auto jpeg = tinta::codecs::encodeSavedJpeg(*photo.value(), {std::time(nullptr), 0, 0, source});
        benchmark::DoNotOptimize(jpeg.value().data());
    }
}

}  // namespace

BENCHMARK(BM_ReadPhotoInfo)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SaveWithExif1024)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
