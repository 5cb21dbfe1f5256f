// The box in which the journey holds one feature module's section.
// The core never names a module's types: a module puts its own struct in the
// box (SectionOf<T>) and reads it back with get<T>(). A section whose module is
// not built in this program stays as the JSON it was read from, so nothing a
// save holds is lost on the way through.
#pragma once

#include "core/record.h"

#include <memory>

namespace qiongli {

class SectionData {
 public:
  virtual ~SectionData() = default;
  virtual std::unique_ptr<SectionData> clone() const = 0;
  virtual void writeTo(JsonOut& out) const = 0;
  virtual bool equals(const SectionData& other) const = 0;
};

template <class T>
class SectionOf final : public SectionData {
 public:
  T value{};
  std::unique_ptr<SectionData> clone() const override { return std::make_unique<SectionOf>(*this); }
  void writeTo(JsonOut& out) const override { writeJson(out, value); }
  bool equals(const SectionData& other) const override {
    auto* o = dynamic_cast<const SectionOf*>(&other);
    return o && o->value == value;
  }
};

class RawSection final : public SectionData {
 public:
  Json value;
  std::unique_ptr<SectionData> clone() const override { return std::make_unique<RawSection>(*this); }
  void writeTo(JsonOut& out) const override { out.raw(value); }
  bool equals(const SectionData& other) const override {
    auto* o = dynamic_cast<const RawSection*>(&other);
    return o && o->value == value;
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
    auto* s = dynamic_cast<SectionOf<T>*>(data_.get());
    return s ? &s->value : nullptr;
  }
  template <class T>
  const T* get() const {
    auto* s = dynamic_cast<const SectionOf<T>*>(data_.get());
    return s ? &s->value : nullptr;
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
    auto* s = dynamic_cast<const RawSection*>(data_.get());
    return s ? &s->value : nullptr;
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
  std::unique_ptr<SectionData> data_;
};

}  // namespace qiongli
