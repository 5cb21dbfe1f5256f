#pragma once
// Resident memory of the host and of the web view's helper processes, for
// the start-up figures printed with --exit-when-ready.

namespace qiongli::host {

struct MemoryUse {
  long hostKb = -1;     // this process
  long helpersKb = -1;  // every descendant process (web content, network)
};

MemoryUse measureMemory();

}  // namespace qiongli::host
