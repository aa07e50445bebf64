// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/camera_photo.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tinta::tools {

namespace {

// Paints an artificial outdoor photo and encodes it as a JPEG. A coarse grid of slow noise is made
// first; each pixel then samples it to choose sky, building or ground, adds finer noise and sensor
// grain, and a blur over the finished image softens the result before encoding. The randomness
// comes from hashing integer coordinates with a seed, so there is no generator state and pixels
// could be computed in another order with the same result. The file-writing step runs painting and
// encoding in turn, and skips both when the file exists.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15, h *= 0x2c1b3c6du, h ^= h >> 12, h *= 0x297a2d39u, h ^= h >> 15;
    return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the result stays below 1: the largest
// hash gives 16777215/16777216.
float unit(uint32_t h) { return float(h >> 8) * (1.0f / 16777216.0f); }

// Smooth value noise at one period (in pixels), 0..1.
float valueNoise(float x, float y, float period, uint32_t seed) {
    const float fx = x / period, fy = y / period;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    float tx = fx - float(ix), ty = fy - float(iy);
    // The weight 3t² - 2t³ is flat at 0 and 1, so neighbouring cells meet without a visible
    // crease; t = 0.25 becomes about 0.156.
    tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
    const float a = unit(hash(uint32_t(ix), uint32_t(iy), seed)), b = unit(hash(uint32_t(ix + 1), uint32_t(iy), seed));
    const float c = unit(hash(uint32_t(ix), uint32_t(iy + 1), seed)), d = unit(hash(uint32_t(ix + 1), uint32_t(iy + 1), seed));
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// The large features of the scene, made on a coarse grid (one sample per 8x8 pixels) and
// sampled bilinearly: lighting, the horizon, where the buildings stand.
struct Coarse {
    static constexpr int kStep = 8;
    int w = 0, h = 0;
    std::vector<float> light, ground, buildings;
    // The two extra columns and rows let at() read the sample to the right and below for the last
    // pixel. A width of 4001 gives 502 columns; x = 4000 falls on column 500 and reads 501, the
    // last one.
    Coarse(int width, int height, float k, uint32_t seed) : w(width / kStep + 2), h(height / kStep + 2) {
        light.resize(size_t(w) * h), ground.resize(size_t(w) * h), buildings.resize(size_t(w) * h);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const float x = float(i * kStep), y = float(j * kStep);
                const size_t at = size_t(j) * w + i;
                // The weights add up to 1, which keeps the field within 0..1 as the thresholds in
                // makeCameraPhoto expect. Each layer has its own seed offset, so their patterns do
                // not line up.
                light[at] = 0.6f * valueNoise(x, y, 900 * k, seed) + 0.4f * valueNoise(x, y, 300 * k, seed + 1);
                ground[at] = 0.5f * valueNoise(x, y, 160 * k, seed + 2) + 0.3f * valueNoise(x, y, 60 * k, seed + 3) +
                             0.2f * valueNoise(x, y, 20 * k, seed + 4);
                // Blocky shapes: noise on a grid of wide cells, so edges run straight.
                const float cell = 220 * k;
                // Both coordinates are snapped to lattice points, so one value holds for a block
                // 220k wide and 660k tall. Neighbouring blocks blend only in at(), across one
                // 8-pixel step.
                buildings[at] = valueNoise(std::floor(x / cell) * cell, std::floor(y / (cell * 3)) * cell, cell, seed + 5);
            }
    }
    float at(const std::vector<float>& f, int x, int y) const {
        const float fx = float(x) / kStep, fy = float(y) / kStep;
        const int i = int(fx), j = int(fy);
        const float tx = fx - float(i), ty = fy - float(j);
        const float* r0 = &f[size_t(j) * w + i];
        const float* r1 = r0 + w;
        return (r0[0] + (r0[1] - r0[0]) * tx) + ((r1[0] + (r1[1] - r1[0]) * tx) - (r0[0] + (r0[1] - r0[0]) * tx)) * ty;
    }
};

// Clamping comes before the half is added for rounding, so the cast sees at most 255.5 and cannot
// wrap.
uint8_t clampByte(float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// The lens and the sensor's demosaicing spread each point over its neighbours: a [1 2 1]
// filter across and down, so that neither detail nor noise is sharper than a camera gives.
void spreadLikeALens(PixelBuffer& image) {
    const int w = image.width(), h = image.height();
    // Weighs B, G and R separately and sets alpha to 255. The added 2 rounds the division by 4:
    // 10, 20 and 31 give (10 + 40 + 31 + 2) >> 2 = 20.
    auto mix = [](uint32_t a, uint32_t b, uint32_t c) {
        uint32_t out = 0xff000000;
        for (int s = 0; s < 24; s += 8)
            out |= ((((a >> s) & 255) + 2 * ((b >> s) & 255) + ((c >> s) & 255) + 2) >> 2) << s;
        return out;
    };
    // The result goes to a separate row because each pixel still needs its left neighbour
    // unfiltered.
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        uint32_t* r = image.row(y);
        for (int x = 0; x < w; ++x) row[size_t(x)] = mix(r[std::max(0, x - 1)], r[x], r[std::min(w - 1, x + 1)]);
        std::copy(row.begin(), row.end(), r);
    }
    // Holds the row above as it was before the vertical pass; starting with row 0 itself repeats
    // the top edge.
    std::vector<uint32_t> above(image.row(0), image.row(0) + w), current(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        uint32_t* r = image.row(y);
        const uint32_t* below = image.row(std::min(h - 1, y + 1));
        std::copy(r, r + w, current.begin());
        // The row below has not yet had its vertical pass. On the last row `below` is `r` itself,
        // which works because below[x] is read before r[x] is written.
        for (int x = 0; x < w; ++x) r[x] = mix(above[size_t(x)], current[size_t(x)], below[x]);
        above.swap(current);
    }
}

}  // namespace

