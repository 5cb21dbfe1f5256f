// JSON in and out for the journey record.
// Out: a streaming writer that prints numbers the way the page's own JSON does
// (28, not 28.0; 1e+21 past 21 digits) and leaves Chinese text unescaped.
// In: nlohmann's ordered document, so unknown sections keep their member order,
// filled by a reader of our own (parseJson) for the texts the game writes.
#pragma once

#include "core/ids.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace qiongli {

using Json = nlohmann::ordered_json;

// Appends a number in the shortest form that reads back to the same double,
// laid out like JavaScript's Number#toString. NaN and infinities become null.
void appendNumber(std::string& out, double v);
void appendString(std::string& out, std::string_view s);
void appendInteger(std::string& out, std::int64_t v);

// Json::parse, a few times quicker, for the texts the game writes: the same
// document (member order, number kinds) or the same exception. Anything out
// of the ordinary (bad syntax, a number beyond a double, broken UTF-8, a byte
// order mark, a repeated key) goes to the library's own reader, so odd texts
// read exactly as before and every refusal carries the library's error.
Json parseJson(std::string_view text);

// An object's members asked for in the order the game writes them: each
// lookup starts where the last one was found, so reading or checking a long
// list costs one comparison a member instead of a scan a member. Any order
// still finds them. Ask for each member at most once: once every member has
// been found, any other is absent without a search.
class Members {
 public:
  explicit Members(const Json& object) {
    if (object.is_object()) members_ = &object.get_ref<const Json::object_t&>();
  }
  // The member, or null when the object lacks it (or is no object).
  const Json* operator[](std::string_view key) {
    if (!members_ || found_ == members_->size()) return nullptr;
    const std::size_t n = members_->size();
    std::size_t at = next_;
    for (std::size_t i = 0; i < n; ++i, ++at) {
      if (at == n) at = 0;
      const auto& [k, v] = members_->data()[at];
      if (sameId(k, key)) {
        next_ = at + 1;
        ++found_;
        return &v;
      }
    }
    return nullptr;
  }
  // Whether every member has been asked for.
  bool allFound() const { return !members_ || found_ == members_->size(); }

 private:
  const Json::object_t* members_ = nullptr;
  std::size_t next_ = 0, found_ = 0;
};

class JsonOut {
 public:
  void beginObject() { comma(); out_ += '{'; first_ = true; }
  void endObject() { out_ += '}'; first_ = false; }
  void beginArray() { comma(); out_ += '['; first_ = true; }
  void endArray() { out_ += ']'; first_ = false; }
  void key(std::string_view k);
  void null() { comma(); out_ += "null"; }
  void boolean(bool b) { comma(); out_ += b ? "true" : "false"; }
  void number(double v) { comma(); appendNumber(out_, v); }
  void integer(std::int64_t v) { comma(); appendInteger(out_, v); }
  void string(std::string_view s) { comma(); appendString(out_, s); }
  void raw(const Json& j);

  std::string& text() { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void comma() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string out_;
  bool first_ = true;
};

}  // namespace qiongli
