// The lexer and the quoted-construct scanners: token streams, values, pattern records, here-
// documents, formats and the parser's limits, read from strings as eval text is.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "build_fixture.h"
#include "driver/diag.h"
#include "front/formline.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "front/quote.h"
#include "front/spat.h"
#include "grammar.tab.h"
#include "io/stream.h"
#include "values/stab.h"

namespace vesk {
namespace {

// Feeds short script texts to the lexer and checks the tokens, the values they carry and, in a few
// tests, the parser's result. The helpers load a text into the global lexer state and pull tokens
// until 0 marks the end; each token's value lies in lex.value and must be read before the next
// token overwrites it. Values that own memory are noted as they appear and freed in TearDown,
// since no parser takes them over. Tests that run the real parser go through parse() instead and
// look at its result and the error count.
class LexerTest : public BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    lexer_from_text("", 0);
  }
  void TearDown() override {
    // Names and format lines are freed by different functions, hence two lists. Both are static
    // and outlive the fixture object, so they must be emptied or the next test would free the same
    // pointers again.
    for (char* name : kept_names) mem_free(name);
    for (FORMLINE* form : kept_forms) free_format_lines(form);
    kept_names.clear();
    kept_forms.clear();
    BuildTest::TearDown();
  }

  // The values tokens left, freed when the test ends (as the parser would free them).
  static inline std::vector<char*> kept_names;
  static inline std::vector<FORMLINE*> kept_forms;

  // Hands the value the token left in lex.value to the test's end; tokens without one leave
  // nothing.
  static void keep_value(int token) {
    // Which member of lex.value is valid depends on the token, so the token must be known before
    // the value is touched. Literals are expression nodes and go to owned; the token 1 of a failed
    // pattern falls to the default.
    switch (token) {
      case BAREWORD:
      case LABEL_TOKEN:
      case HANDLE_WORD: kept_names.push_back(lex.value.name); break;
      case FORMAT_BODY: kept_forms.push_back(lex.value.form); break;
      case SUBST_LIT:
      case MATCH_LIT:
      case STRING_LIT:
      case TRANS_LIT: owned(lex.value.arg); break;
      default: break;
    }
  }

  // The next token, its value kept for the test's end.
  static int next_kept() {
    int t = next_token();
    keep_value(t);
    return t;
  }

  // The tokens of the text up to the end of input.
  static std::vector<int> tokens(const std::string& text) {
    lexer_from_text(text.data(), static_cast<uint32_t>(text.size()));
    std::vector<int> out;
    // The limit stops a lexer that fails to reach the end from hanging the test; the long token
    // list then fails the comparison.
    for (int i = 0; i < 200; i++) {
      int t = next_kept();
      if (t == 0) break;
      out.push_back(t);
    }
    return out;
  }

  // The value left by the first token of the text.
  static ParseValue first_value(const std::string& text, int* token = nullptr) {
    // Only the first token is read, so whatever follows it in the text is left unlexed and
    // unchecked.
    lexer_from_text(text.data(), static_cast<uint32_t>(text.size()));
    int t = next_kept();
    if (token) *token = t;
    return lex.value;
  }

  static std::string dump_first(const std::string& text) { return dump(first_value(text).arg); }

  // The SPAT of a pattern operator scanned from the text.
  static SPAT* pattern_of(const std::string& text) {
    // A pattern operator keeps its SPAT in operand 2; operand 1 is the string it works on.
    ARG* node = first_value(text).arg;
    return node ? node[2].ptr.spat : nullptr;
  }

  static std::string const_of(SPAT* spat) {
    // The dash stands for no constant at all, which keeps that case apart from an empty one.
    return spat->const_str ? value_text(spat->const_str) : std::string("-");
  }

  static int parse_text(const std::string& text) {
    lexer_from_text(text.data(), static_cast<uint32_t>(text.size()));
    // The count adds up over parses, so it is cleared here; a test then sees only the errors of
    // its own text.
    interp.front.error_count = 0;
    return parse();
  }
};

using Tokens = std::vector<int>;

