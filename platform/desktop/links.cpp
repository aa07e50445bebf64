// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/links.h"

#include <gio/gio.h>

#include <cctype>
#include <cstdio>

namespace tinta::desktop {

namespace {

constexpr std::string_view kStoreDetails = "market://details?";
constexpr std::string_view kWebDetails = "https://play.google.com/store/apps/details?";

// The query as it may stand in a web address: letters, digits and the few marks a store id
// and its query use are kept, anything else is percent-encoded, so the link stays one plain
// argument whatever the id holds.
std::string plainQuery(std::string_view query) {
    std::string out;
    for (unsigned char c : query) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '=' || c == '&') {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

std::string linkForDesktop(const std::string& url, const std::function<bool(const std::string& scheme)>& hasHandler) {
    if (!url.starts_with(kStoreDetails) || hasHandler("market")) return url;
    return std::string(kWebDetails) + plainQuery(std::string_view(url).substr(kStoreDetails.size()));
}

bool schemeHasHandler(const std::string& scheme) {
    GAppInfo* app = g_app_info_get_default_for_uri_scheme(scheme.c_str());
    if (!app) return false;
    g_object_unref(app);
    return true;
}

}  // namespace tinta::desktop
