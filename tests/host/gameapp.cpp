// qiongli-host-gameapp: the shipped page in the real GTK window, driven by a
// test script that the host injects once the document is parsed. Never
// shipped; qiongli-desktop has no way to run injected script.
//
//   --script FILE   the driver script (game_driver.js)
//   --steps TEXT    what the driver does, handed to it as the constant `steps`
//   --open-from FILE   the open dialog answers FILE without showing itself
//   --store-room BYTES the data folder must offer this much free space (a
//                      full disk without filling one)
// plus every option of qiongli-desktop (--data-dir, --timeout, ...), and the
// "test_log" / "test_close" commands of test_commands.h.
#include <iostream>
#include <nlohmann/json.hpp>

#include "gtk/gtk_backend.h"
#include "host_app.h"
#include "test_commands.h"
#include "test_support.h"

namespace qiongli::host::generated {
AssetTable shipped();
}

using namespace qiongli::host;

int main(int argc, char** argv) {
  ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  std::string scriptFile, steps;
  std::shared_ptr<testing::FakeDialogs> fakes;
  const auto& rest = parsed.unused;
  for (size_t i = 0; i < rest.size() && parsed.error.empty(); ++i) {
    if (i + 1 >= rest.size()) {
      parsed.error = rest[i] + " needs a value";
    } else if (rest[i] == "--script") {
      scriptFile = rest[++i];
    } else if (rest[i] == "--steps") {
      steps = rest[++i];
    } else if (rest[i] == "--open-from") {
      fakes = std::make_shared<testing::FakeDialogs>();
      fakes->openFrom = rest[++i];
    } else if (rest[i] == "--store-room") {
      parsed.options.storeRoom = std::stoull(rest[++i]);
    } else {
      parsed.error = "unknown option " + rest[i];
    }
  }
  std::string driver = scriptFile.empty() ? std::string() : testing::readFile(scriptFile);
  if (parsed.error.empty() && !scriptFile.empty() && driver.empty()) parsed.error = "cannot read " + scriptFile;
  if (!parsed.error.empty()) {
    std::cerr << argv[0] << ": " << parsed.error << std::endl;
    return 2;
  }
  // The steps arrive as a JSON string literal: no script text is spliced
  // from the command line.
  if (!driver.empty())
    parsed.options.testScript =
        "(() => {\n\"use strict\";\nconst steps = " + nlohmann::json(steps).dump() + ";\n" + driver + "\n})();\n";

  HostApp app(AssetStore(generated::shipped()), makeGtkBackend(), fakes);
  testing::addLogAndClose(app);
  return app.run(parsed.options);
}
