/*
 * Passes the words after the program name to run and returns its status.
 */
#include "tools/cli/commands.h"

#include <iostream>

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return qiongli::cli::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
