#include "gtk_backend.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstring>
#include <iostream>
#include <string_view>

#include "../commands.h"
#include "../data_folder.h"
#include "../origin.h"
#include "bridge_script.h"
#include "graphics.h"
#include "gtk_dialogs.h"

namespace qiongli::host {

namespace {

// WebKit commits local-storage writes in batches about half a second apart;
// after the page has unloaded we keep the process alive past one batch so
// the last save reaches the disk.
constexpr guint kStorageCommitMs = 1000;
// A page that never finishes unloading must not keep a closed window alive.
constexpr guint kCloseDeadlineMs = 4000;

static_assert(kMessageLimitBytes == 12'004'096, "bridge_script.h repeats the request limit");
static_assert(std::string_view(kBridgeScript).find(messages::kTooLarge) != std::string_view::npos,
              "bridge_script.h repeats the size message");

constexpr const char* kCommandChannel = "qiongli";
constexpr const char* kReadyChannel = "qiongliReady";

struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
};

void deliver(PendingReply* pending, const Result<Reply>& result) {
  if (result) {
    JSCValue* value = std::visit(
        [&](const auto& v) -> JSCValue* {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) {
            return jsc_value_new_boolean(pending->context, v);
          } else if constexpr (std::is_same_v<T, std::string>) {
            GBytes* bytes = g_bytes_new(v.data(), v.size());
            JSCValue* s = jsc_value_new_string_from_bytes(pending->context, bytes);
            g_bytes_unref(bytes);
            return s;
          } else {
            return jsc_value_new_null(pending->context);
          }
        },
        result.value());
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(pending->reply, result.error().c_str());
  }
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
}

// Wraps a reply so a worker thread can answer; WebKit objects are only ever
// touched back on the GTK thread.
std::function<void(Result<Reply>)> makeReplier(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto* pending = new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context))};
  auto used = std::make_shared<std::atomic<bool>>(false);
  return [pending, used](Result<Reply> result) {
    if (used->exchange(true)) return;
    struct Task {
      PendingReply* pending;
      Result<Reply> result;
    };
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
          std::unique_ptr<Task> task(static_cast<Task*>(data));
          deliver(task->pending, task->result);
          return G_SOURCE_REMOVE;
        },
        new Task{pending, std::move(result)});
  };
}

