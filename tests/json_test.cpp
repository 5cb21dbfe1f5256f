// The save text's JSON form: numbers as the page writes them, text unescaped,
// members in record order.

#include "core/journey.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "game/install.h"

#include <gtest/gtest.h>

#include <bit>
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
  struct Case { std::string_view in; const char* text; };
  const Case cases[] = {
      {"苔湾\"\\\n\t\x01", "\"苔湾\\\"\\\\\\n\\t\\u0001\""},
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\x1f头\r\b\f尾", "\"\\u001f头\\r\\b\\f尾\""},
      {std::string_view("x\0y", 3), "\"x\\u0000y\""},
  };
  for (const Case& c : cases) {
    std::string out = "[";
    appendString(out, c.in);
    EXPECT_EQ(out, "[" + std::string(c.text)) << c.text;
  }
}

// Member names take a shorter way in than other texts; they must come out the
// same, escapes, Chinese and long names included.
TEST(JsonText, MemberNamesAreWrittenAsTexts) {
  const std::string names[] = {"x", "", "respawnAt", "苔湾", "a\"b", "c\\d", "e\nf", std::string("g\0h", 3),
                               std::string(36, 'k'), std::string(37, 'k'), std::string(36, 'k') + "\""};
  for (const std::string& name : names) {
    JsonOut out;
    out.beginObject();
    out.key(name);
    out.integer(1);
    out.key(name);
    out.integer(2);
    out.endObject();
    std::string quoted;
    appendString(quoted, name);
    EXPECT_EQ(out.take(), "{" + quoted + ":1," + quoted + ":2}") << quoted;
  }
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

namespace qiongli {
namespace {

// Same kind, same value, same member order, all the way down: == alone takes
// 1 and 1.0 for one another.
::testing::AssertionResult sameDocument(const Json& a, const Json& b) {
  if (a.type() != b.type()) return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
  if (a.is_object()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
      if (i.key() != j.key()) return ::testing::AssertionFailure() << i.key() << " vs " << j.key();
      if (auto r = sameDocument(i.value(), j.value()); !r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
    for (std::size_t i = 0; i < a.size(); ++i)
      if (auto r = sameDocument(a[i], b[i]); !r) return r;
    return ::testing::AssertionSuccess();
  }
  if (a.is_number_float() && std::signbit(a.get<double>()) != std::signbit(b.get<double>()))
    return ::testing::AssertionFailure() << "the sign of zero";
  return a == b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << a.dump() << " vs " << b.dump();
}

// The game's own reader gives the library's document, or its very error, for
// every text: the saves it writes, and texts that lead it off its quick path.
TEST(JsonText, OwnReaderAgreesWithTheLibrary) {
  installGame();
  GameState s = newOdysseyJourney(20261022);
  s.journal.push_back({3, "雪夜 🌲 \"引号\" \\ 与\t制表"});
  const std::string texts[] = {
      serializeState(s),
      // Numbers: kinds, edges of 64 bits, long and tiny decimals, exponents.
      "[0,-0,1,-1,18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809,"
      "0.1,-0.0,1.5e300,5e-324,1e-400,123456789012345678,0.30000000000000004,1E5,1e+21,2.5E-3,"
      "9007199254740993,1234567.8901234567,0.000001]",
      // Text: escapes, surrogate pairs, a NUL, non-ASCII as it stands.
      R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\u4e2d\ud83c\udf32", "\u0000", "苔湾", ""])",
      " \t\r\n{ \"b\" : [ ] , \"a\" : { } , \"c\" : [ true , false , null ] } \n",
      // Left to the library: a repeated key, a byte order mark, deep lists.
      R"({"a":1,"b":2,"a":3})",
      "\xEF\xBB\xBF{\"a\":1}",
      std::string(600, '[') + std::string(600, ']'),
      // Refused: syntax, numbers, broken text.
      "", "{", "[1,]", "{\"a\":1,}", "[01]", "[1.]", "[.5]", "[-]", "[1e]", "tru", "nul", "[1] x", "{'a':1}",
      "[1e999]", "[-1e400]", "\"\\x\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"a\tb\"",
      "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE4\xB8\"", "\"abc", "{\"a\" 1}", "[1 2]",
      std::string("[1,\0,2]", 7),
  };
  for (const std::string& text : texts) {
    std::string libraryError, ownError;
    Json library, own;
    try {
      library = Json::parse(text);
    } catch (const Json::exception& e) {
      libraryError = e.what();
    }
    try {
      own = parseJson(text);
    } catch (const Json::exception& e) {
      ownError = e.what();
    }
    EXPECT_EQ(ownError, libraryError) << text.substr(0, 80);
    EXPECT_TRUE(sameDocument(own, library)) << text.substr(0, 80);
  }
}

// Long decimals read to the same bits as the library's strtod: the game's
// own coordinates, random digits at every scale the quick path takes, and
// exact halfway points, which it must leave to strtod.
TEST(JsonText, LongDecimalsReadToTheSameBits) {
  std::vector<std::string> numbers = {"9007199254740993e0", "9007199254740995.0", "-9007199254740993e0", "900719925474099.3e1",
                                      "18014398509481985e0", "1820.6770544522442", "9999999999999999999.0",
                                      "1000000000000000001e-22", "4503599627370496.5", "0.30000000000000004"};
  std::uint64_t seed = 20261216;
  auto next = [&] { return seed = seed * 6364136223846793005u + 1442695040888963407u; };
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    appendNumber(text, static_cast<double>(next() >> 11) * 0x1p-53 * 3600);
    numbers.push_back(text);
    std::string digits = std::to_string(next() % 9000000000000000000u + 1000000000000000u);
    digits.resize(16 + next() % 4, '7');
    const int point = static_cast<int>(next() % digits.size()), exponent = static_cast<int>(next() % 40) - 20;
    numbers.push_back(digits.substr(0, point) + (point ? "." : "0.") + digits.substr(point) + "e" + std::to_string(exponent));
  }
  for (const std::string& n : numbers) {
    const std::string text = "[" + n + "]";
    const Json own = parseJson(text), library = Json::parse(text);
    ASSERT_TRUE(own[0].is_number_float()) << n;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(own[0].get<double>()), std::bit_cast<std::uint64_t>(library[0].get<double>())) << n;
  }
}

}  // namespace
}  // namespace qiongli