TEST_F(LexerTest, DoForcesOnlyAWordAfterIt) {
  EXPECT_EQ(tokens("do 'f.vk'"), (Tokens{DO_KW, STRING_LIT}));
  // A name after do comes out as a plain word, and a leading underscore counts as the start of
  // one; a quote is lexed as a string as usual.
  EXPECT_EQ(tokens("do foo"), (Tokens{DO_KW, BAREWORD}));
  EXPECT_EQ(tokens("do _foo"), (Tokens{DO_KW, BAREWORD}));
}

// The parenthesis is handed out before the operator, so the grammar sees the operator and its
// arguments enclosed together: in print(1,2), 3 the last item stays outside the call.
TEST_F(LexerTest, ListOperatorBeforeParenthesisComesAfterIt) {
  EXPECT_EQ(tokens("print(1,2), 3"),
            (Tokens{'(', LIST_OP, STRING_LIT, ',', STRING_LIT, ')', ',', STRING_LIT}));
  EXPECT_EQ(tokens("print 1"), (Tokens{LIST_OP, STRING_LIT}));
}

// With a parenthesis next, even after a space, the operator becomes FN1 and its argument ends at
// the closing one, so + 1 applies to the result.
TEST_F(LexerTest, NamedUnaryOperatorBecomesFunctionBeforeParenthesis) {
  EXPECT_EQ(tokens("length $x + 1"), (Tokens{UNARY_OP, SCALAR_VAR, ADD_OP, STRING_LIT}));
  EXPECT_EQ(tokens("length ($x) + 1"), (Tokens{FN1, '(', SCALAR_VAR, ')', ADD_OP, STRING_LIT}));
}

// Whether a term or an operator is due decides what a character means: after $a, x repeats and %
// is a remainder, while at the start they open a word and a hash name. Tokens stand for classes of
// operators, so MUL_OP covers x, % and /, and ADD_OP covers +, - and the dot.
TEST_F(LexerTest, ExpectTermDecidesAmbiguousCharacters) {
  EXPECT_EQ(tokens("$a x 3"), (Tokens{SCALAR_VAR, MUL_OP, STRING_LIT}));
  EXPECT_EQ(tokens("x 3"), (Tokens{BAREWORD, STRING_LIT}));
  EXPECT_EQ(tokens("$a % $b"), (Tokens{SCALAR_VAR, MUL_OP, SCALAR_VAR}));
  EXPECT_EQ(tokens("%h"), (Tokens{HASH_VAR}));
  // Taking the first slash for a pattern would swallow " 2 " up to the second slash.
  EXPECT_EQ(tokens("$a / 2 / 3"), (Tokens{SCALAR_VAR, MUL_OP, STRING_LIT, MUL_OP, STRING_LIT}));
  EXPECT_EQ(tokens("$a ? 1 : 2"), (Tokens{SCALAR_VAR, '?', STRING_LIT, ':', STRING_LIT}));
  EXPECT_EQ(tokens("*a ** 2"), (Tokens{GLOB_VAR, POWER_OP, STRING_LIT}));
  EXPECT_EQ(tokens("-e $f"), (Tokens{FILE_TEST, SCALAR_VAR}));
  EXPECT_EQ(tokens("$a -$b"), (Tokens{SCALAR_VAR, ADD_OP, SCALAR_VAR}));
  EXPECT_EQ(tokens("- $b"), (Tokens{'-', SCALAR_VAR}));
  // After a term the dot joins strings, so .5 is an operator and the number 5, not a fraction.
  EXPECT_EQ(tokens("$a .5"), (Tokens{SCALAR_VAR, ADD_OP, STRING_LIT}));
  EXPECT_EQ(tokens("&f && &g"), (Tokens{AMPERSAND, BAREWORD, AND_OP, AMPERSAND, BAREWORD}));
  EXPECT_EQ(tokens("$a <=> $b"), (Tokens{SCALAR_VAR, EQ_OP, SCALAR_VAR}));
  // The space keeps + and = apart, so they do not combine into an assignment operator.
  EXPECT_EQ(tokens("$x + = 1"), (Tokens{SCALAR_VAR, ADD_OP, '=', STRING_LIT}));
}

// After a handle the lexer expects a term, so the minus comes out as the unary '-' and not as
// ADD_OP.
TEST_F(LexerTest, HandleAfterPrintIsFollowedByATerm) {
  EXPECT_EQ(tokens("print STDERR -1"), (Tokens{LIST_OP, HANDLE_WORD, '-', STRING_LIT}));
  EXPECT_EQ(tokens("sort byname @x"), (Tokens{LIST_OP, HANDLE_WORD, ARRAY_VAR}));
  EXPECT_EQ(tokens("-e foo"), (Tokens{FILE_TEST, HANDLE_WORD}));
}

