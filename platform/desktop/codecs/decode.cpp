// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/codecs/decode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/desktop/codecs/decoders.h"
#include "platform/desktop/codecs/image_format.h"

namespace tinta::codecs {

Result<PixelBufferPtr> decodeImage(std::span<const uint8_t> bytes, const std::string& name, const DecodeLimits& limits) {
    if (bytes.empty()) return detail::fail(name, "the file is empty");
    detail::Decoded decoded = Error{};
    switch (sniffFormat(bytes)) {
        case ImageFormat::Jpeg: decoded = detail::decodeJpeg(bytes, name, limits); break;
        case ImageFormat::Png: decoded = detail::decodePng(bytes, name, limits); break;
        case ImageFormat::Webp: decoded = detail::decodeWebp(bytes, name, limits); break;
        case ImageFormat::Heif: decoded = detail::decodeHeif(bytes, name, limits); break;
        case ImageFormat::Unknown: return detail::fail(name, "not an image in a known format (JPEG, PNG, WebP, HEIF)");
    }
    if (!decoded) return decoded.error();
    return PixelBufferPtr(std::move(decoded.value()));
}

std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingBreak = false;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '\n' || c == '\r') {
            pendingBreak = true;
            continue;
        }
        if (pendingBreak) {
            while (!out.empty() && out.back() == ' ') out.pop_back();
            if (!out.empty()) out += "; ";
            pendingBreak = false;
            if (c == ' ') continue;
        }
        if (c < 0x20 || c == 0x7f) c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += char(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string nameForErrors(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

Result<std::vector<uint8_t>> readImageFile(const std::string& path, const DecodeLimits& limits) {
    const std::string name = nameForErrors(path);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return detail::fail(name, "is a folder, not an image file");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return detail::fail(name, std::string("cannot be opened (") + std::strerror(errno) + ")");
    std::vector<uint8_t> bytes;
    std::string problem;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size < 0) {
            problem = "its size cannot be read";
        } else if (size > limits.maxFileBytes) {
            problem = "the file is too large (" + std::to_string(size) + " bytes)";
        } else {
            std::rewind(file);
            bytes.resize(size_t(size));
            if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
                problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        }
    } else {
        problem = "cannot be read";
    }
    std::fclose(file);
    if (!problem.empty()) return detail::fail(name, problem);
    return bytes;
}

Result<PixelBufferPtr> decodeImageFile(const std::string& path, const DecodeLimits& limits) {
    auto bytes = readImageFile(path, limits);
    if (!bytes) return bytes.error();
    return decodeImage(bytes.value(), nameForErrors(path), limits);
}

}  // namespace tinta::codecs
