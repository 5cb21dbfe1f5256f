// The sprite table against the files in assets/: every picture is there, has
// the view box the renderer assumes, and carries nothing a page could run or fetch.

#include "ui/sprite_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qiongli {

// Failures name the sprite instead of dumping the row's bytes.
void PrintTo(const SpriteInfo& s, std::ostream* os) { *os << s.name; }

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(QIONGLI_SOURCE_DIR) / "assets";

// Sprites are inlined into pages and rasterised many times; keep them light.
constexpr std::uintmax_t kMaxBytes = 8 * 1024;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Start tags must close in order; an SVG that is not well-formed shows nothing at all.
std::string tagBalanceProblem(const std::string& text) {
  std::vector<std::string> open;
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string::npos) {
    if (text.compare(at, 4, "<!--") == 0) {
      std::size_t end = text.find("-->", at + 4);
      if (end == std::string::npos) return "unclosed comment";
      at = end + 3;
      continue;
    }
    std::size_t end = text.find('>', at);
    if (end == std::string::npos) return "unclosed tag at byte " + std::to_string(at);
    std::string tag = text.substr(at + 1, end - at - 1);
    at = end + 1;
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    bool closing = tag[0] == '/';
    std::string name = tag.substr(closing ? 1 : 0);
    name = name.substr(0, name.find_first_of(" \t\r\n/"));
    if (closing) {
      if (open.empty() || open.back() != name) return "</" + name + "> does not match";
      open.pop_back();
    } else if (tag.back() != '/') {
      open.push_back(name);
    }
  }
  if (!open.empty()) return "<" + open.back() + "> never closed";
  return {};
}

