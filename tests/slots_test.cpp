// Save slots against the in-memory store: rotation, the start-up search and
// the recovery points.

#include "core/journey.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "persist/slots.h"
#include "game/install.h"
#include "tests/poisoned_saves.h"

#include <gtest/gtest.h>

namespace qiongli {
namespace {

// Drives saving, loading and listing over a map-backed store and checks which text ends up under
// which key. A save hands the old main text to the backup and, when one is due, to checkpoint 1,
// pushing older checkpoints down; loading and listing then read those same keys. Expected values
// are rebuilt with at(), so the same time and seed must serialise to the same text every time.
// GoogleTest builds a new fixture for each test, so the store starts empty, while the game is
// installed once for the suite. The memo tests at the end stand outside the fixture and install it
// themselves.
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
  // Characters outside the accepted set are dropped one by one, not refused, so "ab c!" lands in
  // the same slot as "abc". A parameter that loses everything, like "%%%", still gives "." and so
  // stays apart from the unnamed slot. The 40 digits are cut to 32 after the dot.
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
  // The main text at 100 moves into the backup, and also into checkpoint 1 because that key is
  // still empty; no minute has to pass for the first checkpoint.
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
  // The text moving into checkpoint 1 is the old main, not the one being saved. The save at 200
  // puts 100 there, and by the save at 500 the three checkpoints hold 400, 300 and 200, with 100
  // dropped off the end.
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
  // Saving the text that main already holds must not rotate: the backup would otherwise become a
  // second copy of 200 and the journey at 100 would be lost from it.
  writeSaveWithBackups(store, keys, at(200));
  EXPECT_EQ(store.values, before);
  EXPECT_EQ(store.writes, writes);
}

TEST_F(Slots, RefusedTextIsNeverStored) {
  writeSaveWithBackups(store, keys, at(100));
  auto before = store.values;
  // The new text is checked before anything is written, so a refusal leaves the whole store as it
  // was, not just the main key.
  EXPECT_THROW(writeSaveWithBackups(store, keys, "{\"version\":9}"), SaveRefused);
  EXPECT_EQ(store.values, before);
  // An unreadable old value is overwritten and never becomes the backup.
  store.values[keys.main] = "{broken";
  writeSaveWithBackups(store, keys, at(150));
  // Only one save has succeeded before this one, so no backup existed yet; the key could only
  // appear here if the broken text had been copied into it.
  EXPECT_FALSE(store.values.count(keys.backup()));
}

TEST_F(Slots, StoreFailuresReachTheCaller) {
  store.full = true;
  EXPECT_THROW(writeSaveWithBackups(store, keys, at(100)), StoreError);
  store.full = false;
  store.unreachable = true;
  // Loading reports an unreachable store through a flag instead of throwing as the save does, so a
  // caller can tell it from a slot with nothing in it.
  LoadedSave loaded = loadFirstReadable(store, keys);
  EXPECT_FALSE(loaded.state);
  EXPECT_TRUE(loaded.unreachable);
  EXPECT_TRUE(listRecoveryPoints(store, keys).empty());
}

TEST_F(Slots, CorruptMainKeyStartsFromCheckpointTwo) {
  store.values[keys.main] = "{corrupt";
  // Each earlier key fails in its own way: cut-off JSON, an empty text, and valid JSON that is an
  // array instead of a save object. The search has to pass all three.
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
  // A current save relabelled as version 5 stands in for an old one, so only the version number
  // and the key it sits under differ.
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
  // With no key present, none of the flags may be set; damage is reported only when a text was
  // found and could not be read.
  EXPECT_FALSE(empty.state || empty.damaged || empty.unreachable);
  store.values[keys.main] = "not json";
  LoadedSave damaged = loadFirstReadable(store, keys);
  EXPECT_FALSE(damaged.state);
  EXPECT_TRUE(damaged.damaged);
}

// Each poisoned text in each key: the search goes on to the next readable
// key, saving goes on, and the restore list leaves the text out.
TEST_F(Slots, PoisonedTextsInEveryKey) {
  // The keys stand in the order the search tries them, since each case expects the entry right
  // after the poisoned one to be the source.
  const std::vector<std::string> order{keys.main,          keys.backup(),          keys.checkpoint(1),
                                       keys.checkpoint(2), keys.checkpoint(3),     keys.previousJourney(),
                                       keys.older[3],      keys.older[4]};
  Json older = Json::parse(at(0));
  older["version"] = 4;
  // The last key is never poisoned, because every case needs a readable one after it. Keys before
  // the poisoned one stay absent. With k = 2, main and backup are missing, checkpoint 1 is
  // poisoned, and checkpoint 2, holding time 300, must be loaded.
  for (const poisoned::Text& p : poisoned::texts())
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
      MemoryStore poisonedStore;
      poisonedStore.values[order[k]] = p.text;
      // The next key holds a readable journey, the ones after it others.
      for (std::size_t n = k + 1; n < order.size(); ++n)
        poisonedStore.values[order[n]] = n >= 6 ? older.dump() : at(100.0 * static_cast<double>(n));
      const std::string where = std::string(p.what) + " in " + order[k];

      LoadedSave loaded = loadFirstReadable(poisonedStore, keys);
      ASSERT_TRUE(loaded.state) << where;
      EXPECT_EQ(loaded.source, order[k + 1]) << where;

      for (const RecoveryPoint& point : listRecoveryPoints(poisonedStore, keys))
        EXPECT_NE(point.key, order[k]) << where;

      // Two saves a minute apart roll every checkpoint; no key ends up with
      // a text the reader refuses, except where it was and nothing moved it.
      writeSaveWithBackups(poisonedStore, keys, serializeState(*loaded.state));
      GameState later = *loaded.state;
      // 61 seconds is just over the minute between checkpoints, so both later saves are far enough
      // apart to roll.
      later.time += 61;
      writeSaveWithBackups(poisonedStore, keys, serializeState(later));
      later.time += 61;
      writeSaveWithBackups(poisonedStore, keys, serializeState(later));
      for (const auto& [key, text] : poisonedStore.values) {
        if (text == p.text) {
          EXPECT_EQ(key, order[k]) << where << ": copied to " << key;
        }
      }
      EXPECT_EQ(parseSave(poisonedStore.values.at(keys.main)).time, later.time) << where;
    }
}

