// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/failure_log.h"

#include <cstdio>

#include "platform/desktop/codecs/decode.h"

namespace tinta::desktop {

// Logs failures to stderr: each wrapper returns a completion that logs a failed result, then hands
// the same result on, so a result that is never delivered is never logged.
void logFailure(std::string_view what, std::string_view cause) {
    const std::string line = codecs::oneLine(cause);
    // The precision bounds the read, since a string_view need not end in a null.
    std::fprintf(stderr, "tinta: %.*s: %s\n", int(what.size()), what.data(), line.c_str());
}

std::function<void(const device::DecodeResult&)> loggingFailures(std::string path,
                                                                  std::function<void(const device::DecodeResult&)> done) {
    return [path = std::move(path), done = std::move(done)](const device::DecodeResult& r) {
        // The cause names the file; the whole path tells apart two files of one name.
        if (!r.ok()) logFailure("photo not loaded", r.error + " (" + path + ")");
        // An empty completion is allowed; calling one would throw std::bad_function_call.
        if (done) done(r);
    };
}

std::function<void(const device::PickResult&)> loggingFailures(std::function<void(const device::PickResult&)> done) {
    return [done = std::move(done)](const device::PickResult& r) {
        // A result of another kind is passed on unlogged.
        if (r.kind == device::PickResult::Kind::Error) logFailure("no photo picked", r.error);
        if (done) done(r);
    };
}

}  // namespace tinta::desktop
