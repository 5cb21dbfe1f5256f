// Save slots against the in-memory store: rotation, the start-up search and
// the recovery points.

#include "core/journey.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "persist/slots.h"
#include "game/install.h"

#include <gtest/gtest.h>

namespace qiongli {
namespace {

class Slots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { installGame(); }
  static std::string at(double time, std::uint32_t seed = 20261022) {
    GameState s = newOdysseyJourney(seed);
    s.time = time;
    return serializeState(s);
  }
  MemoryStore store;
  SaveKeys keys = saveKeys("");
};

TEST_F(Slots, SuffixFromTheSlotParameter) {
  struct Case { std::optional<std::string_view> param; const char* suffix; };
  const Case cases[] = {
      {std::nullopt, ""}, {"", ""}, {"abc", ".abc"}, {"ab c!", ".abc"}, {"%%%", "."},
      {"A_b-9", ".A_b-9"}, {"苔湾2", ".2"},
      {"0123456789012345678901234567890123456789", ".01234567890123456789012345678901"},
  };
  for (const Case& c : cases) EXPECT_EQ(slotSuffix(c.param), c.suffix) << c.param.value_or("(none)");
  EXPECT_EQ(saveKeys(".a").main, "qiongli.survival.v9.a");
  EXPECT_EQ(saveKeys(".a").older.back(), "qiongli.survival.v2.a");
  EXPECT_EQ(saveKeys(".a").checkpoint(2), "qiongli.survival.v9.a.checkpoint2");
}

TEST_F(Slots, TwoSavesTenSecondsApart) {
  writeSaveWithBackups(store, keys, at(100));
  EXPECT_EQ(store.values.size(), 1u) << "nothing to back up yet";
  writeSaveWithBackups(store, keys, at(110));
  EXPECT_EQ(store.values[keys.backup()], at(100));
  EXPECT_EQ(store.values[keys.checkpoint(1)], at(100));
  writeSaveWithBackups(store, keys, at(120));
  EXPECT_EQ(store.values[keys.backup()], at(110));
  EXPECT_EQ(store.values[keys.checkpoint(1)], at(100)) << "10 s is too soon for a checkpoint";
  EXPECT_FALSE(store.values.count(keys.checkpoint(2)));
  EXPECT_EQ(store.values[keys.main], at(120));
}

TEST_F(Slots, CheckpointsRollAMinuteApartOrWhenTimeGoesBack) {
  for (double t : {100.0, 200.0, 300.0, 400.0, 500.0}) writeSaveWithBackups(store, keys, at(t));
  EXPECT_EQ(store.values[keys.checkpoint(1)], at(400));
  EXPECT_EQ(store.values[keys.checkpoint(2)], at(300));
  EXPECT_EQ(store.values[keys.checkpoint(3)], at(200));
  // A restored or new journey with earlier time rolls at once.
  writeSaveWithBackups(store, keys, at(50, 7));
  EXPECT_EQ(store.values[keys.checkpoint(1)], at(500));
}

TEST_F(Slots, SameTextTwiceChangesNothing) {
  writeSaveWithBackups(store, keys, at(100));
  writeSaveWithBackups(store, keys, at(200));
  auto before = store.values;
  int writes = store.writes;
  writeSaveWithBackups(store, keys, at(200));
  EXPECT_EQ(store.values, before);
  EXPECT_EQ(store.writes, writes);
}

TEST_F(Slots, RefusedTextIsNeverStored) {
  writeSaveWithBackups(store, keys, at(100));
  auto before = store.values;
  EXPECT_THROW(writeSaveWithBackups(store, keys, "{\"version\":9}"), SaveRefused);
  EXPECT_EQ(store.values, before);
  // An unreadable old value is overwritten and never becomes the backup.
  store.values[keys.main] = "{broken";
  writeSaveWithBackups(store, keys, at(150));
  EXPECT_FALSE(store.values.count(keys.backup()));
}

TEST_F(Slots, StoreFailuresReachTheCaller) {
  store.full = true;
  EXPECT_THROW(writeSaveWithBackups(store, keys, at(100)), StoreError);
  store.full = false;
  store.unreachable = true;
  LoadedSave loaded = loadFirstReadable(store, keys);
  EXPECT_FALSE(loaded.state);
  EXPECT_TRUE(loaded.unreachable);
  EXPECT_TRUE(listRecoveryPoints(store, keys).empty());
}

TEST_F(Slots, CorruptMainKeyStartsFromCheckpointTwo) {
  store.values[keys.main] = "{corrupt";
  store.values[keys.backup()] = "";
  store.values[keys.checkpoint(1)] = "[]";
  store.values[keys.checkpoint(2)] = at(777);
  LoadedSave loaded = loadFirstReadable(store, keys);
  ASSERT_TRUE(loaded.state);
  EXPECT_EQ(loaded.state->time, 777);
  EXPECT_EQ(loaded.source, keys.checkpoint(2));
  EXPECT_TRUE(loaded.recovered);
  EXPECT_FALSE(loaded.migrated);
  EXPECT_EQ(store.writes, 0) << "nothing is written while looking";
}

TEST_F(Slots, OnlyAnOlderKeyPresent) {
  Json old = Json::parse(at(333));
  old["version"] = 5;
  store.values["qiongli.survival.v5"] = old.dump();
  LoadedSave loaded = loadFirstReadable(store, keys);
  ASSERT_TRUE(loaded.state);
  EXPECT_TRUE(loaded.migrated);
  EXPECT_FALSE(loaded.recovered);
  writeSaveWithBackups(store, keys, serializeState(*loaded.state));
  EXPECT_EQ(store.values["qiongli.survival.v5"], old.dump()) << "older keys are read only";
  EXPECT_EQ(Json::parse(store.values[keys.main])["version"], 9);
}

TEST_F(Slots, NothingStoredAndDamagedEntries) {
  LoadedSave empty = loadFirstReadable(store, keys);
  EXPECT_FALSE(empty.state || empty.damaged || empty.unreachable);
  store.values[keys.main] = "not json";
  LoadedSave damaged = loadFirstReadable(store, keys);
  EXPECT_FALSE(damaged.state);
  EXPECT_TRUE(damaged.damaged);
}

TEST_F(Slots, RecoveryPointsInKeyOrder) {
  store.values[keys.previousJourney()] = at(900, 5);
  store.values[keys.backup()] = at(400);
  store.values[keys.checkpoint(1)] = "garbage";
  store.values[keys.checkpoint(3)] = at(100);
  std::vector<RecoveryPoint> points = listRecoveryPoints(store, keys);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].key, keys.backup());
  EXPECT_EQ(points[0].time, 400);
  EXPECT_EQ(points[1].key, keys.checkpoint(3));
  EXPECT_EQ(points[2].key, keys.previousJourney());
  EXPECT_EQ(points[2].level, 1);
}

}  // namespace
}  // namespace qiongli

namespace qiongli {
namespace {

// The memo changes how much is parsed, never what is written.
TEST(SlotsMemo, SameKeysWithAndWithoutTheMemo) {
  installGame();
  auto at = [](double t) {
    GameState s = newOdysseyJourney(20261022);
    s.time = t;
    return serializeState(s);
  };
  MemoryStore plain, memoised;
  SaveMemo memo;
  SaveKeys keys = saveKeys("");
  memoised.values[keys.checkpoint(1)] = "{broken";
  plain.values[keys.checkpoint(1)] = "{broken";
  for (double t : {100.0, 110.0, 170.0, 240.0, 90.0, 400.0}) {
    writeSaveWithBackups(plain, keys, at(t));
    writeSaveWithBackups(memoised, keys, at(t), &memo);
    EXPECT_EQ(plain.values, memoised.values) << t;
  }
}

}  // namespace
}  // namespace qiongli
