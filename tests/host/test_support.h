#pragma once
// Small helpers shared by the native host tests.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qiongli::host::testing {

// A fresh, empty folder under the system temp dir, removed at scope end.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("qiongli-host-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

#ifdef __linux__
// Runs `body` in a child process that sees a tmpfs of `bytes` mounted on
// `folder` (a real file system that fills up), in mount and, when needed,
// user namespaces of its own, so nothing outside the child sees the mount.
// Returns what body returned (empty: passed), or nullopt when this machine
// cannot make the mount.
inline std::optional<std::string> inSmallFileSystem(const std::filesystem::path& folder, size_t bytes,
                                                    const std::function<std::string()>& body) {
  int out[2];
  if (pipe(out) != 0) return std::string("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    auto put = [&](const std::string& text) {
      if (write(out[1], text.data(), text.size()) < 0) _exit(3);
    };
    auto writeTo = [](const char* file, const std::string& text) {
      int fd = open(file, O_WRONLY);
      bool done = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) close(fd);
      return done;
    };
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWNS) != 0) {
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
      writeTo("/proc/self/setgroups", "deny");
      if (!writeTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !writeTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        _exit(77);
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    std::string size = "size=" + std::to_string(bytes);
    if (mount("qiongli-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) != 0) _exit(77);
    put(body());
    _exit(0);
  }
  close(out[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child ended badly: " + said;
  return said;
}

// Fills the file system holding `folder` with one file until a write fails.
inline void fillUp(const std::filesystem::path& file) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string block(4096, 'f');
  while (fd >= 0 && write(fd, block.data(), block.size()) > 0) {
  }
  if (fd >= 0) close(fd);
}
#endif

// Names in a folder, sorted: what a failed write may have left behind.
inline std::string listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

}  // namespace qiongli::host::testing