TEST_F(LexerTest, LabelsOnlyWhereAStatementStarts) {
  EXPECT_EQ(tokens("LINE: while"), (Tokens{LABEL_TOKEN, ':', WHILE_KW}));
  // A word before a colon is no label here, because the middle of a conditional is not the start
  // of a statement.
  EXPECT_EQ(tokens("$y ? STDOUT : STDERR"), (Tokens{SCALAR_VAR, '?', BAREWORD, ':', BAREWORD}));
  EXPECT_EQ(tokens("{ A: 1; } B :"),
            (Tokens{'{', LABEL_TOKEN, ':', STRING_LIT, ';', '}', LABEL_TOKEN, ':'}));
  // A statement does start here, but the doubled colon keeps foo from being a label.
  EXPECT_EQ(tokens("foo::bar"), (Tokens{BAREWORD, ':', ':', BAREWORD}));
}

TEST_F(LexerTest, VariableNames) {
  int token;
  ParseValue v = first_value("$^T", &token);
  EXPECT_EQ(token, SCALAR_VAR);
  // The caret form makes a control character from the letter: T is 84, and 84 - 64 is 20, or 14 in
  // hexadecimal.
  EXPECT_STREQ(stab_name(v.stab), "\x14");
  EXPECT_STREQ(stab_name(first_value("${abc}").stab), "abc");
  // The quote separates a package from a name, so the symbol found is b in package a.
  EXPECT_STREQ(stab_name(first_value("$a'b").stab), "b");
  // A name that starts with a digit takes digits only, so the x is left for the next token.
  EXPECT_STREQ(stab_name(first_value("$123x").stab), "123");
  EXPECT_EQ(tokens("$#a"), (Tokens{ARRAY_LEN}));
  EXPECT_EQ(tokens("$#"), (Tokens{SCALAR_VAR}));
  // More than a name inside the braces: lexed again as a parenthesised expression.
  EXPECT_EQ(tokens("${a[1]}"), (Tokens{'(', SCALAR_VAR, '[', STRING_LIT, ']', ')'}));
  EXPECT_EQ(tokens("@{b}"), (Tokens{ARRAY_VAR}));
}

TEST_F(LexerTest, Numbers) {
  // Underscores between digits are skipped, so this reads as 0x1FFF, which is 8191.
  EXPECT_EQ(str_num(first_value("0x1F_FF").arg[1].ptr.str), 8191);
  EXPECT_EQ(str_num(first_value("017").arg[1].ptr.str), 15);
  EXPECT_EQ(str_num(first_value("1_000.5").arg[1].ptr.str), 1000.5);
  EXPECT_EQ(str_num(first_value("1.e5").arg[1].ptr.str), 100000);
  EXPECT_EQ(str_num(first_value("2E-1").arg[1].ptr.str), 0.2);
  EXPECT_EQ(errors(), "");
  // A bad octal digit is reported, yet the number still gets a value, 9, and lexing goes on.
  EXPECT_EQ(str_num(first_value("09").arg[1].ptr.str), 9);
  EXPECT_NE(errors().find("Illegal octal digit"), std::string::npos);
  // A dot is part of the number only if no second dot or plain word follows: 1..5 is a range and
  // 1.x a join, while 1.e5 above is an exponent.
  EXPECT_EQ(tokens("1..5"), (Tokens{STRING_LIT, RANGE_OP, STRING_LIT}));
  EXPECT_EQ(tokens("1.x"), (Tokens{STRING_LIT, ADD_OP, BAREWORD}));
}