// Only readable checkpoints move down; an unreadable one is the place the
// newer ones move into, so no readable one is lost for it.
TEST_F(Slots, AnUnreadableCheckpointIsNeverCopied) {
  struct Case {
    int unreadable;
    std::vector<double> after;  // checkpoint 1, 2, 3
  };
  // The old main at 400 goes into checkpoint 1 in each case, and the shift stops at the broken
  // one. With 1 broken, 200 and 100 stay put; with 2 broken, 300 moves down and 100 stays; with 3
  // broken, 300 and 200 both move down.
  const Case cases[] = {{1, {400, 200, 100}}, {2, {400, 300, 100}}, {3, {400, 300, 200}}};
  for (const Case& c : cases) {
    MemoryStore s;
    s.values[keys.main] = at(400);
    s.values[keys.checkpoint(1)] = at(300);
    s.values[keys.checkpoint(2)] = at(200);
    s.values[keys.checkpoint(3)] = at(100);
    s.values[keys.checkpoint(c.unreadable)] = "{\"version\":9,";
    writeSaveWithBackups(s, keys, at(500));
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(parseSave(s.values.at(keys.checkpoint(n))).time, c.after[n - 1])
          << "checkpoint " << n << " with checkpoint " << c.unreadable << " unreadable";
  }
}

