#pragma once
// Where the store's pages live, and how a window address is matched
// against it for the save commands.
#include <optional>
#include <string>
#include <string_view>

namespace qiongli::host {

// The host's own scheme: pages load as qiongli://localhost/index.html.
inline constexpr std::string_view kScheme = "qiongli";
inline constexpr std::string_view kSchemeHost = "localhost";
// The same store in a web view's standard address form (http or https),
// as a backend without custom schemes would expose it.
inline constexpr std::string_view kStandardHost = "qiongli.localhost";

std::string storeUrl(std::string_view path);  // "qiongli://localhost" + path

struct UrlOrigin {
  std::string scheme;  // lower case
  std::string host;    // lower case, userinfo dropped
  std::optional<std::string> port;
};

// Only hierarchical "scheme://authority" addresses have an origin we can
// compare; data:, about: and the like yield nothing.
std::optional<UrlOrigin> parseOrigin(std::string_view url);

// True for a page of the asset store: qiongli://localhost, or
// http(s)://qiongli.localhost, never with a port.
bool isStoreOrigin(std::string_view url);

}  // namespace qiongli::host
