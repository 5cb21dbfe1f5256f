#pragma once
// The page's files, Brotli-compressed and linked into the executable by
// qiongli-pack-assets. Nothing is read from disk at run time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

namespace qiongli::host {

struct PackedAsset {
  const char* path;         // "/index.html", "/assets/tree.svg", ...
  const char* contentType;  // decided when packing, from the extension
  std::uint64_t offset;     // into the table's blob
  std::uint64_t compressedSize;
  std::uint64_t size;
};

// Entries are sorted by path (byte order) so lookups can bisect.
struct AssetTable {
  const PackedAsset* entries = nullptr;
  std::size_t count = 0;
  const unsigned char* blob = nullptr;
};

struct ServedAsset {
  std::string path;  // the entry actually served
  std::string contentType;
  std::string body;
  bool fallback = false;  // the request named no entry; index.html went out
};

inline constexpr std::string_view kStartPath = "/index.html";

// Content type by extension; the page, its program, styles and pictures.
std::string contentTypeFor(std::string_view path);

class AssetStore {
 public:
  explicit AssetStore(AssetTable table);

  std::size_t size() const { return table_.count; }
  const PackedAsset* find(std::string_view path) const;
  Result<std::string> read(const PackedAsset& entry) const;

  // A path that names no entry is answered with the start page, so page
  // addresses the game builds itself still land on the game.
  Result<ServedAsset> serve(std::string_view path) const;

 private:
  AssetTable table_;
};

}  // namespace qiongli::host
