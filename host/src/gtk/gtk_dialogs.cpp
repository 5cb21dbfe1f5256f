/*
 * Lets a worker thread ask the player for a file path while the GTK work stays on the main loop.
 * Both choose calls go through ask, which packs the request and a promise into a heap-allocated
 * job, posts showDialog to the default main context and blocks on the future. showDialog hands the
 * job on to onResponse, which fulfils the promise and frees the job. The main loop has to keep
 * turning for the answer to arrive.
 */
#include "gtk_dialogs.h"

#include <future>
#include <memory>

namespace qiongli::host {

namespace {

struct DialogJob {
  GtkFileChooserAction action;
  std::string title;
  std::string suggestedName;
  FileFilter filter;
  GtkWindow* parent;
  std::promise<Result<PickedPath>> done;
};

// "json" -> "*.[jJ][sS][oO][nN]": GTK 3 patterns are case-sensitive.
std::string caseFreePattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    char lo = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    char up = static_cast<char>(lo >= 'a' && lo <= 'z' ? lo - 'a' + 'A' : lo);
    // Characters without case stay bare, so "mp3" becomes "*.[mM][pP]3".
    if (lo == up) {
      pattern += c;
    } else {
      pattern += '[';
      pattern += lo;
      pattern += up;
      pattern += ']';
    }
  }
  return pattern;
}

void onResponse(GtkNativeDialog* dialog, int responseId, gpointer data) {
  // Takes back ownership of the job that showDialog connected as signal data, so each path below
  // frees it after setting the promise.
  std::unique_ptr<DialogJob> job(static_cast<DialogJob*>(data));
  if (responseId == GTK_RESPONSE_ACCEPT) {
    char* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (filename) {
      job->done.set_value(PickedPath(std::filesystem::path(filename)));
      g_free(filename);
    } else {
      job->done.set_value(fail("所选位置不是本机文件"));
    }
  } else {
    // Cancelling is a successful result holding a default PickedPath; an error is kept for a
    // choice that has no local filename.
    job->done.set_value(PickedPath());
  }
  // Let the dialog finish its own response handling before it goes.
  g_idle_add(
      [](gpointer d) -> gboolean {
        // Drops the reference that gtk_file_chooser_native_new returned in showDialog.
        g_object_unref(d);
        return G_SOURCE_REMOVE;
      },
      dialog);
}

gboolean showDialog(gpointer data) {
  auto* job = static_cast<DialogJob*>(data);
  bool save = job->action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(job->title.c_str(), job->parent, job->action, save ? "保存" : "打开", "取消");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), FALSE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, job->suggestedName.c_str());
  }
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, job->filter.name.c_str());
  for (const auto& ext : job->filter.extensions) gtk_file_filter_add_pattern(filter, caseFreePattern(ext).c_str());
  gtk_file_chooser_add_filter(chooser, filter);
  g_signal_connect(native, "response", G_CALLBACK(onResponse), job);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  // Runs once per job; staying installed as a source would show a second dialog for a job that
  // onResponse frees.
  return G_SOURCE_REMOVE;
}

}  // namespace

Result<PickedPath> GtkFileDialogs::ask(GtkFileChooserAction action, const std::string& title,
                                       const std::string& suggestedName, const FileFilter& filter) {
  // Waiting here on the GTK thread would stop the very loop that shows the dialog.
  if (g_main_context_is_owner(g_main_context_default())) return fail("文件对话框只能在命令线程上等待");
  auto* job = new DialogJob{action, title, suggestedName, filter, parent_, {}};
  // Take the future before posting: once showDialog runs, the GTK thread may answer and delete the
  // job at any moment, so job must not be touched after the next line.
  auto answer = job->done.get_future();
  g_main_context_invoke(nullptr, showDialog, job);
  return answer.get();
}

Result<PickedPath> GtkFileDialogs::chooseSavePath(const SaveDialogRequest& request) {
  return ask(GTK_FILE_CHOOSER_ACTION_SAVE, request.title, request.suggestedName, request.filter);
}

Result<PickedPath> GtkFileDialogs::chooseOpenPath(const OpenDialogRequest& request) {
  return ask(GTK_FILE_CHOOSER_ACTION_OPEN, request.title, {}, request.filter);
}

}  // namespace qiongli::host
