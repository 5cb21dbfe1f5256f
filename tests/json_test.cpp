// The save text's JSON form: numbers as the page writes them, text unescaped,
// members in record order.

#include "core/journey.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "game/install.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qiongli {
namespace {

TEST(JsonText, NumbersLikeThePage) {
  struct Case { double v; const char* text; };
  const Case cases[] = {
      {0, "0"},           {-0.0, "0"},            {28, "28"},           {-3, "-3"},
      {0.1, "0.1"},       {1.8, "1.8"},           {-1.2, "-1.2"},       {1260.5, "1260.5"},
      {1e21, "1e+21"},    {1e20, "100000000000000000000"}, {123e-9, "1.23e-7"},
      {0.000001, "0.000001"}, {4294967295, "4294967295"}, {0.1 + 0.2, "0.30000000000000004"},
      {1.5e300, "1.5e+300"}, {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendNumber(out, c.v);
    EXPECT_EQ(out, c.text) << c.v;
  }
}

TEST(JsonText, StringsKeepChineseAndEscapeControls) {
  std::string out;
  appendString(out, "苔湾\"\\\n\t\x01");
  EXPECT_EQ(out, "\"苔湾\\\"\\\\\\n\\t\\u0001\"");
}

TEST(JsonText, SaveTextFollowsRecordOrder) {
  installGame();
  GameState s = newJourney(20261022);
  std::string text = serializeState(s);
  EXPECT_EQ(text.rfind("{\"version\":9,\"seed\":20261022,\"rng\":", 0), 0u);
  EXPECT_NE(text.find("\"time\":28,\"level\":1,\"status\":\"playing\",\"player\":{\"x\":1260,"), std::string::npos);
  EXPECT_NE(text.find("\"inventory\":{\"berry\":2,\"grass\":2},\"durability\":{}"), std::string::npos);
  EXPECT_NE(text.find("\"target\":null,\"path\":[],\"action\":null"), std::string::npos);
  EXPECT_NE(text.find("你在苔湾醒来"), std::string::npos);
  // The text reads back as JSON with the same member order.
  Json j = Json::parse(text);
  EXPECT_FALSE(j.contains("channel")) << "absent members are left out";
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  ASSERT_GE(keys.size(), 36u);
  EXPECT_EQ(keys[6], "player");
  EXPECT_EQ(keys[35], "chapterCompleted");
}

TEST(JsonText, RecordReadsBackEqual) {
  installGame();
  GameState s = newOdysseyJourney(77);
  s.channel = Channel{"t1", "a", 0.5, 3};
  s.motion = Motion{12, "build", 3, 4};
  s.buildings.push_back(Building{.builtAt = 30, .id = "b0-3000", .type = "chest", .x = 1, .y = 2,
                                 .inventory = ItemBag{}});
  s.buildings.back().inventory.value()["wood"] = 3;
  // The generic reader takes every member back, transient ones included.
  const std::string text = serializeState(s);
  GameState back;
  readJson(Json::parse(text), back);
  EXPECT_EQ(serializeState(back), text);
  EXPECT_EQ(back.channel, s.channel);
  EXPECT_EQ(back.buildings, s.buildings);
}

}  // namespace
}  // namespace qiongli
