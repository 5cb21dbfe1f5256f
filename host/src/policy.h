#pragma once
// Content security policy sent with every answer of the asset store. The
// start page repeats it in a <meta> tag with a few more rules.
#include <string_view>

namespace qiongli::host {

// 'wasm-unsafe-eval' lets the game program compile game.wasm; it allows no
// script text. connect-src 'self' is the store itself (game.wasm is fetched
// from it); the save commands travel over the message bridge, not a
// connection, so nothing else is reachable.
inline constexpr std::string_view kPagePolicy =
    "default-src 'self' qiongli://localhost; "
    "script-src 'self' 'wasm-unsafe-eval'; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: qiongli://localhost; "
    "connect-src 'self'; "
    "media-src 'self' blob:; "
    "object-src 'none'; "
    "base-uri 'none'";

// The privacy statement reaches nothing at all.
inline constexpr std::string_view kPrivacyPolicy =
    "default-src 'self' qiongli://localhost; "
    "script-src 'self'; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob: qiongli://localhost; "
    "connect-src 'none'; "
    "media-src 'self' blob:; "
    "object-src 'none'; "
    "base-uri 'none'";

inline std::string_view policyFor(std::string_view servedPath) {
  return servedPath == "/privacy.html" ? kPrivacyPolicy : kPagePolicy;
}

}  // namespace qiongli::host
