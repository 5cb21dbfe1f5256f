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

// Room the store needs on its disk: the web view's local store for one
// origin (5 MiB) twice over while its database is rewritten, plus slack for
// the rest of the web data.
inline constexpr std::uintmax_t kStoreRoomBytes = 16u << 20;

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
