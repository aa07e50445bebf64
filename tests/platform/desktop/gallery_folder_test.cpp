// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/gallery_folder.h"

#include "tests/platform/desktop/test_support.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

namespace tinta::desktop {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;


// Checks how pictures are saved to and found in the gallery folder, against real files in a
// temporary directory. Saves go through writeNewFile, which must give each picture its own name
// and show it only when whole, and sweepStaleParts may remove only the temporary files that dead
// saves left. The scan and folder-choice tests then cover the reading side: which images are
// listed, in what order and from which folder. Helpers here make recognisable bytes, read files
// back and list names, so a test can compare both content and leftovers. The folder-choice tests
// change environment variables, which the whole process shares.
std::vector<uint8_t> payload(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    // The sum wraps at 256, so seed 1 gives 1, 32, 63 and so on. Two different seeds differ at
    // every index, so a file holding another save's bytes can't pass for the right one.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 31);
    return v;
}

// A file that can't be opened reads as an empty vector, so a missing picture shows up as a failed
// comparison.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists hidden names and subfolders too, without descending into them. That is why a count of
// these names also reveals a temporary file left behind.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
}

// The time is a rank, not a date: a larger value means a newer file. 100 becomes 999,900 seconds
// ago and 400 becomes 999,600 seconds ago, so the gaps far outweigh the moments that pass between
// calls.
void touch(const fs::path& p, int64_t mtimeSeconds) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
    fs::last_write_time(p, fs::file_time_type::clock::now() -
                               std::chrono::seconds(1'000'000 - mtimeSeconds));
}

TEST(SaveName, IsTheLocalTimeToTheSecond) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    // Months count from 0 in std::tm, so 11 is December and must come out as 12 in the name.
    tm.tm_mon = 11;
    tm.tm_mday = 23;
    tm.tm_hour = 14;
    tm.tm_min = 30;
    tm.tm_sec = 12;
    // Minus one lets mktime work out whether summer time applies. A fixed answer could shift the
    // hour in zones where it is wrong.
    tm.tm_isdst = -1;
    EXPECT_EQ(saveBaseName(std::mktime(&tm)), "Tinta_20261223_143012");
}

TEST(WriteNewFile, NeverReplacesAFileOfTheSameName) {
    TempDir dir;
    fs::path folder = dir.path() / "Tinta";
    auto a = writeNewFile(folder, "Tinta_20261223_143012", payload(100, 1));
    // The same base name on purpose: the second save must step aside to _2 and the third to _3,
    // leaving the earlier bytes as they were.
    auto b = writeNewFile(folder, "Tinta_20261223_143012", payload(100, 2));
    auto c = writeNewFile(folder, "Tinta_20261223_143012", payload(100, 3));
    ASSERT_TRUE(a) << a.error().message;
    ASSERT_TRUE(b) << b.error().message;
    ASSERT_TRUE(c) << c.error().message;
    EXPECT_EQ(fs::path(a.value()).filename(), "Tinta_20261223_143012.jpg");
    EXPECT_EQ(fs::path(b.value()).filename(), "Tinta_20261223_143012_2.jpg");
    EXPECT_EQ(fs::path(c.value()).filename(), "Tinta_20261223_143012_3.jpg");
    EXPECT_EQ(readAll(a.value()), payload(100, 1));
    EXPECT_EQ(readAll(b.value()), payload(100, 2));
    EXPECT_EQ(readAll(c.value()), payload(100, 3));
    // No temporary file is left behind.
    EXPECT_EQ(namesIn(folder).size(), 3u);
}

TEST(WriteNewFile, ConcurrentSavesOfOneSecondAllSurviveUnderDistinctNames) {
    TempDir dir;
    fs::path folder = dir.path() / "Tinta";
    constexpr int kSavers = 24;
    std::vector<std::string> paths(kSavers);
    std::vector<std::thread> threads;
    // Holds the threads back until all of them exist, so that their saves really compete for the
    // same name.
    std::atomic<bool> go{false};
    for (int i = 0; i < kSavers; ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            auto r = writeNewFile(folder, "Tinta_20261223_143012", payload(5000, uint8_t(i)));
            // Each thread writes only its own slot of a vector that is never resized, so no lock
            // is needed. A failure is kept as text and checked on the main thread after the join.
            paths[i] = r ? r.value() : "error: " + r.error().message;
        });
    go = true;
    for (auto& t : threads) t.join();
    std::set<std::string> distinct(paths.begin(), paths.end());
    EXPECT_EQ(distinct.size(), size_t(kSavers));
    for (int i = 0; i < kSavers; ++i) {
        // Searching backwards from position 0 tests only the start of the string, so a path with
        // "error" further in would not count.
        ASSERT_EQ(paths[i].rfind("error", 0), std::string::npos) << paths[i];
        // The seed is the saver's index, so this also proves that each returned path leads to that
        // saver's own picture.
        EXPECT_EQ(readAll(paths[i]), payload(5000, uint8_t(i))) << paths[i];
    }
    EXPECT_EQ(namesIn(folder).size(), size_t(kSavers));
}