std::string takeString(char* s) {
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

class GtkBackend final : public Backend {
 public:
  ~GtkBackend() override {
    if (window_) gtk_widget_destroy(window_);
    if (content_) g_object_unref(content_);
    if (context_) g_object_unref(context_);
  }

  Status open(const BackendSetup& setup) override {
    setup_ = setup;
    g_set_prgname("qiongli-desktop");
    // WebKit's in-place WebAssembly interpreter (2.46 and later) lets a C++
    // exception thrown through an indirect call escape every catch, so a
    // refusing store or a refused save would stop the game instead of being
    // reported. The web process inherits this; the other tiers are sound.
    // A value the player set is kept.
    g_setenv("JSC_useWasmIPInt", "false", FALSE);
    // With OpenGL only in software, WebKit's GPU path (DMA-BUF buffers,
    // compositing through llvmpipe) costs the web process hundreds of
    // megabytes and slows every frame: draw on the CPU instead. The web
    // process reads the variable when it starts; a value set is kept.
    const bool software = setup_.drawing == Drawing::software ||
                          (setup_.drawing == Drawing::automatic && onlySoftwareGl());
    if (software) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    GError* error = nullptr;
    if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
      std::string why = error ? error->message : "无法连接到图形显示";
      g_clear_error(&error);
      return fail(why);
    }
    g_set_application_name(setup_.window.title.c_str());
    StoreAccess storeAccess = setup_.prepareDataDir ? setup_.prepareDataDir() : StoreAccess::full;

    // A folder that can hold nothing keeps the web view from starting at
    // all; nothing would be kept anyway, so its data stays in memory.
    WebKitWebsiteDataManager* data =
        storeAccess == StoreAccess::none
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", setup_.dataDir.c_str(), "base-cache-directory",
                                              setup_.cacheDir.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    if (!context_) return fail("无法创建网页视图上下文");
    // One local page: no need for a browser-sized memory cache.
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(context_, std::string(kScheme).c_str(), onSchemeRequest, this, nullptr);
    // Secure and CORS-enabled: the page, its module fetches and local
    // storage then all belong to one secure origin.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kScheme).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kScheme).c_str());

    content_ = webkit_user_content_manager_new();
    g_signal_connect(content_, "script-message-with-reply-received::qiongli", G_CALLBACK(onCommandMessage), this);
    g_signal_connect(content_, "script-message-received::qiongliReady", G_CALLBACK(onReadyMessage), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content_, kCommandChannel, nullptr) ||
        !webkit_user_content_manager_register_script_message_handler(content_, kReadyChannel))
      return fail("无法注册命令通道");
    WebKitUserScript* script =
        webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    if (const char* storeScript = storeAccessScript(storeAccess)) {
      script = webkit_user_script_new(storeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content_, script);
      webkit_user_script_unref(script);
    }
    if (!setup_.testScript.empty()) {
      script = webkit_user_script_new(setup_.testScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
      webkit_user_content_manager_add_script(content_, script);
      webkit_user_script_unref(script);
    }

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, setup_.developerTools);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, setup_.consoleToStdout);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    if (software) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                         content_, "settings", settings, nullptr));
    g_object_unref(settings);
    if (!view_) return fail("无法创建网页视图");
    // The page's colour until it paints, instead of a white window.
    GdkRGBA background;
    bool coloured = gdk_rgba_parse(&background, setup_.window.background.c_str());
    if (coloured) webkit_web_view_set_background_color(view_, &background);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(onContextMenu), this);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window_) return fail("无法创建窗口");
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, setup_.window.title.c_str());
    gtk_window_set_role(window, setup_.window.label.c_str());
    gtk_widget_set_name(window_, setup_.window.label.c_str());
    gtk_window_set_default_size(window, setup_.window.width, setup_.window.height);
    GdkGeometry hints{};
    hints.min_width = setup_.window.minWidth;
    hints.min_height = setup_.window.minHeight;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    if (coloured) {
      // The window itself too: it shows before the web view first draws.
      GtkCssProvider* css = gtk_css_provider_new();
      char* colour = gdk_rgba_to_string(&background);
      std::string rule = std::string("window { background-color: ") + colour + "; }";
      g_free(colour);
      gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
      gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(css),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      g_object_unref(css);
    }
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "delete-event", G_CALLBACK(onDeleteEvent), this);
    dialogs_.setParent(window);

    gtk_widget_show_all(window_);
    webkit_web_view_load_uri(view_, setup_.startUrl.c_str());
    return ok();
  }

  int run() override {
    if (!quitting_) gtk_main();
    return exitStatus_;
  }

  void close(int exitStatus) override {
    struct Task {
      GtkBackend* self;
      int status;
    };
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
          std::unique_ptr<Task> t(static_cast<Task*>(data));
          t->self->beginClose(t->status);
          return G_SOURCE_REMOVE;
        },
        new Task{this, exitStatus});
  }

  void runLater(std::chrono::milliseconds delay, std::function<void()> fn) override {
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  FileDialogs& dialogs() override { return dialogs_; }

 private:
  // The player's close button, a finished --exit-when-ready and the
  // timeout all end here: hide at once, let the page unload (it saves on
  // pagehide), wait for the storage batch, then leave the loop.
  void beginClose(int status) {
    if (closing_) return;
    closing_ = true;
    exitStatus_ = status;
    if (window_) gtk_widget_hide(window_);
    g_timeout_add(kCloseDeadlineMs, onQuitTimer, this);
    if (view_) {
      webkit_web_view_load_uri(view_, "about:blank");
    } else {
      quit();
    }
  }

  void quit() {
    if (quitting_) return;
    quitting_ = true;
    if (gtk_main_level() > 0) gtk_main_quit();
  }

  Result<std::string> currentUrl() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    if (!uri || !*uri) return fail("无法读取窗口当前地址");
    return std::string(uri);
  }

  bool mayNavigateTo(std::string_view uri) const {
    if (uri == setup_.startUrl) return true;
    if (uri == "about:blank") return closing_;
    auto origin = parseOrigin(uri);
    if (origin && origin->scheme == kScheme) return true;
    // In-page downloads (the photo, diagnostics) are blob: links of our page.
    return uri.substr(0, 5) == "blob:";
  }

  static gboolean onQuitTimer(gpointer self) {
    static_cast<GtkBackend*>(self)->quit();
    return G_SOURCE_REMOVE;
  }

  static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    const char* raw = webkit_uri_scheme_request_get_path(request);
    std::string path = takeString(g_uri_unescape_string(raw && *raw ? raw : "/", nullptr));
    SchemeResponse answer = self->setup_.serve(path.empty() ? "/" : path);

    auto* body = new std::string(std::move(answer.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, answer.contentType.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", answer.contentType.c_str());
    for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  // Every request gets an answer: what is not a text of bounded size is
  // refused here; the rest is parsed on a command worker (HostApp).
  static gboolean onCommandMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    auto replier = makeReplier(reply, jsc_value_get_context(message));
    if (!jsc_value_is_string(message)) {
      replier(fail(messages::kBadRequest));
      return TRUE;
    }
    // Bytes and length, so a NUL inside stays part of the text.
    GBytes* bytes = jsc_value_to_string_as_bytes(message);
    gsize size = 0;
    const char* text = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &size)) : nullptr;
    if (!bytes || size > kMessageLimitBytes) {
      if (bytes) g_bytes_unref(bytes);
      replier(fail(bytes ? messages::kTooLarge : messages::kBadRequest));
      return TRUE;
    }
    BridgeCall call{std::string(text ? text : "", size), CallerInfo{self->setup_.window.label, self->currentUrl()},
                    replier};
    g_bytes_unref(bytes);
    self->setup_.onCommand(std::move(call));
    return TRUE;
  }

  static void onReadyMessage(WebKitUserContentManager*, JSCValue*, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    if (!self->closing_ && self->setup_.onPageReady) self->setup_.onPageReady();
  }

  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Nothing outside the store is ever loaded: the host has no network.
    if (uri && self->mayNavigateTo(uri))
      webkit_policy_decision_use(decision);
    else
      webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    if (event != WEBKIT_LOAD_FINISHED) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (self->closing_) {
      if (uri && std::strcmp(uri, "about:blank") == 0) g_timeout_add(kStorageCommitMs, onQuitTimer, self);
      return;
    }
    self->loaded_ = true;
  }

  static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    if (self->closing_) {
      self->quit();
      return;
    }
    if (!self->loaded_) {
      std::cerr << "穹砾启动失败：网页进程"
                << (reason == WEBKIT_WEB_PROCESS_CRASHED ? "崩溃" : "因内存不足被终止") << std::endl;
      self->exitStatus_ = 1;
      self->quit();
      return;
    }
    // The journey is in local storage; a fresh page picks it up again.
    webkit_web_view_load_uri(view, self->setup_.startUrl.c_str());
  }

  static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    // The window is already gone from the screen; nobody could answer.
    if (self->closing_ && webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      return TRUE;
    }
    return FALSE;
  }

  static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer data) {
    // Back, reload and the like make no sense in a game; keep the menu for
    // the inspector only.
    return !static_cast<GtkBackend*>(data)->setup_.developerTools;
  }

  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<GtkBackend*>(data)->beginClose(0);
    return TRUE;
  }

  BackendSetup setup_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkFileDialogs dialogs_;
  bool loaded_ = false;
  bool closing_ = false;
  bool quitting_ = false;
  int exitStatus_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeGtkBackend() { return std::make_unique<GtkBackend>(); }

}  // namespace qiongli::host
