// qiongli-desktop: the game's window. See --help for the options.
#include "gtk/gtk_backend.h"
#include "host_app.h"

namespace qiongli::host::generated {
AssetTable shipped();
}

int main(int argc, char** argv) {
  using namespace qiongli::host;
  return runHost(argc, argv, generated::shipped(), makeGtkBackend());
}