TEST(WriteNewFile, NoPartialFileIsEverVisibleUnderAFinalName) {
    TempDir dir;
    fs::path folder = dir.path() / "Tinta";
    fs::create_directories(folder);
    // Eight mebibytes make each write last long enough for the watcher to catch a file that is
    // visible too early.
    const size_t kSize = 8 << 20;
    auto bytes = payload(kSize, 9);
    std::atomic<bool> done{false};
    std::atomic<int> partial{0}, seen{0};
    std::thread watcher([&] {
        while (!done) {
            std::error_code ec;
            for (auto& e : fs::directory_iterator(folder, ec)) {
                // Temporary files may well be short while they are being written; only final names
                // promise a whole picture.
                if (e.path().extension() != ".jpg") continue;
                auto size = fs::file_size(e.path(), ec);
                // A file whose size can't be read says nothing about partial writes, so it is not
                // counted.
                if (ec) continue;
                ++seen;
                if (size != kSize) ++partial;
            }
        }
    });
    std::vector<std::thread> savers;
    for (int i = 0; i < 4; ++i)
        savers.emplace_back([&] {
            for (int k = 0; k < 3; ++k) ASSERT_TRUE(writeNewFile(folder, "Tinta_20261223_143012", bytes));
        });
    for (auto& t : savers) t.join();
    // Set only after the savers have joined, so the watcher covers every save.
    done = true;
    watcher.join();
    // Without at least one sighting, a partial count of zero would prove nothing.
    EXPECT_GT(seen.load(), 0);
    EXPECT_EQ(partial.load(), 0);
    EXPECT_EQ(namesIn(folder).size(), 12u);
}

TEST(WriteNewFile, ReportsAFolderThatCannotBeWritten) {
    TempDir dir;
    // The save folder's name is taken by a file.
    fs::path blocked = dir.path() / "Tinta";
    std::ofstream(blocked) << "not a folder";
    // And a folder that no one can create files in, not even root.
    const fs::path cases[] = {blocked, "/proc/self/tinta-test/Tinta", "/proc/Tinta"};
    for (const fs::path& folder : cases) {
        auto r = writeNewFile(folder, "Tinta_20261223_143012", payload(10, 0));
        ASSERT_FALSE(r) << folder;
        // The message must name the folder, so that the user can tell which one failed.
        EXPECT_NE(r.error().message.find(folder.string()), std::string::npos) << r.error().message;
    }
    // The blocking file is untouched.
    EXPECT_EQ(readAll(blocked).size(), std::string("not a folder").size());
}

TEST(PartFiles, OnlyOurOwnTemporaryNamesCount) {
    struct Case {
        const char* name;
        bool ours;
    };
    // Each false row breaks the pattern in one place. The row with XXXXXX is ours because those
    // are six letters like any others.
    const Case cases[] = {
        {".Tinta_20261223_143012-a1B2c3.part", true},
        {".Tinta_20261223_143012-XXXXXX.part", true},
        {"Tinta_20261223_143012-a1B2c3.part", false},   // not hidden
        {".Tinta_20261223_143012.part", false},         // no unique part
        {".Tinta_2026122_143012-a1B2c3.part", false},   // a digit short
        {".Tinta_20261223_143012-a1B2c.part", false},   // a letter short
        {".Tinta_20261223_143012-a1B2c3.jpg", false},
        {".Tinta_20261223_143012-a1B2c3.part~", false},
        {".Other_20261223_143012-a1B2c3.part", false},
        {".Tinta_2026x223_143012-a1B2c3.part", false},
        {".Tinta_20261223_143012-a1/2c3.part", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOwnPartFile(c.name), c.ours) << c.name;
}

// What a save killed before its rename leaves: its temporary file, no longer held by anyone.
fs::path leftPart(const fs::path& folder, const std::string& base) {
    std::string tmp = (folder / ("." + base + "-XXXXXX.part")).string();
    // mkostemps replaces the six X's inside the string itself, so tmp then holds the real name.
    // The 5 is the length of ".part", which it must leave alone after the X's.
    int fd = ::mkostemps(tmp.data(), 5, O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "half a picture", 14), 14);
    ::close(fd);
    return tmp;
}

