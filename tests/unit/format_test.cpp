// sprintf conversions, pack/unpack layouts and round trips, vec and the string bit operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "builtins/pack.h"
#include "builtins/sprintf.h"
#include "builtins/vec.h"
#include "driver/diag.h"
#include "driver/state.h"
#include "exec/evaluate.h"
#include "front/arg.h"
#include "values/array.h"
#include "values/strval.h"

namespace vesk {
namespace {

// str_text runs in a statement of its own, so the length is read after a number has been turned
// into text. Using the length keeps NUL bytes.
std::string text(STRVAL* v) {
  const char* t = str_text(v);
  return std::string(t, v->length);
}

// The values the cases make: the tests own them, and they are released when the program ends.
struct MadeValues {
  // The tests can use a value inside an expression and forget it; the destructor of the one global
  // object releases them all.
  std::vector<STRVAL*> values;
  ~MadeValues() {
    for (STRVAL* v : values) str_release(v);
  }
};
MadeValues made;

STRVAL* kept(STRVAL* v) {
  made.values.push_back(v);
  return v;
}

STRVAL* fresh() {
  return kept(str_new(0));
}

// A length of 0 makes str_make measure the text up to its NUL, so other texts pass their real
// length and keep bytes such as the NUL in "a\0b".
STRVAL* make(const std::string& s) {
  return kept(s.empty() ? str_make("", 0) : str_make(s.data(), s.size()));
}

// Lays values on the value stack from slot 0 and fills ends as the evaluator would (two
// operands: the first value, then the rest).
void lay_out(const std::vector<STRVAL*>& values, int* ends) {
  // The stack is made by the first test that needs it and reused by the later ones.
  if (!interp.exec.stack) {
    interp.exec.stack = array_new(nullptr);
    interp.exec.stack->flags = 0;
  }
  stack_extend(-1, static_cast<int>(values.size()) + 8);
  for (size_t i = 0; i < values.size(); i++) stack_base()[i] = values[i];
  // Each entry is the last slot of an operand, and the operand starts one slot after the entry
  // before it. A template with two values gives -1, 0, 2, 2: the template is slot 0 and the values
  // are slots 1 and 2. With no values all four are -1.
  ends[0] = -1;
  ends[1] = values.empty() ? -1 : 0;
  ends[2] = static_cast<int>(values.size()) - 1;
  ends[3] = ends[2];
}

// The format itself is the first element of the argument array, so the count passed on is one more
// than the number of values.
std::string sprintf_of(const std::string& fmt, const std::vector<STRVAL*>& args) {
  std::vector<STRVAL*> all{make(fmt)};
  all.insert(all.end(), args.begin(), args.end());
  STRVAL* r = fresh();
  do_sprintf(r, static_cast<int>(all.size()), all.data());
  return text(r);
}

STRVAL* num(double x) {
  return kept(str_make_num(x));
}

struct SprintfCase {
  const char* format;
  std::vector<double> numbers;  // used when strings is empty
  std::vector<std::string> strings;
  std::string expected;
};

TEST(Sprintf, ConversionsTable) {
  // %d, %u and %x keep 16 bits and the l and capital forms keep 32: 70000 - 65536 gives 4464, and
  // 2^32 + 5 gives 5. Fractions are cut towards zero, so -1.9 gives -1. %c uses the low byte, so
  // 321 prints as A. A conversion that is not known, such as %y, %n or %*d, is copied as it stands
  // and uses up no argument, which is why the 7 still reaches the %d.
  const SprintfCase cases[] = {
      {"%d", {70000}, {}, "4464"},
      {"%ld", {70000}, {}, "70000"},
      {"%D", {70000}, {}, "70000"},
      {"%d", {-1.9}, {}, "-1"},
      {"%d", {32768}, {}, "-32768"},
      {"%u", {-1}, {}, "65535"},
      {"%lu", {-1}, {}, "4294967295"},
      {"%x", {65535 + 16}, {}, "f"},
      {"%lx", {4294967295.0}, {}, "ffffffff"},
      {"%X", {3000000000.0}, {}, "B2D05E00"},
      {"%o", {8}, {}, "10"},
      {"%O", {65536}, {}, "200000"},
      {"%ld", {4294967296.0 + 5}, {}, "5"},
      {"%ld", {-4294967296.0 - 5}, {}, "-5"},
      {"%5.1f|", {3.14159}, {}, "  3.1|"},
      {"%-6d|", {42}, {}, "42    |"},
      {"%06.2f", {-1.5}, {}, "-01.50"},
      {"%+d % d", {5, 5}, {}, "+5  5"},
      {"%#o %#x", {8, 255}, {}, "010 0xff"},
      {"%e", {12345.678}, {}, "1.234568e+04"},
      {"%G", {0.00001}, {}, "1E-05"},
      {"%3c|", {65}, {}, "  A|"},
      {"%-3c|", {65 + 256}, {}, "A  |"},
      {"100%%", {}, {}, "100%"},
      {"%y %d", {7}, {}, "%y 7"},
      {"%n%d", {3}, {}, "%n3"},
      {"%*d", {3}, {}, "%*d"},
      {"tail %", {}, {}, "tail %"},
      {"%5", {}, {}, "%5"},
  };
  for (const auto& c : cases) {
    std::vector<STRVAL*> args;
    for (double x : c.numbers) args.push_back(num(x));
    for (const auto& s : c.strings) args.push_back(make(s));
    EXPECT_EQ(sprintf_of(c.format, args), c.expected) << c.format;
  }
}

TEST(Sprintf, StringRules) {
  // The precision cuts the string first and the width then pads it: "abc" with %5.2s is "ab"
  // behind three blanks. A width smaller than the text cuts nothing. A missing argument prints as
  // empty, and a NUL byte does not end the string.
  const SprintfCase cases[] = {
      {"%-5s|", {}, {"ab"}, "ab   |"},
      {"%5.2s", {}, {"abc"}, "  abc"},
      {"%2.2s", {}, {"abc"}, "ab"},
      {"%-2.1s|", {}, {"abc"}, "a|"},
      {"%.2s", {}, {"abc"}, "ab"},
      {"%s %s", {}, {"a"}, "a "},
      {"[%3s]", {}, {"abcdef"}, "[abcdef]"},
      {"%s", {}, {std::string("a\0b", 3)}, std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    std::vector<STRVAL*> args;
    for (const auto& s : c.strings) args.push_back(make(s));
    EXPECT_EQ(sprintf_of(c.format, args), c.expected) << c.format;
  }
}

TEST(Sprintf, PercentCGivesTheByteItself) {
  // The result is one NUL byte, not an empty string, so it can only be compared by length.
  EXPECT_EQ(sprintf_of("%c", {num(0)}), std::string(1, '\0'));
  EXPECT_EQ(sprintf_of("%c%c", {num(104), num(105)}), "hi");
}

TEST(Sprintf, WideFieldsGrowTheResult) {
  EXPECT_EQ(sprintf_of("%2000d", {num(1)}).size(), 2000u);
  // "1." and 3000 decimals make 3002 bytes.
  EXPECT_EQ(sprintf_of("%.3000f", {num(1)}).size(), 3002u);
}

TEST(Sprintf, NumberFormatAcceptsOneFloatConversion) {
  // Exactly one floating conversion has to be present, and %% does not count as one. Integer,
  // string and %n conversions are refused, because the format is applied to a single double.
  EXPECT_TRUE(number_format_ok("%.2f"));
  EXPECT_TRUE(number_format_ok("<%10.3e>%%"));
  EXPECT_FALSE(number_format_ok("%d"));
  EXPECT_FALSE(number_format_ok("%f %f"));
  EXPECT_FALSE(number_format_ok("%n"));
  EXPECT_FALSE(number_format_ok("%s"));
  EXPECT_FALSE(number_format_ok("plain"));
  STRVAL* r = fresh();
  format_number(r, "<%.1f>%%", 2.25);
  // 2.25 is exact in binary and lies halfway, so it rounds to the even digit: 2.2, not 2.3.
  EXPECT_EQ(text(r), "<2.2>%");
}

TEST(Sprintf, IntegerConversions) {
  EXPECT_EQ(to_uint32(4294967295.0), 0xFFFFFFFFu);
  EXPECT_EQ(to_uint32(-1), 0xFFFFFFFFu);
  // A direct cast of a double this large is undefined in C++, so the expected value is first
  // reduced modulo 2^32.
  EXPECT_EQ(to_uint32(1e300), static_cast<uint32_t>(std::fmod(1e300, 4294967296.0)));
  EXPECT_EQ(to_int16(70000), 4464);
  EXPECT_EQ(to_int32(-2.7), -2);
  // Not-a-number has no integer value and is defined here as 0.
  EXPECT_EQ(to_uint32(std::nan("")), 0u);
}

std::string pack_of(const std::string& templ, const std::vector<STRVAL*>& values) {
  std::vector<STRVAL*> all{make(templ)};
  all.insert(all.end(), values.begin(), values.end());
  int ends[8];
  lay_out(all, ends);
  STRVAL* r = fresh();
  do_pack(r, ends);
  return text(r);
}

// The context decides whether the whole list or one value comes back, and the list is the default.
std::vector<std::string> unpack_of(const std::string& templ, const std::string& data,
                                   int context = LIST_CONTEXT) {
  int ends[8];
  lay_out({make(templ), make(data)}, ends);
  int sp = do_unpack(context, ends);
  std::vector<std::string> out;
  // do_unpack leaves its results from the slot after ends[0], which is where the operands lay, and
  // returns the last slot used. If it returns ends[0] the list is empty.
  for (int i = ends[0] + 1; i <= sp; i++) {
    STRVAL* v = stack_base()[i];
    // The marker separates an undefined result from an empty string, which would otherwise look
    // the same.
    out.push_back(str_defined(v) ? text(v) : "<undef>");
  }
  return out;
}

struct PackCase {
  const char* templ;
  std::vector<std::string> values;
  std::string bytes;
};

// The native letters store the low byte first, as does v, while n and N store the high byte first:
// 258 is 02 01 with v and 01 02 with n. Values too large lose their upper bits, so 70000 (0x11170)
// packs as 11 70.
TEST(Pack, ExactBytesTable) {
  // b fills a byte from its lowest bit and B from its highest, so "111" gives 07 or e0; h and H do
  // the same with half bytes. A pads with blanks and a with NULs. @ moves to an absolute length,
  // padding "hi" to 5 bytes or cutting "hello" to 2. Q is not a known letter: it is skipped with
  // its count and takes no value, so the 1 goes to n.
  const PackCase cases[] = {
      {"A3 a3", {"x", "y"}, std::string("x  y\0\0", 6)},
      {"n N", {"258", "1"}, std::string("\x01\x02\0\0\0\x01", 6)},
      {"b8", {"10000000"}, "\x01"},
      {"B8", {"10000000"}, "\x80"},
      {"b3", {"111"}, "\x07"},
      {"B3", {"111"}, "\xe0"},
      {"b*", {"1000000011"}, std::string("\x01\x03", 2)},
      {"h2 H2", {"12", "12"}, "\x21\x12"},
      {"H3", {"abc"}, std::string("\xab\xc0", 2)},
      {"H*", {"4a"}, "J"},
      {"x5 X2", {}, std::string(3, '\0')},
      {"s S", {"-2", "65535"}, "\xfe\xff\xff\xff"},
      {"i I", {"258", "1"}, std::string("\x02\x01\x01\0", 4)},
      {"l", {"-2"}, "\xfe\xff\xff\xff"},
      {"v V", {"258", "258"}, std::string("\x02\x01\x02\x01\0\0", 6)},
      {"N", {"4294967295"}, "\xff\xff\xff\xff"},
      {"n", {"70000"}, "\x11\x70"},
      {"c C", {"-1", "256"}, std::string("\xff\0", 2)},
      {"C*", {"65", "66", "67"}, "ABC"},
      {"a*", {"hello"}, "hello"},
      {"a", {"hello"}, "h"},
      {"a2 @5", {"hi"}, std::string("hi\0\0\0", 5)},
      {"a5 @2", {"hello"}, "he"},
      {"d", {"1"}, std::string("\0\0\0\0\0\0\xf0\x3f", 8)},
      {"f", {"1"}, std::string("\0\0\x80\x3f", 4)},
      {"Q2 n", {"1"}, std::string("\0\x01", 2)},
  };
  for (const auto& c : cases) {
    std::vector<STRVAL*> values;
    for (const auto& v : c.values) values.push_back(make(v));
    EXPECT_EQ(pack_of(c.templ, values), c.bytes) << c.templ;
  }
}

TEST(Pack, MissingArgumentsAreFalse) {
  // Both items still take their full width, two bytes each, when no values are left.
  EXPECT_EQ(pack_of("a2 n", {}), std::string(4, '\0'));
}

TEST(Pack, FatalLetters) {
  // Messages name no script position here (other tests may leave a command behind).
  CMD* saved_cmd = interp.exec.cur_cmd;
  interp.exec.cur_cmd = nullptr;
  // With the count at 1 a fatal error is thrown and can be caught here; otherwise it would end the
  // test program.
  interp.settings.eval_count = 1;
  // X steps back one byte, but nothing has been packed yet.
  EXPECT_THROW(pack_of("X", {}), FatalError);
  EXPECT_THROW(pack_of("%", {}), FatalError);
  // The data has two bytes, so skipping three, stepping back from the start and moving to offset 3
  // all leave it.
  EXPECT_THROW(unpack_of("x3", "ab"), FatalError);
  EXPECT_THROW(unpack_of("X", "ab"), FatalError);
  EXPECT_THROW(unpack_of("@3", "ab"), FatalError);
  interp.settings.eval_count = 0;
  interp.exec.cur_cmd = saved_cmd;
}

TEST(Pack, Uuencode) {
  // The first character is 32 plus the byte count, so 3 gives #. The 24 bits of "abc" split into
  // 24, 22, 9 and 35, and adding 32 to each gives 8, 6, ) and C.
  EXPECT_EQ(pack_of("u", {make("abc")}), "#86)C\n");
  // A six-bit zero is written as a backquote instead of a blank, and a short group is still filled
  // to four characters.
  EXPECT_EQ(pack_of("u", {make(std::string(1, '\0'))}), "!````\n");
  // The line length is capped at 63 bytes.
  std::string long_text(130, 'x');
  std::string packed = pack_of("u200", {make(long_text)});
  // 130 bytes are split into lines of 63, 63 and 4, so the first two lines both begin with 32 +
  // 63.
  EXPECT_EQ(packed[0], static_cast<char>(32 + 63));
  EXPECT_EQ(packed.substr(packed.find('\n') + 1, 1), std::string(1, static_cast<char>(32 + 63)));
  // Unpacking joins all lines into one value.
  EXPECT_EQ(unpack_of("u", packed), std::vector<std::string>{long_text});
  std::string p6 = pack_of("u6", {make("abcdefghij")});
  EXPECT_EQ(std::count(p6.begin(), p6.end(), '\n'), 2);
  EXPECT_EQ(unpack_of("u", p6), std::vector<std::string>{"abcdefghij"});
}

TEST(Unpack, ValuesTable) {
  using V = std::vector<std::string>;
  // A strips blanks and NULs from the end, in any mixture; a would keep them.
  EXPECT_EQ(unpack_of("A5", std::string("ab \0 ", 5)), V{"ab"});
  EXPECT_EQ(unpack_of("a5", "ab"), V{"ab"});
  EXPECT_EQ(unpack_of("c C", "\xff\xff"), (V{"-1", "255"}));
  EXPECT_EQ(unpack_of("s S n v", "\xfe\xff\xfe\xff\x01\x02\x02\x01"),
            (V{"-2", "65534", "258", "258"}));
  EXPECT_EQ(unpack_of("l L N V",
                      std::string("\xfe\xff\xff\xff\xfe\xff\xff\xff\0\0\x01\x02\x02\x01\0\0", 16)),
            (V{"-2", "4294967294", "258", "258"}));
  EXPECT_EQ(unpack_of("b8 B8", "\x01\x01"), (V{"10000000", "00000001"}));
  EXPECT_EQ(unpack_of("b*", "\x03"), (V{"11000000"}));
  // The first item takes all the data, and the second gets an empty string instead of an error.
  EXPECT_EQ(unpack_of("h* H*", "\x21"), (V{"12", ""}));
  EXPECT_EQ(unpack_of("H3", "\xab\xcd"), (V{"abc"}));
  EXPECT_EQ(unpack_of("C*", "AB"), (V{"65", "66"}));
  // Three bytes hold only one whole 16-bit number, so the count of 3 yields one item and the odd
  // byte is left.
  EXPECT_EQ(unpack_of("n3", std::string("\0\x01\0", 3)), (V{"1"}));
  EXPECT_EQ(unpack_of("x2 n", std::string("\0\0\x01\x02", 4), SCALAR_CONTEXT), (V{"258"}));
  // X2 goes back to the start, so the first byte is read twice, and @3 then jumps to the last
  // byte.
  EXPECT_EQ(unpack_of("a2 X2 a1 @3 a", "abcd"), (V{"ab", "a", "d"}));
  EXPECT_EQ(unpack_of("n", "", SCALAR_CONTEXT), (V{"<undef>"}));
}

TEST(Unpack, Checksums) {
  using V = std::vector<std::string>;
  // A checksum adds up the items and keeps the given number of bits: 97 + 98 + 99 is 294, and with
  // 8 bits 255 + 1 becomes 0. Without a number more than 8 bits are kept, as 765 shows. Negative
  // items wrap, so -1 is 7 in 3 bits and 2^40 - 1 in 40. For b* the set bits are counted.
  EXPECT_EQ(unpack_of("%32C*", "abc"), (V{"294"}));
  EXPECT_EQ(unpack_of("%8C*", "\xff\x01"), (V{"0"}));
  EXPECT_EQ(unpack_of("%C*", "\xff\xff\xff"), (V{"765"}));
  EXPECT_EQ(unpack_of("%32C*", "abc", SCALAR_CONTEXT), (V{"294"}));
  EXPECT_EQ(unpack_of("%3c", "\xff"), (V{"7"}));
  EXPECT_EQ(unpack_of("%32a*", "ab"), (V{"195"}));
  EXPECT_EQ(unpack_of("%40l", "\xff\xff\xff\xff"), (V{"1099511627775"}));
  EXPECT_EQ(unpack_of("%32b*", "\x07"), (V{"3"}));
}

TEST(PackUnpack, RoundTrips) {
  struct RoundTrip {
    const char* templ;
    std::vector<std::string> values;
  };
  // The numbers have differing bytes, so a swapped byte order would show. The sentence has 67
  // characters, more than the longest line of 63, so it needs at least two lines.
  const RoundTrip trips[] = {
      {"s S l L n N v V", {"-300", "65000", "-70000", "3000000000", "513", "16909060", "1", "2"}},
      {"c C", {"-128", "255"}},
      {"a3 A3", {"abc", "xy"}},
      {"b10 B10 h3 H3", {"1011001110", "0110011001", "1f3", "a5c"}},
      {"d f", {"0.1", "0.5"}},
      {"u", {"The quick brown fox jumps over the lazy dog, twice over, and again."}},
  };
  for (const auto& t : trips) {
    std::vector<STRVAL*> values;
    for (const auto& v : t.values) values.push_back(make(v));
    std::string packed = pack_of(t.templ, values);
    std::vector<std::string> back = unpack_of(t.templ, packed);
    // The sizes are asserted because the loop below indexes both lists.
    ASSERT_EQ(back.size(), t.values.size()) << t.templ;
    for (size_t i = 0; i < back.size(); i++) {
      // Floating values are compared as numbers, since their text may be written differently. The
      // f item is 0.5, which a float holds exactly.
      if (std::string(t.templ) == "d f")
        EXPECT_DOUBLE_EQ(std::stod(back[i]), std::stod(t.values[i]));
      else
        EXPECT_EQ(back[i], t.values[i]) << t.templ << " item " << i;
    }
  }
}

TEST(PackUnpack, PointerTokensOnly) {
  STRVAL* s = make("pointed");
  std::string packed = pack_of("p", {s});
  // The packed form is four bytes whatever the size of a pointer on the host.
  ASSERT_EQ(packed.size(), 4u);
  EXPECT_EQ(unpack_of("p", packed), std::vector<std::string>{"pointed"});
  // Four bytes that pack did not hand out give an empty string, as do four zero bytes.
  EXPECT_EQ(unpack_of("p", std::string("\x10\x20\x30\x40", 4)), std::vector<std::string>{""});
  EXPECT_EQ(unpack_of("p", std::string(4, '\0')), std::vector<std::string>{""});
}

// The operands are the string, the offset counted in elements of the given size, and the size in
// bits. With lvalue set, result is also linked to the string so that a later store knows where to
// write.
double vec_read(STRVAL* s, double off, double size, bool lvalue, STRVAL* result) {
  int ends[8];
  lay_out({s, num(off), num(size)}, ends);
  int sp = do_vec(lvalue, result, ends);
  return str_num(stack_base()[sp]);
}

// This follows the steps of an assignment: the read binds the result to the string, the new number
// is put in the result, and vec_store writes it back. An offset out of range leaves no link, and
// the store is skipped.
void vec_assign(STRVAL* s, double off, double size, double value) {
  STRVAL* result = fresh();
  vec_read(s, off, size, true, result);
  str_set_num(result, value);
  if (result->link) vec_store(result);
}

TEST(Vec, ReadAndAssign) {
  STRVAL* v = fresh();
  // Element 3 of 4 bits covers bits 12 to 15, the upper half of byte 1, so the empty string grows
  // to 00 f0.
  vec_assign(v, 3, 4, 15);
  EXPECT_EQ(text(v), std::string("\x00\xf0", 2));
  // Elements wider than a byte are read high byte first: 00 f0 is 240.
  EXPECT_EQ(vec_read(v, 0, 16, false, fresh()), 240);
  EXPECT_EQ(vec_read(v, 1, 8, false, fresh()), 240);
  EXPECT_EQ(vec_read(v, 7, 2, false, fresh()), 3);
  EXPECT_EQ(vec_read(v, 5, 8, false, fresh()), 0);  // past the end
  // Element 1 of 32 bits starts at byte 4, so bytes 2 and 3 are filled with zeros. The value is
  // stored high byte first.
  vec_assign(v, 1, 32, 0x01020304);
  EXPECT_EQ(text(v), std::string("\x00\xf0\x00\x00\x01\x02\x03\x04", 8));
  EXPECT_EQ(vec_read(v, 1, 32, false, fresh()), 0x01020304);
  vec_assign(v, 0, 1, 1);
  // Bit 0 is the lowest bit of the first byte.
  EXPECT_EQ(static_cast<unsigned char>(text(v)[0]), 1);
  // The string must be an ordinary value again once the store is done.
  EXPECT_EQ(v->kind, 0);
}

TEST(Vec, OutOfRangeMakesNoBinding) {
  STRVAL* v = make("ab");
  STRVAL* result = fresh();
  EXPECT_EQ(vec_read(v, -1, 8, true, result), 0);
  EXPECT_EQ(result->link, nullptr);
  // These two offsets stand for bytes 100000 and 140000. Both are refused, so the string is not
  // stretched to reach them.
  EXPECT_EQ(vec_read(v, 100000, 8, true, result), 0);
  EXPECT_EQ(result->link, nullptr);
  EXPECT_EQ(vec_read(v, 70000, 16, true, result), 0);
  EXPECT_EQ(result->link, nullptr);
  EXPECT_EQ(text(v), "ab");
}

TEST(StringBitops, Table) {
  struct BitCase {
    int op;
    std::string a, b, expected;
  };
  // The result of | and ^ is as long as the longer string, with its tail copied: the "c" in the
  // first case has no partner. & stops at the shorter one. A blank is 0x20, which turns a capital
  // letter into a small one.
  const BitCase cases[] = {
      {O_BIT_OR, "AB", "  c", "abc"},
      {O_BIT_AND, "ab", "a", "a"},
      {O_XOR, "ab", "ab", std::string(2, '\0')},
      {O_BIT_OR, "abc", "  ", "abc"},
  };
  for (const auto& c : cases) {
    STRVAL* r = fresh();
    do_string_bitop(c.op, r, make(c.a), make(c.b));
    EXPECT_EQ(text(r), c.expected);
  }
}

TEST(StringBitops, AssignedToTheLongerOperand) {
  STRVAL* a = make("ABCD");
  // The result is also the left operand, so its bytes must be read before they are replaced, and
  // the tail "CD" must survive.
  do_string_bitop(O_BIT_OR, a, a, make("  "));
  EXPECT_EQ(text(a), "abCD");
  STRVAL* b = make("  ");
  STRVAL* c = make("ABCD");
  // The same with the right operand as the result: 0x41 ^ 0x20 is 0x61, the letter a.
  do_string_bitop(O_XOR, c, b, c);
  EXPECT_EQ(text(c), "abCD");
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

// The formatter's own %d, %u and %f agree with the host's printf on many values.
TEST(Sprintf, OwnNumberFormattingMatchesTheHost) {
  const char* formats[] = {"%d",    "%5d",     "%-5d|",  "%05d", "%u",   "%f",  "%.2f",
                           "%8.3f", "%-9.1f|", "%09.4f", "%.0f", "%.9f", "%12f"};
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  unsigned seed = 7;
  for (int i = 0; i < 20000; i++) {
    seed = seed * 1103515245 + 12345;
    // Multiples of 1/64 between -15625 and 15625 are exact in binary and often lie halfway between
    // two decimals, where rounding is hardest. The next two lines mix in values up to about
    // 268435, which overflow 16 bits, and eighths shifted by 0.005.
    double x = (static_cast<int>(seed >> 8) % 2000001 - 1000000) / 64.0;
    if (i % 3 == 0) x = (seed >> 4) * 0.001;
    if (i % 7 == 0) x = (static_cast<int>(seed >> 16) - 32768) / 8.0 + 0.005;
    for (const char* f : formats) {
      char expected[128];
      std::string fs(f);
      bool integer = fs.find('d') != std::string::npos || fs.find('u') != std::string::npos;
      if (integer) {
        // The host would print the full number, so the value is first narrowed to 16 bits, signed
        // for %d and unsigned for %u.
        long long v = static_cast<int16_t>(to_uint32(x) & 0xFFFF);
        if (fs.find('u') != std::string::npos) v = to_uint32(x) & 0xFFFF;
        // The host needs "ll" for a long long, placed before the conversion letter: "%-5d|"
        // becomes "%-5lld|" and "%05d" becomes "%05lld".
        std::string host = fs.substr(0, fs.size() - (fs.back() == '|' ? 2 : 1)) + "ll" +
                           (fs.back() == '|' ? fs.substr(fs.size() - 2) : fs.substr(fs.size() - 1));
        std::snprintf(expected, sizeof expected, host.c_str(), v);
      } else {
        std::snprintf(expected, sizeof expected, f, x);
      }
      ASSERT_EQ(sprintf_of(f, {num(x)}), expected) << f << " of " << x;
    }
  }
}

}  // namespace
}  // namespace vesk
