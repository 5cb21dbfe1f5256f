// The save commands with a fake window (CallerInfo) and fake dialogs.
#include "commands.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <fstream>

#include "file_io.h"
#include "test_support.h"

namespace qiongli::host {
namespace {

using testing::listing;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Stands in for the native dialogs: each call is counted, its request is kept for inspection, and
// the preset answer is returned at once without showing anything.
class FakeDialogs : public FileDialogs {
 public:
  // The default holds no path, which the commands treat as a cancelled dialog; tests put a path or
  // a failure here instead.
  Result<PickedPath> answer = PickedPath();
  int saveCalls = 0, openCalls = 0;
  SaveDialogRequest lastSave;
  OpenDialogRequest lastOpen;

  Result<PickedPath> chooseSavePath(const SaveDialogRequest& r) override {
    ++saveCalls;
    lastSave = r;
    return answer;
  }
  Result<PickedPath> chooseOpenPath(const OpenDialogRequest& r) override {
    ++openCalls;
    lastOpen = r;
    return answer;
  }
  // Sums both kinds, so a zero proves that neither dialog was opened.
  int calls() const { return saveCalls + openCalls; }
};

// The caller the commands accept: the right label together with an address on the store's origin.
// Tests that are not about the caller use it to get past that check.
CallerInfo mainWindow() { return {"main", std::string("qiongli://localhost/index.html")}; }

// A JSON object of exactly `bytes` UTF-8 bytes: {"pad":"xxx…"}.
std::string objectOfSize(size_t bytes) {
  // The frame takes 10 bytes (8 in head, 2 in tail), so a 40,000-byte object carries 39,990 x's. A
  // size below 10 would wrap the unsigned subtraction, so callers must ask for at least 10.
  std::string head = "{\"pad\":\"", tail = "\"}";
  return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

// Demands the whole message, not a part of it, and looks at the error only once the result is
// known to have failed.
bool isError(const Result<Reply>& r, const std::string& message) { return !r.ok() && r.error() == message; }

// ---- caller check ------------------------------------------------------------

struct CallerCase {
  const char* label;
  const char* url;
  bool accepted;
};

class CallerCheck : public ::testing::TestWithParam<CallerCase> {};

// Runs both commands for each row. The dialogs keep their default cancel, so an accepted caller
// gets an ok reply without touching the disk, and the total of 2 is one save dialog plus one open
// dialog.
TEST_P(CallerCheck, OnlyTheMainWindowOnTheStoreOriginMayCall) {
  const auto& c = GetParam();
  CallerInfo caller{c.label, std::string(c.url)};
  FakeDialogs dialogs;
  auto exported = exportSave(caller, "{}", dialogs);
  auto imported = importSave(caller, dialogs);
  if (c.accepted) {
    EXPECT_TRUE(exported.ok()) << exported.error();
    EXPECT_TRUE(imported.ok()) << imported.error();
    EXPECT_EQ(dialogs.calls(), 2);
  } else {
    EXPECT_TRUE(isError(exported, messages::kNotLocalWindow));
    EXPECT_TRUE(isError(imported, messages::kNotLocalWindow));
    EXPECT_EQ(dialogs.calls(), 0) << "a refused caller must never see a dialog";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CallerCheck,
    ::testing::Values(CallerCase{"main", "qiongli://localhost/index.html", true},
                      CallerCase{"main", "qiongli://localhost/index.html?slot=2#top", true},
                      CallerCase{"main", "qiongli://localhost", true},
                      CallerCase{"main", "https://qiongli.localhost/index.html", true},
                      CallerCase{"main", "http://qiongli.localhost/privacy.html", true},
                      CallerCase{"other", "qiongli://localhost/index.html", false},
                      CallerCase{"Main", "qiongli://localhost/index.html", false},
                      CallerCase{"", "qiongli://localhost/index.html", false},
                      CallerCase{"main", "qiongli://localhost:8080/index.html", false},
                      CallerCase{"main", "https://qiongli.localhost:443/index.html", false},
                      CallerCase{"main", "http://qiongli.localhost:80/", false},
                      CallerCase{"main", "qiongli://localhost:/index.html", false},
                      CallerCase{"main", "qiongli://elsewhere/index.html", false},
                      CallerCase{"main", "qiongli://localhost.example.com/", false},
                      CallerCase{"main", "qiongli://localhost@example.com/", false},
                      CallerCase{"main", "https://example.com/?u=qiongli://localhost/", false},
                      CallerCase{"main", "http://localhost/index.html", false},
                      CallerCase{"main", "ftp://qiongli.localhost/", false},
                      CallerCase{"main", "file:///tmp/index.html", false},
                      CallerCase{"main", "qiongli:localhost/index.html", false},
                      CallerCase{"main", "data:text/html,<p>qiongli://localhost</p>", false},
                      CallerCase{"main", "about:blank", false},
                      CallerCase{"main", "", false}));

TEST(CallerCheckUnreadable, AnUnreadableAddressFailsWithThePlatformText) {
  // The address field can hold a failure in place of a string; the label is right here, so only
  // the failed lookup can cause the refusal.
  CallerInfo caller{"main", fail("window address unavailable")};
  FakeDialogs dialogs;
  EXPECT_TRUE(isError(exportSave(caller, "{}", dialogs), "window address unavailable"));
  EXPECT_TRUE(isError(importSave(caller, dialogs), "window address unavailable"));
  EXPECT_EQ(dialogs.calls(), 0);
}

// ---- content check -----------------------------------------------------------

TEST(ContentCheck, ExactlyTheLimitIsAcceptedAndOneByteMoreIsRefusedBeforeAnyDialog) {
  TempDir dir;
  FakeDialogs dialogs;
  dialogs.answer = PickedPath(dir / "save.json");

  std::string atLimit = objectOfSize(kSaveLimitBytes);
  // Pins the limit as a plain number, so a changed constant fails here even though the rest of the
  // test would follow it.
  ASSERT_EQ(atLimit.size(), 2'000'000u);
  auto written = exportSave(mainWindow(), atLimit, dialogs);
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(std::get<bool>(written.value()), true);
  EXPECT_EQ(readFile(dir / "save.json"), atLimit);

  // The accepted export above already counted one dialog; starting again from zero lets the next
  // check see only the oversized call.
  dialogs.saveCalls = 0;
  EXPECT_TRUE(isError(exportSave(mainWindow(), objectOfSize(kSaveLimitBytes + 1), dialogs), messages::kTooLarge));
  EXPECT_EQ(dialogs.saveCalls, 0);
}

// The limit applies to encoded bytes, not characters. The text comes to 666,667 × 3 + 8 =
// 2,000,009 bytes but only 666,675 characters, so a count of characters would let it through.
TEST(ContentCheck, ChineseCountsThreeBytesPerCharacter) {
  // 666,667 characters of 中 in a string: well under 2,000,000 characters,
  // but 2,000,001 bytes plus the braces.
  std::string text = "{\"n\":\"";
  for (int i = 0; i < 666'667; ++i) text += "中";
  text += "\"}";
  EXPECT_EQ(checkSaveText(text).error(), messages::kTooLarge);
}

struct TextCase {
  const char* name;
  // A std::string rather than a char pointer, because one row contains a NUL that must not end the
  // text.
  std::string text;
  const char* message;  // nullptr: accepted
};

class ContentCheckText : public ::testing::TestWithParam<TextCase> {};

// Separates text that does not parse from text that parses to something other than an object; each
// has its own message.
TEST_P(ContentCheckText, RefusesWithTheExactMessage) {
  const auto& c = GetParam();
  Status s = checkSaveText(c.text);
  if (c.message == nullptr)
    EXPECT_TRUE(s.ok()) << s.error();
  else
    EXPECT_EQ(s.ok() ? "(accepted)" : s.error(), c.message);
}

// Whitespace around the object is fine, but a byte order mark or anything after the closing brace
// is not. The NUL row passes its length of 7 explicitly (2 + 1 + 4), since building from the
// literal alone would stop at "{}". The 100,000-level rows must get a normal answer, which a
// parser recursing once per level could miss by running out of stack. Row names become test names,
// so they must be unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, ContentCheckText,
    ::testing::Values(TextCase{"empty", "", messages::kNotJson},
                      TextCase{"whitespace", " \n\t", messages::kNotJson},
                      TextCase{"emptyList", "[]", messages::kNotObject},
                      TextCase{"textValue", "\"x\"", messages::kNotObject},
                      TextCase{"number", "42", messages::kNotObject},
                      TextCase{"null", "null", messages::kNotObject},
                      TextCase{"listOfObject", "[{}]", messages::kNotObject},
                      TextCase{"unclosed", "{\"version\":9", messages::kNotJson},
                      TextCase{"trailing", "{} x", messages::kNotJson},
                      TextCase{"twoObjects", "{}{}", messages::kNotJson},
                      TextCase{"singleQuotes", "{'a':1}", messages::kNotJson},
                      TextCase{"byteOrderMark", "\xEF\xBB\xBF{}", messages::kNotJson},
                      TextCase{"badUtf8InString", "{\"a\":\"\xC3\x28\"}", messages::kNotJson},
                      TextCase{"nulAfterObject", std::string("{}\0junk", 7), messages::kNotJson},
                      TextCase{"object", "{}", nullptr},
                      TextCase{"paddedObject", " \r\n{\"version\":9,\"day\":3}\n", nullptr},
                      TextCase{"chinese", "{\"名字\":\"穹砾\"}", nullptr},
                      TextCase{"deepList", std::string(100000, '[') + std::string(100000, ']'), messages::kNotObject},
                      TextCase{"deepObject", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
                               nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentCheck, SizeIsJudgedBeforeJson) {
  // The text is both too long and not JSON, so the message reveals which check came first. Judging
  // size first spares parsing an oversized text.
  EXPECT_EQ(checkSaveText(std::string(kSaveLimitBytes + 1, '!')).error(), messages::kTooLarge);
}

// ---- export_save ---------------------------------------------------------------

TEST(ExportSave, ShowsTheSaveDialogWithNameAndFilterAndReplacesTheFile) {
  TempDir dir;
  // The old file is far longer than the new save, so any bytes left over from it would show up in
  // the comparison.
  writeFile(dir / "old.json", std::string(5000, 'o'));
  FakeDialogs dialogs;
  dialogs.answer = PickedPath(dir / "old.json");
  std::string save = "{\"version\":9,\"名\":\"穹砾\"}";
  auto r = exportSave(mainWindow(), save, dialogs);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(std::get<bool>(r.value()), true);
  EXPECT_EQ(readFile(dir / "old.json"), save);  // truncated, not overlaid
  EXPECT_EQ(dialogs.lastSave.suggestedName, "穹砾-生存存档.json");
  EXPECT_EQ(dialogs.lastSave.filter.name, "穹砾存档");
  EXPECT_EQ(dialogs.lastSave.filter.extensions, std::vector<std::string>{"json"});
}

TEST(ExportSave, CancelReturnsFalseAndWritesNothing) {
  TempDir dir;
  FakeDialogs dialogs;  // answers "cancelled"
  auto r = exportSave(mainWindow(), "{}", dialogs);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(std::get<bool>(r.value()), false);
  EXPECT_EQ(dialogs.saveCalls, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Each failure must reach the page with its own text: the dialog's message as given, the system's
// wording for a missing folder or a directory, and the host's own message for a pipe.
TEST(ExportSave, DialogAndPathProblemsCarryTheirOwnText) {
  TempDir dir;
  FakeDialogs dialogs;
  dialogs.answer = fail("portal went away");
  EXPECT_TRUE(isError(exportSave(mainWindow(), "{}", dialogs), "portal went away"));

  dialogs.answer = PickedPath(dir / "no-such-folder" / "save.json");
  EXPECT_TRUE(isError(exportSave(mainWindow(), "{}", dialogs), systemErrorText(ENOENT)));

  dialogs.answer = PickedPath(dir.path());
  EXPECT_TRUE(isError(exportSave(mainWindow(), "{}", dialogs), systemErrorText(EISDIR)));

  // Opening a pipe to write waits for a reader that never comes.
  ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0644), 0);
  dialogs.answer = PickedPath(dir / "pipe.json");
  EXPECT_TRUE(isError(exportSave(mainWindow(), "{}", dialogs), kNotRegularFile));
}

TEST(ExportSave, ALinkIsWrittenThroughAndTheReplacedFileKeepsItsMode) {
  TempDir dir;
  writeFile(dir / "real.json", "{\"old\":1}");
  // Owner-only access is tighter than what a newly created file usually gets, so a replacement
  // that forgot to copy the mode would be noticed.
  std::filesystem::permissions(dir / "real.json", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The target is relative and resolves against the folder the link is in.
  std::filesystem::create_symlink("real.json", dir / "link.json");
  FakeDialogs dialogs;
  dialogs.answer = PickedPath(dir / "link.json");
  auto r = exportSave(mainWindow(), "{\"day\":2}", dialogs);
  ASSERT_TRUE(r.ok()) << r.error();
  // Renaming a new file onto the picked path would replace the link itself, so the target has to
  // be resolved before replacing.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.json"));
  EXPECT_EQ(readFile(dir / "real.json"), "{\"day\":2}");
  EXPECT_EQ(std::filesystem::status(dir / "real.json").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Exactly two names also means that no temporary file was left beside the target.
  EXPECT_EQ(listing(dir.path()), "link.json real.json");
}

#ifdef __linux__
// A save bigger than what is left, over a file that is smaller than it: a
// write that truncated first would lose the old file.
const std::string kOldSave = objectOfSize(40'000);
// Bigger than the old save on purpose: the 60,000-byte limit used further down lies between the
// two sizes.
const std::string kNewSave = objectOfSize(100'000);

TEST(ExportSave, OnAFullDiskTheOldFileStaysWhole) {
  TempDir dir;
  // The body runs in a forked child, where a failed gtest check would not reach the parent's
  // results. It therefore reports trouble as a returned string, and an empty string means success.
  // The 262,144 bytes have room for the old and new saves together (140,000), which the second
  // export relies on.
  auto outcome = testing::inSmallFileSystem(dir.path(), 256 * 1024, [&]() -> std::string {
    // The old save must be in place before the filler takes the remaining space.
    writeFile(dir / "save.json", kOldSave);
    testing::fillUp(dir / "filler");
    FakeDialogs dialogs;
    dialogs.answer = PickedPath(dir / "save.json");
    auto full = exportSave(mainWindow(), kNewSave, dialogs);
    if (full.ok()) return "exported onto a full disk";
    if (full.error() != systemErrorText(ENOSPC)) return "failed with " + full.error();
    if (readFile(dir / "save.json") != kOldSave) return "the old file was damaged";
    if (listing(dir.path()) != "filler save.json") return "left behind: " + listing(dir.path());
    // Room again: the new save replaces the old one whole.
    std::filesystem::remove(dir / "filler");
    auto roomy = exportSave(mainWindow(), kNewSave, dialogs);
    if (!roomy.ok()) return "with room: " + roomy.error();
    if (readFile(dir / "save.json") != kNewSave) return "the new file is not whole";
    if (listing(dir.path()) != "save.json") return "left behind: " + listing(dir.path());
    return "";
  });
  // No value means the mount could not be made, which says nothing about the export, so the test
  // is skipped instead of failed.
  if (!outcome) GTEST_SKIP() << "this machine cannot mount a small file system";
  EXPECT_EQ(*outcome, "");
}

// The same fault wherever no file system can be mounted: the process may
// write files only so far, and the write stops partway, as on a full disk.
TEST(ExportSave, AWriteCutShortLeavesTheOldFileWhole) {
  TempDir dir;
  writeFile(dir / "save.json", kOldSave);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default this signal ends the process. When it is ignored, the write past the limit fails
  // with EFBIG and the export can handle it.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  // The old save of 40,000 bytes fits and the new one of 100,000 does not. Only the soft limit is
  // lowered; keeping the hard limit lets an unprivileged process raise it again afterwards.
  rlimit small{60'000, before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  FakeDialogs dialogs;
  dialogs.answer = PickedPath(dir / "save.json");
  auto r = exportSave(mainWindow(), kNewSave, dialogs);
  // Limit and signal handling belong to the whole process, so both are put back before the checks,
  // which may write output or end the test early.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);

  EXPECT_TRUE(isError(r, systemErrorText(EFBIG))) << (r.ok() ? "(written)" : r.error());
  EXPECT_EQ(readFile(dir / "save.json"), kOldSave);
  EXPECT_EQ(listing(dir.path()), "save.json");
}
#endif

// ---- import_save ---------------------------------------------------------------

TEST(ImportSave, ReturnsTheFileTextOrNullWhenCancelled) {
  TempDir dir;
  std::string save = "{\"version\":9,\"名\":\"穹砾\"}";
  writeFile(dir / "a.json", save);
  FakeDialogs dialogs;
  auto cancelled = importSave(mainWindow(), dialogs);
  ASSERT_TRUE(cancelled.ok());
  // Cancelling yields the empty alternative of the reply, which the page can tell apart from any
  // text.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(cancelled.value()));

  dialogs.answer = PickedPath(dir / "a.json");
  auto r = importSave(mainWindow(), dialogs);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(std::get<std::string>(r.value()), save);
  EXPECT_EQ(dialogs.lastOpen.filter.name, "穹砾存档");
}

TEST(ImportSave, AFileOfExactlyTheLimitIsAccepted) {
  TempDir dir;
  writeFile(dir / "big.json", objectOfSize(kSaveLimitBytes));
  FakeDialogs dialogs;
  dialogs.answer = PickedPath(dir / "big.json");
  auto r = importSave(mainWindow(), dialogs);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(std::get<std::string>(r.value()).size(), kSaveLimitBytes);
}

#ifdef __linux__
// Finds the "rchar:" line of /proc/self/io, the running total of bytes this process got from read
// calls, cached data included. Returns -1 when the file or the line cannot be read.
long long bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// One byte past the limit is enough to know that a file is too large, so the remaining bytes need
// not be read. The count must land between 2,000,001 and 2,004,097 for a file of 5,000,000.
TEST(ImportSave, AFiveMegabyteFileIsReadOnlyToOneBytePastTheLimit) {
  TempDir dir;
  writeFile(dir / "huge.json", objectOfSize(5'000'000));
  FakeDialogs dialogs;
  dialogs.answer = PickedPath(dir / "huge.json");
  long long before = bytesReadSoFar();
  ASSERT_GE(before, 0);
  auto r = importSave(mainWindow(), dialogs);
  long long read = bytesReadSoFar() - before;
  EXPECT_TRUE(isError(r, messages::kTooLarge));
  EXPECT_GE(read, static_cast<long long>(kSaveLimitBytes + 1));
  // The slack covers small reads outside the import, such as the first counter reading, which
  // itself adds to the total.
  EXPECT_LE(read, static_cast<long long>(kSaveLimitBytes + 1) + 4096) << "read past the limit";
}
#endif

TEST(ImportSave, FileProblemsCarryTheSystemText) {
  TempDir dir;
  // In UTF-8 the byte E9 must be followed by two continuation bytes; here a quote follows, so the
  // text is malformed.
  writeFile(dir / "latin1.json", "{\"name\":\"caf\xE9\"}");
  writeFile(dir / "list.json", "[]");
  // An empty file can be read without error; it is refused later, because empty text is not JSON.
  writeFile(dir / "empty.json", "");
  // A pipe with no writer would block the read forever.
  ASSERT_EQ(mkfifo((dir / "pipe.json").c_str(), 0644), 0);
  struct Case {
    std::filesystem::path file;
    std::string message;
  } cases[] = {
      {dir / "latin1.json", systemErrorText(EILSEQ)},
      {dir / "missing.json", systemErrorText(ENOENT)},
      {dir.path(), systemErrorText(EISDIR)},
      {dir / "list.json", messages::kNotObject},
      {dir / "empty.json", messages::kNotJson},
      {dir / "pipe.json", kNotRegularFile},
  };
  // Every case gets fresh dialogs, and the file name in the message tells which one failed.
  for (const auto& c : cases) {
    FakeDialogs dialogs;
    dialogs.answer = PickedPath(c.file);
    auto r = importSave(mainWindow(), dialogs);
    EXPECT_TRUE(isError(r, c.message)) << c.file << ": " << (r.ok() ? "(accepted)" : r.error());
  }
}

// ---- router --------------------------------------------------------------------

TEST(Router, ChecksTheCallerBeforeTheArgumentsAndRefusesBadOnes) {
  TempDir dir;
  // Shared with the registered commands, so the test can set the answer and read the counts on the
  // very object they use.
  auto dialogs = std::make_shared<FakeDialogs>();
  dialogs->answer = PickedPath(dir / "s.json");
  CommandRouter router;
  addSaveCommands(router, dialogs);
  // The label is right and only the address is foreign.
  CallerInfo stranger{"main", std::string("https://example.com/")};

  // Both the caller and the arguments are wrong, so the caller message proves that the caller is
  // checked first.
  EXPECT_TRUE(isError(router.dispatch("export_save", stranger, "{\"contents\":7}"), messages::kNotLocalWindow));
  // From an accepted caller, contents of the wrong type, missing contents and an unknown command
  // each fail, and none of them may reach a dialog.
  EXPECT_FALSE(router.dispatch("export_save", mainWindow(), "{\"contents\":7}").ok());
  EXPECT_FALSE(router.dispatch("export_save", mainWindow(), "{}").ok());
  EXPECT_FALSE(router.dispatch("no_such_command", mainWindow(), "{}").ok());
  EXPECT_EQ(dialogs->calls(), 0);

  // A NUL inside the text survives the trip and makes it invalid JSON,
  // instead of cutting it to a valid prefix.
  EXPECT_TRUE(isError(router.dispatch("export_save", mainWindow(), R"({"contents":"{}\u0000junk"})"), messages::kNotJson));

  // The save travels as a JSON string inside the JSON arguments, so one level of escaping must be
  // gone from the file.
  auto r = router.dispatch("export_save", mainWindow(), R"({"contents":"{\"day\":3}"})");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(readFile(dir / "s.json"), "{\"day\":3}");
}

}  // namespace
}  // namespace qiongli::host
