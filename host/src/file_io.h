#pragma once
// File access for the save commands, reporting the system's own error text.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "result.h"

namespace qiongli::host {

// A pipe, device or socket where a save file should be; a folder reports the
// system's own "is a directory".
inline constexpr const char* kNotRegularFile = "所选位置不是普通文件";

std::string systemErrorText(int errorNumber);

// Creates or replaces the file with exactly these bytes. The bytes go to a
// new file beside it, which replaces the old one only once it is whole and
// on disk: a full disk or a failed write leaves the old file as it was.
// A symbolic link is written through (its target is replaced, the link
// stays); an existing folder, pipe or device is refused.
Status writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Reads at most maxBytes of a regular file; a caller that wants to know
// whether a file is too large asks for one byte more than it accepts. A pipe
// or device is refused without waiting on it.
Result<std::string> readFileUpTo(const std::filesystem::path& path, std::size_t maxBytes);

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(std::string_view text);

}  // namespace qiongli::host
