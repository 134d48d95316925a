// Record I/O: edit-descriptor output, free-format output and input, fixed fields.
#include "records.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "check.h"

namespace homog {

Record& Record::add(const Item& item) {
  HOMOG_CHECK(count_ < kCapacity);
  items_[count_++] = item;
  return *this;
}

// ----------------------------------------------------------------- format parse

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Parses edit items between pos and the matching ')' into `out`, expanding
// repeat counts and groups.
template <class Edit>
void parse_edits(std::string_view f, std::size_t& pos, std::vector<Edit>& out) {
  auto read_number = [&](int& n) {
    bool any = false;
    n = 0;
    while (pos < f.size() && is_digit(f[pos])) {
      n = n * 10 + (f[pos++] - '0');
      any = true;
    }
    return any;
  };
  while (pos < f.size()) {
    while (pos < f.size() && (f[pos] == ',' || f[pos] == ' ')) ++pos;
    HOMOG_CHECK(pos < f.size());
    if (f[pos] == ')') {
      ++pos;
      return;
    }
    int repeat = 0;
    const bool counted = read_number(repeat);
    if (!counted) repeat = 1;
    HOMOG_CHECK(pos < f.size());
    if (f[pos] == '(') {
      ++pos;
      std::vector<Edit> group;
      parse_edits(f, pos, group);
      for (int r = 0; r < repeat; ++r) out.insert(out.end(), group.begin(), group.end());
      continue;
    }
    const char letter = upper(f[pos++]);
    Edit e{letter, 0, 0};
    if (letter == 'X') {
      e.width = counted ? repeat : 1;
      out.push_back(e);
      continue;
    }
    HOMOG_CHECK(letter == 'I' || letter == 'F' || letter == 'A');
    int width = 0;
    const bool has_width = read_number(width);
    HOMOG_CHECK(has_width || letter == 'A');
    e.width = width;
    if (letter == 'F') {
      HOMOG_CHECK(pos < f.size() && f[pos] == '.');
      ++pos;
      HOMOG_CHECK(read_number(e.digits));
    }
    for (int r = 0; r < repeat; ++r) out.push_back(e);
  }
  HOMOG_CHECK(false && "format without closing parenthesis");
}

void stars(int width, std::string& out) { out.append(static_cast<std::size_t>(width), '*'); }

void right_aligned(std::string_view text, int width, std::string& out) {
  if (static_cast<int>(text.size()) > width) {
    stars(width, out);
    return;
  }
  out.append(static_cast<std::size_t>(width) - text.size(), ' ');
  out.append(text);
}

// Decimal digits of a non-negative integer-valued double.
void integer_digits(double n, std::string& digits) {
  char buf[400];
  if (n < 1e18) {
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(n));
    digits.assign(buf, r.ptr);
  } else {
    int len = std::snprintf(buf, sizeof buf, "%.0f", n);
    digits.assign(buf, static_cast<std::size_t>(len));
  }
}

}  // namespace

RecordFormat::RecordFormat(std::string_view format) {
  std::size_t pos = 0;
  while (pos < format.size() && format[pos] == ' ') ++pos;
  HOMOG_CHECK(pos < format.size() && format[pos] == '(');
  ++pos;
  parse_edits(format, pos, edits_);
}

// -------------------------------------------------------------- field editors

void format_integer(long long value, int width, std::string& out) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  right_aligned(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), width, out);
}

