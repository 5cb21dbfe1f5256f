#pragma once
// The folder the web view keeps the page's local store in. Before the page
// loads, the host makes sure the folder can hold the store; when it cannot,
// the page is told, so it refuses its own writes and the player is asked to
// export instead of playing on with saves that never reach the disk.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform.h"

namespace qiongli::host {

// Room the store needs on its disk: WebKit keeps up to 5 Mi characters of
// local storage per origin, 10 MiB as UTF-16, twice over while its database
// is rewritten, plus slack for the rest of the web data.
inline constexpr std::uintmax_t kStoreRoomBytes = 32u << 20;

struct DataFolderCheck {
  StoreAccess access = StoreAccess::full;
  std::string reason;  // empty when full
};

// Creates the folder, writes and removes a probe file, looks at the free
// space. Not a folder or not creatable: none. Probe refused or too little
// room: readOnly (a journey already there can still be loaded and exported).
DataFolderCheck checkDataFolder(const std::filesystem::path& dir, std::uintmax_t room = kStoreRoomBytes);

// The constant script that tells the page (window.qiongliStorage, read by
// web/library.js); nullptr for full access, which needs none.
const char* storeAccessScript(StoreAccess access);

}  // namespace qiongli::host
