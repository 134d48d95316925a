// Record I/O: edit-descriptor output, free-format output and input, fixed fields.
#include "records.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>

#include "check.h"

namespace homog {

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

// The field editors write exactly `width` characters at `field`.

// `length` characters of `text` right-aligned, or w asterisks when they do not fit.
void put_right(const char* text, std::size_t length, int width, char* field) {
  const std::size_t w = static_cast<std::size_t>(width);
  if (length > w) {
    std::memset(field, '*', w);
    return;
  }
  std::memset(field, ' ', w - length);
  std::memcpy(field + (w - length), text, length);
}

void put_integer(long long value, int width, char* field) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  put_right(buf, static_cast<std::size_t>(r.ptr - buf), width, field);
}

// Fw.d: the value rounded to d decimals from its exact binary value, an exact
// tie away from zero; a value that rounds to zero has no minus sign; the zero
// before the decimal point is dropped only when the field has no room for it.
void put_fixed(float value, int width, int digits, char* field) {
  if (std::isnan(value)) {
    put_right("NaN", 3, width, field);
    return;
  }
  if (std::isinf(value)) {
    const std::string_view text =
        value < 0 ? (width >= 9 ? "-Infinity" : "-Inf") : (width >= 8 ? "Infinity" : "Inf");
    put_right(text.data(), text.size(), width, field);
    return;
  }
  HOMOG_CHECK(digits >= 0 && digits <= 9);
  static constexpr double kPow10[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  // |value| has 24 significant bits and 10^d at most 21 more besides its power
  // of two, so the product and its fraction are exact in double precision.
  const double scaled = std::fabs(static_cast<double>(value)) * kPow10[digits];

  // The text is built from its end: the digits of the rounded integer n (at
  // most 48: 3.4e38 x 1e9) with the point before the last d of them and zeros
  // up to one digit before the point, then the sign.
  char text[80];
  char* const end = text + sizeof text;
  char* p = end;
  int placed = 0;
  auto put_digit = [&](char c) {
    if (placed++ == digits) *--p = '.';
    *--p = c;
  };
  bool zero;
  if (scaled < 9.0e18) {
    auto n = static_cast<unsigned long long>(scaled);
    if (scaled - static_cast<double>(n) >= 0.5) ++n;
    zero = n == 0;
    do {
      put_digit(static_cast<char>('0' + n % 10));
      n /= 10;
    } while (n != 0);
  } else {
    double n = std::floor(scaled);
    if (scaled - n >= 0.5) n += 1.0;
    zero = false;
    char buf[64];
    const int len = std::snprintf(buf, sizeof buf, "%.0f", n);  // exact: n is an integer
    for (int i = len - 1; i >= 0; --i) put_digit(buf[i]);
  }
  while (placed <= digits) put_digit('0');
  const bool negative = value < 0 && !zero;
  // A lone zero before the point goes when the field is one column short.
  if (p[1] == '.' && p[0] == '0' && (end - p) + negative > width) ++p;
  if (negative) *--p = '-';
  put_right(p, static_cast<std::size_t>(end - p), width, field);
}

}  // namespace

RecordFormat::RecordFormat(std::string_view format) {
  std::size_t pos = 0;
  while (pos < format.size() && format[pos] == ' ') ++pos;
  HOMOG_CHECK(pos < format.size() && format[pos] == '(');
  ++pos;
  parse_edits(format, pos, edits_);
  for (const Edit& e : edits_) fixed_width_ += e.width;
}

void format_integer(long long value, int width, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(width));
  put_integer(value, width, out.data() + at);
}

void format_fixed(float value, int width, int digits, std::string& out) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(width));
  put_fixed(value, width, digits, out.data() + at);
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
  // Room for every field of fixed width at once; an A without a width grows it.
  out.resize(static_cast<std::size_t>(fixed_width_));
  std::size_t pos = 0;
  int next = 0;
  int pending_blanks = 0;  // from X: written only before a further item
  for (const Edit& e : edits_) {
    if (e.letter == 'X') {
      pending_blanks += e.width;
      continue;
    }
    if (next == record.size()) break;
    if (pending_blanks > 0) {
      std::memset(out.data() + pos, ' ', static_cast<std::size_t>(pending_blanks));
      pos += static_cast<std::size_t>(pending_blanks);
      pending_blanks = 0;
    }
    const Item& item = record[next++];
    char* const field = out.data() + pos;
    switch (e.letter) {
      case 'I':
        HOMOG_CHECK(item.kind == Item::Kind::integer);
        put_integer(item.integer, e.width, field);
        break;
      case 'F':
        HOMOG_CHECK(item.kind == Item::Kind::real);
        put_fixed(item.real, e.width, e.digits, field);
        break;
      case 'A': {
        HOMOG_CHECK(item.kind == Item::Kind::text);
        const std::string_view t = item.text();
        if (e.width == 0) {
          out.resize(out.size() + t.size());
          std::memcpy(out.data() + pos, t.data(), t.size());
          pos += t.size();
          continue;
        }
        // A shorter text is right-aligned, a longer one gives its first w characters.
        put_right(t.data(), std::min(t.size(), static_cast<std::size_t>(e.width)), e.width, field);
        break;
      }
      default:
        HOMOG_CHECK(false);
    }
    pos += static_cast<std::size_t>(e.width);
  }
  HOMOG_CHECK(next == record.size());  // every item has its descriptor
  out.resize(pos);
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
        out.append(item.text());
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
  // Both converters round correctly; from_chars is the fast one, strtof decides
  // what it refuses (out of range): an overflow is unreadable, an underflow
  // reads as the nearest small value.
  const char* first = clean.data();
  const char* const last = first + clean.size();
  if (*first == '+') ++first;
  float v = 0.0f;
  const auto r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || r.ptr != last) {
    char* end = nullptr;
    v = std::strtof(clean.c_str(), &end);
    if (end != clean.c_str() + clean.size()) return false;
  }
  if (std::isinf(v) || std::isnan(v)) return false;  // beyond the 32-bit range
  value = v;
  return true;
}

