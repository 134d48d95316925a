#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <span>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "records.h"

namespace homog {
namespace {

std::string fixed(float value, int width, int digits) {
  std::string out;
  format_fixed(value, width, digits, out);
  return out;
}

std::string integer(long long value, int width) {
  std::string out;
  format_integer(value, width, out);
  return out;
}

// ------------------------------------------------------------------ Fw.d

struct FixedCase {
  float value;
  int width;
  int digits;
  const char* expected;
};

void expect_fixed(std::span<const FixedCase> cases) {
  for (const FixedCase& c : cases)
    EXPECT_EQ(fixed(c.value, c.width, c.digits), c.expected) << c.value << " F" << c.width << "." << c.digits;
}

TEST(FixedOutput, RoundsFromTheBinaryValueWithTiesAwayFromZero) {
  const FixedCase cases[] = {
      // exact ties in binary go away from zero
      {0.125f, 5, 2, " 0.13"},
      {-0.125f, 5, 2, "-0.13"},
      {2.5f, 4, 0, "  3."},
      {-2.5f, 4, 0, " -3."},
      {0.25f, 4, 1, " 0.3"},
      {1.25f, 7, 1, "    1.3"},
      {0.0625f, 6, 3, " 0.063"},
      {-0.0625f, 6, 3, "-0.063"},
      // decimal ties that are not ties in binary round by the stored value
      {0.05f, 4, 1, " 0.1"},       // 0.0500000007
      {-0.05f, 7, 1, "   -0.1"},
      {0.15f, 4, 1, " 0.2"},       // 0.150000006
      {0.35f, 4, 1, " 0.3"},       // 0.349999994
      {2.675f, 5, 2, " 2.67"},     // 2.67499995
      {1.45f, 4, 1, " 1.5"},       // 1.45000005
      {0.0005f, 7, 3, "  0.001"},  // 0.000500000024
      // carries through the decimal point
      {0.999f, 5, 2, " 1.00"},
      {9.96f, 4, 1, "10.0"},
      {-9.96f, 5, 1, "-10.0"},
      // the digits of the stored value, not of the typed decimal
      {123456789.0f, 12, 1, " 123456792.0"},
      {-999.9f, 7, 1, " -999.9"},
      {1.96f, 7, 3, "  1.960"},
      {20.0f, 7, 1, "   20.0"},
      {7.0f, 3, 0, " 7."},
  };
  expect_fixed(cases);
}

TEST(FixedOutput, ZeroSignAndLeadingZero) {
  const FixedCase cases[] = {
      // a value that rounds to zero has no minus sign
      {-0.0f, 7, 1, "    0.0"},
      {0.0f, 7, 1, "    0.0"},
      {-0.04f, 7, 1, "    0.0"},
      {-0.4f, 4, 0, "  0."},
      {-0.5f, 4, 0, " -1."},
      {-1e-30f, 7, 3, "  0.000"},
      // the zero before the point goes only when the field has no room for it
      {0.5f, 4, 2, "0.50"},
      {0.5f, 3, 2, ".50"},
      {-0.5f, 4, 2, "-.50"},
      {-0.5f, 5, 2, "-0.50"},
      {-0.5f, 3, 2, "***"},
      {0.0f, 2, 0, "0."},
      {0.04f, 3, 1, "0.0"},
      {0.04f, 2, 1, ".0"},
      {0.0f, 4, 3, ".000"},
  };
  expect_fixed(cases);
}

TEST(FixedOutput, OverflowMagnitudesAndSpecialValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const FixedCase cases[] = {
      // too wide: w asterisks, also when rounding makes it too wide
      {123456.7f, 7, 1, "*******"},
      {12345.6f, 7, 1, "12345.6"},
      {10000.0f, 7, 2, "*******"},
      {-1000.0f, 7, 2, "*******"},
      {9999.99f, 7, 2, "9999.99"},
      {-999.99f, 7, 2, "-999.99"},
      {9999.995f, 7, 2, "*******"},  // 9999.99512 rounds to 10000.00
      {-99.96f, 5, 1, "*****"},
      // large and tiny magnitudes
      {1e10f, 15, 1, "  10000000000.0"},
      {3.4028235e38f, 7, 1, "*******"},
      {3.4028235e38f, 45, 1, "    340282346638528859811704183484516925440.0"},
      {-3.4028235e38f, 42, 0, " -340282346638528859811704183484516925440."},
      {1e-30f, 7, 3, "  0.000"},
      {1.4e-45f, 7, 1, "    0.0"},
      {0.001f, 10, 9, ".001000000"},
      {1e-9f, 12, 9, " 0.000000001"},
      // NaN and infinities
      {nan, 7, 1, "    NaN"},
      {nan, 2, 1, "**"},
      {inf, 7, 1, "    Inf"},
      {-inf, 7, 1, "   -Inf"},
      {inf, 8, 1, "Infinity"},
      {-inf, 9, 1, "-Infinity"},
      {-inf, 3, 1, "***"},
      {inf, 2, 1, "**"},
  };
  expect_fixed(cases);
}

// Fw.d worked out on the exact decimal expansion of the value: the first
// dropped digit decides, 5 or more rounds away from zero (an exact tie too).
std::string exact_expansion(float value) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%.160f", std::fabs(static_cast<double>(value)));
  return buf;
}

std::string fixed_from_expansion(const std::string& s, bool negative, int width, int digits) {
  const std::size_t point = s.find('.');
  std::string kept = s.substr(0, point) + s.substr(point + 1, static_cast<std::size_t>(digits));
  if (s[point + 1 + static_cast<std::size_t>(digits)] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0)
      kept = "1" + kept;
    else
      ++kept[i - 1];
  }
  const bool zero = kept.find_first_not_of('0') == std::string::npos;
  std::string int_part = kept.substr(0, kept.size() - static_cast<std::size_t>(digits));
  const std::string frac = kept.substr(int_part.size());
  int_part.erase(0, std::min(int_part.find_first_not_of('0'), int_part.size() - 1));
  std::string text = negative && !zero ? "-" : "";
  if (!(int_part == "0" && static_cast<int>(text.size() + int_part.size() + 1 + frac.size()) > width)) text += int_part;
  text += "." + frac;
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

TEST(FixedOutput, AgreesWithTheExactDecimalExpansion) {
  std::vector<float> values;
  for (int k = -8000; k <= 8000; ++k) values.push_back(static_cast<float>(k) / 64.0f);  // many exact ties
  for (int k = -3000; k <= 3000; ++k) values.push_back(static_cast<float>(k) * 0.05f);    // decimal near-ties
  std::mt19937 rng(3);
  while (values.size() < 40000) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isfinite(v) && std::fabs(v) < 1e8f) values.push_back(v);
  }
  const int formats[][2] = {{7, 1}, {7, 2}, {7, 3}, {5, 2}, {4, 0}, {3, 2}, {4, 1}, {12, 9}, {20, 5}};
  for (float v : values) {
    const std::string expansion = exact_expansion(v);
    for (const auto& f : formats)
      ASSERT_EQ(fixed(v, f[0], f[1]), fixed_from_expansion(expansion, v < 0, f[0], f[1]))
          << v << " F" << f[0] << "." << f[1];
  }
}

