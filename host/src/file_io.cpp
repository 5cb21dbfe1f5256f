#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qiongli::host {

namespace {

#ifdef _WIN32
int openForWrite(const std::filesystem::path& p) {
  return _wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int openForRead(const std::filesystem::path& p) { return _wopen(p.c_str(), _O_RDONLY | _O_BINARY); }
long long writeSome(int fd, const char* data, size_t n) { return _write(fd, data, static_cast<unsigned>(n)); }
long long readSome(int fd, char* data, size_t n) { return _read(fd, data, static_cast<unsigned>(n)); }
int closeFile(int fd) { return _close(fd); }
constexpr size_t kChunk = 1u << 30;
#else
int openForWrite(const std::filesystem::path& p) {
  return ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}
int openForRead(const std::filesystem::path& p) { return ::open(p.c_str(), O_RDONLY | O_CLOEXEC); }
long long writeSome(int fd, const char* data, size_t n) { return ::write(fd, data, n); }
long long readSome(int fd, char* data, size_t n) { return ::read(fd, data, n); }
int closeFile(int fd) { return ::close(fd); }
constexpr size_t kChunk = 1u << 30;
#endif

}  // namespace

std::string systemErrorText(int errorNumber) { return std::generic_category().message(errorNumber); }

Status writeWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  int fd = openForWrite(path);
  if (fd < 0) return fail(systemErrorText(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    long long n = writeSome(fd, bytes.data() + done, std::min(bytes.size() - done, kChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      closeFile(fd);
      return fail(systemErrorText(err));
    }
    done += static_cast<size_t>(n);
  }
  // A full disk may only show at close on some file systems.
  if (closeFile(fd) != 0) return fail(systemErrorText(errno));
  return ok();
}

Result<std::string> readFileUpTo(const std::filesystem::path& path, std::size_t maxBytes) {
  int fd = openForRead(path);
  if (fd < 0) return fail(systemErrorText(errno));
  std::string out(maxBytes, '\0');
  size_t got = 0;
  while (got < maxBytes) {
    long long n = readSome(fd, out.data() + got, std::min(maxBytes - got, kChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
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
    if (i + len > n) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k)
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
    i += len;
  }
  return true;
}

}  // namespace qiongli::host
