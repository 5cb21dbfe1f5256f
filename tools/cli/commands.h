// The command-line tool: headless access to journeys for scripts and checks.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qiongli::cli {

// Exit codes: 0 done, 1 a check refused, 2 bad arguments.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qiongli::cli
