// Save files and recovery points: export and import through the desktop
// host's commands or the page's own download and file chooser, and the restore
// panel over the slot's backup, checkpoints and previous journey. Whatever
// fails leaves the current journey as it was.

#include "core/world.h"
#include "persist/parse.h"
#include "persist/save.h"
#include "persist/slots.h"
#include "ui/app.h"

#include <cmath>

namespace qiongli {
namespace {

constexpr double kFileLimit = 2'000'000;  // bytes the page's chooser may read

std::string whole(double v) { return std::to_string(static_cast<long long>(std::floor(v))); }

// Days count from 1: with a day of 300 seconds, time 650 gives 650 / 300 + 1 = 3.17, floored to
// day 3.
std::string recoveryLine(std::int64_t level, double time) {
  return std::to_string(level) + " 级 · 第 " + whole(time / world::dayLength + 1) + " 天 · 世界时间 " + whole(time) +
         " 秒";
}

// Value and label are escaped; attribute and cls go into the tag as they stand, so callers pass
// fixed text for those two.
std::string button(std::string_view attribute, std::string_view value, std::string_view label,
                   std::string_view cls = "") {
  return "<button type=\"button\"" + (cls.empty() ? std::string() : " class=\"" + std::string(cls) + "\"") + " " +
         std::string(attribute) + "=\"" + escapeHtml(value) + "\">" + escapeHtml(label) + "</button>";
}

}  // namespace

// Through the host this only starts the export; the success message waits for hostAnswered.
void App::exportSave() {
  const std::string text = serializeState(state_);
  if (files_ && files_->hostPresent()) {
    int request = ++fileRequest_;
    // Entered before the host is called, so an answer that comes back during the call already
    // finds its request.
    pendingFiles_[request] = "export";
    files_->invokeHost(request, "export_save", text);
    return;
  }
  dom_.download("穹砾-生存-第" + std::to_string(day(state_)) + "天.json", "application/json", text);
  showToast("存档已导出。");
}

void App::importSave() {
  if (!files_) {
    showToast("导入失败：当前页面无法选择文件");
    return;
  }
  int request = ++fileRequest_;
  pendingFiles_[request] = "import";
  if (files_->hostPresent()) files_->invokeHost(request, "import_save", "");
  else files_->chooseFile(request, kFileLimit);
}

void App::hostAnswered(int request, HostAnswer answer, std::string_view text) {
  auto it = pendingFiles_.find(request);
  if (it == pendingFiles_.end()) return;  // stale or unknown: ignore
  // Copied out because the erase below destroys the string in the map. With the entry gone, a
  // second answer to the same request is ignored.
  const std::string kind = it->second;
  pendingFiles_.erase(it);
  if (kind == "export") {
    if (answer == HostAnswer::True) showToast("存档已导出。");
    else if (answer == HostAnswer::Failed) showToast("导出失败：" + std::string(text));
    return;  // cancelled: no message
  }
  if (answer == HostAnswer::Failed) {
    showToast("导入失败：" + std::string(text));
  } else if (answer == HostAnswer::Text) {
    finishImport(text, true);
  }
  // Nothing chosen: no change, no message.
}

void App::fileChosen(int request, bool tooLarge, std::string_view text) {
  auto it = pendingFiles_.find(request);
  // A number that belongs to an export stays pending, since only hostAnswered may close it.
  if (it == pendingFiles_.end() || it->second != "import") return;
  pendingFiles_.erase(it);
  if (tooLarge) {
    showToast("导入失败：存档超过大小限制");
    return;
  }
  finishImport(text, false);
}

// Both import routes end here. The text is parsed into a local state and written to the store
// first; an exception from either step leaves state_ and the open panel untouched. Only after both
// succeed does adoptJourney replace the running journey.
void App::finishImport(std::string_view text, bool fromHost) {
  GameState imported;
  try {
    imported = parseSave(text);
    // What is stored is the parsed state serialised again, not the file's own text.
    writeSaveWithBackups(store_, keys_, serializeState(imported), &saveMemo_);
  } catch (const std::exception& e) {
    showToast("导入失败：" + std::string(e.what()));
    return;
  }
  adoptJourney(std::move(imported));
  if (!fromHost) saveNow();
  closePanel();
  showToast(fromHost ? "存档已导入。" : "存档已导入，旅程继续。");
}

// Callers have parsed and stored the journey already; nothing here can refuse it. The interface
// state reset below described the old journey, and state_ is replaced before the placement and
// camera calls, so they see the new one.
void App::adoptJourney(GameState journey) {
  // It was just written through the rotation, so saving goes on from here.
  ui_.hasSave = true;
  ui_.autosaveEnabled = true;
  state_ = std::move(journey);
  ui_.endingShown = false;
  ui_.lastMessageId = -1;
  ui_.hudCache.clear();
  leavePlacement();
  centreCamera();
  renderer_->needsRender = true;
}

void App::previewRecovery(std::string_view key) {
  try {
    std::optional<std::string> text = store_.get(key);
    if (!text) throw SaveRefused("没有这个恢复点");
    // Only proves the text readable before the panel opens; the result is dropped.
    parseSave(*text);
  } catch (const std::exception& e) {
    showToast("恢复点不可读：" + std::string(e.what()));
    return;
  }
  ui_.recoveryKey = std::string(key);
  openPanel("recovery-preview");
}

// Reads the point again by key. It is parsed into memory before the write, so it does not matter
// if that write shifts the recovery points. On failure recoveryKey stays set and the panel stays
// open for another try.
void App::confirmRecovery() {
  GameState restored;
  try {
    if (!ui_.recoveryKey) throw SaveRefused("没有选择恢复点");
    std::optional<std::string> text = store_.get(*ui_.recoveryKey);
    if (!text) throw SaveRefused("没有这个恢复点");
    restored = parseSave(*text);
    writeSaveWithBackups(store_, keys_, serializeState(restored), &saveMemo_);
  } catch (const std::exception& e) {
    showToast("恢复失败，当前进度未替换：" + std::string(e.what()));
    return;
  }
  adoptJourney(std::move(restored));
  ui_.recoveryKey.reset();
  closePanel();
  showToast("恢复完成，替换前的进度保留在即时备份。");
}

std::string restorePanel(const App& app) {
  std::string body =
      "<p>当前进度不会在预览时被覆盖。先导出，再选择需要的恢复点；旧版 v8 原档另行保留。</p>" +
      button("data-do", "export", "导出当前进度");
  std::vector<RecoveryPoint> points = listRecoveryPoints(app.store(), app.saveKeys());
  if (points.empty()) body += "<p class=\"note\">尚无可用恢复点。</p>";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const RecoveryPoint& p = points[i];
    // The key is tested before the position, so the previous journey keeps its heading even when
    // it is the first point. A backup, one checkpoint and a previous journey read 即时备份, 时间恢复点 1,
    // 上一段旅程.
    std::string heading = p.key == app.saveKeys().previousJourney() ? "上一段旅程"
                          : i == 0                                  ? "即时备份"
                                                                    : "时间恢复点 " + std::to_string(i);
    body += "<article class=\"card recovery\"><h3>" + escapeHtml(heading) + "</h3><p>" +
            escapeHtml(recoveryLine(p.level, p.time)) + "</p>" +
            button("data-recovery", p.key, "预览这个恢复点") + "</article>";
  }
  return panelFrame("存档恢复点", "保留迁移前旧档", body);
}

// A missing key, a missing record and a parse error all leave s empty, and then no confirm button
// is offered.
std::string recoveryPreviewPanel(const App& app) {
  std::string body;
  std::optional<GameState> s;
  if (app.ui().recoveryKey) {
    try {
      if (auto text = app.store().get(*app.ui().recoveryKey)) s = parseSave(*text);
    } catch (const std::exception&) {
    }
  }
  if (s) {
    body = "<p>恢复到 " + std::to_string(s->level) + " 级、第 " + std::to_string(day(*s)) + " 天。</p>" +
           button("data-do", "export", "先导出当前存档") +
           button("data-recovery-confirm", *app.ui().recoveryKey, "确认恢复这个存档", "primary");
  } else {
    body = "<p>这个恢复点已经不可读。</p>";
  }
  return panelFrame("确认恢复", "当前进度可先导出", body);
}

}  // namespace qiongli
