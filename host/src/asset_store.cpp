/*
 * Answers a request path with a file unpacked from the table linked into the executable. serve
 * looks the path up, falls back to the start page, and has read decompress that entry's slice of
 * the blob into a new string. The store holds only the table's pointers, so the entries and the
 * blob must outlive it. Nothing is cached: each request decompresses again.
 */
#include "asset_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace qiongli::host {

namespace {

std::string lowerExtension(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  // A dot at the front belongs to the name, so "/.x" has no extension, while "/a/b.min.JS" gives
  // "js".
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext;
}

}  // namespace

std::string contentTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"wasm", "application/wasm"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"webp", "image/webp"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"ico", "image/x-icon"},
      {"txt", "text/plain; charset=utf-8"},
      {"woff2", "font/woff2"},
      {"map", "application/json"},
  }};
  std::string ext = lowerExtension(path);
  // LICENSE, README and other bare names are plain text.
  if (ext.empty()) return "text/plain; charset=utf-8";
  for (const auto& [e, type] : kTypes)
    if (e == ext) return std::string(type);
  return "application/octet-stream";
}

AssetStore::AssetStore(AssetTable table) : table_(table) {}

const PackedAsset* AssetStore::find(std::string_view path) const {
  const PackedAsset* begin = table_.entries;
  const PackedAsset* end = table_.entries + table_.count;
  // The bisection gives the first entry not below the path, which may be a mere neighbour or the
  // end; hence the equality test after it.
  const PackedAsset* it = std::lower_bound(
      begin, end, path, [](const PackedAsset& e, std::string_view p) { return std::string_view(e.path) < p; });
  return it != end && std::string_view(it->path) == path ? it : nullptr;
}

Result<std::string> AssetStore::read(const PackedAsset& entry) const {
  std::string out(entry.size, '\0');
  size_t decoded = out.size();
  // decoded goes in as the room available and comes back as the bytes written, so output longer
  // than entry.size fails by status and shorter output by the comparison.
  auto status = BrotliDecoderDecompress(entry.compressedSize, table_.blob + entry.offset, &decoded,
                                        reinterpret_cast<uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.size)
    return fail(std::string("资源损坏：") + entry.path);
  return out;
}

Result<ServedAsset> AssetStore::serve(std::string_view path) const {
  const PackedAsset* entry = find(path);
  bool fallback = entry == nullptr;
  if (fallback) entry = find(kStartPath);
  if (entry == nullptr) return fail("资源表里没有 index.html");
  auto body = read(*entry);
  if (!body) return fail(body.error());
  return ServedAsset{entry->path, entry->contentType, std::move(body).value(), fallback};
}

}  // namespace qiongli::host
