/*
 * Checks the two helpers beneath the save commands: the UTF-8 test, against a table of sound and
 * broken byte strings, and the bounded file read.
 */
#include "file_io.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace qiongli::host {
namespace {

TEST(Utf8, AcceptsWellFormedAndRefusesEachKindOfMalformedText) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  } cases[] = {
      {"ascii", "{\"a\":1}", true},
      {"chinese", "穹砾", true},
      {"fourByte", "\xF0\x9F\x8C\xB2", true},
      {"lastCodePoint", "\xF4\x8F\xBF\xBF", true},
      {"empty", "", true},
      {"latin1", "caf\xE9", false},
      {"loneContinuation", "\x80", false},
      {"overlongSlash", "\xC0\xAF", false},
      {"overlongThree", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"pastMax", "\xF4\x90\x80\x80", false},
      {"cutShort", "\xE4\xB8", false},
      {"ff", "\xFF", false},
  };
  // Overlong forms, surrogates and values above U+10FFFF are refused although their bytes follow
  // the lead-and-continuation pattern.
  for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(ReadFileUpTo, StopsAtTheLimit) {
  testing::TempDir dir;
  testing::writeFile(dir / "f", std::string(10000, 'a'));
  // One more than 4096, so a reader that only stops at whole blocks would miss the exact length.
  auto r = readFileUpTo(dir / "f", 4097);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().size(), 4097u);
  auto whole = readFileUpTo(dir / "f", 20000);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole.value().size(), 10000u);
}

}  // namespace
}  // namespace qiongli::host