// ------------------------------------------------------------ Iw and Aw

TEST(IntegerOutput, RightAlignedOrAsterisks) {
  const struct {
    long long value;
    int width;
    const char* expected;
  } cases[] = {
      {5, 3, "  5"},       {-5, 3, " -5"},        {0, 1, "0"},
      {-9, 2, "-9"},       {-10, 2, "**"},        {100, 2, "**"},
      {1234, 4, "1234"},   {12345, 4, "****"},    {2147483647, 10, "2147483647"},
      {-2147483648LL, 11, "-2147483648"},          {-2147483648LL, 10, "**********"},
  };
  for (const auto& c : cases) EXPECT_EQ(integer(c.value, c.width), c.expected) << c.value << " I" << c.width;
}

// A character or a double would silently become a number or lose its 32-bit
// value; neither compiles as an item.
template <class T>
constexpr bool is_item = requires(Record r, T v) { r << v; };
static_assert(!is_item<char> && !is_item<double>);
static_assert(is_item<int> && is_item<float> && is_item<const char*>);

TEST(RecordFormat, TextItems) {
  const struct {
    const char* format;
    const char* text;
    const char* expected;
  } cases[] = {
      {"(A5)", "ab", "   ab"},      // shorter: right-aligned
      {"(A2)", "abcd", "ab"},        // longer: its first w characters
      {"(A4)", "abcd", "abcd"},
      {"(A)", " as it is ", " as it is "},
      {"(A1)", "-", "-"},
      {"(A3)", "", "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordFormat(c.format).render(Record() << c.text), c.expected) << c.format;
}

// ------------------------------------------------------------ whole records

TEST(RecordFormat, GroupsRepeatsAndBlanks) {
  const std::string name = "Station name padded to forty characters.";
  ASSERT_EQ(name.size(), 40u);
  const struct {
    const char* format;
    Record record;
    std::string expected;
  } cases[] = {
      {"(I4,2X,12F7.1)", Record() << 1990 << 1.25f << -0.05f, "1990      1.3   -0.1"},
      {"(I3,2(I6,A1,I4),I4,I3,2X,A40)",
       Record() << 7 << 1951 << "-" << 2000 << 1961 << "-" << 2000 << 3 << 0 << name,
       "  7  1951-2000  1961-2000   3  0  " + name},
      {"(I3,2(I6,A1,I4),I4,I3,2X,A40)", Record() << 12 << 0 << "-" << 0, " 12     0-   0"},
      {"(I2,2I6,2X,A40)", Record() << 1 << 1951 << 2000 << "short", " 1  1951  2000  " + std::string(35, ' ') + "short"},
      {"(13I4)", Record() << 1990 << 1 << 2 << 3 << 4 << 5 << 6 << 7 << 8 << 9 << 10 << 11 << 12,
       "1990   1   2   3   4   5   6   7   8   9  10  11  12"},
      {"(I4,I3,31F7.1)", Record() << 2000 << 2 << -99.9f, "2000  2  -99.9"},
      {"(I4,I3,I7)", Record() << 1990 << 12 << -99900, "1990 12 -99900"},
      {"(2(I2,1X))", Record() << 1 << 2, " 1  2"},
      {"(2(I2,2(1X,F4.1)))", Record() << 1 << 0.5f << 1.5f << 2 << 2.5f, " 1  0.5  1.5 2  2.5"},
      {"(2X,A3,I2)", Record() << "ab" << 5, "   ab 5"},
      {"(i4, f7.2)", Record() << 1 << 0.125f, "   1   0.13"},
      // the record ends after its last item: trailing blanks and unused edits write nothing
      {"(I4,2X)", Record() << 1990, "1990"},
      {"(I4,3X,2X,F7.1)", Record() << 1990, "1990"},
      {"(I4)", Record(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordFormat(c.format).render(c.record), c.expected) << c.format;
}

TEST(RecordFormat, WriteRecordAddsTheLineEnd) {
  static const RecordFormat format("(I4,I3,31F7.1)");
  std::ostringstream out;
  Record record;
  record << 1990 << 1;
  for (int d = 1; d <= 31; ++d) record << static_cast<float>(d) / 10.0f;
  EXPECT_TRUE(write_record(out, format, record));
  EXPECT_TRUE(write_record(out, format, Record() << 1990 << 2 << -99.9f));
  std::string first = "1990  1";
  for (int d = 1; d <= 31; ++d) first += fixed(static_cast<float>(d) / 10.0f, 7, 1);
  EXPECT_EQ(out.str(), first + "\n1990  2  -99.9\n");
  EXPECT_EQ(first.size(), 7u + 31u * 7u);
}

// ------------------------------------------------------------ free format

TEST(FreeOutput, BlanksBetweenItemsAndTextsBackToBack) {
  const struct {
    Record record;
    const char* expected;
  } cases[] = {
      {Record() << " name of the network: ", "  name of the network: "},
      {Record() << " network: " << "ABCDE", "  network: ABCDE"},
      {Record() << "ABCDE" << " homogenisation has been completed.", " ABCDE homogenisation has been completed."},
      {Record() << " Unexpected EOF in series: " << 3 << 12, "  Unexpected EOF in series:  3 12"},
      {Record() << " number of stations: " << 25, "  number of stations:  25"},
      {Record() << "x" << 2 << "y", " x 2 y"},
      {Record() << -12 << 0 << 1234567890123LL, " -12 0 1234567890123"},
      {Record() << 1.5f << -0.1f << 2.0f << 1e20f, " 1.5 -0.1 2 1e+20"},
      {Record(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(render_free(c.record), c.expected);

  std::ostringstream out;
  EXPECT_TRUE(write_free(out, Record()));
  EXPECT_TRUE(write_free(out, Record() << " Indefinite equation system"));
  EXPECT_EQ(out.str(), "\n  Indefinite equation system\n");
}

TEST(FreeOutput, ShortestRealsReadBackToTheSameValue) {
  const struct {
    float value;
    const char* expected;
  } cases[] = {
      {0.1f, "0.1"},     {1.0f / 3.0f, "0.33333334"}, {16777216.0f, "16777216"}, {-999.9f, "-999.9"},
      {0.999999f, "0.999999"}, {1.4e-45f, "1e-45"}, {3.4028235e38f, "3.4028235e+38"}, {100.0f, "100"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortest_real(c.value), c.expected);

  // Every finite value reads back bit for bit, sign of zero included.
  std::mt19937 rng(7);
  std::vector<float> values = {0.0f, -0.0f, std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::max()};
  for (int i = 0; i < 20000; ++i) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isfinite(v)) values.push_back(v);
  }
  for (float v : values) {
    const std::string text = shortest_real(v);
    float back = 0.0f;
    ASSERT_TRUE(parse_real(text, back)) << text;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(v)) << text;
    // No shorter text would read back (the last digit is needed).
    const std::string mantissa = text.substr(0, text.find('e'));
    if (mantissa.find('.') != std::string::npos && mantissa.size() > 3) {
      std::string cut = text;
      cut.erase(mantissa.size() - 1, 1);
      float other = 0.0f;
      if (parse_real(cut, other)) {
        EXPECT_NE(std::bit_cast<std::uint32_t>(other), std::bit_cast<std::uint32_t>(v)) << text;
      }
    }
  }
}

// ------------------------------------------------------------ free input

using Status = FreeReader::Status;

// Reads one record of `count` reals; the status of the first item that fails, or ok.
Status read_reals(FreeReader& reader, int count, std::vector<float>& values) {
  reader.begin_record();
  values.clear();
  for (int i = 0; i < count; ++i) {
    float v = 0.0f;
    const Status st = reader.read_real(v);
    if (st != Status::ok) return st;
    values.push_back(v);
  }
  return Status::ok;
}

TEST(FreeInput, RecordsSpanLinesAndIgnoreTheRestOfTheLastLine) {
  std::istringstream in(
      "1990 1 2 3\n"
      "\n"
      "   \t \n"
      "4,5 , 6,7\r\n"
      "8 9 10 11 12 999 ignored words\n"
      "1991,1.5,-2.25e1,.5,5.,1D2,1.5d-1,+3,-0,7,8,9,10,\n"
      "\n"
      "1992 12*-99.9\n");
  FreeReader reader(in);
  std::vector<float> v;
  ASSERT_EQ(read_reals(reader, 13, v), Status::ok);
  EXPECT_EQ(v, (std::vector<float>{1990, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  ASSERT_EQ(read_reals(reader, 13, v), Status::ok);
  EXPECT_EQ(v, (std::vector<float>{1991, 1.5f, -22.5f, 0.5f, 5.0f, 100.0f, 0.15f, 3, 0, 7, 8, 9, 10}));
  ASSERT_EQ(read_reals(reader, 13, v), Status::ok);
  EXPECT_EQ(v, (std::vector<float>{1992, -99.9f, -99.9f, -99.9f, -99.9f, -99.9f, -99.9f, -99.9f, -99.9f, -99.9f,
                                   -99.9f, -99.9f, -99.9f}));
  // After the last record only end of file remains.
  EXPECT_EQ(read_reals(reader, 1, v), Status::end_of_file);
  EXPECT_EQ(read_reals(reader, 1, v), Status::end_of_file);
}

TEST(FreeInput, EndOfFileAndUnreadableAreToldApart) {
  const struct {
    const char* text;
    int count;
    Status expected;
  } cases[] = {
      {"", 1, Status::end_of_file},
      {"\n\n   \n\r\n", 1, Status::end_of_file},
      {"1 2", 3, Status::end_of_file},  // the file ends inside the record
      {"1 2\n", 3, Status::end_of_file},
      {"1 2 3", 3, Status::ok},          // the last line may lack its line end
      {",1", 1, Status::unreadable},      // null item: leading comma
      {"1,,2", 2, Status::unreadable},    // null item: two commas
      {"1, ,2", 2, Status::unreadable},
      {"1,\n,2", 2, Status::unreadable},
      {"1 ,\n 2", 2, Status::ok},         // one comma with blanks and a line end around it
      {"1\n,2", 2, Status::ok},
      {"2*", 1, Status::unreadable},      // r* alone is a null item
      {"2* 5", 1, Status::unreadable},
      {"2*,5", 1, Status::unreadable},
      {"0*5", 1, Status::unreadable},
      {"3*5", 4, Status::end_of_file},
      {"/", 1, Status::unreadable},
      {"1 / 2", 2, Status::unreadable},
      {"1/", 2, Status::unreadable},
      {"NaN", 1, Status::unreadable},
      {"nan", 1, Status::unreadable},
      {"Inf", 1, Status::unreadable},
      {"-Infinity", 1, Status::unreadable},
      {"1e39", 1, Status::unreadable},    // beyond the 32-bit range
      {"-3.5e38", 1, Status::unreadable},
      {"3.4e38", 1, Status::unreadable},  // a magnitude of 1e5 or more is no value
      {"1e30", 1, Status::unreadable},
      {"1e5", 1, Status::unreadable},
      {"-1e5", 1, Status::unreadable},
      {"100000.0", 1, Status::unreadable},
      {"99999.999", 1, Status::unreadable},  // its nearest 32-bit value is 1e5
      {"99999.9", 1, Status::ok},
      {"-99999.99", 1, Status::ok},
      {"9.9999e4", 1, Status::ok},
      {"1e-50", 1, Status::ok},           // underflow reads as zero
      {"abc", 1, Status::unreadable},
      {"1.2.3", 1, Status::unreadable},
      {"1e", 1, Status::unreadable},
      {"1e+", 1, Status::unreadable},
      {".", 1, Status::unreadable},
      {"-", 1, Status::unreadable},
      {"0x10", 1, Status::unreadable},
      {"12abc", 1, Status::unreadable},
      {"'12'", 1, Status::unreadable},    // a quoted text is no number
      {"'", 1, Status::unreadable},        // a quote the file ends inside
      {"'abc\n\n", 1, Status::unreadable},
      {"1 'x\n2 3\n", 3, Status::unreadable},
      {"1 2\n'", 3, Status::unreadable},
      {"1 x", 2, Status::unreadable},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    FreeReader reader(in);
    std::vector<float> v;
    EXPECT_EQ(read_reals(reader, c.count, v), c.expected) << '"' << c.text << '"';
  }
}

// Plain decimals are read straight from the line; the items around them of
// every other kind, and plain decimals against a comma, a slash or a repeat
// count, must read as before, in the same record.
TEST(FreeInput, PlainDecimalsBesideItemsOfEveryOtherKind) {
  const struct {
    const char* text;
    int count;
    Status expected;
    std::vector<float> values;
  } cases[] = {
      {"1 2.5,3.5 , 4\t5  -6.", 6, Status::ok, {1, 2.5f, 3.5f, 4, 5, -6}},
      {"1.5,2.5 3.5", 3, Status::ok, {1.5f, 2.5f, 3.5f}},
      {"1 2 3*4.5 +6", 6, Status::ok, {1, 2, 4.5f, 4.5f, 4.5f, 6}},
      {"1 2.0e1 -.25 7", 4, Status::ok, {1, 20, -0.25f, 7}},
      {"1 2\n3 4", 4, Status::ok, {1, 2, 3, 4}},
      {"1 1234567 2", 3, Status::unreadable, {1}},  // 1234567 is no value: 1e5 or more
      {"1 12345678 2", 3, Status::unreadable, {1}},
      {"1 99999.9 2", 3, Status::ok, {1, 99999.9f, 2}},
      {"1 2/3", 3, Status::unreadable, {1, 2}},  // the slash ends the record
      {"1 2, ,3", 3, Status::unreadable, {1, 2}},
      {"1 2 'x' 3", 4, Status::unreadable, {1, 2}},
      {"1 2 x3", 3, Status::unreadable, {1, 2}},
      {"1 2 3 ", 4, Status::end_of_file, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    FreeReader reader(in);
    std::vector<float> v;
    EXPECT_EQ(read_reals(reader, c.count, v), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(v, c.values) << '"' << c.text << '"';
  }
}

TEST(FreeInput, RealsReadAsTheNearest32BitValue) {
  const float max = std::numeric_limits<float>::max();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const struct {
    const char* text;
    bool ok;
    float value;
  } cases[] = {
      {"3.4028235677973366e38", true, max},   // just below the midpoint to 2^128
      {"3.4028235677973367e38", false, 0.0f},  // just above: overflow
      {"-3.4028235677973367E+38", false, 0.0f},
      {"8e-46", true, tiny},
      {"7.1e-46", true, tiny},
      {"7e-46", true, 0.0f},                    // below half the smallest value
      {"-1e-50", true, -0.0f},
      {"1.17549435e-38", true, std::numeric_limits<float>::min()},
      {"16777217", true, 16777216.0f},          // a tie: to the even neighbour
      {"16777219", true, 16777220.0f},
      {"0.1000000000000000000000000000001", true, 0.1f},
      {"1D-3", true, 0.001f},
  };
  for (const auto& c : cases) {
    float value = 1.0f;
    EXPECT_EQ(parse_real(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(c.value)) << c.text;
    }
  }

  // Random decimal texts of every length and scale read as the C library reads them.
  std::mt19937 rng(11);
  for (int i = 0; i < 20000; ++i) {
    std::string text = rng() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(rng() % 20);
    const int point = static_cast<int>(rng() % static_cast<unsigned>(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + rng() % 10);
    }
    text += 'e';
    text += std::to_string(static_cast<int>(rng() % 90) - 55);
    const float expected = std::strtof(text.c_str(), nullptr);
    float value = 0.0f;
    const bool ok = parse_real(text, value);
    ASSERT_EQ(ok, std::isfinite(expected)) << text;
    if (ok) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected)) << text;
    }
  }
}

// Plain decimals (no exponent), the form of every value in the station files,
// read as the C library reads them, bit for bit: every mantissa of up to four
// digits with every place of the point and both signs, random ones of up to
// nine digits (beyond seven they take the general path), and leading zeros,
// a point at either end and a sign of zero.
TEST(FreeInput, PlainDecimalsReadAsTheNearest32BitValue) {
  auto expect_as_strtof = [](const std::string& text) {
    const float expected = std::strtof(text.c_str(), nullptr);
    float value = 1.0f;
    ASSERT_TRUE(parse_real(text, value)) << text;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected)) << text;
  };
  for (const char* sign : {"", "-", "+"})
    for (int digits = 1; digits <= 4; ++digits) {
      int limit = 1;
      for (int d = 0; d < digits; ++d) limit *= 10;
      for (int v = 0; v < limit; ++v) {
        std::string mantissa = std::to_string(v);
        mantissa.insert(0, static_cast<std::size_t>(digits) - mantissa.size(), '0');
        for (int point = 0; point <= digits; ++point) {
          const auto at = static_cast<std::size_t>(point);
          expect_as_strtof(sign + mantissa.substr(0, at) + "." + mantissa.substr(at));
          if (HasFatalFailure()) return;
        }
        expect_as_strtof(sign + mantissa);
        if (HasFatalFailure()) return;
      }
    }
  std::mt19937 rng(13);
  for (int i = 0; i < 300000; ++i) {
    std::string text = rng() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(rng() % 9);
    const int point = static_cast<int>(rng() % static_cast<unsigned>(digits + 2));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + rng() % 10);
    }
    expect_as_strtof(text);
    if (HasFatalFailure()) return;
  }
  for (const char* text : {"0000000.5", "-0", "-0.000", "9999999", "-9999999.", ".9999999", "0.0000001",
                           "99999999", "16777215", "1677721.5", "-99.9", "-999.9", "0.1"})
    expect_as_strtof(text);
  // Not plain decimals, and unreadable as before.
  for (const char* text : {"", "-", ".", "-.", "1.2.3", "1-2", "1,5", "1e", "--1", "+-1", "1 2"}) {
    float value = 1.0f;
    EXPECT_FALSE(parse_real(text, value)) << '"' << text << '"';
  }
}

TEST(FreeInput, Integers) {
  const struct {
    const char* text;
    Status expected;
    int value;
  } cases[] = {
      {"1990", Status::ok, 1990},
      {"  -7 ", Status::ok, -7},
      {"+12", Status::ok, 12},
      {"2147483647", Status::ok, 2147483647},
      {"-2147483648", Status::ok, -2147483647 - 1},
      {"2147483648", Status::unreadable, 0},
      {"-2147483649", Status::unreadable, 0},
      {"99999999999999999999", Status::unreadable, 0},
      {"12.5", Status::unreadable, 0},
      {"5.", Status::unreadable, 0},
      {"1e3", Status::unreadable, 0},
      {"abc", Status::unreadable, 0},
      {"+", Status::unreadable, 0},
      {"'5'", Status::unreadable, 0},
      {"2*7", Status::ok, 7},
      {"", Status::end_of_file, 0},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    FreeReader reader(in);
    reader.begin_record();
    int value = 0;
    EXPECT_EQ(reader.read_int(value), c.expected) << '"' << c.text << '"';
    if (c.expected == Status::ok) {
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(FreeInput, TextItems) {
  std::istringstream in(
      "  'AB  E'  rest of the line\r\n"
      "\"x y\",'It''s' \"say \"\"hi\"\"\"\n"
      "plainword,next/\n"
      "2*'a b' ''\n"
      "'over two\r\n"
      " lines' 5\n"
      "Y\n"
      "'never closed\n");
  FreeReader reader(in);
  std::string t;
  reader.begin_record();
  ASSERT_EQ(reader.read_text(t), Status::ok);
  EXPECT_EQ(t, "AB  E");  // a quoted text is taken as typed, blanks included
  reader.begin_record();
  ASSERT_EQ(reader.read_text(t), Status::ok);
  EXPECT_EQ(t, "x y");
  ASSERT_EQ(reader.read_text(t), Status::ok);
  EXPECT_EQ(t, "It's");
  ASSERT_EQ(reader.read_text(t), Status::ok);
  EXPECT_EQ(t, "say \"hi\"");
  reader.begin_record();
  ASSERT_EQ(reader.read_text(t), Status::ok);
  EXPECT_EQ(t, "plainword");
  ASSERT_EQ(reader.read_text(t), Status::ok);
  EXPECT_EQ(t, "next");
  EXPECT_EQ(reader.read_text(t), Status::unreadable);  // the slash
  reader.begin_record();
  for (const char* expected : {"a b", "a b", ""}) {
    ASSERT_EQ(reader.read_text(t), Status::ok);
    EXPECT_EQ(t, expected);
  }
  // A quoted text continues on the next line; the line end adds nothing.
  reader.begin_record();
  ASSERT_EQ(reader.read_text(t), Status::ok);
  EXPECT_EQ(t, "over two lines");
  int value = 0;
  ASSERT_EQ(reader.read_int(value), Status::ok);
  EXPECT_EQ(value, 5);
  reader.begin_record();
  ASSERT_EQ(reader.read_text(t), Status::ok);
  EXPECT_EQ(t, "Y");
  reader.begin_record();
  EXPECT_EQ(reader.read_text(t), Status::unreadable);  // the file ends inside the quote
  reader.begin_record();
  EXPECT_EQ(reader.read_text(t), Status::end_of_file);
}

TEST(FreeInput, AnUnreadableAnswerIsReadAgainFromTheNextLine) {
  // The dialogue asks again after an unreadable answer: the rest of the bad
  // line is dropped with its record.
  std::istringstream in("abc 12\n,7\n25 junk\n");
  FreeReader reader(in);
  int value = 0;
  for (Status expected : {Status::unreadable, Status::unreadable, Status::ok, Status::end_of_file}) {
    reader.begin_record();
    EXPECT_EQ(reader.read_int(value), expected);
  }
  EXPECT_EQ(value, 25);
}

TEST(FreeInput, RepeatCountsEndWithTheirRecord) {
  std::istringstream in("1990 3*1.5 2*\n1991 2*7\n8\n");
  FreeReader reader(in);
  std::vector<float> v;
  ASSERT_EQ(read_reals(reader, 4, v), Status::ok);
  EXPECT_EQ(v, (std::vector<float>{1990, 1.5f, 1.5f, 1.5f}));
  ASSERT_EQ(read_reals(reader, 2, v), Status::ok);  // the 2* left on the line is ignored
  EXPECT_EQ(v, (std::vector<float>{1991, 7}));
  // The second 7 of the previous record does not carry over.
  ASSERT_EQ(read_reals(reader, 1, v), Status::ok);
  EXPECT_EQ(v, (std::vector<float>{8}));
}

TEST(FreeInput, NameLineThenFreeRecords) {
  // A station file: the name line (A40), year records spanning lines, CRLF line ends.
  std::istringstream in(
      "Station one\r\n"
      "1990 1 2 3 4 5 6\r\n"
      "   7 8 9 10 11 12\r\n"
      "1991 -999.9 2 3 4 5 6 7 8 9 10 11 12 extra\r\n"
      "\r\n");
  FreeReader reader(in);
  std::string line;
  ASSERT_EQ(reader.read_line(line), Status::ok);
  EXPECT_EQ(line, "Station one");
  EXPECT_EQ(fixed_text(line, 40), "Station one" + std::string(29, ' '));
  std::vector<float> v;
  ASSERT_EQ(read_reals(reader, 13, v), Status::ok);
  EXPECT_EQ(v.back(), 12.0f);
  ASSERT_EQ(read_reals(reader, 13, v), Status::ok);
  EXPECT_EQ(v[1], -999.9f);
  EXPECT_EQ(read_reals(reader, 1, v), Status::end_of_file);
  EXPECT_EQ(reader.read_line(line), Status::end_of_file);
}

TEST(FreeInput, ReadLineStartsANewRecord) {
  std::istringstream in("1 2 3\nsecond line\r\n\nlast");
  FreeReader reader(in);
  int value = 0;
  reader.begin_record();
  ASSERT_EQ(reader.read_int(value), Status::ok);
  std::string line;
  ASSERT_EQ(reader.read_line(line), Status::ok);
  EXPECT_EQ(line, "second line");
  ASSERT_EQ(reader.read_line(line), Status::ok);
  EXPECT_EQ(line, "");
  ASSERT_EQ(reader.read_line(line), Status::ok);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(reader.read_line(line), Status::end_of_file);
}

// A device whose reads fail once `size` characters of `text` have been read.
class FailingDevice : public std::streambuf {
 public:
  FailingDevice(std::string text, std::size_t size) : text_(std::move(text)), size_(size) {}

 protected:
  int_type underflow() override {
    if (given_) throw std::ios_base::failure("read error");
    given_ = true;
    setg(text_.data(), text_.data(), text_.data() + size_);
    return traits_type::to_int_type(text_[0]);
  }

 private:
  std::string text_;
  std::size_t size_;
  bool given_ = false;
};

// A line is read up to kLineBound characters before its line end; a longer
// one, and a stream that fails, are unreadable, and nothing is read past them.
TEST(FreeInput, ALineOverTheBoundOrAFailingStreamEndsTheReading) {
  const std::string at_bound(kLineBound, 'x');
  const std::string over_bound(kLineBound + 1, 'x');
  const struct {
    const char* name;
    std::string text;
    Status first;  // read_line
    bool over_bound;
  } cases[] = {
      {"at the bound", at_bound + "\n1 2\n", Status::ok, false},
      {"at the bound at the end of the file", at_bound, Status::ok, false},
      {"over the bound", over_bound + "\n1 2\n", Status::unreadable, true},
      {"over the bound at the end of the file", over_bound, Status::unreadable, true},
      {"no line end at all", std::string(20 * kLineBound, '\0'), Status::unreadable, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    FreeReader reader(in);
    std::string line;
    EXPECT_EQ(reader.read_line(line), c.first);
    EXPECT_EQ(reader.line_over_bound(), c.over_bound);
    if (c.first == Status::ok) {
      EXPECT_EQ(line, at_bound);
    }
    int value = 0;
    reader.begin_record();
    const Status next = reader.read_int(value);
    if (c.over_bound) {
      EXPECT_EQ(next, Status::unreadable);
      EXPECT_EQ(reader.read_line(line), Status::unreadable);
    } else {
      EXPECT_EQ(next, c.text.back() == '\n' ? Status::ok : Status::end_of_file);
    }
  }
  // A quoted text that lines without end never close, and values running
  // on over the bound, are no record either.
  std::string open_quote = "'";
  while (open_quote.size() <= 3 * kLineBound) open_quote += "y\n";
  std::istringstream endless_text(open_quote);
  FreeReader text_reader(endless_text);
  std::string text;
  text_reader.begin_record();
  EXPECT_EQ(text_reader.read_text(text), Status::unreadable);
  EXPECT_TRUE(text_reader.line_over_bound());

  std::string values;
  while (values.size() <= kLineBound) values += "1.5 ";
  std::istringstream long_record(values);
  FreeReader reader(long_record);
  float value = 0.0f;
  reader.begin_record();
  EXPECT_EQ(reader.read_real(value), Status::unreadable);

  // A device that fails inside the second line: the first is read, the
  // failure is unreadable (no end of file), and so is every read after it.
  FailingDevice device("Station 1\n1990 1 2 3\n", 14);
  std::istream failing(&device);
  FreeReader from_device(failing);
  std::string line;
  EXPECT_EQ(from_device.read_line(line), Status::ok);
  EXPECT_EQ(line, "Station 1");
  EXPECT_EQ(from_device.read_line(line), Status::unreadable);
  EXPECT_FALSE(from_device.line_over_bound());
  from_device.begin_record();
  EXPECT_EQ(from_device.read_real(value), Status::unreadable);
}

// ------------------------------------------------------------ fixed input

TEST(FixedInput, RealFieldsWithImpliedDecimals) {
  const struct {
    const char* field;
    int digits;
    bool ok;
    float value;
  } cases[] = {
      {"  1.960", 3, true, 1.96f},
      {"   1960", 3, true, 1.96f},    // no point: three implied decimals
      {"1 9 6 0", 3, true, 1.96f},    // blanks ignored
      {"1.96   ", 3, true, 1.96f},
      {"     -5", 3, true, -0.005f},
      {" 123456", 3, true, 123.456f},
      {"     12", 0, true, 12.0f},
      {"   12.5", 3, true, 12.5f},
      {"    .5 ", 3, true, 0.5f},
      {"   -.5 ", 3, true, -0.5f},
      {"  1.5e1", 3, true, 15.0f},
      {"   15e1", 3, true, 0.15f},    // implied decimals apply to the mantissa
      {" 1.5D-1", 3, true, 0.15f},
      {"       ", 3, true, 0.0f},     // all blank reads 0
      {"", 3, true, 0.0f},
      {"  \t    ", 3, true, 0.0f},
      {"   abc ", 3, false, 0.0f},
      {" 1.2.3 ", 3, false, 0.0f},
      {"  1.e39", 3, false, 0.0f},   // beyond the 32-bit range
      {"   1e40", 3, true, 1e37f},
      {"    NaN", 3, false, 0.0f},
      {"      -", 3, false, 0.0f},
      {"  1,5  ", 3, false, 0.0f},
  };
  for (const auto& c : cases) {
    float value = -1.0f;
    EXPECT_EQ(parse_fixed_real(c.field, c.digits, value), c.ok) << '"' << c.field << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << '"' << c.field << '"';
    }
  }
}

TEST(FixedInput, FieldsAndTexts) {
  EXPECT_EQ(fixed_field("  0.234  junk", 1, 7), "  0.234");
  EXPECT_EQ(fixed_field("1960", 1, 7), "1960   ");  // a short record reads blanks
  EXPECT_EQ(fixed_field("abcdefgh", 3, 4), "cdef");
  EXPECT_EQ(fixed_field("abc", 5, 3), "   ");
  EXPECT_EQ(fixed_text("", 5), "     ");
  EXPECT_EQ(fixed_text("exactly", 7), "exactly");
  EXPECT_EQ(fixed_text(std::string(45, 'n') + "tail", 40), std::string(40, 'n'));
  float value = 0.0f;
  ASSERT_TRUE(parse_fixed_real(fixed_field("1960", 1, 7), 3, value));
  EXPECT_EQ(value, 1.96f);
}

}  // namespace
}  // namespace homog
