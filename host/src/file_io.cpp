/*
 * Writes and reads whole files for the save commands, with thin wrappers hiding the Windows and
 * POSIX calls. A write goes to a new part file beside the target, is flushed and closed, and only
 * then renamed over the target, so a failure before the rename leaves the old file as it was. A
 * read accepts regular files only and stops at the caller's limit. Failures come back as the
 * system's own error text where there is one.
 */
#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qiongli::host {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
int openNew(const fs::path& p) {
  // _O_EXCL refuses a name that already exists, and _O_BINARY stops the runtime from turning each
  // "\n" into "\r\n".
  return _wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int openForRead(const fs::path& p) { return _wopen(p.c_str(), _O_RDONLY | _O_BINARY); }
long long writeSome(int fd, const char* data, size_t n) { return _write(fd, data, static_cast<unsigned>(n)); }
long long readSome(int fd, char* data, size_t n) { return _read(fd, data, static_cast<unsigned>(n)); }
int flushFile(int fd) { return _commit(fd); }
int closeFile(int fd) { return _close(fd); }
// 0 for a regular file, else the reason.
int kindOf(int fd, bool& folder) {
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0) return errno;
  folder = (st.st_mode & _S_IFMT) == _S_IFDIR;
  return (st.st_mode & _S_IFMT) == _S_IFREG ? 0 : -1;
}
// _write and _read take an unsigned count and return an int; 1 GiB per call fits both.
constexpr size_t kChunk = 1u << 30;
#else
int openNew(const fs::path& p) { return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); }
// Non-blocking, so a pipe nobody writes to cannot hold the open; the kind
// check right after refuses it. Reads of a regular file are unaffected.
int openForRead(const fs::path& p) { return ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }
long long writeSome(int fd, const char* data, size_t n) { return ::write(fd, data, n); }
long long readSome(int fd, char* data, size_t n) { return ::read(fd, data, n); }
int flushFile(int fd) { return ::fsync(fd); }
int closeFile(int fd) { return ::close(fd); }
// Returns 0 for a regular file, a positive errno when fstat fails, and -1 for another kind, with
// folder telling directories apart.
int kindOf(int fd, bool& folder) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  folder = S_ISDIR(st.st_mode);
  return S_ISREG(st.st_mode) ? 0 : -1;
}
constexpr size_t kChunk = 1u << 30;
#endif

Status refuseUnlessRegular(int fd) {
  bool folder = false;
  int kind = kindOf(fd, folder);
  if (kind == 0) return ok();
  if (kind > 0) return fail(systemErrorText(kind));
  return fail(folder ? systemErrorText(EISDIR) : kNotRegularFile);
}

// ".<name>.<random>.part" beside the target: hidden, and never the name of
// anything the player chose.
fs::path partName(const fs::path& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string tag;
  // Each round takes the lowest four bits as one hex digit; twelve digits use 48 of the 64 random
  // bits.
  for (auto bits = random(); tag.size() < 12; bits >>= 4) tag += hex[bits & 15];
  fs::path leaf = ".";
  leaf += target.filename().native();
  leaf += "." + tag + ".part";
  // Staying in the target's folder normally keeps both names on one file system, which the final
  // rename needs.
  return target.parent_path() / leaf;
}

}  // namespace

std::string systemErrorText(int errorNumber) { return std::generic_category().message(errorNumber); }

Status writeWholeFile(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  fs::path target = path;
  // Writing in place went through a link to its file; so does replacing.
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    target = fs::weakly_canonical(path, ec);
    if (ec) return fail(ec.message());
  }
  fs::file_status old = fs::status(target, ec);
  if (old.type() == fs::file_type::directory) return fail(systemErrorText(EISDIR));
  bool replacing = fs::exists(old);
  if (replacing && old.type() != fs::file_type::regular) return fail(kNotRegularFile);

  fs::path part;
  int fd = -1;
  // Only a name clash is worth another try with a new random name; other errors end the write at
  // once. Eight clashes in a row give EEXIST.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    part = partName(target);
    fd = openNew(part);
    if (fd < 0 && errno != EEXIST) return fail(systemErrorText(errno));
  }
  if (fd < 0) return fail(systemErrorText(EEXIST));

  // Takes errno by value, because closing and removing may overwrite it. open is false once
  // closeFile has been called, so the descriptor is not closed twice.
  auto abandon = [&](int err, bool open) -> Status {
    if (open) closeFile(fd);
    std::error_code ignored;
    fs::remove(part, ignored);
    return fail(systemErrorText(err));
  };
  size_t done = 0;
  while (done < bytes.size()) {
    long long n = writeSome(fd, bytes.data() + done, std::min(bytes.size() - done, kChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(errno, true);
    }
    // A call may write fewer bytes than asked, so the loop goes on from done until everything is
    // out.
    done += static_cast<size_t>(n);
  }
  // On disk before it takes the old file's place; a full disk may only show
  // here or at close on some file systems.
  if (flushFile(fd) != 0) return abandon(errno, true);
  if (closeFile(fd) != 0) return abandon(errno, false);
  // Done before the rename, so the target does not first appear with the part file's default mode.
  // An error here is ignored, and the rename sets ec anew.
  if (replacing) fs::permissions(part, old.permissions(), fs::perm_options::replace, ec);  // best effort
  fs::rename(part, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(part, ignored);
    return fail(ec.message());
  }
  return ok();
}

Result<std::string> readFileUpTo(const fs::path& path, std::size_t maxBytes) {
  int fd = openForRead(path);
  if (fd < 0) return fail(systemErrorText(errno));
  // Checked on the open descriptor rather than the path, so the file examined is the very one that
  // is read.
  if (auto regular = refuseUnlessRegular(fd); !regular) {
    closeFile(fd);
    return fail(regular.error());
  }
  // The full limit is allocated up front and trimmed at the end. A result of exactly maxBytes may
  // mean that more follows, so a caller testing for size passes one byte extra.
  std::string out(maxBytes, '\0');
  size_t got = 0;
  while (got < maxBytes) {
    long long n = readSome(fd, out.data() + got, std::min(maxBytes - got, kChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since closeFile may change errno.
      int err = errno;
      closeFile(fd);
      return fail(systemErrorText(err));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  closeFile(fd);
  out.resize(got);
  return out;
}

// Walks the text one character at a time: the lead byte sets the length and the range allowed for
// the second byte, and later bytes must lie in 80 to BF. Empty text is valid.
bool isValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    // Must come before the bytes after the lead are read; a text ending in E4 BD has i + 3 > n and
    // is refused here.
    if (i + len > n) return false;
    // For E0 80 80 lo is A0, so the second byte 80 is refused as overlong; for ED A0 80 hi is 9F,
    // which refuses a surrogate.
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k)
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
    i += len;
  }
  return true;
}

}  // namespace qiongli::host