std::shared_ptr<PixelBuffer> makeCameraPhoto(int width, int height, uint32_t seed) {
    auto photo = PixelBuffer::create(width, height);
    if (!photo) return nullptr;
    // The scene's scale: 1 at 12 MP (4000 pixels wide), larger for larger sensors.
    const float k = float(std::sqrt(double(width) * height / 12e6));
    const Coarse coarse(width, height, k, seed);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = photo->row(y);
        const float v = float(y) / float(height);
        for (int x = 0; x < width; ++x) {
            const float light = 0.75f + 0.5f * coarse.at(coarse.light, x, y);
            // Sampled at row 0 for every y, so the horizon depends on x alone and lies between
            // 0.38 and 0.46 of the height.
            const float horizon = 0.42f + 0.08f * (coarse.at(coarse.ground, x, 0) - 0.5f);
            // Fine detail at two or three pixels at every sensor size (the lens resolves about that):
            // leaves, bricks, grain.
            const float fine = valueNoise(float(x), float(y), 2.5f, seed + 7) - 0.5f;
            const float mid = valueNoise(float(x), float(y), 9 * k, seed + 8) - 0.5f;
            float r, g, b;
            if (v < horizon) {  // sky: a gradient with soft clouds
                const float cloud = std::max(0.0f, coarse.at(coarse.light, x, y) - 0.45f) * 2.2f;
                r = 95 + 80 * v + 150 * cloud, g = 140 + 70 * v + 110 * cloud, b = 215 + 20 * v + 35 * cloud;
                r += 6 * mid + 8 * fine, g += 6 * mid + 8 * fine, b += 6 * mid + 8 * fine;
            } else if (coarse.at(coarse.buildings, x, y) > 0.62f && v < horizon + 0.35f) {
                // A building: flat walls, rows of windows with hard edges.
                const float cell = 38 * k;
                // With k = 1 the pattern repeats every 38 by 49.4 pixels, and the window takes
                // 20.9 by 26.6 of that.
                const bool window = std::fmod(float(x), cell) < cell * 0.55f && std::fmod(float(y), cell * 1.3f) < cell * 0.7f;
                const float tone = coarse.at(coarse.buildings, x, y);
                r = window ? 40 : 150 + 90 * tone, g = window ? 55 : 120 + 70 * tone, b = window ? 75 : 100 + 40 * tone;
                r += 60 * fine + 14 * mid, g += 60 * fine + 14 * mid, b += 60 * fine + 14 * mid;
            } else {  // ground: foliage and earth, textured at every scale
                const float gr = coarse.at(coarse.ground, x, y);
                r = 60 + 90 * gr, g = 85 + 110 * (1 - gr), b = 35 + 40 * gr;
                const float t = 150 * fine + 50 * mid;
                r += t, g += t * 1.1f, b += t * 0.7f;
            }
            // Sensor noise: luma and colour, about 4 levels once spread by the lens below.
            const uint32_t n = hash(uint32_t(x), uint32_t(y), seed + 9);
            // Two bytes of the hash added and centred give values mostly near zero, at the extreme
            // about ±32; the other two bytes make the red and blue shifts, up to about ±6. The
            // noise is added after the lighting factor, so shade does not reduce it.
            const float luma = (float(n & 255) + float((n >> 8) & 255) - 255.0f) * (16.0f / 128.0f);
            const float cr = (float((n >> 16) & 255) - 127.5f) * (6.0f / 128.0f);
            const float cb = (float((n >> 24) & 255) - 127.5f) * (6.0f / 128.0f);
            row[x] = argb(255, clampByte(r * light + luma + cr), clampByte(g * light + luma),
                          clampByte(b * light + luma + cb));
        }
    }
    spreadLikeALens(*photo);
    return photo;
}

