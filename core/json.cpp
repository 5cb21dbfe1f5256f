#include "core/json.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace qiongli {

void appendInteger(std::string& out, std::int64_t v) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

void appendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  if (v == 0) {
    out += '0';  // also for -0, as the page writes it
    return;
  }
  if (v == std::trunc(v) && std::fabs(v) < 9e15) {
    appendInteger(out, static_cast<std::int64_t>(v));
    return;
  }
  // The reader's own shortest-digits routine (Grisu2): the same text from both
  // compilers, and far quicker than trying printf precisions.
  bool negative = v < 0;
  char buf[32];
  int k = 0, exp10 = 0;
  nlohmann::detail::dtoa_impl::grisu2(buf, k, exp10, std::fabs(v));
  std::string_view digits(buf, k);
  int n = exp10 + k;  // v = 0.digits × 10^n
  if (negative) out += '-';
  if (k <= n && n <= 21) {
    out.append(digits);
    out.append(n - k, '0');
  } else if (0 < n && n <= 21) {
    out.append(digits.substr(0, n));
    out += '.';
    out.append(digits.substr(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(-n, '0');
    out.append(digits);
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits.substr(1));
    }
    out += 'e';
    out += n - 1 >= 0 ? '+' : '-';
    appendInteger(out, std::abs(n - 1));
  }
}

namespace {

// A byte a JSON text holds as it is (UTF-8 included).
bool plainByte(unsigned char c) { return c >= 0x20 && c != '"' && c != '\\'; }

}  // namespace

void appendString(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  // Plain runs go in whole: a save is mostly text that needs no escape.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (plainByte(c)) continue;
    out.append(s.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
  }
  out.append(s.data() + plain, s.size() - plain);
  out += '"';
}

void JsonOut::key(std::string_view k) {
  // A member's name is nearly always one of the game's own short plain words:
  // the comma, the quotes and the colon go in with it, in one append.
  char piece[40];
  if (k.size() <= sizeof piece - 4) {
    std::size_t n = 0;
    if (!first_) piece[n++] = ',';
    piece[n++] = '"';
    bool plain = true;
    for (const char c : k) {
      plain &= plainByte(static_cast<unsigned char>(c));
      piece[n++] = c;
    }
    if (plain) {
      piece[n++] = '"';
      piece[n++] = ':';
      out_.append(piece, n);
      first_ = true;
      return;
    }
  }
  comma();
  appendString(out_, k);
  out_ += ':';
  first_ = true;
}

void JsonOut::raw(const Json& j) {
  switch (j.type()) {
    case Json::value_t::object:
      beginObject();
      for (auto it = j.begin(); it != j.end(); ++it) {
        key(it.key());
        raw(it.value());
      }
      endObject();
      break;
    case Json::value_t::array:
      beginArray();
      for (const auto& e : j) raw(e);
      endArray();
      break;
    case Json::value_t::string: string(j.get_ref<const std::string&>()); break;
    case Json::value_t::boolean: boolean(j.get<bool>()); break;
    case Json::value_t::number_integer: integer(j.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: number(static_cast<double>(j.get<std::uint64_t>())); break;
    case Json::value_t::number_float: number(j.get<double>()); break;
    default: null(); break;
  }
}

}  // namespace qiongli

namespace qiongli {
namespace {

// A reader for well-formed text only: it gives up (returns false) at the
// first thing it is unsure of, and the caller hands the text to the library.
// Members and elements gather on two stacks shared by every level and move
// into their container once its size is known: no container grows, and no
// key is copied on the way.
class QuickReader {
 public:
  explicit QuickReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool document(Json& out) {
    space();
    if (!value(out, 0)) return false;
    space();
    return p_ == end_;
  }

 private:
  // Deeper than any save; the library's own reader takes what lies beyond.
  static constexpr int kDeepest = 512;

  void space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool value(Json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = Json(std::move(s));
        return true;
      }
      case 't': return literal("true", out, Json(true));
      case 'f': return literal("false", out, Json(false));
      case 'n': return literal("null", out, Json(nullptr));
      default: return number(out);
    }
  }