TEST_F(LexerTest, QuotedStrings) {
  EXPECT_EQ(dump_first("\"a\\tb\""), dump(owned(text("a\tb"))));
  ARG* d = first_value("\"a$b\"").arg;
  // A string with a variable keeps its raw text and is marked A_DOUBLE, to be filled in later; one
  // without any, such as qq{x} below, is stored as A_SINGLE.
  EXPECT_EQ(arg_kind(d, 1), A_DOUBLE);
  EXPECT_EQ(value_text(d[1].ptr.str), "a$b");
  EXPECT_EQ(arg_kind(first_value("\"cost: $)\"").arg, 1), A_DOUBLE);
  // Brackets are not counted, so the string ends at the first closing one and the rest of the text
  // is left over.
  EXPECT_EQ(value_text(first_value("q(a(b)c)").arg[1].ptr.str), "a(b");
  // In single quotes only an escaped quote and an escaped backslash are reduced; \n stays as two
  // characters.
  EXPECT_EQ(value_text(first_value("'it\\'s \\\\ \\n'").arg[1].ptr.str), "it's \\ \\n");
  EXPECT_EQ(value_text(first_value("\"\\x41\\101\\cA\\e\"").arg[1].ptr.str), "AA\x01\x1b");
  EXPECT_EQ(arg_kind(first_value("`ls`").arg, 1), A_BACKTICK);
  EXPECT_EQ(arg_kind(first_value("qq{x}").arg, 1), A_SINGLE);
  // An escape that makes `$` in a text that interpolates stays a literal dollar.
  ARG* e = first_value("\"\\x24x $y\"").arg;
  EXPECT_EQ(value_text(e[1].ptr.str), "\\$x $y");
  // A trailing backslash or \c ends the walk and stays as written.
  EXPECT_EQ(value_text(first_value("\"ab\\c\"").arg[1].ptr.str), "ab\\c");
}

TEST_F(LexerTest, StringSpansLinesAndCountsThem) {
  at_line(1);
  EXPECT_EQ(tokens("'a\nb\nc' ;\n"), (Tokens{STRING_LIT, ';'}));
  // Two newlines inside the string and one after the semicolon move the count from 1 to 4.
  EXPECT_EQ(current_line(), 4);
}

TEST_F(LexerTest, UnterminatedStringIsFatal) {
  // Makes the lexer believe it is inside an eval, where a fatal error is thrown and its text left
  // in the eval error variable. It is set back afterwards because the state outlives this test.
  interp.settings.eval_count = 1;
  EXPECT_THROW(tokens("\"abc"), FatalError);
  EXPECT_NE(value_text(stab_scalar(interp.sym.eval_error)).find("EOF in string"),
            std::string::npos);
  interp.settings.eval_count = 0;
}

// The text between the angle brackets picks the kind: a name or nothing reads a handle, a scalar
// variable reads the handle it names, and anything else is a file pattern, kept as the scalar
// value of a symbol.
TEST_F(LexerTest, InputConstructs) {
  ARG* r = first_value("<STDIN>").arg;
  EXPECT_EQ(arg_kind(r, 1), A_READ);
  EXPECT_STREQ(stab_name(r[1].ptr.stab), "STDIN");
  EXPECT_STREQ(stab_name(first_value("<>").arg[1].ptr.stab), "ARGV");
  EXPECT_EQ(arg_kind(first_value("<$fh>").arg, 1), A_INDREAD);
  ARG* g = first_value("<*.c>").arg;
  EXPECT_EQ(arg_kind(g, 1), A_GLOB);
  EXPECT_EQ(value_text(stab_scalar(g[1].ptr.stab)), "*.c");
}

TEST_F(LexerTest, HereDocumentsInAString) {
  at_line(1);
  EXPECT_EQ(tokens("print <<EOF . \"x\";\nbody $v\nEOF\n$z;"),
            (Tokens{LIST_OP, STRING_LIT, ADD_OP, STRING_LIT, ';', SCALAR_VAR, ';'}));
  EXPECT_EQ(current_line(), 4);
  int token;
  ARG* body = first_value("<<'END';\nraw $x\\n\nEND\n", &token).arg;
  EXPECT_EQ(value_text(body[1].ptr.str), "raw $x\\n\n");
  // A terminator right on the next line gives an empty body, not an error.
  EXPECT_EQ(value_text(first_value("<<X;\nX\n").arg[1].ptr.str), "");
}