// A plain decimal of at most 7 digits: [sign] digits with at most one decimal
// point, no exponent. Its digits as an integer and the power of ten of its
// decimals are both exact floats, so their quotient, rounded once by the
// division, is the correctly rounded value, as the converters give it.
bool plain_decimal(std::string_view t, float& value) {
  static constexpr float kPowerOfTen[] = {1.0f, 10.0f, 100.0f, 1.0e3f, 1.0e4f, 1.0e5f, 1.0e6f, 1.0e7f};
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::uint32_t digits_value = 0;
  int digits = 0;
  int decimals = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (is_digit(c)) {
      if (++digits > 7) return false;
      digits_value = digits_value * 10 + static_cast<std::uint32_t>(c - '0');
      decimals += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  const float v = static_cast<float>(digits_value) / kPowerOfTen[decimals];
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool parse_real(std::string_view token, float& value) {
  if (plain_decimal(token, value)) return true;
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

FreeReader::Status FreeReader::next_line() {
  have_line_ = false;
  if (over_bound_ || in_.bad()) return Status::unreadable;
  if (in_.fail()) return Status::end_of_file;
  // getline stores at most kLineBound characters; with that many stored and
  // no line end next it fails with characters read: the line is longer.
  if (!line_buffer_) line_buffer_ = std::make_unique<char[]>(kLineBound + 1);
  in_.getline(line_buffer_.get(), static_cast<std::streamsize>(kLineBound + 1));
  if (in_.bad()) return Status::unreadable;
  const std::size_t extracted = static_cast<std::size_t>(in_.gcount());
  if (in_.fail()) {
    if (extracted == 0 && in_.eof()) return Status::end_of_file;
    over_bound_ = true;
    return Status::unreadable;
  }
  // The line end is counted unless the file ended the line.
  line_.assign(line_buffer_.get(), in_.eof() ? extracted : extracted - 1);
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  pos_ = 0;
  have_line_ = true;
  return Status::ok;
}

void FreeReader::begin_record() {
  have_line_ = false;
  after_value_ = false;
  comma_seen_ = false;
  repeat_left_ = 0;
}

FreeReader::Status FreeReader::next_token(std::string_view& token, TokenKind& kind) {
  if (repeat_left_ > 0) {
    --repeat_left_;
    token = repeat_token_;
    kind = repeat_kind_;
    return Status::ok;
  }
  for (;;) {
    if (!have_line_) {
      const Status st = next_line();
      if (st != Status::ok) return st;
    }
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
  if (c == '\'' || c == '"') {
    kind = TokenKind::quoted;
    quoted_.clear();
    ++pos_;
    for (;;) {
      // A quoted text goes on over line ends, which add nothing to it; one
      // that the file ends inside is unreadable, not a clean end, and so is
      // one longer than a line may be (endless lines that never close it).
      if (quoted_.size() > kLineBound) {
        over_bound_ = true;
        return Status::unreadable;
      }
      if (pos_ >= line_.size() && next_line() != Status::ok) return Status::unreadable;
      if (pos_ >= line_.size()) continue;
      if (line_[pos_] == c) {
        if (pos_ + 1 < line_.size() && line_[pos_ + 1] == c) {
          quoted_ += c;
          pos_ += 2;
          continue;
        }
        ++pos_;
        break;
      }
      quoted_ += line_[pos_++];
    }
    token = quoted_;
  } else {
    // A value is the run of the line up to the next separator, read in place.
    kind = TokenKind::value;
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !is_blank(line_[pos_]) && line_[pos_] != ',' && line_[pos_] != '/') ++pos_;
    token = std::string_view(line_).substr(start, pos_ - start);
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
  std::string_view token;
  TokenKind kind;
  const Status st = next_token(token, kind);
  if (st != Status::ok) return st;
  if (kind != TokenKind::value || !parse_int(token, value)) return Status::unreadable;
  return Status::ok;
}

FreeReader::Status FreeReader::read_real(float& value) {
  // The items of the station files, plain decimals between blanks, are read
  // straight from the line; anything else takes the general way from the same
  // place, the blanks before it skipped alike.
  if (repeat_left_ == 0 && have_line_) {
    const std::size_t size = line_.size();
    std::size_t start = pos_;
    while (start < size && is_blank(line_[start])) ++start;
    std::size_t end = start;
    while (end < size && !is_blank(line_[end])) ++end;
    float v = 0.0f;
    if (end > start && plain_decimal(std::string_view(line_).substr(start, end - start), v) &&
        std::fabs(v) < kRealItemBound) {
      pos_ = end;
      after_value_ = true;
      comma_seen_ = false;
      value = v;
      return Status::ok;
    }
  }
  std::string_view token;
  TokenKind kind;
  const Status st = next_token(token, kind);
  if (st != Status::ok) return st;
  float v = 0.0f;
  if (kind != TokenKind::value || !parse_real(token, v) || !(std::fabs(v) < kRealItemBound))
    return Status::unreadable;
  value = v;
  return Status::ok;
}

FreeReader::Status FreeReader::read_text(std::string& value) {
  std::string_view token;
  TokenKind kind;
  const Status st = next_token(token, kind);
  if (st == Status::ok) value.assign(token);
  return st;
}

FreeReader::Status FreeReader::read_line(std::string& line) {
  begin_record();
  const Status st = next_line();
  if (st != Status::ok) return st;
  line = line_;
  have_line_ = false;
  return Status::ok;
}

}  // namespace homog