// Fw.d: the value rounded to d decimals from its exact binary value, an exact
// tie away from zero; a value that rounds to zero has no minus sign; the zero
// before the decimal point is dropped only when the field has no room for it.
void format_fixed(float value, int width, int digits, std::string& out) {
  if (std::isnan(value)) {
    right_aligned(width >= 3 ? "NaN" : "****************", width, out);
    return;
  }
  if (std::isinf(value)) {
    const bool neg = value < 0;
    std::string_view text = neg ? (width >= 9 ? "-Infinity" : "-Inf") : (width >= 8 ? "Infinity" : "Inf");
    right_aligned(text, width, out);
    return;
  }
  HOMOG_CHECK(digits >= 0 && digits <= 9);
  static const double kPow10[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  // |value| has 24 significant bits and 10^d at most 21 more besides its power
  // of two, so the product is exact in double precision.
  const double scaled = std::fabs(static_cast<double>(value)) * kPow10[digits];
  double n = std::floor(scaled);
  if (scaled - n >= 0.5) n += 1.0;
  std::string ds;
  integer_digits(n, ds);
  const bool negative = value < 0 && n != 0.0;
  if (static_cast<int>(ds.size()) <= digits) ds.insert(0, static_cast<std::size_t>(digits) + 1 - ds.size(), '0');
  const std::string_view int_part(ds.data(), ds.size() - static_cast<std::size_t>(digits));
  const std::string_view frac_part(ds.data() + int_part.size(), static_cast<std::size_t>(digits));
  std::string text;
  if (negative) text += '-';
  const std::size_t full = text.size() + int_part.size() + 1 + frac_part.size();
  if (!(static_cast<int>(full) > width && int_part == "0")) text.append(int_part);
  text += '.';
  text.append(frac_part);
  right_aligned(text, width, out);
}

std::string shortest_real(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// ------------------------------------------------------------------- rendering

void RecordFormat::render(const Record& record, std::string& out) const {
  out.clear();
  int next = 0;
  int pending_blanks = 0;  // from X: written only before a further item
  for (const Edit& e : edits_) {
    if (e.letter == 'X') {
      pending_blanks += e.width;
      continue;
    }
    if (next == record.size()) break;
    out.append(static_cast<std::size_t>(pending_blanks), ' ');
    pending_blanks = 0;
    const Item& item = record[next++];
    switch (e.letter) {
      case 'I':
        HOMOG_CHECK(item.kind == Item::Kind::integer);
        format_integer(item.integer, e.width, out);
        break;
      case 'F':
        HOMOG_CHECK(item.kind == Item::Kind::real);
        format_fixed(item.real, e.width, e.digits, out);
        break;
      case 'A': {
        HOMOG_CHECK(item.kind == Item::Kind::text);
        std::string_view t = item.text;
        if (e.width == 0) {
          out.append(t);
        } else if (static_cast<int>(t.size()) >= e.width) {
          out.append(t.substr(0, static_cast<std::size_t>(e.width)));
        } else {
          out.append(static_cast<std::size_t>(e.width) - t.size(), ' ');
          out.append(t);
        }
        break;
      }
      default:
        HOMOG_CHECK(false);
    }
  }
  HOMOG_CHECK(next == record.size());  // every item has its descriptor
}

std::string RecordFormat::render(const Record& record) const {
  std::string out;
  render(record, out);
  return out;
}

bool write_record(std::ostream& out, const RecordFormat& format, const Record& record) {
  thread_local std::string line;
  format.render(record, line);
  line += '\n';
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  return static_cast<bool>(out);
}

std::string render_free(const Record& record) {
  std::string out;
  if (record.size() == 0) return out;
  out += ' ';
  for (int i = 0; i < record.size(); ++i) {
    const Item& item = record[i];
    if (i > 0 && !(item.kind == Item::Kind::text && record[i - 1].kind == Item::Kind::text)) out += ' ';
    switch (item.kind) {
      case Item::Kind::integer:
        out += std::to_string(item.integer);
        break;
      case Item::Kind::real:
        out += shortest_real(item.real);
        break;
      case Item::Kind::text:
        out.append(item.text);
        break;
    }
  }
  return out;
}

bool write_free(std::ostream& out, const Record& record) {
  std::string line = render_free(record);
  line += '\n';
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  return static_cast<bool>(out);
}

// ---------------------------------------------------------------------- input

bool parse_int(std::string_view token, int& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i == token.size()) return false;
  long long v = 0;
  for (; i < token.size(); ++i) {
    if (!is_digit(token[i])) return false;
    v = v * 10 + (token[i] - '0');
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  value = static_cast<int>(v);
  return true;
}

namespace {

// Checks the syntax of a real: [sign] mantissa [exponent], the mantissa digits
// with at most one decimal point, the exponent letter E or D. Writes the text
// that strtof reads (exponent letter E) into `clean`.
bool real_syntax(std::string_view t, std::string& clean, bool& has_point) {
  clean.clear();
  has_point = false;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) clean += t[i++];
  int mantissa_digits = 0;
  for (; i < t.size(); ++i) {
    if (is_digit(t[i])) {
      ++mantissa_digits;
    } else if (t[i] == '.' && !has_point) {
      has_point = true;
    } else {
      break;
    }
    clean += t[i];
  }
  if (mantissa_digits == 0) return false;
  if (i == t.size()) return true;
  const char c = upper(t[i]);
  if (c != 'E' && c != 'D') return false;
  clean += 'e';
  ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) clean += t[i++];
  int exponent_digits = 0;
  for (; i < t.size() && is_digit(t[i]); ++i) {
    clean += t[i];
    ++exponent_digits;
  }
  return exponent_digits > 0 && i == t.size();
}

bool to_float(const std::string& clean, float& value) {
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(clean.c_str(), &end);
  if (end != clean.c_str() + clean.size()) return false;
  if (std::isinf(v) || std::isnan(v)) return false;  // beyond the 32-bit range
  value = v;  // an underflow reads as the nearest small value
  return true;
}

}  // namespace

bool parse_real(std::string_view token, float& value) {
  std::string clean;
  bool has_point = false;
  if (!real_syntax(token, clean, has_point)) return false;
  return to_float(clean, value);
}

std::string fixed_field(std::string_view line, int first, int width) {
  std::string field(static_cast<std::size_t>(width), ' ');
  for (int i = 0; i < width; ++i) {
    const std::size_t p = static_cast<std::size_t>(first - 1 + i);
    if (p < line.size()) field[static_cast<std::size_t>(i)] = line[p];
  }
  return field;
}

