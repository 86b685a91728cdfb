// Report records filled from format lists: the command line kept over a failed values line,
// "..." in a field narrower than three, the record limit, and records filled while another
// is being filled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_fixture.h"
#include "builtins/format.h"
#include "driver/diag.h"
#include "exec/evaluate.h"
#include "exec/savestack.h"
#include "front/formline.h"
#include "front/lexer.h"
#include "front/quote.h"
#include "values/array.h"

namespace vesk {
namespace {

using namespace build_helpers;

class ReportTest : public BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    save_stack_init();
    interp.exec.stack = array_new(nullptr);
    interp.exec.stack->flags = 0;
    interp.exec.loop_top = -1;
    interp.values.break_chars = mem_save_text(" \n-");
    interp.formats = FormatState{};
  }

  // The records of a format body (picture and values lines, ended by "."), read as if the
  // format's first line were line 1: its first values line is line 3.
  FORMLINE* body(const std::string& text) {
    at_line(1);
    lexer_from_text(text.data(), static_cast<uint32_t>(text.size()));
    FORMLINE* list = compile_format_body();
    bodies_.push_back(list);
    return list;
  }

  // The test owns the bodies it compiled.
  void TearDown() override {
    for (FORMLINE* list : bodies_) free_format_lines(list);
  }
  std::vector<FORMLINE*> bodies_;

  static std::string filled(FORMLINE* list) {
    OutputRecord* rec = &interp.formats.body;
    EXPECT_TRUE(format_record(rec, list, -1));
    return std::string(rec->buffer, rec->length);
  }

  // A fatal error as inside an eval: its message, "" when none came.
  template <class F>
  static std::string fatal_text(F body) {
    interp.settings.eval_count = 1;
    std::string message;
    try {
      body();
    } catch (FatalError&) {
      message = value_text(stab_scalar(interp.sym.eval_error));
    }
    interp.settings.eval_count = 0;
    return message;
  }
};

TEST_F(ReportTest, FieldsAndLinesCountedInTheRecord) {
  FORMLINE* list = body("@<<< @>>>\n$a, $b\n~ @<<\n$c\n.\n");
  str_set_text(stab_scalar(sym("a")), "left");
  str_set_text(stab_scalar(sym("b")), "r");
  EXPECT_EQ(filled(list), "left    r\n");
  EXPECT_EQ(interp.formats.body.line_count, 1);
  str_set_text(stab_scalar(sym("c")), "c");
  EXPECT_EQ(filled(list), "left    r\n  c\n");
  EXPECT_EQ(interp.formats.body.line_count, 2);
}

TEST_F(ReportTest, AFailedValuesLineLeavesTheCommandLineAsItWas) {
  FORMLINE* list = body("@<< @<<\n$a, $b, $c\n.\n");
  at_line(40);
  std::string message = fatal_text([&] { filled(list); });
  EXPECT_EQ(message, "Too many field values at t.vk line 3.\n");
  EXPECT_EQ(interp.exec.cur_cmd->line, 40);
  // The line that failed is not compiled again: its fields stay empty.
  EXPECT_EQ(filled(list), "\n");
  FORMLINE* bad = body("@<<\n$a, )\n.\n");
  at_line(41);
  message = fatal_text([&] { filled(bad); });
  EXPECT_EQ(message, "Invalid component in string or format at t.vk line 3.\n");
  EXPECT_EQ(interp.exec.cur_cmd->line, 41);
}

TEST_F(ReportTest, AnEllipsisInANarrowFieldStaysWithinIt) {
  // The picture syntax always gives "..." room; a record built by hand can be narrower.
  FORMLINE* list = body("^<\n$t\n.\n");
  list->flags |= ELLIPSIS;
  str_set_text(stab_scalar(sym("t")), "abcdef");
  EXPECT_EQ(filled(list), "..\n");
  EXPECT_EQ(value_text(stab_scalar(sym("t"))), "cdef");
  list->width = 1;
  EXPECT_EQ(filled(list), ".\n");
  EXPECT_EQ(value_text(stab_scalar(sym("t"))), "def");
}

TEST_F(ReportTest, ARecordPastTheLimitIsAFatalError) {
  FORMLINE* list = body("@*\n$m\n@*\n$m\n.\n");
  std::string big(40000, 'x');
  str_set_bytes(stab_scalar(sym("m")), big.data(), static_cast<uint32_t>(big.size()));
  at_line(7);
  std::string message = fatal_text([&] { filled(list); });
  EXPECT_EQ(message, "Format record too long at t.vk line 7.\n");
  big.resize(30000);
  str_set_bytes(stab_scalar(sym("m")), big.data(), static_cast<uint32_t>(big.size()));
  EXPECT_EQ(filled(list).size(), 60002u);
}

TEST_F(ReportTest, WideNumbersAreCutToTheField) {
  FORMLINE* list = body("@##.##|@#|\n$x, $x\n.\n");
  str_set_num(stab_scalar(sym("x")), 1e300);
  EXPECT_EQ(filled(list), "100000|10|\n");
  str_set_num(stab_scalar(sym("x")), -1e300);
  EXPECT_EQ(filled(list), "-10000|-1|\n");
}

TEST_F(ReportTest, AWholeArrayMarkerIsNeverConsumed) {
  // Found by fuzzing: a ^ field whose expression leaves the marker of a whole array on the
  // stack; taking text from the marker broke its buffer on the next use.
  static const char text[] =
      "b,$^@<\377\377^\377<\n$a\r\r,@|=e\237\256\256\256,@\001\0\0\025|=e\237\256\256\256\256"
      "\256\201";
  FORMLINE* list = body(std::string(text, sizeof text - 1));
  for (int pass = 0; pass < 2; pass++) {
    fatal_text([&] { format_record(&interp.formats.body, list, -1); });
  }
  SUCCEED();
}

}  // namespace
}  // namespace vesk
