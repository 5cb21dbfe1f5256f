// The boxes in which the journey holds what feature modules add to it.
// The core never names a module's types: a module puts its own struct in its
// section (SectionOf<T>) and reads it back by type. A section whose module is
// not built in this program stays as the JSON it was read from, and so do the
// members a module adds to shared records (Extras): nothing a save holds is
// lost on the way through.
#pragma once

#include "core/ids.h"
#include "core/record.h"

#include <climits>
#include <memory>

namespace qiongli {

class SectionData {
 public:
  // A tag per box type: the step reads its sections many times over, and a
  // comparison is far cheaper than a dynamic_cast (in WebAssembly above all).
  explicit SectionData(const void* kind) : kind_(kind) {}
  virtual ~SectionData() = default;
  const void* kind() const { return kind_; }
  virtual std::unique_ptr<SectionData> clone() const = 0;
  virtual void writeTo(JsonOut& out) const = 0;
  virtual bool equals(const SectionData& other) const = 0;

 private:
  const void* kind_;
};

template <class T>
class SectionOf final : public SectionData {
 public:
  static constexpr char kKind = 0;
  SectionOf() : SectionData(&kKind) {}
  T value{};
  std::unique_ptr<SectionData> clone() const override { return std::make_unique<SectionOf>(*this); }
  void writeTo(JsonOut& out) const override { writeJson(out, value); }
  bool equals(const SectionData& other) const override {
    return other.kind() == &kKind && static_cast<const SectionOf&>(other).value == value;
  }
};

class RawSection final : public SectionData {
 public:
  static constexpr char kKind = 0;
  RawSection() : SectionData(&kKind) {}
  Json value;
  std::unique_ptr<SectionData> clone() const override { return std::make_unique<RawSection>(*this); }
  void writeTo(JsonOut& out) const override { out.raw(value); }
  bool equals(const SectionData& other) const override {
    return other.kind() == &kKind && static_cast<const RawSection&>(other).value == value;
  }
};

class Section {
 public:
  Section() = default;
  Section(const Section& o) : data_(o.data_ ? o.data_->clone() : nullptr) {}
  Section(Section&&) noexcept = default;
  Section& operator=(const Section& o) {
    if (this != &o) data_ = o.data_ ? o.data_->clone() : nullptr;
    return *this;
  }
  Section& operator=(Section&&) noexcept = default;

  bool empty() const { return !data_; }
  void reset() { data_.reset(); }

  template <class T>
  T* get() {
    return is<SectionOf<T>>() ? &static_cast<SectionOf<T>*>(data_.get())->value : nullptr;
  }
  template <class T>
  const T* get() const {
    return is<SectionOf<T>>() ? &static_cast<const SectionOf<T>*>(data_.get())->value : nullptr;
  }
  template <class T>
  T& emplace() {
    auto s = std::make_unique<SectionOf<T>>();
    T& v = s->value;
    data_ = std::move(s);
    return v;
  }
  // The JSON of a section no module has taken over yet, else null.
  const Json* raw() const {
    return is<RawSection>() ? &static_cast<const RawSection*>(data_.get())->value : nullptr;
  }

  void writeTo(JsonOut& out) const {
    if (data_) data_->writeTo(out);
    else out.null();
  }
  void readFrom(const Json& j) {
    auto s = std::make_unique<RawSection>();
    s->value = j;
    data_ = std::move(s);
  }

  friend bool operator==(const Section& a, const Section& b) {
    if (!a.data_ || !b.data_) return !a.data_ && !b.data_;
    return a.data_->equals(*b.data_);
  }

 private:
  template <class Box>
  bool is() const { return data_ && data_->kind() == &Box::kKind; }

  std::unique_ptr<SectionData> data_;
};

// Where a section stands in the save text: the installed modules in their
// order, then sections of modules this program lacks, in the order read.
// The registry answers it (INT_MAX for a name nobody installed).
int sectionRank(std::string_view name);

// The journey's module sections by save key, kept in save order.
class Sections {
 public:
  struct Entry {
    std::string name;
    Section section;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  Section* find(std::string_view name) {
    for (Entry& e : entries_)
      if (sameId(e.name, name)) return &e.section;
    return nullptr;
  }
  const Section* find(std::string_view name) const {
    for (const Entry& e : entries_)
      if (sameId(e.name, name)) return &e.section;
    return nullptr;
  }
  bool has(std::string_view name) const { return find(name) != nullptr; }
  template <class T>
  T* get(std::string_view name) {
    Section* s = find(name);
    return s ? s->get<T>() : nullptr;
  }
  template <class T>
  const T* get(std::string_view name) const {
    const Section* s = find(name);
    return s ? s->get<T>() : nullptr;
  }
  // The section's box, made empty in its place when missing.
  Section& at(std::string_view name) {
    if (Section* s = find(name)) return *s;
    const int rank = sectionRank(name);
    auto it = entries_.begin();
    while (it != entries_.end() && sectionRank(it->name) <= rank) ++it;
    return entries_.insert(it, Entry{std::string(name), Section{}})->section;
  }
  void erase(std::string_view name) {
    std::erase_if(entries_, [&](const Entry& e) { return e.name == name; });
  }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  friend bool operator==(const Sections&, const Sections&) = default;

  // Written and read as members of the enclosing object.
  void writeMembers(JsonOut& out) const {
    for (const Entry& e : entries_)
      if (!e.section.empty()) {
        out.key(e.name);
        e.section.writeTo(out);
      }
  }
  void readMembers(const Json& object, std::span<const std::string_view> known) {
    entries_.clear();
    for (auto it = object.begin(); it != object.end(); ++it)
      if (std::find(known.begin(), known.end(), it.key()) == known.end()) at(it.key()).readFrom(it.value());
  }

 private:
  std::vector<Entry> entries_;
};

// Members that modules add to a shared record (a building's kitchen or pen),
// kept as read and written after the record's own, in the order they came.
class Extras {
 public:
  // The step asks every building for its pot and its bait.
  const Json* find(std::string_view name) const {
    for (const auto& [k, v] : entries_)
      if (sameId(k, name)) return &v;
    return nullptr;
  }
  Json* find(std::string_view name) {
    for (auto& [k, v] : entries_)
      if (sameId(k, name)) return &v;
    return nullptr;
  }
  Json& operator[](std::string_view name) {
    if (Json* v = find(name)) return *v;
    return entries_.emplace_back(std::string(name), Json()).second;
  }
  void erase(std::string_view name) {
    std::erase_if(entries_, [&](const auto& e) { return e.first == name; });
  }
  bool empty() const { return entries_.empty(); }
  friend bool operator==(const Extras&, const Extras&) = default;

  void writeMembers(JsonOut& out) const {
    for (const auto& [k, v] : entries_) {
      out.key(k);
      out.raw(v);
    }
  }
  void readMembers(const Json& object, std::span<const std::string_view> known) {
    entries_.clear();
    for (auto it = object.begin(); it != object.end(); ++it)
      if (std::find(known.begin(), known.end(), it.key()) == known.end()) entries_.emplace_back(it.key(), it.value());
  }

 private:
  std::vector<std::pair<std::string, Json>> entries_;
};

}  // namespace qiongli
