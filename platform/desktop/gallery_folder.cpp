// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/gallery_folder.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/app_queue.h"
#include "platform/desktop/codecs/encode.h"
#include "platform/desktop/codecs/photo_metadata.h"
#include "platform/desktop/failure_log.h"
#include "platform/desktop/overlay.h"
#include "platform/desktop/request.h"
#include "platform/desktop/worker_pool.h"

namespace tinta::desktop {

namespace fs = std::filesystem;

namespace {

std::string errnoText(int e) { return std::strerror(e); }

}  // namespace

fs::path galleryFolderFromEnvironment() {
    if (const char* g = std::getenv("TINTA_GALLERY"); g && *g) return g;
    // GLib reads the user's folders (user-dirs.dirs) as every desktop app does; read afresh, so
    // that a change since the last call counts.
    g_reload_user_special_dirs_cache();
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    const fs::path home = g_get_home_dir();
    // The home folder itself is what an unset pictures folder reads as: never scan all of it.
    if (!pictures || !*pictures || fs::path(pictures).lexically_normal() == home.lexically_normal())
        return home / "Pictures";
    return pictures;
}

bool hasImageExtension(const fs::path& p) {
    static const std::array<std::string_view, 8> exts = {".jpg", ".jpeg", ".jpe", ".png", ".webp",
                                                          ".heic", ".heif", ".avif"};
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(exts.begin(), exts.end(), e) != exts.end();
}

Result<std::vector<ScannedImage>> scanImages(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return Error{"The gallery folder " + folder.string() + " is not a readable folder"};
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return Error{"Cannot read the gallery folder " + folder.string() + ": " + ec.message()};
    std::vector<ScannedImage> found;
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            // An unreadable entry below the top is skipped, not fatal.
            ec.clear();
            continue;
        }
        const fs::path& p = it->path();
        std::string name = p.filename().string();
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec) || !hasImageExtension(p)) continue;
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) continue;
        found.push_back({p.string(), name, int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
    }
    std::sort(found.begin(), found.end(), [](const ScannedImage& a, const ScannedImage& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.path < b.path;
    });
    return found;
}

std::string saveBaseName(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "Tinta_%Y%m%d_%H%M%S", &tm);
    return buf;
}

namespace {

// Gives the complete temporary file its final name without ever replacing a file.
// 0 on success, else an errno value (EEXIST when the name is taken).
int claimName(const std::string& tmp, const std::string& final) {
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int e = errno;
    if (e != EINVAL && e != ENOSYS && e != ENOTSUP) return e;
    // Filesystems without RENAME_NOREPLACE: link() refuses an existing name as well.
    if (::link(tmp.c_str(), final.c_str()) != 0) return errno;
    ::unlink(tmp.c_str());
    return 0;
}

int writeAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += size_t(n);
    }
    return 0;
}

void syncFolder(const fs::path& folder) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

}  // namespace

namespace {

// A new, locked temporary file in `folder`, named for `base`; -1 (errno set) on failure.
int createLockedPart(const fs::path& folder, const std::string& base, std::string& tmp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        tmp = (folder / ("." + base + "-XXXXXX.part")).string();
        int fd = ::mkostemps(tmp.data(), 5, O_CLOEXEC);
        if (fd < 0) return -1;
        // A sweep may have taken the file between its creation and the lock: then start again.
        struct stat byFd {}, byName {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &byFd) == 0 && ::stat(tmp.c_str(), &byName) == 0 &&
            byFd.st_ino == byName.st_ino && byFd.st_dev == byName.st_dev)
            return fd;
        ::close(fd);
    }
    errno = EBUSY;
    return -1;
}

}  // namespace

Result<std::string> writeNewFile(const fs::path& folder, const std::string& base, std::span<const uint8_t> bytes) {
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
        return Error{"Cannot save into " + folder.string() + ": it is a file, not a folder"};
    fs::create_directories(folder, ec);
    if (ec) return Error{"Cannot create the folder " + folder.string() + ": " + ec.message()};

    std::string tmp;
    int fd = createLockedPart(folder, base, tmp);
    if (fd < 0) return Error{"Cannot write into " + folder.string() + ": " + errnoText(errno)};
    // The descriptor (and with it the lock) is kept until the file has its name.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    int e = writeAll(fd, bytes);
    if (e == 0 && ::fsync(fd) != 0) e = errno;
    if (e != 0) {
        ::unlink(tmp.c_str());
        return Error{"Cannot write " + tmp + ": " + errnoText(e)};
    }
    // mkstemp makes the file private; a picture in the gallery is readable like any other.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    for (int n = 1; n < 100000; ++n) {
        std::string final = (folder / (n == 1 ? base + ".jpg" : base + "_" + std::to_string(n) + ".jpg")).string();
        e = claimName(tmp, final);
        if (e == 0) {
            syncFolder(folder);
            return final;
        }
        if (e != EEXIST) {
            ::unlink(tmp.c_str());
            return Error{"Cannot save " + final + ": " + errnoText(e)};
        }
    }
    ::unlink(tmp.c_str());
    return Error{"Cannot save into " + folder.string() + ": every name for " + base + " is taken"};
}