std::string fixed_text(std::string_view line, int width) { return fixed_field(line, 1, width); }

bool parse_fixed_real(std::string_view field, int digits, float& value) {
  std::string packed;
  for (char c : field)
    if (!is_blank(c)) packed += c;
  if (packed.empty()) {
    value = 0.0f;
    return true;
  }
  std::string clean;
  bool has_point = false;
  if (!real_syntax(packed, clean, has_point)) return false;
  if (!has_point && digits > 0) {
    // Implied decimals: the point goes before the last `digits` mantissa digits.
    std::size_t sign = (clean[0] == '+' || clean[0] == '-') ? 1 : 0;
    std::size_t exp = clean.find('e');
    if (exp == std::string::npos) exp = clean.size();
    const std::string mant = clean.substr(sign, exp - sign);
    const std::size_t need = static_cast<std::size_t>(digits) + 1;
    const std::string padded = mant.size() < need ? std::string(need - mant.size(), '0') + mant : mant;
    const std::size_t split = padded.size() - static_cast<std::size_t>(digits);
    clean = clean.substr(0, sign) + padded.substr(0, split) + "." + padded.substr(split) + clean.substr(exp);
  }
  return to_float(clean, value);
}

FreeReader::FreeReader(std::istream& in) : in_(in) {}

bool FreeReader::next_line() {
  if (!in_ || !std::getline(in_, line_)) return false;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  pos_ = 0;
  have_line_ = true;
  return true;
}

void FreeReader::begin_record() {
  have_line_ = false;
  after_value_ = false;
  comma_seen_ = false;
  repeat_left_ = 0;
}

FreeReader::Status FreeReader::next_token(std::string& token, TokenKind& kind) {
  if (repeat_left_ > 0) {
    --repeat_left_;
    token = repeat_token_;
    kind = repeat_kind_;
    return Status::ok;
  }
  for (;;) {
    if (!have_line_ && !next_line()) return Status::end_of_file;
    while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    if (pos_ == line_.size()) {  // a line end separates like a blank
      have_line_ = false;
      continue;
    }
    const char c = line_[pos_];
    if (c == ',') {
      if (after_value_ && !comma_seen_) {
        comma_seen_ = true;
        ++pos_;
        continue;
      }
      return Status::unreadable;  // a null value
    }
    if (c == '/') return Status::unreadable;
    break;
  }
  // Repeat count r*value.
  int repeat = 1;
  std::size_t p = pos_;
  while (p < line_.size() && is_digit(line_[p])) ++p;
  if (p > pos_ && p < line_.size() && line_[p] == '*') {
    if (!parse_int(std::string_view(line_).substr(pos_, p - pos_), repeat) || repeat < 1)
      return Status::unreadable;
    pos_ = p + 1;
    if (pos_ == line_.size() || is_blank(line_[pos_]) || line_[pos_] == ',' || line_[pos_] == '/')
      return Status::unreadable;  // r* alone is a null value
  }
  const char c = line_[pos_];
  token.clear();
  if (c == '\'' || c == '"') {
    kind = TokenKind::quoted;
    ++pos_;
    for (;;) {
      if (pos_ >= line_.size()) return Status::unreadable;  // no closing quote
      if (line_[pos_] == c) {
        if (pos_ + 1 < line_.size() && line_[pos_ + 1] == c) {
          token += c;
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      token += line_[pos_++];
    }
  } else {
    kind = TokenKind::value;
    while (pos_ < line_.size() && !is_blank(line_[pos_]) && line_[pos_] != ',' && line_[pos_] != '/')
      token += line_[pos_++];
  }
  after_value_ = true;
  comma_seen_ = false;
  if (repeat > 1) {
    repeat_left_ = repeat - 1;
    repeat_token_ = token;
    repeat_kind_ = kind;
  }
  return Status::ok;
}

FreeReader::Status FreeReader::read_int(int& value) {
  std::string token;
  TokenKind kind;
  const Status st = next_token(token, kind);
  if (st != Status::ok) return st;
  if (kind != TokenKind::value || !parse_int(token, value)) return Status::unreadable;
  return Status::ok;
}

FreeReader::Status FreeReader::read_real(float& value) {
  std::string token;
  TokenKind kind;
  const Status st = next_token(token, kind);
  if (st != Status::ok) return st;
  if (kind != TokenKind::value || !parse_real(token, value)) return Status::unreadable;
  return Status::ok;
}

FreeReader::Status FreeReader::read_text(std::string& value) {
  TokenKind kind;
  return next_token(value, kind);
}

FreeReader::Status FreeReader::read_line(std::string& line) {
  begin_record();
  if (!next_line()) return Status::end_of_file;
  line = line_;
  have_line_ = false;
  return Status::ok;
}

}  // namespace homog
