#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/result.h"

namespace tinta::desktop {

// The folder that the desktop gallery shows and adds to: $TINTA_GALLERY, else the user's
// pictures folder (XDG_PICTURES_DIR, from user-dirs.dirs or xdg-user-dir), else ~/Pictures.
std::filesystem::path galleryFolderFromEnvironment();
// XDG_PICTURES_DIR from the text of a user-dirs.dirs file, with $HOME expanded; "" if absent.
std::string picturesDirFromUserDirs(const std::string& userDirsText, const std::string& home);

struct ScannedImage {
    std::string path;
    std::string name;      // the file name, for display and messages
    int64_t modified = 0;  // nanoseconds since the epoch
};

// Whether a file name looks like an image the decoder can read (the decoder then checks the
// content itself).
bool hasImageExtension(const std::filesystem::path& p);
// Every image file under `folder`, recursively, newest first (ties by path). Hidden files and
// folders are skipped. An error names the folder when it cannot be read at all.
Result<std::vector<ScannedImage>> scanImages(const std::filesystem::path& folder);

// "Tinta_20261223_143012" for that local time.
std::string saveBaseName(std::time_t when);

// Writes `bytes` as a new file <folder>/<base>.jpg, or <base>_2.jpg, <base>_3.jpg ... when
// that name is taken; an existing file is never replaced, even by a concurrent save of the
// same name. The bytes go to a hidden temporary file in `folder` first, are flushed to disk and
// only then given their name, so no partial file is ever visible under it. Creates `folder`
// when missing. Returns the path written; an error names the file or folder at fault.
Result<std::string> writeNewFile(const std::filesystem::path& folder, const std::string& base,
                                 std::span<const uint8_t> bytes);

}  // namespace tinta::desktop
