#pragma once
// File access for the save commands, reporting the system's own error text.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "result.h"

namespace qiongli::host {

std::string systemErrorText(int errorNumber);

// Creates or replaces the file with exactly these bytes.
Status writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Reads at most maxBytes; a caller that wants to know whether a file is too
// large asks for one byte more than it accepts.
Result<std::string> readFileUpTo(const std::filesystem::path& path, std::size_t maxBytes);

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(std::string_view text);

}  // namespace qiongli::host
