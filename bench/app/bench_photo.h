// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 12 MP photo the app's benchmarks load: 4000x3000 with detail everywhere, so no codec or
// kernel takes a shortcut, made once per run.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/pixel_buffer.h"
#include "platform/desktop/codecs/encode.h"

namespace tinta::bench {

inline std::shared_ptr<PixelBuffer> makeDetailedPhoto() {
    const int w = 4000, h = 3000;
    auto px = PixelBuffer::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px->row(y)[x] = argb(255, (x * 7 + y) & 255, (x * y / 97) & 255, ((x ^ y) * 3) & 255);
    return px;
}

// The photo kept for the run, for benchmarks that draw it directly.
inline PixelBufferPtr detailedPhoto12MP() {
    static const PixelBufferPtr photo = makeDetailedPhoto();
    return photo;
}

// The photo written once as a JPEG for the picker; no pixels are kept, so memory figures see
// only what the app holds.
inline const std::string& detailedPhotoJpeg() {
    static const std::string path = [] {
        auto jpeg = codecs::encodeJpeg(*makeDetailedPhoto(), 90);
        std::string p = (std::filesystem::temp_directory_path() / ("tinta-bench-12mp-" + std::to_string(getpid()) + ".jpg")).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(jpeg->data()), jpeg->size());
        return p;
    }();
    return path;
}

}  // namespace tinta::bench
