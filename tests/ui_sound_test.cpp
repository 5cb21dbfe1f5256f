// The sound engine against the in-memory audio output: which tone an impact
// makes and that it sounds once, the ambience by day and night and its pace
// in world seconds, and the mute switch across visits.

#include "core/journey.h"
#include "core/sections.h"
#include "game/install.h"
#include "ui/app.h"
#include "ui/memory_platform.h"
#include "ui/sound.h"

#include <gtest/gtest.h>

namespace qiongli {
namespace {

using Tone = MemoryAudio::Tone;

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installGame();
    state = newJourney(9);
    state.buildings.clear();
    // Midday, so no ambience batch is due before the tests ask for one.
    state.time = 100;
    engine.unlock();
  }
  // One struck node of a type, `age` world seconds ago.
  void strike(std::string type, std::int64_t id, double age = 0) {
    wilderness(state)->impact = HitEffect{id, std::move(type), 0, 0, state.time - age};
  }
  // The engine's own frame after the ambience of this moment has played.
  void quietAmbience() {
    engine.update(state, true);
    audio.tones.clear();
  }

  MemoryStore store;
  MemoryAudio audio;
  SoundEngine engine{store, &audio};
  GameState state;
};

TEST_F(SoundTest, EachImpactSoundsOnceWithTheToneOfWhatWasStruck) {
  quietAmbience();
  struct Case {
    std::string type;
    Tone tone;
  };
  const Case cases[] = {
      {"tree", {150, 0.13, "triangle", 0.035}},  {"rock", {740, 0.13, "sine", 0.035}},
      {"ore", {740, 0.13, "sine", 0.035}},       {"crystal", {740, 0.13, "sine", 0.035}},
      {"mushroom", {280, 0.13, "sine", 0.035}},  {"pond", {280, 0.13, "sine", 0.035}},
  };
  std::int64_t id = 0;
  for (const Case& c : cases) {
    strike(c.type, ++id);
    engine.update(state, true);
    engine.update(state, true);  // the same hit, a frame later
    ASSERT_EQ(audio.tones.size(), 1u) << c.type;
    EXPECT_EQ(audio.tones[0], c.tone) << c.type;
    audio.tones.clear();
  }
}

TEST_F(SoundTest, AnImpactTooOldIsRememberedButSilent) {
  quietAmbience();
  strike("tree", 1, 0.15);
  engine.update(state, true);
  EXPECT_EQ(audio.tones.size(), 1u);
  audio.tones.clear();
  strike("tree", 2, 0.25);
  engine.update(state, true);
  EXPECT_TRUE(audio.tones.empty());
  // Seen once, it never sounds late, even when the clock is set back.
  state.time -= 0.25;
  engine.update(state, true);
  EXPECT_TRUE(audio.tones.empty());
  // While the world is paused nothing is heard, and the hit waits for the world.
  strike("rock", 3);
  engine.update(state, false);
  EXPECT_TRUE(audio.tones.empty());
  engine.update(state, true);
  EXPECT_EQ(audio.tones.size(), 1u);
}

TEST_F(SoundTest, AmbienceByDayAndNightOncePerFourAndAHalfWorldSeconds) {
  struct Case {
    double timeOfDay;
    std::vector<Tone> tones;
  };
  const Case cases[] = {
      {229.9, {{1450 + std::sin(229.9 + 300 * 4) * 240, 0.1, "sine", 0.004}}},
      {230, {{2300, 0.045, "sine", 0.004}, {3100, 0.06, "sine", 0.003}}},
  };
  for (const Case& c : cases) {
    SoundEngine fresh{store, &audio};
    fresh.unlock();
    audio.tones.clear();
    state.time = 300 * 4 + c.timeOfDay;
    fresh.update(state, true);
    ASSERT_EQ(audio.tones.size(), c.tones.size()) << c.timeOfDay;
    for (std::size_t i = 0; i < c.tones.size(); ++i) {
      EXPECT_NEAR(audio.tones[i].frequency, c.tones[i].frequency, 1e-6) << c.timeOfDay;
      EXPECT_EQ(audio.tones[i].waveform, c.tones[i].waveform);
      EXPECT_EQ(audio.tones[i].duration, c.tones[i].duration);
      EXPECT_EQ(audio.tones[i].level, c.tones[i].level);
    }
  }
  // The next batch waits 4.5 world seconds; a paused world does not bring it on.
  SoundEngine paced{store, &audio};
  paced.unlock();
  state.time = 100;
  paced.update(state, true);
  audio.tones.clear();
  for (double t : {101.0, 104.49}) {
    state.time = t;
    paced.update(state, true);
  }
  EXPECT_TRUE(audio.tones.empty());
  state.time = 104.5;
  paced.update(state, false);
  EXPECT_TRUE(audio.tones.empty());
  paced.update(state, true);
  EXPECT_EQ(audio.tones.size(), 1u);
}