bool isOwnPartFile(const std::string& name) {
    // ".Tinta_" 8 digits "_" 6 digits "-" 6 of mkstemp's letters and digits ".part"
    const std::string shape = ".Tinta_########_######-******.part";
    if (name.size() != shape.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        if (shape[i] == '#' ? !std::isdigit(c) : shape[i] == '*' ? !std::isalnum(c) : name[i] != shape[i]) return false;
    }
    return true;
}

int sweepStaleParts(const fs::path& folder) {
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isOwnPartFile(name)) continue;
        const std::string path = it->path().string();
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat byFd {}, byName {};
        // Only a regular file that no live writer holds, and only the very file that was locked.
        if (::fstat(fd, &byFd) == 0 && S_ISREG(byFd.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &byName) == 0 && byName.st_ino == byFd.st_ino && byName.st_dev == byFd.st_dev &&
            ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
}

FolderGallery::FolderGallery(fs::path folder, DeviceOverlay& overlay, AppQueue& queue, WorkerPool& pool,
                             WallClock now)
    : folder_(std::move(folder)), overlay_(overlay), queue_(queue), pool_(pool), now_(std::move(now)) {
    // A save cut short by the file-size limit is reported as not saved; the app goes on.
    ignoreFileSizeSignal();
    // Temporary files of saves that never finished (a crash, a kill, power lost before the
    // rename) are nobody's any longer.
    sweepStaleParts(saveFolder());
}

bool FolderGallery::canPick() const {
    std::error_code ec;
    return fs::is_directory(folder_, ec) && ::access(folder_.c_str(), R_OK | X_OK) == 0;
}

bool FolderGallery::canAdd() const {
    std::error_code ec;
    return fs::is_directory(folder_, ec) && ::access(folder_.c_str(), W_OK | X_OK) == 0;
}

device::RequestPtr FolderGallery::pick(std::function<void(const device::PickResult&)> done) {
    done = loggingFailures(std::move(done));
    auto state = std::make_shared<RequestState>();
    if (!canPick()) {
        device::PickResult r;
        r.kind = device::PickResult::Kind::Error;
        r.error = "The gallery folder " + folder_.string() + " cannot be read";
        deliver<device::PickResult>(queue_, state, std::move(done), std::move(r));
        return std::make_unique<RequestHandle>(state);
    }
    overlay_.picker().open(state, std::move(done));
    // Leaving the screen drops the request: the picker goes with it, if it is still up for it.
    Picker* picker = &overlay_.picker();
    return std::make_unique<RequestHandle>(state, [picker, key = state.get()] { picker->closeIfFor(key); });
}

device::RequestPtr FolderGallery::addMade(ImageMaker make, std::function<void(const device::AddResult&)> done,
                                          std::optional<device::PhotoInfo> source) {
    auto state = std::make_shared<RequestState>();
    fs::path target = saveFolder();
    const std::time_t when = now_();
    std::string base = saveBaseName(when);
    overlay_.beginBusy();
    pool_.submit([&queue = queue_, &overlay = overlay_, state, done = std::move(done), make = std::move(make), target,
                  base, meta = codecs::SaveMetadata{when, 0, 0, std::move(source)}]() mutable {
        device::AddResult result;
        PixelBufferPtr image = make ? make() : nullptr;
        make = nullptr;  // what it held (a copy of the screen) goes here, not on the app thread
        if (!image) {
            result.error = "No image to save into " + target.string() + ": it could not be drawn";
        } else if (auto jpeg = codecs::encodeSavedJpeg(*image, std::move(meta)); !jpeg) {
            result.error = "Cannot encode the image for " + target.string() + ": " + jpeg.error().message;
        } else if (auto written = writeNewFile(target, base, jpeg.value()); !written) {
            result.error = written.error().message;
        } else {
            result.ok = true;
            result.path = written.value();
        }
        if (!result.ok) {
            // The screen says only that the image was not saved; the reason goes to the log.
            result.error = codecs::oneLine(result.error);
            std::fprintf(stderr, "tinta: image not saved: %s\n", result.error.c_str());
        }
        image.reset();  // the pixels are not needed any longer; free them here, not on the app thread
        deliver(queue, state, std::move(done), std::move(result), [&overlay] { overlay.endBusy(); });
    });
    return std::make_unique<RequestHandle>(state);
}

void FolderGallery::dropped(const std::string& path, Point at) {
    if (onDrop_) onDrop_({{path, fs::path(path).filename().string()}, at});
}

}  // namespace tinta::desktop
