// The local key-value store the journeys live in (text keys, text values).
// The page implements it over its local storage; tests use MemoryStore.
// Every access may fail (storage disabled, quota full): it then throws
// StoreError, and the caller reports it and goes on.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qiongli {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual std::optional<std::string> get(std::string_view key) = 0;
  virtual void set(std::string_view key, std::string_view value) = 0;
};

class MemoryStore : public KeyValueStore {
 public:
  std::optional<std::string> get(std::string_view key) override {
    if (unreachable) throw StoreError("本地存储不可用");
    auto it = values.find(std::string(key));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void set(std::string_view key, std::string_view value) override {
    ++attempts;
    if (unreachable || full || attempts == failAttempt)
      throw StoreError(unreachable ? "本地存储不可用" : "存储空间不足");
    values[std::string(key)] = std::string(value);
    ++writes;
  }

  std::map<std::string, std::string> values;
  bool unreachable = false;  // every access fails
  bool full = false;         // writes fail
  int failAttempt = 0;       // this write attempt alone fails (counting from 1)
  int attempts = 0;          // writes tried
  int writes = 0;            // writes done
};

}  // namespace qiongli