// Everything wrong with one SVG text that should have the given view box.
std::vector<std::string> svgProblems(std::string text, int width, int height) {
  std::vector<std::string> problems;
  // The namespace URI is an identifier, not a fetch: the one http: text a sprite needs.
  const std::string ns = R"(xmlns="http://www.w3.org/2000/svg")";
  if (std::size_t at = text.find(ns); at != std::string::npos) text.replace(at, ns.size(), "");

  // Root element: nothing but an optional declaration, comments or blanks before <svg.
  static const std::regex kPrologue(R"(^\s*(<\?xml[^>]*\?>\s*)?(<!--[\s\S]*?-->\s*)*<svg[\s>])");
  std::smatch root;
  if (!std::regex_search(text, kPrologue)) problems.push_back("root element is not <svg");
  static const std::regex kSvgTag(R"(<svg\b[^>]*>)");
  if (std::regex_search(text, root, kSvgTag)) {
    std::string want = "viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) + "\"";
    if (root.str().find(want) == std::string::npos) problems.push_back("root lacks " + want);
  }
  if (std::string bad = tagBalanceProblem(text); !bad.empty()) problems.push_back(bad);

  // Anything that runs code, pulls in another file or leaves the sprite.
  const std::string low = lower(text);
  struct Forbidden {
    const char* needle;
    const char* why;
  };
  static const Forbidden kForbidden[] = {
      {"<script", "script element"},         {"<image", "embedded image"},
      {"<foreignobject", "foreignObject"},   {"<style", "style element"},
      {"href", "link (href)"},               {"http:", "http reference"},
      {"https:", "https reference"},         {"data:", "data: reference"},
  };
  for (const Forbidden& f : kForbidden)
    if (low.find(f.needle) != std::string::npos) problems.push_back(f.why);

  static const std::regex kEvent(R"([\s"'/]on[a-z]+\s*=)");
  if (std::regex_search(low, kEvent)) problems.push_back("event attribute (on...=)");
  static const std::regex kForeignUrl(R"(url\(\s*['"]?\s*[^#'"\s])");
  if (std::regex_search(low, kForeignUrl)) problems.push_back("url() that is not url(#id)");

  return problems;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

// The checker itself must catch each fault, or a clean run proves nothing.
TEST(SpriteChecker, RejectsEachFault) {
  const std::string ok =
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 160 200" width="160" height="200">)svg"
      R"svg(<defs><radialGradient id="x-a"><stop offset="0"/></radialGradient></defs>)svg"
      R"svg(<ellipse cx="80" cy="180" rx="40" ry="9" fill="url(#x-a)" opacity="0.3"/></svg>)svg";
  ASSERT_EQ(join(svgProblems(ok, 160, 200)), "");

  auto inject = [&](const std::string& extra) {
    std::string s = ok;
    s.insert(s.rfind("</svg>"), extra);
    return s;
  };
  std::string otherBox = ok;
  otherBox.replace(otherBox.find("0 0 160 200"), 11, "0 0 120 150");

  struct Case {
    const char* what;
    std::string text;
    const char* expect;
  };
  const Case cases[] = {
      {"wrong box", otherBox, "root lacks viewBox=\"0 0 160 200\""},
      {"not svg root", "<g/>" + ok, "root element"},
      {"truncated", ok.substr(0, ok.size() - 6), "never closed"},
      {"mismatched", inject("<g><path d=\"M0 0\"/></defs></g>"), "does not match"},
      {"script", inject("<script>alert(1)</script>"), "script"},
      {"event", inject("<rect width=\"1\" height=\"1\" onload=\"x()\"/>"), "event attribute"},
      {"event upper case", inject("<rect width=\"1\" height=\"1\" OnClick=\"x()\"/>"), "event attribute"},
      {"use href", inject("<use href=\"#x-a\"/>"), "href"},
      {"image", inject("<image width=\"1\" height=\"1\"/>"), "embedded image"},
      {"foreignObject", inject("<foreignObject></foreignObject>"), "foreignObject"},
      {"style", inject("<style>rect{}</style>"), "style element"},
      {"outside url", inject("<rect fill=\"url(pic.svg#a)\"/>"), "url()"},
      {"quoted url", inject("<rect fill=\"url('pic.svg')\"/>"), "url()"},
      {"https", inject("<rect fill=\"url(#x-a)\" mask=\"https://x.invalid/m\"/>"), "https"},
      {"data uri", inject("<rect fill=\"data:image/png;base64,AA\"/>"), "data:"},
      {"second xmlns http", inject("<g xmlns:x=\"http://x.invalid/\"/>"), "http reference"},
  };
  for (const Case& c : cases) {
    std::string found = join(svgProblems(c.text, 160, 200));
    EXPECT_NE(found.find(c.expect), std::string::npos) << c.what << ": got \"" << found << "\"";
  }
}

class SpriteFile : public ::testing::TestWithParam<SpriteInfo> {};

TEST_P(SpriteFile, ExistsWithItsBoxAndNothingActive) {
  const SpriteInfo& s = GetParam();
  const fs::path file = kAssets / (std::string(s.name) + ".svg");
  ASSERT_TRUE(fs::is_regular_file(file)) << "missing " << file;
  EXPECT_LE(fs::file_size(file), kMaxBytes) << s.name;

  std::ifstream in(file, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  EXPECT_EQ(join(svgProblems(buf.str(), s.width, s.height)), "") << s.name;
}

INSTANTIATE_TEST_SUITE_P(Assets, SpriteFile, ::testing::ValuesIn(kSprites),
                         [](const ::testing::TestParamInfo<SpriteInfo>& info) {
                           std::string n(info.param.name);
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

TEST(SpriteTable, NamesUnique) {
  std::set<std::string_view> seen;
  for (const SpriteInfo& s : kSprites) EXPECT_TRUE(seen.insert(s.name).second) << s.name << " twice";
}

// A picture nobody lists is never loaded; usually a renamed file or a typo in the table.
TEST(SpriteTable, NoUnlistedSvgInAssets) {
  std::set<std::string_view> listed;
  for (const SpriteInfo& s : kSprites) listed.insert(s.name);
  for (const auto& entry : fs::directory_iterator(kAssets)) {
    if (entry.path().extension() != ".svg") continue;
    std::string stem = entry.path().stem().string();
    EXPECT_TRUE(listed.count(stem)) << entry.path().filename() << " is not in kSprites";
  }
}

}  // namespace
}  // namespace qiongli
