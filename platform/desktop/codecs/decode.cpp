// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/codecs/decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <thread>
#include <vector>

#include "platform/desktop/codecs/decoders.h"
#include "platform/desktop/codecs/image_format.h"

namespace tinta::codecs {

// Turns an image file, or bytes already in memory, into pixels. For a path, openImageFile leaves
// either an open descriptor with its size or a problem text, which callers test before reading;
// readRange then fills memory by absolute offsets, and decodeImageFile passes the result on to
// decodeImage. That sniffs the content and hands the bytes to one of four format decoders.
// Failures raised here go through detail::fail, which puts the name in front.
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

// A run of breaks is only remembered, and becomes one "; " when the next character arrives, so
// breaks at either end leave nothing. "a \r\n b" gives "a; b": the space before the break is
// popped and the one after it skipped.
std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingBreak = false;
    for (char ch : text) {
        // Unsigned, because UTF-8 bytes above 0x7f could be negative as plain char and would pass
        // the test for control characters below.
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

// A path ending in a slash has no last component, so the whole path stands in.
std::string nameForErrors(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

namespace {

// The open file of an image and its size, or what is wrong with it: a folder, missing, unreadable
// or above limits.maxFileBytes.
struct OpenedFile {
    int fd = -1;
    size_t size = 0;
    std::string problem;
    ~OpenedFile() {
        if (fd >= 0) ::close(fd);
    }
};

// An empty f.problem is the sign of success. The struct is filled by reference because its
// destructor closes the descriptor, which a copy would close twice.
void openImageFile(const std::string& path, const DecodeLimits& limits, OpenedFile& f) {
    std::error_code ec;
    // Tested first because opening a folder read-only succeeds on POSIX. A missing path gives
    // false here, and open then reports the reason.
    if (std::filesystem::is_directory(path, ec)) {
        f.problem = "is a folder, not an image file";
        return;
    }
    f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd < 0) {
        f.problem = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || st.st_size < 0) {
        f.problem = "its size cannot be read";
    } else if (st.st_size > limits.maxFileBytes) {
        f.problem = "the file is too large (" + std::to_string(st.st_size) + " bytes)";
    } else {
        f.size = size_t(st.st_size);
    }
}

// Reads [from, to) of the file into `out`; false when the file ends early or cannot be read.
bool readRange(int fd, uint8_t* out, size_t from, size_t to) {
    // pread may return less than asked, so the loop advances by what came. It leaves the shared
    // file position alone, which lets several threads read through one descriptor.
    while (from < to) {
        const ssize_t n = ::pread(fd, out + from, to - from, off_t(from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        from += size_t(n);
    }
    return true;
}

// Above this, a file is read in parts on threads side by side: the copy out of the page cache
// is quick, the first touch of the fresh memory it lands in is not (a few hundred megabytes a
// second on one thread).
constexpr size_t kReadPartBytes = size_t(8) << 20;
constexpr int kMaxReadThreads = 3;  // and a core left for the app thread

}  // namespace

Result<std::vector<uint8_t>> readImageFile(const std::string& path, const DecodeLimits& limits) {
    const std::string name = nameForErrors(path);
    OpenedFile f;
    openImageFile(path, limits, f);
    if (!f.problem.empty()) return detail::fail(name, f.problem);
    std::vector<uint8_t> bytes(f.size);
    // Reaching the end of the file sets no errno, so a zero left here afterwards means "it ended
    // early".
    errno = 0;
    if (!readRange(f.fd, bytes.data(), 0, bytes.size()))
        return detail::fail(name, std::string("cannot be read (") + (errno ? std::strerror(errno) : "it ended early") + ")");
    return bytes;
}

Result<ImageFileBytes> readImageBytes(const std::string& path, const DecodeLimits& limits) {
    const std::string name = nameForErrors(path);
    OpenedFile f;
    openImageFile(path, limits, f);
    if (!f.problem.empty()) return detail::fail(name, f.problem);
    ImageFileBytes out;
    // Left uninitialised, so the first touch of the memory happens in the threads that read into
    // it.
    out.data.reset(new (std::nothrow) uint8_t[std::max<size_t>(f.size, 1)]);
    if (!out.data) return detail::fail(name, "not enough memory to read the file (" + std::to_string(f.size) + " bytes)");
    out.size = f.size;
    // Whole 8 MiB units decide the count: 20 MiB gives 2 parts, 24 MiB or more gives 3, and
    // anything under 16 MiB is read by the calling thread alone.
    const int parts = int(std::clamp<size_t>(f.size / kReadPartBytes, 1, kMaxReadThreads));
    std::atomic<bool> whole{true};
    std::atomic<int> failure{0};
    auto part = [&](int i) {
        // The last part takes the remainder: 10 bytes in 3 parts are read as 0-3, 3-6 and 6-10.
        const size_t from = f.size / size_t(parts) * size_t(i), to = i + 1 == parts ? f.size : f.size / size_t(parts) * size_t(i + 1);
        // errno belongs to its thread, so it is cleared and copied out inside the part.
        errno = 0;
        if (!readRange(f.fd, out.data.get(), from, to)) {
            whole = false;
            failure = errno;
        }
    };
    std::vector<std::thread> helpers;
    for (int i = 1; i < parts; ++i) helpers.emplace_back(part, i);
    part(0);
    // The helpers use this function's locals by reference, so they must end before the results are
    // read or the function returns.
    for (auto& t : helpers) t.join();
    if (!whole)
        return detail::fail(name, std::string("cannot be read (") + (failure ? std::strerror(failure) : "it ended early") + ")");
    return out;
}

Result<PixelBufferPtr> decodeImageFile(const std::string& path, const DecodeLimits& limits) {
    auto bytes = readImageBytes(path, limits);
    if (!bytes) return bytes.error();
    return decodeImage(bytes.value().bytes(), nameForErrors(path), limits);
}

}  // namespace tinta::codecs
