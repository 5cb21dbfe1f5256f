#pragma once
// A fixed number of threads taking tasks in order. The save commands run
// here: a dialog waits on one of them, never on the window's thread, and a
// page that sends thousands of requests gets them served a few at a time
// instead of a thread each.
#include <functional>
#include <memory>

namespace qiongli::host {

inline constexpr unsigned kCommandWorkers = 4;

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  // Takes no more work and drops what has not started. A task still running
  // (a dialog the window no longer answers) keeps its thread until it ends,
  // so this never waits on one.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> task);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace qiongli::host