// The constant is the text that any match must begin with or contain. A whole constant is the
// entire pattern, and a floating one may match anywhere, so /^abc/ is whole but not floating.
TEST_F(LexerTest, ConstantPrefixOfPatterns) {
  SPAT* s = pattern_of("/abc/");
  EXPECT_EQ(const_of(s), "abc");
  EXPECT_EQ(s->flags & (SPAT_WHOLE | SPAT_FLOATING), SPAT_WHOLE | SPAT_FLOATING);
  s = pattern_of("/^abc/");
  EXPECT_EQ(const_of(s), "abc");
  EXPECT_EQ(s->flags & (SPAT_WHOLE | SPAT_FLOATING), SPAT_WHOLE);
  // The star allows zero b's, so only the a before it is certain.
  EXPECT_EQ(const_of(pattern_of("/ab*c/")), "a");
  EXPECT_EQ(const_of(pattern_of("/a|b/")), "-");
  EXPECT_EQ(const_of(pattern_of("/a\\.b\\/c/")), "a.b/c");
  s = pattern_of("/abc/i");
  EXPECT_EQ(const_of(s), "abc");
  EXPECT_TRUE(s->flags & SPAT_FOLD);
  EXPECT_TRUE(lex.fold_seen);
  SPAT spat{};
  set_constant_prefix(&spat, "abc+", 4);
  // A plus needs at least one c, so c stays in the constant, but abc no longer stands for the
  // whole pattern.
  EXPECT_EQ(const_of(&spat), "abc");
  EXPECT_EQ(spat.flags & SPAT_WHOLE, 0);
  // This SPAT is a local that nothing else frees, so its constant is released by hand.
  str_release(spat.const_str);
  // Nothing from the prefix scan for a folded pattern that is not whole; the compiled start
  // literal is taken with its folded search table.
  s = pattern_of("/abc+/i");
  EXPECT_EQ(const_of(s), "ab");
  EXPECT_TRUE(s->const_str->flags & FOLD);
  EXPECT_TRUE(pattern_of("?x?")->flags & SPAT_ONCE);
}

TEST_F(LexerTest, PatternsWithVariablesWaitForRunTime) {
  SPAT* s = pattern_of("m'$x'");
  // Quotes as delimiters turn off interpolation, so the dollar belongs to the pattern and it is
  // compiled at once. Otherwise a pattern with a variable keeps an expression in runtime and has
  // no compiled form yet.
  EXPECT_EQ(s->runtime, nullptr);
  EXPECT_NE(s->regexp, nullptr);
  s = pattern_of("/a$x/");
  ASSERT_NE(s->runtime, nullptr);
  EXPECT_EQ(value_text(s->runtime[1].ptr.str), "a$x");
  EXPECT_EQ(s->regexp, nullptr);
  // A dollar at the end, or before a closing parenthesis as below, is an anchor and not the start
  // of a variable.
  EXPECT_EQ(pattern_of("/a$/")->runtime, nullptr);
  EXPECT_EQ(pattern_of("/(a|b$)/")->runtime, nullptr);
}

TEST_F(LexerTest, Substitutions) {
  int token;
  ARG* node = first_value("s/x/\\1/", &token).arg;
  EXPECT_EQ(token, SUBST_LIT);
  SPAT* s = node[2].ptr.spat;
  // A backslash with a digit in the replacement is rewritten as a variable, so this replacement
  // changes with each match and is not constant.
  EXPECT_EQ(value_text(s->replacement[1].ptr.str), "$1");
  EXPECT_FALSE(s->flags & SPAT_CONST);
  EXPECT_FALSE(pattern_of("s/(a)/$1/")->flags & SPAT_CONST);
  EXPECT_TRUE(pattern_of("s/a/b/")->flags & SPAT_CONST);
  // In a replacement $) counts as plain text, whereas the same two characters make a double-quoted
  // string interpolate.
  EXPECT_TRUE(pattern_of("s/a/cost $)/")->flags & SPAT_CONST);
  // Unlike in a match, quote delimiters here do not stop the variable in the pattern from waiting
  // for run time.
  EXPECT_NE(pattern_of("s'$x'y'")->runtime, nullptr);
  s = pattern_of("s/a/$x+1/eg");
  EXPECT_TRUE(s->flags & SPAT_GLOBAL);
  EXPECT_EQ(arg_op(s->replacement), O_EVALONCE);
  // A folded substitution keeps an unanchored constant, compiled for folded search.
  s = pattern_of("s/ab*c/x/i");
  EXPECT_EQ(const_of(s), "a");
  EXPECT_TRUE(s->const_str->flags & FOLD);
  // An anchored pattern that ignores case keeps no constant.
  EXPECT_EQ(const_of(pattern_of("s/^abc/x/i")), "-");
}

