#include "core/json.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qiongli {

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
    out += std::to_string(static_cast<std::int64_t>(v));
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
    out += std::to_string(std::abs(n - 1));
  }
}

void appendString(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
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
