/*
 * Runs submitted tasks on detached threads that take them from the front of one queue. Queue, lock
 * and stop flag sit in a block each thread co-owns, so a thread that outlives the pool still has
 * valid state.
 */
#include "worker_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace qiongli::host {

struct WorkerPool::Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> tasks;
  bool stopping = false;
};

WorkerPool::WorkerPool(unsigned threads) : shared_(std::make_shared<Shared>()) {
  for (unsigned i = 0; i < threads; ++i) {
    std::thread([shared = shared_] {
      for (;;) {
        std::function<void()> task;
        {
          std::unique_lock<std::mutex> lock(shared->mutex);
          shared->wake.wait(lock, [&] { return shared->stopping || !shared->tasks.empty(); });
          if (shared->stopping) return;
          task = std::move(shared->tasks.front());
          shared->tasks.pop_front();
        }
        // Runs without the lock, so other workers and submit carry on. A task must not throw: an
        // exception leaving the thread ends the process.
        task();
      }
    }).detach();
  }
}

WorkerPool::~WorkerPool() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stopping = true;
    dropped.swap(shared_->tasks);
  }
  shared_->wake.notify_all();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->stopping) return;
    shared_->tasks.push_back(std::move(task));
  }
  shared_->wake.notify_one();
}

}  // namespace qiongli::host