// A pattern without its end is not fatal as an unterminated string is: the lexer records a message
// and returns 1 in place of a token.
TEST_F(LexerTest, FailedPatternGivesTokenOne) {
  int token;
  first_value("s/abc", &token);
  EXPECT_EQ(token, 1);
  EXPECT_NE(errors().find("Substitution pattern not terminated"), std::string::npos);
  first_value("/abc", &token);
  EXPECT_EQ(token, 1);
  EXPECT_NE(errors().find("Search pattern not terminated"), std::string::npos);
}

TEST_F(LexerTest, TranslationTables) {
  struct Case {
    const char* text;
    int byte;
    int entry;
    int flags;
  } cases[] = {
      {"tr/a-z/A-Z/", 'q', 'Q', 0}, {"tr/abc/xy/", 'c', 'y', 0},   {"tr/abc/xy/d", 'c', -2, 2},
      {"tr/aa/xy/", 'a', 'x', 0},   {"y/a-c//c", 0, 'a', 0},       {"y/a-c//c", 'd', 'c', 0},
      {"y/a-c//c", 'a', -1, 0},     {"tr/a-zA-Z//cd", '1', -2, 2}, {"tr/a-zA-Z/ /cs", '1', ' ', 1},
      {"tr/a-z//", 'b', 'b', 0},
  };
  for (const Case& c : cases) {
    int token;
    ARG* node = first_value(c.text, &token).arg;
    ASSERT_EQ(token, TRANS_LIT) << c.text;
    // An entry is the new byte, or -1 to leave the byte alone, or -2 to delete it, so the table
    // needs signed 16-bit numbers. With the text y/a-c//c the empty replacement list becomes a-c
    // itself: the bytes outside a-c, from 0 up, map to a, b, c and then c for all the rest, so 0
    // gives 'a', 'd' gives 'c' and 'a' stays -1.
    auto* table = static_cast<int16_t*>(node[2].ptr.table);
    EXPECT_EQ(table[c.byte], c.entry) << c.text;
    // The operand's length field carries the options: 2 for d and 1 for s; c has no bit of its
    // own, being worked into the table already.
    EXPECT_EQ(node[2].len, c.flags) << c.text;
    EXPECT_EQ(arg_kind(node, 1), A_LVAL) << c.text;
  }
}

TEST_F(LexerTest, FormatBody) {
  at_line(1);
  std::string text = "format STDOUT =\n@<<< @>>> ~\n$a $b\n# note\ntext ^<<<...\n$c\n.\n1;";
  lexer_from_text(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_EQ(next_kept(), FORMAT_KW);
  EXPECT_EQ(next_kept(), BAREWORD);
  EXPECT_EQ(next_kept(), '=');
  ASSERT_EQ(next_kept(), FORMAT_BODY);
  FORMLINE* f = lex.value.form;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, ALIGN_LEFT);
  // The width counts the @ along with the three arrows.
  EXPECT_EQ(f->width, 4);
  ASSERT_NE(f->values, nullptr);
  EXPECT_EQ(value_text(f->values), "($a,$b,$$);");
  EXPECT_EQ(f->line, 3);
  FORMLINE* g = f->next;
  EXPECT_EQ(g->kind, ALIGN_RIGHT);
  EXPECT_EQ(std::string(g->literal), " ");
  FORMLINE* end = g->next;
  EXPECT_EQ(end->kind, LINE_END);
  EXPECT_EQ(end->flags, DROP_BLANK);
  // The tilde sets the flag and prints as a blank, so the space before it and the tilde give two
  // blanks.
  EXPECT_EQ(std::string(end->literal), "  \n");
  FORMLINE* chop = end->next;
  EXPECT_EQ(std::string(chop->literal), "text ");
  EXPECT_EQ(chop->flags, CONSUMING | ELLIPSIS);
  // The caret and three arrows make 4, and the three dots add 3.
  EXPECT_EQ(chop->width, 7);
  EXPECT_EQ(value_text(chop->values), "($c,$$);");
  EXPECT_EQ(next_kept(), STRING_LIT);
  EXPECT_EQ(current_line(), 8);
}

