#pragma once
#include <gtk/gtk.h>

#include "../platform.h"

namespace qiongli::host {

// Native file choosers shown on the GTK thread for a waiting worker. Not
// modal: the game window keeps drawing and taking input meanwhile.
class GtkFileDialogs final : public FileDialogs {
 public:
  void setParent(GtkWindow* parent) { parent_ = parent; }
  Result<PickedPath> chooseSavePath(const SaveDialogRequest& request) override;
  Result<PickedPath> chooseOpenPath(const OpenDialogRequest& request) override;

 private:
  Result<PickedPath> ask(GtkFileChooserAction action, const std::string& title, const std::string& suggestedName,
                         const FileFilter& filter);
  GtkWindow* parent_ = nullptr;
};

}  // namespace qiongli::host
