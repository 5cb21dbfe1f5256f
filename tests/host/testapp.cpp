// qiongli-host-testapp: the real GTK window and bridge on a fixture page,
// with test-only commands and scriptable dialogs. Never shipped.
//
//   --start-path PATH    open qiongli://localhost + PATH (fixture pages read their query)
//   --start-url URL      open any address (for caller-check tests)
//   --save-to FILE       fake save dialog: answers FILE
//   --open-from FILE     fake open dialog: answers FILE
//   --cancel-dialogs     fake dialogs: cancel
//   --dialog-delay-ms N  fake dialogs wait this long first
//                        (on exit: "dialogs peak=N", the most open at once)
//   --real-dialogs FILE|cancel
//                        show the GTK dialogs and answer them from inside the
//                        process, printing what they showed
// plus every option of qiongli-desktop (--data-dir, --timeout, ...).
//
// Test commands: "test_log" {text} prints "page: TEXT"; "test_close" closes
// the window the way the window manager's close button does; "test_window"
// reports the window's title and size; "test_pixels" lists the colours the
// window's centre has shown.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "gtk/gtk_backend.h"
#include "host_app.h"
#include "origin.h"
#include "test_commands.h"

namespace qiongli::host::generated {
AssetTable fixture();
}

using namespace qiongli::host;
using testing::FakeDialogs;
using testing::mainWindow;
using testing::say;

namespace {

// Answers the real file chooser once it is on screen.
struct DialogAnswer {
  std::string file;  // empty: cancel
};

// Pressing the button runs the chooser's own checks (as a player's click
// does); a bare "response" would skip them. The folder change is
// asynchronous, so the press waits a moment.
void clickAcceptSoon(GtkDialog* dialog) {
  g_timeout_add(
      300,
      [](gpointer d) -> gboolean {
        GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
        if (button) gtk_button_clicked(GTK_BUTTON(button));
        g_object_unref(d);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(dialog));
}

gboolean answerDialogs(gpointer data) {
  auto* answer = static_cast<DialogAnswer*>(data);
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (!GTK_IS_FILE_CHOOSER_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
    if (g_object_get_data(G_OBJECT(w->data), "answered")) continue;
    g_object_set_data(G_OBJECT(w->data), "answered", GINT_TO_POINTER(1));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(w->data);
    bool save = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
    char* name = save ? gtk_file_chooser_get_current_name(chooser) : nullptr;
    GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(w->data));
    say(std::string("real-dialog ") + (save ? "save" : "open") + " title=" + gtk_window_get_title(GTK_WINDOW(w->data)) +
        " name=" + (name ? name : "") + " filter=" + (filter ? gtk_file_filter_get_name(filter) : "") +
        " modal=" + (gtk_window_get_modal(GTK_WINDOW(w->data)) ? "yes" : "no") +
        " parent=" + (parent ? gtk_window_get_role(parent) ? gtk_window_get_role(parent) : "?" : "none"));
    g_free(name);
    if (answer->file.empty()) {
      gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
    } else if (save) {
      std::filesystem::path p = answer->file;
      gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
      gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
      clickAcceptSoon(GTK_DIALOG(w->data));
    } else {
      gtk_file_chooser_set_filename(chooser, answer->file.c_str());
      clickAcceptSoon(GTK_DIALOG(w->data));
    }
  }
  g_list_free(windows);
  return G_SOURCE_CONTINUE;
}

std::string sizeOf(GtkWindow* w) {
  int width = 0, height = 0;
  gtk_window_get_size(w, &width, &height);
  return std::to_string(width) + "x" + std::to_string(height);
}

// Read from the screen, as the player sees it: the web view may draw
// through a window of its own that a read of ours would leave out.
std::string centreColour(GtkWindow* w) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(w));
  if (!surface) return {};
  int x = 0, y = 0;
  gdk_window_get_origin(surface, &x, &y);
  x += gdk_window_get_width(surface) / 2;
  y += gdk_window_get_height(surface) / 2;
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  if (!shot) return {};
  const guchar* p = gdk_pixbuf_get_pixels(shot);
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", p[0], p[1], p[2]);
  g_object_unref(shot);
  return colour;
}

}  // namespace

