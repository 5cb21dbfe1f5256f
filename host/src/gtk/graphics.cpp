#include "graphics.h"

#include <glib.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace qiongli::host {

bool onlySoftwareGl() {
  const char* forced = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced && *forced && std::strcmp(forced, "0") != 0 && std::strcmp(forced, "false") != 0) return true;
  // Mesa and the vendor drivers reach a GPU through a DRM render node.
  GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
  if (!dir) return true;
  bool usable = false;
  while (const char* name = g_dir_read_name(dir)) {
    if (!g_str_has_prefix(name, "renderD")) continue;
    if (access((std::string("/dev/dri/") + name).c_str(), R_OK | W_OK) == 0) usable = true;
  }
  g_dir_close(dir);
  return !usable;
}

}  // namespace qiongli::host
