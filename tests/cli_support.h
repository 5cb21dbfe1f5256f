// Runs the command-line tool in-process, as a script would run it.
#pragma once

#include "tools/cli/commands.h"

#include <sstream>
#include <string>
#include <vector>

namespace qiongli::clitest {

struct CliRun {
  int code;
  std::string out, err;
};

inline CliRun cli(std::vector<std::string> args) {
  std::ostringstream out, err;
  int code = cli::run(args, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace qiongli::clitest
