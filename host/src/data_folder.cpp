/*
 * Tests by doing whether a folder can hold the page's store, and turns the verdict into a script
 * for the page. The checks run from worst to mildest, and the first failure decides both the
 * access level and the reason.
 */
#include "data_folder.h"

#include <cerrno>
#include <system_error>

#include "file_io.h"

namespace qiongli::host {

namespace fs = std::filesystem;

DataFolderCheck checkDataFolder(const fs::path& dir, std::uintmax_t room) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The folder's existence decides, not ec, which only supplies the reason; ENOTDIR stands in when
  // creation reported no error.
  if (!fs::is_directory(dir)) return {StoreAccess::none, ec ? ec.message() : systemErrorText(ENOTDIR)};

  fs::path probe = dir / ".qiongli-probe";
  if (auto written = writeWholeFile(probe, std::string(4096, 'q')); !written)
    return {StoreAccess::readOnly, written.error()};
  fs::remove(probe, ec);

  fs::space_info space = fs::space(dir, ec);
  if (ec) return {StoreAccess::readOnly, ec.message()};
  if (space.available < room) return {StoreAccess::readOnly, systemErrorText(ENOSPC)};
  return {};
}

const char* storeAccessScript(StoreAccess access) {
  switch (access) {
    case StoreAccess::none:
      return R"JS(Object.defineProperty(window, "qiongliStorage", { value: "none", enumerable: false, configurable: false, writable: false });)JS";
    case StoreAccess::readOnly:
      return R"JS(Object.defineProperty(window, "qiongliStorage", { value: "read", enumerable: false, configurable: false, writable: false });)JS";
    case StoreAccess::full:
      break;
  }
  // Reached only for full access.
  return nullptr;
}

}  // namespace qiongli::host