TEST_F(SoundTest, ABurningCampfireNearCracklesInTheAmbience) {
  Building fire;
  fire.id = "f";
  fire.type = "campfire";
  fire.x = state.player.x + 200;
  fire.y = state.player.y;
  fire.fuel = 10;
  state.buildings.push_back(fire);
  engine.update(state, true);
  ASSERT_EQ(audio.tones.size(), 2u);
  EXPECT_EQ(audio.tones[1], (Tone{95, 0.08, "triangle", 0.005}));
  // Burnt out, or further than 200: birds alone.
  audio.tones.clear();
  state.buildings[0].x += 1;
  state.time += 4.5;
  engine.update(state, true);
  EXPECT_EQ(audio.tones.size(), 1u);
}

TEST_F(SoundTest, NothingPlaysBeforeAGestureOrWithoutAnOutput) {
  MemoryAudio none;
  none.available = false;
  SoundEngine silent{store, &none};
  silent.unlock();
  silent.success();
  silent.update(state, true);
  EXPECT_TRUE(none.tones.empty());

  MemoryAudio waiting;
  SoundEngine locked{store, &waiting};
  locked.success();
  EXPECT_TRUE(waiting.tones.empty());
  locked.unlock();
  locked.success();
  locked.success();  // two in one frame overlap
  EXPECT_EQ(waiting.tones, (std::vector<Tone>{{480, 0.16, "sine", 0.03}, {480, 0.16, "sine", 0.03}}));

  SoundEngine bare{store, nullptr};
  bare.unlock();
  bare.success();
  bare.update(state, true);
  EXPECT_TRUE(bare.toggle());
}

TEST_F(SoundTest, MutingStopsNewTonesAndOutlastsTheVisit) {
  engine.load();
  ASSERT_FALSE(engine.muted());
  EXPECT_TRUE(engine.toggle());
  EXPECT_EQ(store.values["qiongli.audio.muted"], "1");
  audio.tones.clear();
  engine.success();
  strike("tree", 7);
  engine.update(state, true);
  EXPECT_TRUE(audio.tones.empty());

  SoundEngine next{store, &audio};
  next.load();
  EXPECT_TRUE(next.muted());
  EXPECT_TRUE(next.toggle());
  EXPECT_EQ(store.values["qiongli.audio.muted"], "0");

  // A store that cannot be read leaves sound on; one that refuses the write
  // still flips the switch for this visit.
  MemoryStore broken;
  broken.values["qiongli.audio.muted"] = "1";
  broken.unreachable = true;
  SoundEngine unread{broken, &audio};
  unread.load();
  EXPECT_FALSE(unread.muted());
  EXPECT_FALSE(unread.toggle());
  EXPECT_TRUE(unread.muted());
}

// The page: every successful action confirms, the button reads the switch,
// and a reload starts muted.
TEST_F(SoundTest, ThePageConfirmsActionsAndKeepsTheSwitchAcrossAReload) {
  MemoryDom dom;
  MemorySurface surface;
  {
    App app(dom, surface, store, &audio);
    app.start();
    app.action("start");
    app.click({{"pin", "axe"}});
    EXPECT_GE(audio.unlocks, 1);
    ASSERT_FALSE(audio.tones.empty());
    EXPECT_EQ(audio.tones.back(), (Tone{480, 0.16, "sine", 0.03}));
    app.action("sound");
    EXPECT_EQ(dom.html("sound-btn"), "音效 关");
    EXPECT_EQ(dom.attributes["sound-btn@aria-pressed"], "false");
  }
  MemoryDom reopened;
  App app(reopened, surface, store, &audio);
  app.start();
  app.refreshHud();
  EXPECT_EQ(reopened.html("sound-btn"), "音效 关");
  audio.tones.clear();
  app.action("start");
  app.click({{"pin", "axe"}});
  EXPECT_TRUE(audio.tones.empty());
}

}  // namespace
}  // namespace qiongli