TEST(PartFiles, TheSweepTakesOnlyStalePartsOfOurs) {
    TempDir dir;
    fs::path folder = dir.path() / "Tinta";
    fs::create_directories(folder);
    fs::path stale1 = leftPart(folder, "Tinta_20261223_143012"), stale2 = leftPart(folder, "Tinta_20250101_000000");
    // A save still writing holds its file locked.
    fs::path live = leftPart(folder, "Tinta_20261223_143013");
    int holder = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // An flock lock belongs to the open file, not to the process. A sweep that opens the file
    // itself therefore meets this lock even though both run in the same process.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // Files that are not ours, or not plain files, stay whatever their names.
    std::ofstream(folder / ".Tinta_note.part") << "x";
    std::ofstream(folder / "Tinta_20261223_143012.jpg") << "a saved picture";
    std::ofstream(dir.path() / "elsewhere.txt") << "keep me";
    // The link and the directory below both carry names that fit the pattern, so the name alone
    // must not decide what is removed.
    fs::create_symlink(dir.path() / "elsewhere.txt", folder / ".Tinta_20261223_143014-abcdef.part");
    fs::create_directory(folder / ".Tinta_20261223_143015-abcdef.part");

    EXPECT_EQ(sweepStaleParts(folder), 2);
    EXPECT_FALSE(fs::exists(stale1));
    EXPECT_FALSE(fs::exists(stale2));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{live.filename().string(), ".Tinta_note.part",
                                                      "Tinta_20261223_143012.jpg", ".Tinta_20261223_143014-abcdef.part",
                                                      ".Tinta_20261223_143015-abcdef.part"}));
    // The link's target must survive as well as the link.
    EXPECT_TRUE(fs::exists(dir.path() / "elsewhere.txt"));
    ::close(holder);
    // Once its writer is gone, the last one is stale too.
    EXPECT_EQ(sweepStaleParts(folder), 1);
    EXPECT_FALSE(fs::exists(live));
    // A missing folder is nothing to sweep.
    EXPECT_EQ(sweepStaleParts(dir.path() / "not-there"), 0);
}

TEST(PartFiles, ASweepDuringSavesNeverTakesTheirFiles) {
    TempDir dir;
    fs::path folder = dir.path() / "Tinta";
    fs::create_directories(folder);
    auto bytes = payload(4 << 20, 3);
    std::atomic<bool> done{false};
    // Sweeps without pause, so that some fall at each stage of a save, including the moments just
    // after its temporary file appears.
    std::thread sweeper([&] {
        while (!done) sweepStaleParts(folder);
    });
    std::vector<std::thread> savers;
    std::atomic<int> saved{0};
    for (int i = 0; i < 3; ++i)
        savers.emplace_back([&] {
            for (int k = 0; k < 4; ++k) {
                auto r = writeNewFile(folder, "Tinta_20261223_143012", bytes);
                EXPECT_TRUE(r) << r.error().message;
                saved += r.ok();
            }
        });
    for (auto& t : savers) t.join();
    done = true;
    sweeper.join();
    EXPECT_EQ(saved.load(), 12);
    size_t whole = 0;
    // Adds one for each file of full size. Together with the name count below, it shows that all
    // 12 saves (3 threads of 4) are whole and nothing else remains.
    for (auto& e : fs::directory_iterator(folder)) whole += fs::file_size(e.path()) == bytes.size();
    EXPECT_EQ(whole, 12u);
    EXPECT_EQ(namesIn(folder).size(), 12u);  // and no part file left over
}

