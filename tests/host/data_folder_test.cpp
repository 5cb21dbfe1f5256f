// The data folder check: what the page's store may do with each kind of folder.
#include "data_folder.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "test_support.h"

namespace qiongli::host {
namespace {

namespace fs = std::filesystem;
using testing::listing;
using testing::TempDir;
using testing::writeFile;

// Turns the result into a word, so a failed comparison prints a name instead of a number.
const char* name(StoreAccess a) {
  switch (a) {
    case StoreAccess::full: return "full";
    case StoreAccess::readOnly: return "readOnly";
    case StoreAccess::none: return "none";
  }
  return "?";
}

TEST(DataFolder, EachKindOfFolderGetsTheAccessItCanHold) {
  TempDir home;
  writeFile(home / "a-file", "not a folder");
  fs::create_directories(home / "kept");
  writeFile(home / "kept" / "journey", "x");
  struct Case {
    const char* what;
    fs::path folder;
    // Free bytes the folder must offer. UINTMAX_MAX is more than a disk can have, which imitates a
    // full one without filling it.
    std::uintmax_t room;
    StoreAccess access;
  } cases[] = {
      {"new folder", home / "new" / "deeper", kStoreRoomBytes, StoreAccess::full},
      {"folder with data", home / "kept", kStoreRoomBytes, StoreAccess::full},
      {"a file in its place", home / "a-file", kStoreRoomBytes, StoreAccess::none},
      {"under a file", home / "a-file" / "data", kStoreRoomBytes, StoreAccess::none},
      {"more room needed than the disk has", home / "kept", UINTMAX_MAX, StoreAccess::readOnly},
  };
  for (const auto& c : cases) {
    DataFolderCheck check = checkDataFolder(c.folder, c.room);
    EXPECT_STREQ(name(check.access), name(c.access)) << c.what;
    // A reason must be given exactly when access is less than full.
    EXPECT_EQ(check.reason.empty(), c.access == StoreAccess::full) << c.what << ": " << check.reason;
  }
  // The check creates a missing folder along with its missing parents.
  EXPECT_TRUE(fs::is_directory(home / "new" / "deeper"));
  EXPECT_EQ(listing(home / "kept"), "journey") << "the probe is cleaned up";
}

#ifdef __linux__
TEST(DataFolder, OnAFullDiskWhatIsThereCanOnlyBeRead) {
  TempDir dir;
  auto outcome = testing::inSmallFileSystem(dir.path(), 256 * 1024, [&]() -> std::string {
    // Made before the disk is filled, so that the check meets an existing folder it cannot write
    // to.
    fs::create_directories(dir / "data");
    testing::fillUp(dir / "filler");
    // With 0 bytes required, the free-space comparison cannot fall short, so readOnly must come
    // from something else failing on the full disk.
    DataFolderCheck check = checkDataFolder(dir / "data", 0);
    if (check.access != StoreAccess::readOnly) return std::string("access ") + name(check.access);
    // A probe that fails partway must not leave its file behind either.
    if (listing(dir / "data") != "") return "left behind: " + listing(dir / "data");
    return "";
  });
  if (!outcome) GTEST_SKIP() << "this machine cannot mount a small file system";
  EXPECT_EQ(*outcome, "");
}
#endif

}  // namespace
}  // namespace qiongli::host
