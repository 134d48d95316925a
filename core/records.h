// Text records of the system's files and console.
//
// Output: a record is a list of items (integers, reals, texts). It is written
// either fixed-width through an edit-descriptor format such as "(I4,2X,12F7.1)",
// or free-format: one leading blank, integers in minimal width, reals in the
// shortest form that reads back to the same 32-bit value, items separated by one
// blank except two texts, which stand back to back.
//
// Input: free-format records (blank- or comma-separated values that may run over
// several lines; the rest of a record's last line is ignored) and fixed-width
// fields (Fw.d with implied decimals, Aw padded with blanks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"

namespace homog {

// ---------------------------------------------------------------- output items

struct Item {
  enum class Kind : std::uint8_t { integer, real, text };
  Kind kind;
  float real;
  long long integer;
  const char* text_data;  // must outlive the record
  std::size_t text_size;
  std::string_view text() const { return {text_data, text_size}; }
};

// The items of one output record, in order. Only the items added are ever
// initialised or copied: records are built by the million for the result files.
class Record {
 public:
  static constexpr int kCapacity = 48;
  Record() noexcept {}
  Record(const Record& other) noexcept : count_(other.count_) { copy_items(other); }
  Record& operator=(const Record& other) noexcept {
    count_ = other.count_;
    copy_items(other);
    return *this;
  }

  Record& operator<<(int v) { return add({Item::Kind::integer, 0.0f, v, nullptr, 0}); }
  Record& operator<<(long long v) { return add({Item::Kind::integer, 0.0f, v, nullptr, 0}); }
  Record& operator<<(float v) { return add({Item::Kind::real, v, 0, nullptr, 0}); }
  Record& operator<<(std::string_view v) { return add({Item::Kind::text, 0.0f, 0, v.data(), v.size()}); }
  Record& operator<<(const char* v) { return *this << std::string_view(v); }
  Record& operator<<(const std::string& v) { return *this << std::string_view(v); }
  Record& operator<<(double) = delete;  // every real of the system is 32-bit
  Record& operator<<(char) = delete;    // a character is a text: "-", not '-'

  int size() const { return count_; }
  const Item& operator[](int i) const { return items_[i]; }

 private:
  Record& add(const Item& item) {
    HOMOG_CHECK(count_ < kCapacity);
    items_[count_++] = item;
    return *this;
  }
  void copy_items(const Record& other) {
    for (int i = 0; i < count_; ++i) items_[i] = other.items_[i];
  }
  Item items_[kCapacity];
  int count_ = 0;
};

// ------------------------------------------------------------- fixed-width out

// A parsed format: edit descriptors Iw, Fw.d, Aw, A, nX, repeat counts and
// parenthesised groups. Parse once (a function-local static), use for every record.
class RecordFormat {
 public:
  explicit RecordFormat(std::string_view format);
  // The record text without its line end. The record ends after its last item;
  // a number too wide for its field is written as w asterisks.
  std::string render(const Record& record) const;
  void render(const Record& record, std::string& out) const;

 private:
  struct Edit {
    char letter;  // 'I', 'F', 'A' or 'X'
    int width;    // 0 for A without a width
    int digits;
  };
  std::vector<Edit> edits_;
  int fixed_width_ = 0;  // the widths of all edits: room for a record
};

// Writes the record and a line end; false when the stream has failed.
bool write_record(std::ostream& out, const RecordFormat& format, const Record& record);

// Free-format output. An empty record is an empty line.
std::string render_free(const Record& record);
bool write_free(std::ostream& out, const Record& record);

// Single fields, for tests and for callers that build a line themselves.
void format_integer(long long value, int width, std::string& out);
void format_fixed(float value, int width, int digits, std::string& out);
std::string shortest_real(float value);

// ------------------------------------------------------------------ free input

// Reads free-format records from a stream. Every record starts on a new line;
// `begin_record` discards what is left of the current line. A null item (a
// leading or doubled comma, r* alone), a slash, a number that is not one of
// the item's type, a real of magnitude kRealItemBound or more, and a quoted
// text that the file ends inside are unreadable; end of file is told apart
// from them. A line longer than kLineBound (a quoted text over several lines
// too) and a stream that fails (a read error, a file that is no regular file)
// are unreadable too, and so is every read after them: nothing is read on past
// such a line.
// No value of the system's input files comes near this magnitude: a real item
// read at or beyond it is taken for a corrupted file, not for a value.
inline constexpr float kRealItemBound = 1.0e5f;
// The longest line, without its line end, of any input file and of the
// console: far above the longest record (a day record is some 250
// characters). A longer line (a file without line ends, a device) is taken
// for a corrupted input, and the memory a line takes stays within this.
inline constexpr std::size_t kLineBound = std::size_t{1} << 16;

class FreeReader {
 public:
  enum class Status { ok, end_of_file, unreadable };

  explicit FreeReader(std::istream& in);

  void begin_record();
  Status read_int(int& value);
  // A real item; value is left as it was unless the item is ok.
  Status read_real(float& value);
  // A text item: a quoted string (quotes removed, a doubled quote kept once;
  // it may go on over line ends, which add nothing) or an undelimited word;
  // value is left as it was unless the item is ok.
  Status read_text(std::string& value);
  // The next whole line as a fixed-width record (a record of its own).
  Status read_line(std::string& line);
  // Whether a line (or a quoted text) longer than kLineBound has been met.
  bool line_over_bound() const { return over_bound_; }

 private:
  enum class TokenKind { value, quoted };
  // The next item: a view of the current line for a value, of quoted_ or
  // repeat_token_ otherwise; it holds until the next call.
  Status next_token(std::string_view& token, TokenKind& kind);
  Status next_line();

  std::istream& in_;
  std::unique_ptr<char[]> line_buffer_;  // kLineBound + 1 characters, once a line is read
  bool over_bound_ = false;
  std::string line_;
  std::size_t pos_ = 0;
  bool have_line_ = false;
  bool after_value_ = false;  // a value was read in this record, its comma not yet seen
  bool comma_seen_ = false;
  int repeat_left_ = 0;
  std::string quoted_;
  std::string repeat_token_;
  TokenKind repeat_kind_ = TokenKind::value;
};

// ----------------------------------------------------------------- fixed input

// A field of a fixed-width record: columns first..first+width-1 of the line,
// missing columns read as blanks.
std::string fixed_field(std::string_view line, int first, int width);
// Fw.d input: blanks ignored, an all-blank field reads 0, a value without a
// decimal point has `digits` implied decimals. False when unreadable.
bool parse_fixed_real(std::string_view field, int digits, float& value);
// Aw input: the first w characters, padded with blanks.
std::string fixed_text(std::string_view line, int width);

// Numbers of free-format input (whole token). False when unreadable: not a
// number of that type, NaN or infinity, or outside the 32-bit range.
bool parse_int(std::string_view token, int& value);
bool parse_real(std::string_view token, float& value);

}  // namespace homog
