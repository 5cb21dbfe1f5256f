// Requests as the page's bridge delivers them, and the workers that serve
// them: every request is answered, and a command runs only under its exact
// name.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "commands.h"
#include "worker_pool.h"

namespace qiongli::host {
namespace {

// Checks the path of a page request from raw text to the command it names, and the worker pool
// that such commands run on. Each request case goes through answerBridgeMessage with a router that
// knows one command, and the test sees either that command run once or the expected error with no
// run at all. The pool tests use plain tasks and shared counters to watch how many threads overlap
// and what happens at the end of the pool.
CallerInfo mainWindow() { return {"main", std::string("qiongli://localhost/index.html")}; }

struct Request {
  const char* name;
  std::string message;
  const char* failure;  // nullptr: export_save runs
};

// Test names say which request, instead of its bytes.
void PrintTo(const Request& r, std::ostream* out) { *out << r.name; }

// Builds valid JSON of a chosen depth: nested(2) gives [[]].
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class BridgeRequests : public ::testing::TestWithParam<Request> {};

TEST_P(BridgeRequests, AreAnsweredAndRunOnlyTheCommandTheyNameExactly) {
  const auto& c = GetParam();
  int runs = 0;
  std::string seenArgs;
  CommandRouter router;
  // The handler counts its runs and copies the arguments, as a string_view need not stay valid
  // after the call.
  router.add("export_save", [&](const CallerInfo&, std::string_view args) -> Result<Reply> {
    ++runs;
    seenArgs = std::string(args);
    return Reply{true};
  });
  Result<Reply> answer = answerBridgeMessage(router, mainWindow(), c.message);
  if (c.failure == nullptr) {
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(runs, 1);
  } else {
    // The text "(ran)" takes the place of an error when the request succeeded, so error() is not
    // asked of a success and the mismatch is readable.
    EXPECT_EQ(answer.ok() ? "(ran)" : answer.error(), c.failure);
    EXPECT_EQ(runs, 0) << "seen " << seenArgs;
  }
}

// The outer object counts as one level, so arguments nested kMessageDepth - 1 deep just fit and
// one more is refused. An escaped zero byte gives a well-formed name that merely is not
// export_save, hence an unknown command. That fails if names are compared as C strings, which end
// at the zero. Lone surrogates and a raw zero byte make the whole message malformed instead.
INSTANTIATE_TEST_SUITE_P(
    Messages, BridgeRequests,
    ::testing::Values(
        Request{"plain", R"({"command":"export_save","args":{"contents":"{}"}})", nullptr},
        Request{"noArgs", R"({"command":"export_save"})", nullptr},
        Request{"deepAtTheLimit", R"({"command":"export_save","args":)" + nested(kMessageDepth - 1) + "}", nullptr},
        Request{"nulInName", R"({"command":"export_save\u0000junk","args":{}})", messages::kUnknownCommand},
        Request{"nulAtTheEndOfName", R"({"command":"export_save\u0000","args":{}})", messages::kUnknownCommand},
        Request{"loneHighSurrogate", R"({"command":"export_save\ud800","args":{}})", messages::kBadRequest},
        Request{"loneLowSurrogate", R"({"command":"export_save\udc00","args":{}})", messages::kBadRequest},
        Request{"rawNulByte", std::string(R"({"command":"export_save)") + '\0' + R"(","args":{}})",
                messages::kBadRequest},
        Request{"prefixOnly", R"({"command":"export","args":{}})", "未知命令：export"},
        Request{"objectAsName", R"({"command":{"name":"export_save"},"args":{}})", messages::kBadRequest},
        Request{"listAsName", R"({"command":["export_save"],"args":{}})", messages::kBadRequest},
        Request{"noName", R"({"args":{}})", messages::kBadRequest},
        Request{"notAnObject", R"(["export_save",{}])", messages::kBadRequest},
        Request{"aText", R"("export_save")", messages::kBadRequest},
        Request{"notJson", R"({"command":"export_save")", messages::kBadRequest},
        Request{"empty", "", messages::kBadRequest},
        Request{"deepPastTheLimit", R"({"command":"export_save","args":)" + nested(kMessageDepth) + "}",
                messages::kBadRequest},
        Request{"deepArgs", R"({"command":"export_save","args":)" + nested(100'000) + "}", messages::kBadRequest},
        // Judged by its length alone: a parse would call it malformed.
        Request{"tooLong", std::string(kMessageLimitBytes + 1, '['), messages::kTooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

// Ties two limits together: raising kSaveLimitBytes without leaving room for six times as many
// bytes in a message would make a permitted save impossible to send.
TEST(BridgeRequests, ASaveAtTheLimitFitsInARequestWhateverItsCharacters) {
  // Control characters are the longest to write in JSON (six each).
  std::string contents(kSaveLimitBytes, '\x01');
  std::string escaped;
  for (char c : contents) escaped += "\\u000" + std::string(1, static_cast<char>('0' + c));
  auto request = parseBridgeMessage(R"({"command":"export_save","args":{"contents":")" + escaped + "\"}}");
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request.value().command, "export_save");
}

TEST(WorkerPool, ServesEveryTaskWithNoMoreThreadsThanItHas) {
  std::mutex m;
  std::condition_variable changed;
  int done = 0;
  std::atomic<int> running{0}, peak{0};
  {
    WorkerPool pool(kCommandWorkers);
    for (int i = 0; i < 400; ++i) {
      pool.submit([&] {
        int now = ++running;
        // Raises the peak without a lock. A failed exchange loads the current peak into seen, and
        // the loop ends as soon as another task has recorded at least as much.
        for (int seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
        }
        // Keeps the tasks alive long enough to overlap. Without it one thread might finish each
        // before the next begins.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --running;
        std::lock_guard<std::mutex> lock(m);
        ++done;
        changed.notify_all();
      });
    }
    // Waits inside the block, while the pool still exists, because the end of the pool does not
    // wait for running tasks and these refer to local variables.
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return done == 400; })) << done;
  }
  EXPECT_LE(peak.load(), static_cast<int>(kCommandWorkers));
  EXPECT_GT(peak.load(), 1) << "commands may overlap";
}

TEST(WorkerPool, AStuckTaskDoesNotHoldTheOthersOrTheEnd) {
  // A dialog nobody answers any more: the rest still run, and the pool
  // goes away without waiting for it.
  auto release = std::make_shared<std::promise<void>>();
  // The task takes its own copy of the shared future, so it can go on waiting after the pool has
  // gone.
  std::shared_future<void> released = release->get_future().share();
  std::atomic<int> done{0};
  {
    // Two workers: one is held by the stuck task, and the other has to serve all ten counting
    // tasks.
    WorkerPool pool(2);
    pool.submit([released] { released.wait(); });
    for (int i = 0; i < 10; ++i) pool.submit([&] { ++done; });
    // Polls for at most 30 s, so a pool that stalls fails the test instead of hanging it.
    for (int i = 0; i < 3000 && done < 10; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(done.load(), 10);
  // Released only after the block has ended. A pool that waited for its stuck task would therefore
  // never get this far.
  release->set_value();
}

}  // namespace
}  // namespace qiongli::host