// A write that fails midway puts back what the earlier writes replaced.
TEST_F(Slots, AFailedWritePutsBackWhatItReplaced) {
  const std::map<std::string, std::string> before{
      {keys.main, at(500)},           {keys.backup(), at(450)},       {keys.checkpoint(1), at(400)},
      {keys.checkpoint(2), at(300)},  {keys.checkpoint(3), at(200)},
  };
  // Each round starts from the same full store and fails one write later than the round before.
  // The loop has no bound of its own: it ends at the first n beyond the number of writes a save
  // makes, when nothing throws.
  for (int n = 1;; ++n) {
    MemoryStore s;
    s.values = before;
    s.failAttempt = n;
    try {
      writeSaveWithBackups(s, keys, at(600));
    } catch (const StoreError&) {
      EXPECT_EQ(s.values, before) << "write " << n << " failed";
      continue;
    }
    EXPECT_EQ(n, 6) << "five writes: the backup, three checkpoints, the main key";
    // Shows that the completed save really rolled: 500, 400 and 300 now fill the checkpoints and
    // 200 is gone.
    EXPECT_EQ(s.values.at(keys.checkpoint(3)), at(300));
    break;
  }
}

TEST_F(Slots, RecoveryPointsInKeyOrder) {
  // Stored first and with the latest time, yet expected last: the list follows the order of the
  // keys, not time. The garbage in checkpoint 1 and the missing checkpoint 2 are both left out.
  store.values[keys.previousJourney()] = at(900, 5);
  store.values[keys.backup()] = at(400);
  store.values[keys.checkpoint(1)] = "garbage";
  store.values[keys.checkpoint(3)] = at(100);
  std::vector<RecoveryPoint> points = listRecoveryPoints(store, keys);
  // An assertion rather than an expectation, since the lines below index the list and would read
  // past its end if it were shorter.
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

// The same journey's save text at time t.
std::string at(double t) {
  // The seed is fixed because the memo tests call this twice for one time and compare whole
  // stores, which needs identical texts.
  GameState s = newOdysseyJourney(20261022);
  s.time = t;
  return serializeState(s);
}

// The memo changes how much is parsed, never what is written.
TEST(SlotsMemo, SameKeysWithAndWithoutTheMemo) {
  installGame();
  MemoryStore plain, memoised;
  SaveMemo memo;
  SaveKeys keys = saveKeys("");
  // Both stores start with the same unreadable checkpoint, so the memo also has to deal with a
  // text that has no time to remember.
  memoised.values[keys.checkpoint(1)] = "{broken";
  plain.values[keys.checkpoint(1)] = "{broken";
  // The times mix a short gap, gaps of a minute or more and a step back from 240 to 90, so the
  // stores are compared after different kinds of rotation.
  for (double t : {100.0, 110.0, 170.0, 240.0, 90.0, 400.0}) {
    writeSaveWithBackups(plain, keys, at(t));
    writeSaveWithBackups(memoised, keys, at(t), &memo);
    EXPECT_EQ(plain.values, memoised.values) << t;
  }
}

// The first checkpoint, read at every save, stays known however many saves
// go by, so it is parsed once.
TEST(SlotsMemo, KeepsTheTextItIsAskedForAgain) {
  installGame();
  MemoryStore store;
  SaveMemo memo;
  SaveKeys keys = saveKeys("");
  const std::string first = at(100);
  store.values[keys.checkpoint(1)] = first;
  // Half a second after checkpoint 1, and the seven saves at 101 to 107 stay well inside the
  // minute. Checkpoint 1 therefore keeps its text while new main texts keep passing through the
  // memo.
  store.values[keys.main] = at(100.5);
  for (double t = 101; t < 108; ++t) {
    writeSaveWithBackups(store, keys, at(t), &memo);
    ASSERT_EQ(store.values[keys.checkpoint(1)], first) << "no checkpoint is due at " << t;
    EXPECT_EQ(memo.timeOf(first), 100.0) << "after the save at " << t;
  }
}

}  // namespace
}  // namespace qiongli