  bool literal(std::string_view word, Json& out, Json v) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    out = std::move(v);
    return true;
  }

  bool object(Json& out, int depth) {
    if (depth > kDeepest) return false;
    ++p_;  // {
    const std::size_t mark = members_.size();
    if (closes('}')) {
      out = Json::object();
      return true;
    }
    for (;;) {
      if (p_ == end_ || *p_ != '"') return false;
      const std::size_t at = members_.size();
      members_.emplace_back();
      if (!string(members_[at].first)) return false;
      space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      space();
      // Read aside: a nested object grows members_ and may move it.
      Json v;
      if (!value(v, depth)) return false;
      members_[at].second = std::move(v);
      const Next next = separator('}');
      if (next == Next::bad) return false;
      if (next == Next::done) break;
    }
    if (repeatedKey(mark)) return false;
    out = Json::object();
    auto& object = out.get_ref<Json::object_t&>();
    object.reserve(members_.size() - mark);
    for (std::size_t i = mark; i < members_.size(); ++i)
      object.emplace_back(std::move(members_[i].first), std::move(members_[i].second));
    members_.resize(mark);
    return true;
  }

  // Just past an opening bracket: whether the list closes at once (then past
  // its closing bracket too).
  bool closes(char close) {
    space();
    if (p_ == end_ || *p_ != close) return false;
    ++p_;
    return true;
  }

  // After a member or an item: a comma (another follows), the closing
  // bracket (the list ends), or anything else (the text is left to the library).
  enum class Next { more, done, bad };
  Next separator(char close) {
    space();
    if (p_ == end_) return Next::bad;
    if (*p_ == ',') {
      ++p_;
      space();
      return Next::more;
    }
    if (*p_ != close) return Next::bad;
    ++p_;
    return Next::done;
  }

  // The library keeps a repeated key's first place and its last value; such
  // a text is left to it.
  bool repeatedKey(std::size_t mark) const {
    const std::size_t n = members_.size() - mark;
    if (n <= 24) {
      for (std::size_t i = mark + 1; i < members_.size(); ++i)
        for (std::size_t j = mark; j < i; ++j)
          if (members_[i].first == members_[j].first) return true;
      return false;
    }
    std::vector<std::string_view> keys;
    keys.reserve(n);
    for (std::size_t i = mark; i < members_.size(); ++i) keys.push_back(members_[i].first);
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
  }

  bool array(Json& out, int depth) {
    if (depth > kDeepest) return false;
    ++p_;  // [
    const std::size_t mark = items_.size();
    if (closes(']')) {
      out = Json::array();
      return true;
    }
    for (;;) {
      Json v;
      if (!value(v, depth)) return false;
      items_.push_back(std::move(v));
      const Next next = separator(']');
      if (next == Next::bad) return false;
      if (next == Next::done) break;
    }
    out = Json::array();
    auto& array = out.get_ref<Json::array_t&>();
    array.reserve(items_.size() - mark);
    for (std::size_t i = mark; i < items_.size(); ++i) array.push_back(std::move(items_[i]));
    items_.resize(mark);
    return true;
  }

  // A quoted text with its escapes; UTF-8 as strict as the library's.
  bool string(std::string& out) {
    ++p_;  // "
    for (;;) {
      const char* run = p_;
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      out.append(run, p_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!escape(out)) return false;
        continue;
      }
      const char* start = p_;
      if (!utf8()) return false;
      out.append(start, p_);
    }
  }

  // One multi-byte character, by the table of well-formed UTF-8.
  bool utf8() {
    const auto lead = static_cast<unsigned char>(*p_);
    int follow;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) follow = 1;
    else if (lead == 0xE0) follow = 2, low = 0xA0;
    else if (lead >= 0xE1 && lead <= 0xEC) follow = 2;
    else if (lead == 0xED) follow = 2, high = 0x9F;
    else if (lead >= 0xEE && lead <= 0xEF) follow = 2;
    else if (lead == 0xF0) follow = 3, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) follow = 3;
    else if (lead == 0xF4) follow = 3, high = 0x8F;
    else return false;
    if (end_ - p_ <= follow) return false;
    ++p_;
    for (int i = 0; i < follow; ++i, ++p_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c < (i == 0 ? low : 0x80) || c > (i == 0 ? high : 0xBF)) return false;
    }
    return true;
  }

  bool escape(std::string& out) {
    ++p_;  // backslash
    if (p_ == end_) return false;
    switch (*p_++) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    long code = hex4();
    if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      const long low = hex4();
      if (low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
  }

  long hex4() {
    if (end_ - p_ < 4) return -1;
    long code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *p_++;
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return -1;
      code = code * 16 + d;
    }
    return code;
  }

  // Whole numbers as the library keeps them (unsigned, or signed when
  // negative) while they fit in 64 bits; the rest as doubles.
  bool number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
    std::uint64_t whole = 0;
    bool fits = true;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
        const unsigned d = static_cast<unsigned>(*p_++ - '0');
        if (whole > (UINT64_MAX - d) / 10) fits = false;
        else whole = whole * 10 + d;
      }
    }
    bool fraction = false;
    if (p_ != end_ && *p_ == '.') {
      fraction = true;
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      fraction = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (!fraction && fits) {
      if (!negative) {
        out = Json(whole);
        return true;
      }
      if (whole <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
        out = Json(static_cast<std::int64_t>(0 - whole));
        return true;
      }
    }
    if (const auto v = decimal(start, p_)) {
      out = Json(*v);
      return true;
    }
    // strtod reads the C library's decimal point, as the library's lexer
    // arranges too; and it wants the token ended.
    char small[64];
    std::string large;
    const std::size_t n = static_cast<std::size_t>(p_ - start);
    char* token = small;
    if (n >= sizeof small) {
      large.assign(n + 1, '\0');
      token = large.data();
    }
    std::memcpy(token, start, n);
    token[n] = '\0';
    const char point = *std::localeconv()->decimal_point;
    if (point != '.')
      if (char* dot = std::strchr(token, '.')) *dot = point;
    char* stop = nullptr;
    const double v = std::strtod(token, &stop);
    if (stop != token + n || !std::isfinite(v)) return false;
    out = Json(v);
    return true;
  }

  // A number of at most 19 digits and a small exponent, as the game writes
  // its coordinates, read without strtod when the result is sure; strtod
  // is slow in WebAssembly (its long double is done in software).
  static std::optional<double> decimal(const char* p, const char* end) {
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0, scale = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
      if (digits != 0 || *p != '0') ++count;
      if (count > 19) return std::nullopt;
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    if (p != end && *p == '.')
      for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
        if (digits != 0 || *p != '0') ++count;
        if (count > 19) return std::nullopt;
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
        --scale;
      }
    if (p != end) {  // the exponent
      ++p;
      const bool down = *p == '-';
      if (*p == '+' || *p == '-') ++p;
      int e = 0;
      for (; p != end; ++p) {
        e = e * 10 + (*p - '0');
        if (e > 400) return std::nullopt;
      }
      scale += down ? -e : e;
    }
    if (scale < -22 || scale > 22) return std::nullopt;
    const double ten = kTens[scale < 0 ? -scale : scale];
    std::optional<double> v;
    if (count <= 15) {
      // Digits and power of ten are both exact: one rounding, as strtod's.
      v = scale < 0 ? static_cast<double>(digits) / ten : static_cast<double>(digits) * ten;
    } else {
      v = nearest(digits, scale < 0, ten);
    }
    if (v && negative) *v = -*v;
    return v;
  }

  // The digits over or times a power of ten in double-double arithmetic
  // (error under 2^-100), rounded to the nearest double; nothing when the
  // exact value may lie too near a halfway point to tell which way it goes.
  static std::optional<double> nearest(std::uint64_t digits, bool divide, double ten) {
    // Exact products without a fused multiply-add (Dekker).
    auto product = [](double a, double b, double& err) {
      auto split = [](double x, double& hi, double& lo) {
        const double c = 134217729.0 * x;  // 2^27 + 1
        hi = c - (c - x);
        lo = x - hi;
      };
      double ah, al, bh, bl;
      split(a, ah, al);
      split(b, bh, bl);
      const double p = a * b;
      err = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
      return p;
    };
    const double hi = static_cast<double>(digits);  // digits < 10^19: both parts exact
    const double lo = static_cast<double>(static_cast<std::int64_t>(digits - static_cast<std::uint64_t>(hi)));
    double q1, q2;
    if (divide) {
      q1 = hi / ten;
      double err;
      const double p = product(q1, ten, err);
      q2 = (((hi - p) - err) + lo) / ten;  // the first remainder is exact
    } else {
      double err;
      q1 = product(hi, ten, err);
      q2 = err + lo * ten;
    }
    const double sum = q1 + q2, tail = q2 - (sum - q1);  // sum + tail == q1 + q2
    // How far the pair lies from the halfway point on its side of sum.
    const double up = std::nextafter(sum, INFINITY) - sum, down = sum - std::nextafter(sum, 0.0);
    const double room = (tail >= 0 ? up : down) / 2 - std::fabs(tail);
    if (!(room > sum * 0x1p-96)) return std::nullopt;
    return sum;
  }

  const char* p_;
  const char* end_;
  std::vector<std::pair<std::string, Json>> members_;
  std::vector<Json> items_;
};

}  // namespace

Json parseJson(std::string_view text) {
  Json doc;
  if (QuickReader(text).document(doc)) return doc;
  return Json::parse(text);
}

}  // namespace qiongli