TEST(ScanImages, FindsImagesRecursivelyNewestFirst) {
    TempDir dir;
    const fs::path& g = dir.path();
    touch(g / "old.jpg", 100);
    touch(g / "b" / "new.PNG", 300);
    touch(g / "b" / "c" / "mid.webp", 200);
    touch(g / "Tinta" / "saved.jpg", 400);
    // This file and the two hidden ones are the newest of all, so any that slipped through would
    // stand at the front of the list.
    touch(g / "notes.txt", 500);             // not an image by its name
    touch(g / ".cache" / "hidden.jpg", 600);  // hidden folders are not the user's photos
    touch(g / ".hidden.jpg", 700);
    auto r = scanImages(g);
    ASSERT_TRUE(r) << r.error().message;
    std::vector<std::string> names;
    for (auto& i : r.value()) names.push_back(i.name);
    // The order follows the times 400, 300, 200, 100 across folders, not the paths.
    EXPECT_EQ(names, (std::vector<std::string>{"saved.jpg", "new.PNG", "mid.webp", "old.jpg"}));
}

TEST(ScanImages, AFolderThatIsNotThereIsAnErrorNamingIt) {
    TempDir dir;
    fs::path missing = dir.path() / "gone";
    auto r = scanImages(missing);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find(missing.string()), std::string::npos);
    // An existing folder without images is a success with an empty list, which callers can tell
    // apart from a missing one.
    auto empty = scanImages(dir.path());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty.value().empty());
}

// The user's folders file as the desktop writes it, read through GLib: the pictures folder it
// names, else ~/Pictures (also when it names the home folder itself, as an unset entry does).
TEST(PicturesFolder, ComesFromTheUserDirsFile) {
    TempDir dir;
    const fs::path home = dir.path() / "ana";
    fs::create_directories(home / ".config");
    // GLib takes HOME and the config folder when it is first asked, so set both first.
    struct Restore {
        // Read when the object is made, before the lines below replace HOME. Its destructor puts
        // the value back even if an assertion ends the test early.
        std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
        ~Restore() { ::setenv("HOME", home.c_str(), 1); ::unsetenv("XDG_CONFIG_HOME"); }
    } restore;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::unsetenv("TINTA_GALLERY");
    // Files without the entry come first: once read, GLib keeps a folder that a later file drops.
    const std::pair<const char*, fs::path> cases[] = {
        {"", home / "Pictures"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", home / "Pictures"},
        {"#XDG_PICTURES_DIR=\"$HOME/Old\"\n", home / "Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", home / "Pictures"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home / "Bilder"},
        {"XDG_PICTURES_DIR=\"/data/photos\"\n", "/data/photos"},
    };
    for (const auto& [text, want] : cases) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the next line reads it. Opening it also clears the previous case's text.
        std::ofstream(home / ".config/user-dirs.dirs") << text;
        // Normalising works on the path text alone, so none of these picture folders has to exist.
        EXPECT_EQ(galleryFolderFromEnvironment().lexically_normal(), want.lexically_normal()) << text;
    }
}

TEST(PicturesFolder, TheEnvironmentNamesTheGallery) {
    const char* old = std::getenv("TINTA_GALLERY");
    // Copied, because the pointer from getenv may no longer hold after setenv changes the
    // variable.
    std::string saved = old ? old : "";
    ::setenv("TINTA_GALLERY", "/tmp/some-gallery", 1);
    EXPECT_EQ(galleryFolderFromEnvironment(), fs::path("/tmp/some-gallery"));
    ::unsetenv("TINTA_GALLERY");
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/root";
    // Never the whole home folder.
    EXPECT_NE(galleryFolderFromEnvironment().lexically_normal(), fs::path(home).lexically_normal());
    // If the variable was not set before, the unsetenv above has already restored that state.
    if (old) ::setenv("TINTA_GALLERY", saved.c_str(), 1);
}

TEST(ImageExtension, RecognisesTheDecodersFormats) {
    for (const char* yes : {"a.jpg", "a.JPEG", "b.png", "c.webp", "d.heic", "e.HEIF", "f.avif"})
        EXPECT_TRUE(hasImageExtension(yes)) << yes;
    // Only the last extension counts, so an unfinished "a.jpg.part" is not an image, and a bare
    // "jpg" has no extension at all.
    for (const char* no : {"a.txt", "jpg", "a.jpg.part", "a.gif", ".jpg.tmp"}) EXPECT_FALSE(hasImageExtension(no)) << no;
}

}  // namespace
}  // namespace tinta::desktop
