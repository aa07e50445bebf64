// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <string>

namespace tinta::desktop {

// The link a desktop opens for `url`. A store link ("market://details?id=...") is the phone's
// way to a listing, and no desktop app usually takes it: unless `hasHandler` says one does for
// the "market" scheme, the same listing's web page is opened instead. Every other link is
// opened as it is.
std::string linkForDesktop(const std::string& url, const std::function<bool(const std::string& scheme)>& hasHandler);

// Whether an installed app is the desktop's choice for links of this scheme.
bool schemeHasHandler(const std::string& scheme);

}  // namespace tinta::desktop
