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
  // Shortest of 15, 16 or 17 significant digits that reads back exactly.
  // (Both compilers' libraries must give the same text, so no to_chars here.)
  // Subnormals carry fewer digits, so they may read back from even fewer.
  char buf[40];
  const int first = std::fabs(v) < 2.2250738585072014e-308 ? 1 : 15;
  for (int precision = first; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  // buf holds [-]d.ddde±XX: take the digits without trailing zeros and the
  // decimal exponent n, where v = 0.digits × 10^n.
  std::string_view s(buf);
  bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  auto e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exp10 = std::atoi(std::string(s.substr(e + 1)).c_str());
  int k = static_cast<int>(digits.size());
  int n = exp10 + 1;
  if (negative) out += '-';
  if (k <= n && n <= 21) {
    out += digits;
    out.append(n - k, '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, n);
    out += '.';
    out.append(digits, n);
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(-n, '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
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
