#pragma once
// GTK 3 + WebKitGTK 4.1 backend: one GtkWindow holding one WebKitWebView,
// the qiongli: scheme, the message bridge and GtkFileChooserNative dialogs.
#include <memory>

#include "../platform.h"

namespace qiongli::host {

std::unique_ptr<Backend> makeGtkBackend();

}  // namespace qiongli::host
