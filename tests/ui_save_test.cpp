// Save files and recovery points against the in-memory page: export and
// import through the host and through the page, the restore panel, and every
// failure leaving the current journey as it was.

#include "core/journey.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "ui/app.h"
#include "game/install.h"
#include "ui/memory_platform.h"

#include <gtest/gtest.h>

namespace qiongli {
namespace {

// Each test acts on a started journey and then plays the other side of the conversation. The file
// bridge records what the app asks for, and the test answers with the recorded request number
// through hostAnswered or fileChosen. Results are read from the live state, the last toast, the
// page's panel and the in-memory store. Setting files.host selects the host's commands; left
// alone, export becomes a page download and import a page chooser.
class SaveFiles : public ::testing::Test {
 protected:
  // The game is installed before the app exists and the bridge is attached before start, so the
  // journey begun by the last action already has both.
  void SetUp() override {
    installGame();
    app = std::make_unique<App>(dom, surface, store);
    app->setFileBridge(&files);
    app->start();
    app->action("start");
  }
  // The empty check matters because calling back() on an empty list is undefined.
  std::string lastToast() const { return dom.toasts.empty() ? "" : dom.toasts.back(); }
  static std::string journeyText(double time, std::uint32_t seed = 77) {
    GameState s = newOdysseyJourney(seed);
    s.time = time;
    return serializeState(s);
  }