Result<std::vector<uint8_t>> cameraJpeg(const PixelBuffer& photo, int quality, int orientation) {
    tjhandle tj = tjInitCompress();
    if (!tj) return Error{"the JPEG encoder cannot start"};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The stride counts pixels, hence the 4 for bytes. A 32-bit ARGB value lies in little-endian
    // memory as B, G, R, A.
    const int rc = tjCompress2(tj, reinterpret_cast<const unsigned char*>(photo.data()), photo.width(), photo.stride() * 4,
                               photo.height(), TJPF_BGRA, &out, &size, TJSAMP_420, quality, 0);
    // The message is copied before the handle that holds it is destroyed.
    std::string why = rc != 0 ? tjGetErrorStr2(tj) : "";
    tjDestroy(tj);
    if (rc != 0) {
        tjFree(out);
        return Error{"cannot encode the camera photo (" + why + ")"};
    }
    std::vector<uint8_t> jpeg(out, out + size);
    tjFree(out);
    if (orientation == 1) return jpeg;
    // APP1: "Exif\0\0", a little-endian TIFF header, IFD0 with the Orientation alone.
    const std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0,
                                       0, 0, uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0};
    // The segment length counts its own two bytes but not the marker: 32 + 2 = 34, so the high
    // byte stays 0.
    std::vector<uint8_t> app1 = {0xFF, 0xE1, 0, uint8_t(exif.size() + 2)};
    app1.insert(app1.end(), exif.begin(), exif.end());
    // Offset 2 is just after the start-of-image marker, ahead of the encoder's own segments.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

Result<std::string> writeCameraJpeg(const std::string& path, int width, int height, int orientation, int quality,
                                    uint32_t seed) {
    std::error_code ec;
    // An existing file is accepted whatever its size, seed or quality, so other parameters need
    // another path.
    if (std::filesystem::exists(path, ec)) return path;
    auto photo = makeCameraPhoto(width, height, seed);
    if (!photo) return Error{path + ": not enough memory for the photo"};
    auto jpeg = cameraJpeg(*photo, quality, orientation);
    if (!jpeg) return Error{path + ": " + jpeg.error().message};
    // Writing under a second name keeps a half-written file from appearing at `path`, where the
    // test above would accept it on the next run.
    const std::string part = path + ".part";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(part, std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg.value().data()), std::streamsize(jpeg.value().size()));
        if (!out) return Error{path + ": cannot be written"};
    }
    std::filesystem::rename(part, path, ec);
    if (ec) return Error{path + ": cannot be written (" + ec.message() + ")"};
    return path;
}

}  // namespace tinta::tools
