// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/device.h"

// The device's log of failures: the app says only its screen's fixed text, so the cause is
// written here, on one line of stderr that names the file.
namespace tinta::desktop {

// "Tinta: <what>: <cause>", the cause on one line.
void logFailure(std::string_view what, std::string_view cause);

// A decode's completion that logs a failure, with the file's path, as it is delivered.
std::function<void(const device::DecodeResult&)> loggingFailures(std::string path,
                                                                  std::function<void(const device::DecodeResult&)> done);
// A pick's completion that logs an error as it is delivered.
std::function<void(const device::PickResult&)> loggingFailures(std::function<void(const device::PickResult&)> done);

}  // namespace tinta::desktop
