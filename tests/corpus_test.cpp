// Saves of every older release load and come out sound; the fuzzing corpus
// replays without a crash.

#include "core/registry.h"
#include "core/sections.h"
#include "core/tables.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "game/install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qiongli {
namespace {

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::filesystem::path kFixtures = std::filesystem::path(QIONGLI_SOURCE_DIR) / "tests" / "fixtures";

class OlderSave : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { installGame(); }
};

TEST_P(OlderSave, LoadsAtTheCurrentVersionWithEverySection) {
  const int version = GetParam();
  GameState s = parseSave(read(kFixtures / "saves" / ("v" + std::to_string(version) + ".json")));
  EXPECT_EQ(s.version, 9);
  for (const Module* m : modules())
    if (m->initialise) {
      EXPECT_FALSE(s.sections.find(m->name) == nullptr || s.sections.find(m->name)->empty()) << m->name;
    }
  EXPECT_EQ(s.inventory.get("wood"), 12);
  EXPECT_EQ(s.durability.get("axe"), 60);
  ASSERT_EQ(s.buildings.size(), 2u);
  EXPECT_TRUE(s.buildings[1].inventory.has_value()) << "a chest always has its bag";
  // Older saves play the classic campaign, and the death mode of the day.
  Json back = Json::parse(serializeState(s));
  EXPECT_EQ(back["odyssey"]["campaign"], "classic");
  EXPECT_EQ(back["settlements"]["intro"], 3) << "the prologue is skipped for an older journey";
  EXPECT_EQ(back["settlements"]["expert"], true);
  if (version == 2) {
    EXPECT_EQ(s.level, 3);
    EXPECT_EQ(s.status, "playing");
    EXPECT_EQ(s.player.hp, 120);
  } else {
    EXPECT_EQ(s.level, 2);
  }
  // Loading what it saves adds nothing.
  std::string once = serializeState(s);
  EXPECT_EQ(serializeState(parseSave(once)), once);
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderSave, ::testing::Values(2, 3, 4, 5, 6, 7));

// The fuzzers' two rules on their seeds: every text is accepted or refused by
// a check, and an accepted one writes a text that writes itself again.
TEST(Corpus, ReplaysUnderTheFuzzersRules) {
  installGame();
  int files = 0, accepted = 0;
  for (const char* folder : {"corpus", "saves"})
    for (const auto& entry : std::filesystem::directory_iterator(kFixtures / folder)) {
      ++files;
      std::string once;
      try {
        once = serializeState(parseSave(read(entry.path())));
      } catch (const SaveUnchecked& e) {
        ADD_FAILURE() << entry.path() << " refused by no check: " << e.what();
        continue;
      } catch (const SaveRefused& e) {
        EXPECT_STRNE(e.what(), "") << entry.path();
        continue;
      }
      ++accepted;
      EXPECT_EQ(serializeState(parseSave(once)), once) << entry.path();
    }
  EXPECT_GT(accepted, 0) << "the fuzzers start from real saves";
  EXPECT_GT(files, accepted) << "and from broken ones";
}

}  // namespace
}  // namespace qiongli