int main(int argc, char** argv) {
  ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  auto fakes = std::make_shared<FakeDialogs>();
  bool useFakes = false;
  std::unique_ptr<DialogAnswer> realAnswer;
  const auto& rest = parsed.unused;
  for (size_t i = 0; i < rest.size() && parsed.error.empty(); ++i) {
    auto next = [&]() -> std::string {
      if (i + 1 < rest.size()) return rest[++i];
      parsed.error = rest[i] + " needs a value";
      return {};
    };
    const std::string& a = rest[i];
    if (a == "--start-path") parsed.options.startUrl = storeUrl(next());
    else if (a == "--start-url") parsed.options.startUrl = next();
    else if (a == "--save-to") useFakes = true, fakes->saveTo = next();
    else if (a == "--open-from") useFakes = true, fakes->openFrom = next();
    else if (a == "--cancel-dialogs") useFakes = true;
    else if (a == "--dialog-delay-ms") fakes->delayMs = std::stoi(next());
    else if (a == "--real-dialogs") {
      std::string v = next();
      realAnswer = std::make_unique<DialogAnswer>(DialogAnswer{v == "cancel" ? "" : v});
    } else parsed.error = "unknown option " + a;
  }
  if (!parsed.error.empty()) {
    std::cerr << argv[0] << ": " << parsed.error << std::endl;
    return 2;
  }

  HostApp app(AssetStore(generated::fixture()), makeGtkBackend(), useFakes ? fakes : nullptr);
  Backend* backend = &app.backend();
  testing::addLogAndClose(app);
  // Reports the window as the player gets it, then tries to shrink it below
  // its minimum.
  app.router().add("test_window", [backend](const CallerInfo&, std::string_view) -> Result<Reply> {
    backend->runLater(std::chrono::milliseconds(0), [backend] {
      GtkWindow* w = mainWindow();
      if (!w) return say("window missing");
      say(std::string("window title=") + gtk_window_get_title(w) + " size=" + sizeOf(w));
      gtk_window_resize(w, 300, 200);
      backend->runLater(std::chrono::milliseconds(500), [] {
        if (GtkWindow* w = mainWindow()) say("window shrunk=" + sizeOf(w));
      });
    });
    return Reply{};
  });
  // What the screen shows at the window's centre, every 10 ms from the
  // moment the window is mapped; "test_pixels" prints each colour as it first
  // appeared ("pixels #rrggbb #rrggbb ...").
  auto seen = std::make_shared<std::vector<std::string>>();
  backend->runLater(std::chrono::milliseconds(0), [seen] {
    g_timeout_add(
        10,
        [](gpointer data) -> gboolean {
          auto& colours = *static_cast<std::vector<std::string>*>(data);
          GtkWindow* w = mainWindow();
          if (!w || !gtk_widget_get_mapped(GTK_WIDGET(w))) return G_SOURCE_CONTINUE;
          if (std::string colour = centreColour(w); !colour.empty() && (colours.empty() || colours.back() != colour))
            colours.push_back(colour);
          return G_SOURCE_CONTINUE;
        },
        seen.get());
  });
  app.router().add("test_pixels", [backend, seen](const CallerInfo&, std::string_view) -> Result<Reply> {
    backend->runLater(std::chrono::milliseconds(0), [seen] {
      std::string line = "pixels";
      for (const auto& c : *seen) line += " " + c;
      say(line);
    });
    return Reply{};
  });
  if (realAnswer) {
    backend->runLater(std::chrono::milliseconds(0), [answer = realAnswer.get()] {
      g_timeout_add(100, answerDialogs, answer);
    });
  }
  int status = app.run(parsed.options);
  if (useFakes) say("dialogs peak=" + std::to_string(fakes->peak.load()));
  return status;
}
