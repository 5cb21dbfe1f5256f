// The asset store as packed from tests/host/fixture, and the packer itself.
#include "asset_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "policy.h"
#include "test_support.h"

namespace qiongli::host::generated {
// Checks what the asset store serves, which content type and page policy a path gets, and when the
// packer writes its output. The store tests build an AssetStore from this table and compare it
// with the fixture folder on disk, so both must come from the same files. The packer tests need no
// store: they run the packer program on a temporary folder and look at its exit status and the
// files it leaves.
AssetTable fixture();
}

namespace qiongli::host {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(AssetStore, EveryFixtureFileComesBackByteForByte) {
  AssetStore store(generated::fixture());
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(QIONGLI_FIXTURE_DIR)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::string path = "/";
    // generic_string gives forward slashes on every platform, matching the form of the paths in
    // the table.
    path += fs::relative(entry.path(), QIONGLI_FIXTURE_DIR).generic_string();
    auto served = store.serve(path);
    ASSERT_TRUE(served.ok()) << path;
    EXPECT_FALSE(served.value().fallback) << path;
    EXPECT_EQ(served.value().body, readFile(entry.path())) << path;
  }
  // The loop proves that no file is missing. The equal count proves that the store holds nothing
  // beyond the folder.
  EXPECT_EQ(store.size(), files);
}

// Lookup is exact: a different case, a trailing slash or a missing leading slash all count as
// unknown. An unknown path is still answered successfully, and the fallback flag is what tells it
// from a real hit, even where the body is the same.
TEST(AssetStore, PathsOutsideTheStoreGetTheStartPage) {
  AssetStore store(generated::fixture());
  std::string index = store.serve("/index.html").value().body;
  for (const char* path : {"/", "", "/no/such/file.js", "/index.htm", "/INDEX.HTML", "/assets/", "index.html"}) {
    auto served = store.serve(path);
    ASSERT_TRUE(served.ok()) << path;
    EXPECT_TRUE(served.value().fallback) << path;
    EXPECT_EQ(served.value().path, "/index.html");
    EXPECT_EQ(served.value().contentType, "text/html; charset=utf-8");
    EXPECT_EQ(served.value().body, index);
  }
}

// The type depends on the text of the path alone. The extension is compared without regard to
// case, a name without extension such as LICENSE is plain text, and an unknown extension falls
// back to plain bytes.
TEST(AssetStore, ContentTypesFollowTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"}, {"/boot.js", "text/javascript"},
      {"/game.js", "text/javascript"},             {"/game.wasm", "application/wasm"},
      {"/styles/survival.css", "text/css"},        {"/assets/tree.svg", "image/svg+xml"},
      {"/assets/qiongli-logo-64.png", "image/png"}, {"/assets/qiongli-logo.webp", "image/webp"},
      {"/LICENSE", "text/plain; charset=utf-8"},   {"/assets/LOGO.PNG", "image/png"},
      {"/data.bin", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(contentTypeFor(c.path), c.type) << c.path;
}

TEST(AssetStore, PrivacyPageForbidsEveryConnection) {
  EXPECT_NE(policyFor("/index.html").find("connect-src 'self'"), std::string_view::npos);
  EXPECT_NE(policyFor("/privacy.html").find("connect-src 'none'"), std::string_view::npos);
  for (auto policy : {kPagePolicy, kPrivacyPolicy}) {
    EXPECT_NE(policy.find("object-src 'none'"), std::string_view::npos);
    EXPECT_NE(policy.find("base-uri 'none'"), std::string_view::npos);
    // The quotes are part of the search: 'wasm-unsafe-eval' does not contain 'unsafe-eval' with
    // its opening quote, so that permission passes.
    EXPECT_EQ(policy.find("'unsafe-eval'"), std::string_view::npos) << "only wasm compilation may be allowed";
    EXPECT_EQ(policy.find("script-src 'self' 'unsafe-inline'"), std::string_view::npos);
  }
}

// ---- the packer ----------------------------------------------------------------

int pack(const fs::path& input, const fs::path& output) {
  // The command goes through a shell, so single quotes keep paths with spaces in one piece. The
  // name t decides the output names t.cpp and t.bin.
  std::string cmd = std::string("'") + QIONGLI_PACKER + "' --input '" + input.string() + "' --output '" +
                    output.string() + "' --name t --quality 1 > /dev/null 2>&1";
  // A failure status is encoded differently by platform, so callers compare with 0 only.
  return std::system(cmd.c_str());
}

TEST(Packer, RewritesOnlyWhenThePageChanged) {
  TempDir dir;
  writeFile(dir / "web/index.html", "<p>one</p>");
  writeFile(dir / "web/assets/a.svg", "<svg/>");
  // Files whose name starts with a dot must stay out of the table.
  writeFile(dir / "web/.hidden", "editor state");
  ASSERT_EQ(pack(dir / "web", dir / "out"), 0);
  std::string table = readFile(dir / "out/t.cpp");
  EXPECT_NE(table.find("\"/assets/a.svg\", \"image/svg+xml\""), std::string::npos);
  EXPECT_EQ(table.find(".hidden"), std::string::npos);
  auto stamp = fs::last_write_time(dir / "out/t.bin");

  // The pause makes sure that a rewrite would show as a later file time, even where the clock of
  // the file system is coarse.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(pack(dir / "web", dir / "out"), 0);
  EXPECT_EQ(fs::last_write_time(dir / "out/t.bin"), stamp) << "nothing changed, nothing may be rewritten";

  // The length is given because the text starts with a zero byte and would otherwise be taken as
  // empty.
  writeFile(dir / "web/game.wasm", std::string("\0asm", 4));
  ASSERT_EQ(pack(dir / "web", dir / "out"), 0);
  EXPECT_NE(readFile(dir / "out/t.cpp").find("\"/game.wasm\", \"application/wasm\""), std::string::npos);
}

TEST(Packer, RefusesAFolderWithoutStartPage) {
  TempDir dir;
  writeFile(dir / "web/game.js", "");
  EXPECT_NE(pack(dir / "web", dir / "out"), 0);
  // A missing input folder fails in the same way as one without index.html.
  EXPECT_NE(pack(dir / "missing", dir / "out"), 0);
}

}  // namespace
}  // namespace qiongli::host