  MemoryDom dom;
  MemorySurface surface;
  MemoryStore store;
  MemoryFileBridge files;
  // Declared last so that it is destroyed first, while the page, surface, store and bridge it was
  // given still exist.
  std::unique_ptr<App> app;
};

TEST_F(SaveFiles, ExportWithoutHostDownloadsTheDay) {
  // 605 seconds is two full days of 300 and 5 seconds more, so the file name says day 3.
  app->state().time = 2 * 300 + 5;
  app->action("export");
  ASSERT_EQ(dom.downloads.size(), 1u);
  EXPECT_EQ(dom.downloads[0].first, "穹砾-生存-第3天.json");
  EXPECT_EQ(parseSave(dom.downloads[0].second).time, 605);
  EXPECT_EQ(lastToast(), "存档已导出。");
}

TEST_F(SaveFiles, ExportThroughTheHost) {
  files.host = true;
  app->action("export");
  ASSERT_EQ(files.calls.size(), 1u);
  EXPECT_EQ(files.calls[0].command, "export_save");
  EXPECT_EQ(files.calls[0].contents, serializeState(app->state()));
  EXPECT_TRUE(dom.downloads.empty());
  std::size_t toasts = dom.toasts.size();
  // False stands for a cancelled dialog, which differs from Failed: no toast appears, so the count
  // is compared rather than the text.
  app->hostAnswered(files.calls[0].request, HostAnswer::False, "");
  EXPECT_EQ(dom.toasts.size(), toasts) << "cancelling says nothing";
  app->action("export");
  app->hostAnswered(files.calls[1].request, HostAnswer::Failed, "存档不能超过 2MB");
  EXPECT_EQ(lastToast(), "导出失败：存档不能超过 2MB");
  app->action("export");
  app->hostAnswered(files.calls[2].request, HostAnswer::True, "");
  EXPECT_EQ(lastToast(), "存档已导出。");
  // A stale or repeated answer is ignored.
  toasts = dom.toasts.size();
  // This request was already answered with True, and 999 was never issued; neither may add a
  // toast.
  app->hostAnswered(files.calls[2].request, HostAnswer::Failed, "late");
  app->hostAnswered(999, HostAnswer::True, "");
  EXPECT_EQ(dom.toasts.size(), toasts);
}

TEST_F(SaveFiles, ImportThroughTheHostReplacesTheJourney) {
  files.host = true;
  app->action("import");
  ASSERT_EQ(files.calls.back().command, "import_save");
  app->hostAnswered(files.calls.back().request, HostAnswer::Text, journeyText(1234));
  EXPECT_EQ(app->state().time, 1234);
  EXPECT_EQ(lastToast(), "存档已导入。");
  EXPECT_EQ(parseSave(store.values.at(app->saveKeys().main)).time, 1234) << "written through the rotation";
}

TEST_F(SaveFiles, ImportFailuresKeepTheJourney) {
  const std::string before = serializeState(app->state());
  files.host = true;
  struct Case { HostAnswer answer; std::string text; std::string toast; };
  const Case cases[] = {
      {HostAnswer::Failed, "存档必须为对象", "导入失败：存档必须为对象"},
      {HostAnswer::Text, "{\"version\":9}", "导入失败：不是受支持的穹砾生存存档"},
      {HostAnswer::Nothing, "", ""},
  };
  // The cases share one app and one snapshot, so a failed import that changed anything would also
  // show in the cases after it. An empty toast in a case means that none may be added.
  for (const Case& c : cases) {
    std::size_t toasts = dom.toasts.size();
    app->action("import");
    app->hostAnswered(files.calls.back().request, c.answer, c.text);
    EXPECT_EQ(serializeState(app->state()), before);
    if (c.toast.empty()) {
      EXPECT_EQ(dom.toasts.size(), toasts);
    } else {
      EXPECT_EQ(lastToast(), c.toast);
    }
  }
}

TEST_F(SaveFiles, ImportThroughThePageChooser) {
  app->action("import");
  ASSERT_EQ(files.calls.back().command, "choose");
  EXPECT_EQ(files.calls.back().maxBytes, 2'000'000);
  // The flag reports a file over the limit; its text is empty, and the refusal comes from the
  // flag.
  app->fileChosen(files.calls.back().request, true, "");
  EXPECT_EQ(lastToast(), "导入失败：存档超过大小限制");
  app->action("import");
  app->fileChosen(files.calls.back().request, false, journeyText(888));
  EXPECT_EQ(app->state().time, 888);
  EXPECT_EQ(lastToast(), "存档已导入，旅程继续。");
}

TEST_F(SaveFiles, RestorePanelPreviewAndConfirm) {
  const SaveKeys& keys = app->saveKeys();
  // The store is filled directly, bypassing the app's own rotation. Time 650 falls on day 3, since
  // 650 / 300 is 2 whole days, and 300 is exactly the start of day 2.
  store.values[keys.backup()] = journeyText(650);
  store.values[keys.checkpoint(2)] = journeyText(300);
  store.values[keys.previousJourney()] = journeyText(40, 5);
  app->action("restore");
  ASSERT_EQ(dom.panel, "restore");
  EXPECT_NE(dom.panelHtml.find("即时备份"), std::string::npos);
  EXPECT_NE(dom.panelHtml.find("1 级 · 第 3 天 · 世界时间 650 秒"), std::string::npos);
  EXPECT_NE(dom.panelHtml.find("时间恢复点 1"), std::string::npos);
  EXPECT_NE(dom.panelHtml.find("上一段旅程"), std::string::npos);

  // The first click only opens a preview; the journey is replaced by the separate confirming
  // click.
  app->click({{"recovery", keys.checkpoint(2)}});
  ASSERT_EQ(dom.panel, "recovery-preview");
  EXPECT_NE(dom.panelHtml.find("恢复到 1 级、第 2 天。"), std::string::npos);
  // A copy is needed, because confirming overwrites the main slot and moves this text to the
  // backup, where it displaces the 650-second save.
  const std::string replaced = store.values[keys.main];
  app->click({{"recovery-confirm", keys.checkpoint(2)}});
  EXPECT_EQ(app->state().time, 300);
  EXPECT_EQ(lastToast(), "恢复完成，替换前的进度保留在即时备份。");
  EXPECT_EQ(store.values[keys.backup()], replaced) << "the replaced progress stays in the backup";
}

TEST_F(SaveFiles, UnreadableRecoveryPointIsRefused) {
  store.values[app->saveKeys().checkpoint(1)] = "{broken";
  const std::string before = serializeState(app->state());
  app->click({{"recovery", app->saveKeys().checkpoint(1)}});
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the parser's own wording free.
  EXPECT_EQ(lastToast().rfind("恢复点不可读：", 0), 0u) << lastToast();
  EXPECT_EQ(serializeState(app->state()), before);
  // The broken entry is still in the store, yet the panel has to report that no recovery point is
  // usable.
  app->action("restore");
  EXPECT_NE(dom.panelHtml.find("尚无可用恢复点。"), std::string::npos);
}

}  // namespace
}  // namespace qiongli
