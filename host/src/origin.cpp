/*
 * Builds addresses for the store's pages and decides whether a given address belongs to the store.
 * isStoreOrigin has parseOrigin cut the address into a lower-cased scheme and host plus an
 * optional port, then compares those parts exactly. Nothing is kept between calls, and an address
 * that cannot be split counts as foreign.
 */
#include "origin.h"

namespace qiongli::host {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

bool isSchemeChar(char c, bool first) {
  bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::string storeUrl(std::string_view path) {
  std::string url(kScheme);
  url += "://";
  url += kSchemeHost;
  if (path.empty() || path.front() != '/') url += '/';
  url += path;
  return url;
}

std::optional<UrlOrigin> parseOrigin(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  for (size_t i = 0; i < colon; ++i)
    if (!isSchemeChar(url[i], i == 0)) return std::nullopt;
  std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string_view host = authority;
  std::optional<std::string> port;
  size_t hostEnd = 0;
  // A bracketed IPv6 host holds colons of its own, so it ends at the bracket: "[::1]:80" gives
  // hostEnd 5, host "[::1]" and port "80".
  if (!authority.empty() && authority.front() == '[') {
    hostEnd = authority.find(']');
    if (hostEnd == std::string_view::npos) return std::nullopt;
    ++hostEnd;
  } else {
    hostEnd = authority.find(':');
    if (hostEnd == std::string_view::npos) hostEnd = authority.size();
  }
  host = authority.substr(0, hostEnd);
  std::string_view after = authority.substr(hostEnd);
  if (!after.empty()) {
    if (after.front() != ':') return std::nullopt;
    // Even an empty port (":") marks an address typed with a port; such an
    // address is not the store's.
    port = std::string(after.substr(1));
  }
  if (host.empty()) return std::nullopt;
  return UrlOrigin{lower(url.substr(0, colon)), lower(host), port};
}

bool isStoreOrigin(std::string_view url) {
  auto origin = parseOrigin(url);
  if (!origin || origin->port) return false;
  if (origin->scheme == kScheme) return origin->host == kSchemeHost;
  if (origin->scheme == "http" || origin->scheme == "https") return origin->host == kStandardHost;
  return false;
}

}  // namespace qiongli::host