TEST_F(LexerTest, FormatValuesWithCommasAndErrors) {
  std::string text = "format =\n@### @.## @*\n$a, $b, $c\n@<<\n$a + 1\n.\n";
  lexer_from_text(text.data(), static_cast<uint32_t>(text.size()));
  next_kept();
  next_kept();
  ASSERT_EQ(next_kept(), FORMAT_BODY);
  FORMLINE* f = lex.value.form;
  // The values already have commas, so the text is kept as written, blanks included.
  EXPECT_EQ(value_text(f->values), "($a, $b, $c,$$);");
  EXPECT_EQ(f->kind, NUMERIC);
  EXPECT_EQ(f->next->kind, NUMERIC);
  EXPECT_EQ(f->next->places, 2);
  EXPECT_EQ(f->next->flags, HAS_POINT);
  EXPECT_EQ(f->next->next->kind, MULTI_LINE);
  EXPECT_NE(errors().find("Please use commas to separate fields"), std::string::npos);
  std::string missing = "format =\n@<<\n.\n";
  lexer_from_text(missing.data(), static_cast<uint32_t>(missing.size()));
  next_kept();
  next_kept();
  // A picture line without values is reported, but the body token still comes, so the parser can
  // go on.
  EXPECT_EQ(next_kept(), FORMAT_BODY);
  EXPECT_NE(errors().find("Missing values line"), std::string::npos);
}

TEST_F(LexerTest, NulInsideStringTextDoesNotEndIt) {
  // The length is given because a plain C string would stop at the NUL; the lexer must pass over
  // that byte and reach the 2.
  std::string text("1;\0 2;", 6);
  EXPECT_EQ(tokens(text), (Tokens{STRING_LIT, ';', STRING_LIT, ';'}));
}

TEST_F(LexerTest, ControlZEndsTheText) {
  // The control character yields one more semicolon, and the 2 after it is not lexed.
  EXPECT_EQ(tokens("1;\x1a 2;"), (Tokens{STRING_LIT, ';', ';'}));
}

TEST_F(LexerTest, DeepNestingOverflowsTheParserStacks) {
  std::string text(6000, '(');
  EXPECT_EQ(parse_text(text), 1);
  EXPECT_NE(errors().find("yacc stack overflow"), std::string::npos);
  // The grown stacks are kept; a moderate depth still parses.
  std::string ok = std::string(3000, '(') + "1" + std::string(3000, ')') + ";";
  // The error count is cleared by parse_text, so the check below covers this second parse alone.
  EXPECT_EQ(parse_text(ok), 0);
  EXPECT_EQ(interp.front.error_count, 0);
}

TEST_F(LexerTest, ScriptLinesUpToOneBlockAreRead) {
  // A line longer than half a block makes the line buffer grow to the whole block.
  std::string text = "$x = \"" + std::string(50000, 'a') + "\";\n$y = 1;\n";
  int fd = memfd_create("script", 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // Writing left the offset at the end of the file, so without this the lexer would read an empty
  // script.
  lseek(fd, 0, SEEK_SET);
  STREAM* stream = stream_fdopen(fd, "r");
  ASSERT_NE(stream, nullptr);
  interp.front.compiling_string = false;
  // The lexer takes the stream over and closes it when the script ends, so the test does not close
  // it.
  lexer_from_stream(stream, SCRIPT_FILE);
  interp.front.error_count = 0;
  EXPECT_EQ(parse(), 0);
  EXPECT_EQ(interp.front.error_count, 0);
  EXPECT_EQ(lex.script_file, nullptr);  // closed at its end
}

TEST_F(LexerTest, ParsesAProgram) {
  EXPECT_EQ(parse_text("if ($a) { print 1; } elsif ($b) { print 2; } else { print 3; }\n"
                       "for ($i = 0; $i < 3; $i++) { next; }\n"
                       "foreach $x (1, 2) { $s .= $x; }\nsub f { return $_[0] + 1; }\n"
                       "package P; $x = 1;\n"),
            0);
  // Checked apart from the result because a yacc parser can recover from an error and still return
  // 0.
  EXPECT_EQ(interp.front.error_count, 0);
  EXPECT_EQ(errors(), "");
}

}  // namespace
}  // namespace vesk
