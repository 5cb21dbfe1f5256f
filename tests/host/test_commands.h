#pragma once
// What both test hosts add to the real window: their output lines, the
// page's "test_log" / "test_close" commands and scriptable dialogs. Never
// shipped.
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "host_app.h"

namespace qiongli::host::testing {

// Commands answer on worker threads; whole lines only.
inline void say(const std::string& line) {
  static std::mutex outMutex;
  std::lock_guard<std::mutex> lock(outMutex);
  std::cout << line << std::endl;
}

// Answers the dialogs without showing any: a fixed path, or cancel. Counts
// how many are open at once, which is how many commands run at once.
class FakeDialogs final : public FileDialogs {
 public:
  std::optional<std::filesystem::path> saveTo, openFrom;
  int delayMs = 0;
  std::atomic<int> open{0}, peak{0};

  Result<PickedPath> chooseSavePath(const SaveDialogRequest& r) override {
    say("dialog save name=" + r.suggestedName + " filter=" + r.filter.name);
    wait();
    return saveTo;
  }
  Result<PickedPath> chooseOpenPath(const OpenDialogRequest& r) override {
    say("dialog open filter=" + r.filter.name);
    wait();
    return openFrom;
  }

 private:
  void wait() {
    int now = ++open;
    for (int seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    --open;
  }
};

inline GtkWindow* mainWindow() {
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    const char* role = gtk_window_get_role(GTK_WINDOW(w->data));
    if (role && std::string(role) == "main") found = GTK_WINDOW(w->data);
  }
  g_list_free(windows);
  return found;
}

// "test_log" {text} prints "page: TEXT"; "test_close" closes the window the
// way the window manager's close button does (delete-event).
inline void addLogAndClose(HostApp& app) {
  Backend* backend = &app.backend();
  app.router().add("test_log", [](const CallerInfo&, std::string_view args) -> Result<Reply> {
    auto j = nlohmann::json::parse(args, nullptr, false);
    say("page: " + (j.is_object() && j.contains("text") && j["text"].is_string() ? j["text"].get<std::string>() : "?"));
    return Reply{};
  });
  app.router().add("test_close", [backend](const CallerInfo&, std::string_view) -> Result<Reply> {
    backend->runLater(std::chrono::milliseconds(0), [] {
      if (GtkWindow* w = mainWindow()) gtk_window_close(w);
    });
    return Reply{};
  });
}

}  // namespace qiongli::host::testing
