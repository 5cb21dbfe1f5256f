// How a record struct is declared once and walked generically.
// Every saved struct lists its members once, in save order:
//   template <class S, class V> static void fields(S& s, V& v) { v("x", s.x); ... }
// writeJson / readJson walk that list. std::optional members are left out of
// the text when empty; Nullable members are written as null when empty.
// Reading is lenient on purpose: a save is validated on its parsed JSON before
// it is read, so here a missing or odd member just keeps its default.
#pragma once

#include "core/ids.h"
#include "core/json.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qiongli {

// A member that is always written, as null when empty.
template <class T>
struct Nullable : std::optional<T> {
  using std::optional<T>::optional;
  using std::optional<T>::operator=;
  friend bool operator==(const Nullable&, const Nullable&) = default;
};

// Keyed values in insertion order (the order a player gained them), as the
// save text keeps them. Linear lookup: bags hold a few dozen ids at most.
template <class V>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, V>;

  const V* find(std::string_view key) const {
    for (const auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  V* find(std::string_view key) {
    for (auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  V get(std::string_view key, V fallback = V{}) const {
    const V* v = find(key);
    return v ? *v : fallback;
  }
  V& operator[](std::string_view key) {
    if (V* v = find(key)) return *v;
    entries_.emplace_back(std::string(key), V{});
    return entries_.back().second;
  }
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  void erase(std::string_view key) {
    std::erase_if(entries_, [&](const Entry& e) { return e.first == key; });
  }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

 private:
  std::vector<Entry> entries_;
};

// Item id to a whole count.
using ItemBag = OrderedMap<std::int64_t>;

// ---- traits -------------------------------------------------------------

struct FieldProbe {
  template <class T>
  void operator()(std::string_view, T&) {}
};

template <class T>
concept Described = requires(T& t, FieldProbe& p) { T::fields(t, p); };

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsNullable : std::false_type {};
template <class T> struct IsNullable<Nullable<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsOrderedMap : std::false_type {};
template <class T> struct IsOrderedMap<OrderedMap<T>> : std::true_type {};

// A type with its own writeTo/readFrom (the module section box).
template <class T>
concept SelfWriting = requires(const T& t, T& m, JsonOut& o, const Json& j) {
  t.writeTo(o);
  m.readFrom(j);
};

// Members written and read as members of the enclosing object (module
// sections, members modules add to shared records), listed last; the reader
// hands them the keys the enclosing struct names itself.
template <class T>
concept Flattened = requires(const T& t, T& m, JsonOut& o, const Json& j, std::span<const std::string_view> k) {
  t.writeMembers(o);
  m.readMembers(j, k);
};

// ---- writing ------------------------------------------------------------

template <class T>
void writeJson(JsonOut& out, const T& v);

struct FieldWriter {
  JsonOut& out;
  template <class T>
  void operator()(std::string_view k, const T& v) {
    if constexpr (IsOptional<T>::value) {
      if (!v) return;
      out.key(k);
      writeJson(out, *v);
    } else if constexpr (Flattened<T>) {
      v.writeMembers(out);
    } else if constexpr (SelfWriting<T>) {
      if (v.empty()) return;
      out.key(k);
      writeJson(out, v);
    } else {
      out.key(k);
      writeJson(out, v);
    }
  }
};

template <class T>
void writeJson(JsonOut& out, const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    out.boolean(v);
  } else if constexpr (std::is_integral_v<T>) {
    out.integer(static_cast<std::int64_t>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    out.number(v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    out.string(v);
  } else if constexpr (std::is_same_v<T, Json>) {
    out.raw(v);
  } else if constexpr (IsNullable<T>::value || IsOptional<T>::value) {
    if (v) writeJson(out, *v);
    else out.null();
  } else if constexpr (IsVector<T>::value) {
    out.beginArray();
    for (const auto& e : v) writeJson(out, e);
    out.endArray();
  } else if constexpr (IsOrderedMap<T>::value) {
    out.beginObject();
    for (const auto& [k, e] : v) {
      out.key(k);
      writeJson(out, e);
    }
    out.endObject();
  } else if constexpr (SelfWriting<T>) {
    v.writeTo(out);
  } else {
    static_assert(Described<T>, "no JSON form for this type");
    out.beginObject();
    FieldWriter w{out};
    T::fields(v, w);
    out.endObject();
  }
}

template <class T>
std::string toJsonText(const T& v) {
  JsonOut out;
  writeJson(out, v);
  return out.take();
}

// ---- reading ------------------------------------------------------------

template <class T>
void readJson(const Json& j, T& v);

// The member names a struct lists, once per type (for its flattened member).
struct KeyCollector {
  std::vector<std::string_view> keys;
  template <class T>
  void operator()(std::string_view k, T&) {
    if (!k.empty()) keys.push_back(k);
  }
};
template <class T>
const std::vector<std::string_view>& keysOf() {
  static const std::vector<std::string_view> keys = [] {
    T probe{};
    KeyCollector c;
    T::fields(probe, c);
    return c.keys;
  }();
  return keys;
}

// A flattened member comes last in its struct's list, so by then the reader
// knows whether the object holds anything the struct does not name.
// A text keeps the record's order, so each member is looked for first just
// after the last one found: one comparison per member, not a scan each.
struct FieldReader {
  const Json& obj;  // an object
  std::span<const std::string_view> known;  // the struct's own member names
  Members members{obj};
  template <class T>
  void operator()(std::string_view k, T& v) {
    if constexpr (Flattened<T>) {
      // Members beyond the struct's own: whatever was not read.
      if (!members.allFound()) v.readMembers(obj, known);
      else v = T{};
    } else if (const Json* m = members[k]) {
      readJson(*m, v);
    }
  }
};

template <class T>
void readJson(const Json& j, T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    if (j.is_boolean()) v = j.get<bool>();
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (j.is_number()) {
      double d = j.get<double>();
      if constexpr (std::is_integral_v<T>) {
        // Whole part, held at the type's ends: a cast of a number out of range
        // is undefined, and an unchecked member may hold anything.
        constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
        constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
        v = d <= low ? std::numeric_limits<T>::min() : d >= high ? std::numeric_limits<T>::max() : static_cast<T>(d);
      } else {
        v = d;
      }
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (j.is_string()) v = j.get_ref<const std::string&>();
  } else if constexpr (std::is_same_v<T, Json>) {
    v = j;
  } else if constexpr (IsNullable<T>::value || IsOptional<T>::value) {
    if (j.is_null()) {
      v.reset();
    } else {
      v.emplace();
      readJson(j, *v);
    }
  } else if constexpr (IsVector<T>::value) {
    v.clear();
    if (!j.is_array()) return;
    const auto& items = j.template get_ref<const Json::array_t&>();
    v.reserve(items.size());
    for (const Json& e : items) readJson(e, v.emplace_back());
  } else if constexpr (IsOrderedMap<T>::value) {
    v.clear();
    if (!j.is_object()) return;
    for (auto it = j.begin(); it != j.end(); ++it) readJson(it.value(), v[it.key()]);
  } else if constexpr (SelfWriting<T>) {
    v.readFrom(j);
  } else {
    static_assert(Described<T>, "no JSON form for this type");
    if (!j.is_object()) return;
    FieldReader r{j, keysOf<T>()};
    T::fields(v, r);
  }
}

}  // namespace qiongli
