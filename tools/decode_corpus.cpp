// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes every file named on the command line and prints, per file, its size or the error.
// Exit status 0 means every file was handled; an undecodable file is handled, too.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/desktop/codecs/decode.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s IMAGE...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::string name = std::filesystem::path(argv[i]).filename().string();
        auto decoded = tinta::codecs::decodeImageFile(argv[i]);
        if (decoded) {
            std::printf("%s %dx%d\n", name.c_str(), decoded.value()->width(), decoded.value()->height());
        } else {
            std::printf("%s error: %s\n", name.c_str(), decoded.error().message.c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}
