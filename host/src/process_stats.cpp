/*
 * Sums resident memory from Linux's /proc, for this process and separately for its descendants.
 * measureMemory first files every numeric entry under its parent's pid, then walks down from its
 * own. Processes may come and go meanwhile, so the figures are approximate. On other systems both
 * stay at -1.
 */
#include "process_stats.h"

#ifdef __linux__
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#endif

namespace qiongli::host {

#ifdef __linux__
namespace {

long residentKb(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  // Reached when the process has gone or lists no VmRSS, as a zombie does; it then adds nothing.
  return 0;
}

long parentOf(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Searching from the end copes with a ')' inside the name: "7 (a) b) S 1" leaves "S 1", so the
  // parent is 1.
  auto close = stat.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  char state;
  long ppid = -1;
  rest >> state >> ppid;
  return ppid;
}

}  // namespace

MemoryUse measureMemory() {
  std::multimap<long, std::string> children;
  if (DIR* dir = opendir("/proc")) {
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      children.emplace(parentOf(name), name);
    }
    closedir(dir);
  }
  MemoryUse use;
  use.hostKb = residentKb(std::to_string(getpid()));
  use.helpersKb = 0;
  std::vector<long> pending{static_cast<long>(getpid())};
  while (!pending.empty()) {
    long pid = pending.back();
    pending.pop_back();
    auto [b, e] = children.equal_range(pid);
    for (auto it = b; it != e; ++it) {
      use.helpersKb += residentKb(it->second);
      pending.push_back(std::stol(it->second));
    }
  }
  return use;
}
#else
MemoryUse measureMemory() { return {}; }
#endif

}  // namespace qiongli::host
