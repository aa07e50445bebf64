// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the decode_corpus tool over every file of the fixture folder and checks its report.
#include <libheif/heif.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/platform/codecs/codec_test_support.h"
#include "tests/platform/codecs/fixture_table.h"

namespace tinta::codecs::testing {
namespace {

// Single quotes make the shell take every character literally. A quote inside the name has to
// close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The status stays -1 when the tool could not be started or did not exit by itself, so it matches
// neither 0 nor 2.
struct ToolRun {
    int status = -1;
    std::vector<std::string> lines;
};

ToolRun runTool(const std::vector<std::string>& files) {
    // The runner (an emulator, in a cross build) is a command line of its own, left unquoted.
    std::string command = std::string(TINTA_TOOL_RUNNER) + " " + quoted(TINTA_DECODE_CORPUS);
    for (const std::string& f : files) command += " " + quoted(f);
    ToolRun run;
    // popen captures standard output only; what the tool writes to standard error never reaches
    // the lines.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string text;
    char chunk[4096];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) text.append(chunk, n);
    int status = pclose(pipe);
    // pclose returns a wait status, not an exit code, and a tool killed by a signal has no exit
    // code to extract.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) run.lines.push_back(line);
    return run;
}

TEST(DecodeCorpus, ReportsEveryFixtureAsExpected) {
    heif_init(nullptr);
    // A libheif without an AV1 decoder is allowed: the .avif files must then be reported as
    // errors.
    const bool avif = heif_have_decoder_for_format(heif_compression_AV1);
    heif_deinit();
    std::map<std::string, std::string> expected;  // file name -> "WxH" or "error"
    for (const FixtureCase& c : fixtureTable()) {
        std::string name = std::filesystem::path(c.path).filename().string();
        bool fails = c.error || (name.ends_with(".avif") && !avif);
        // The key is the bare file name, so names must be unique across the subfolders, or a later
        // row replaces an earlier one.
        expected[name] = fails ? "error" : std::to_string(c.width) + "x" + std::to_string(c.height);
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture("")))
        if (entry.is_regular_file() && entry.path().extension() != ".md" && entry.path().extension() != ".icc")
            files.push_back(entry.path().string());
    // Directory iteration has no fixed order; sorting makes each run alike.
    std::sort(files.begin(), files.end());
    files.push_back(fixture("absent/not-there.jpg"));  // a file that cannot be read is handled too
    expected["not-there.jpg"] = "error";

    ToolRun run = runTool(files);
    // Files that fail to decode do not change the exit status.
    EXPECT_EQ(run.status, 0);
    // The loop below pairs line i with file i, so it must not run on a shorter report.
    ASSERT_EQ(run.lines.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::string name = std::filesystem::path(files[i]).filename().string();
        const std::string& line = run.lines[i];
        ASSERT_TRUE(line.starts_with(name + " ")) << line;
        std::string outcome = line.substr(name.size() + 1);
        // A new picture in the folder needs a row in the table, or the test stops here.
        ASSERT_TRUE(expected.count(name)) << name;
        if (expected[name] == "error") {
            EXPECT_TRUE(outcome.starts_with("error: " + name + ": ")) << line;
        } else {
            EXPECT_EQ(outcome, expected[name]) << line;
        }
    }
}

TEST(DecodeCorpus, WithoutArgumentsShowsUsage) {
    ToolRun run = runTool({});
    // Usage goes with status 2 and must not appear on standard output.
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.lines.empty());
}

}  // namespace
}  // namespace tinta::codecs::testing
