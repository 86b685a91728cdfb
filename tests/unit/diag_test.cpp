// Message composition (script position, handle suffix, the 1024-byte buffer), fatal and warn.
#include "driver/diag.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "front/cmd.h"
#include "values/stab.h"
#include "values_fixture.h"

namespace vesk {
namespace {

// A symbol entry good enough for messages: its record's scalar and its name key.
struct FakeEntry {
  // The entry's text points at the record inside the same object and the key points back at the
  // entry, so an entry has to stay where it was built: a copy would still point into the first
  // object.
  StabRecord record{};
  STRVAL entry{};
  explicit FakeEntry(const std::string& name, const char* scalar_text = "") {
    std::memcpy(record.tag, "StB", 4);
    record.scalar = str_make(scalar_text, 0);
    entry.text = reinterpret_cast<char*>(&record);
    entry.length = STAB_MODEL_SIZE;
    entry.flags = TEXT_OK;
    entry.link = str_make(name.data(), static_cast<uint32_t>(name.size()));
    entry.link->kind = '*';
    // The back pointer leads from the name key to its entry, the reverse of entry.link.
    entry.link->u.owner = &entry;
  }
  // Only the two values made by str_make are released; record and entry are plain members and go
  // with the object.
  ~FakeEntry() {
    str_release(record.scalar);
    str_release(entry.link);
  }
};

// Tests set this count, and fake_line_count returns it for whatever handle it is asked about.
long lines_read;
long fake_line_count(STRVAL*) {
  return lines_read;
}

class DiagTest : public ValuesTest {
 protected:
  // The command and the file entry are linked by address, so the entry must outlive each message
  // composed after this call. A second call changes the line in place.
  void at_line(FakeEntry& file, uint16_t line) {
    cmd.line = line;
    cmd.file_sym = &file.entry;
    interp.exec.cur_cmd = &cmd;
  }
  CMD cmd{};
};

TEST_F(DiagTest, ScriptPositionAndEnding) {
  // No command is current yet, so the message gains only the full stop and newline.
  EXPECT_STREQ(compose("x"), "x.\n");
  EXPECT_STREQ(compose("%s", "x"), "x.\n");
  FakeEntry file("_<t", "t");
  at_line(file, 3);
  EXPECT_STREQ(compose("%s", "x"), "x at t line 3.\n");
  // A text that already ends in a newline is taken as complete and gets no position.
  EXPECT_STREQ(compose("x\n"), "x\n");
  EXPECT_STREQ(compose("%d apples", 4), "4 apples at t line 3.\n");
  EXPECT_STREQ(compose("%s", ""), " at t line 3.\n");
  at_line(file, 0);
  EXPECT_STREQ(compose("x"), "x.\n") << "line 0 gives no position";
}

TEST_F(DiagTest, HandleSuffix) {
  FakeEntry file("_<t", "t");
  FakeEntry fh("FH");
  FakeEntry argv("ARGV");
  at_line(file, 2);
  handle_line_count = fake_line_count;
  lines_read = 5;
  interp.io.last_read = &fh.entry;
  EXPECT_STREQ(compose("x"), "x at t line 2, <FH> line 5.\n");
  // The same entry is now both the ARGV handle and the last one read, which turns its name into an
  // empty <>.
  interp.io.argv_stab = &argv.entry;
  interp.io.last_read = &argv.entry;
  EXPECT_STREQ(compose("x"), "x at t line 2, <> line 5.\n");
  // A count of 0 drops the whole handle part, while the script position stays.
  lines_read = 0;
  EXPECT_STREQ(compose("x"), "x at t line 2.\n");
  interp.io.argv_stab = nullptr;
}

TEST_F(DiagTest, LongMessagesNeverOverflowTheBuffer) {
  // The file name, the handle name and the word are each longer than the 1024-byte buffer, so any
  // one of them alone would overrun it.
  std::string long_name(3000, 'n');
  FakeEntry file("_<long", long_name.c_str());
  FakeEntry fh(std::string(2000, 'h'));
  at_line(file, 7);
  handle_line_count = fake_line_count;
  lines_read = 1;
  interp.io.last_read = &fh.entry;
  std::string word(5000, 'w');
  const char* cut = compose("%s!", word.c_str());
  EXPECT_EQ(cut, message_buffer);
  EXPECT_LT(std::strlen(cut), static_cast<size_t>(MESSAGE_SIZE));
  // The cut text still closes with the full stop and newline.
  EXPECT_EQ(std::string(cut).substr(std::strlen(cut) - 2), ".\n");

  // The "%s" form keeps any length, the position included.
  const char* whole = compose("%s", word.c_str());
  // The expected text is 10024 bytes long, nearly ten times the buffer, so this result cannot have
  // been held in it.
  std::string expected =
      word + " at " + long_name + " line 7, <" + std::string(2000, 'h') + "> line 1.\n";
  EXPECT_EQ(whole, expected);
}

TEST_F(DiagTest, FatalInsideEvalSetsTheErrorVariable) {
  FakeEntry error("@");
  FakeEntry file("_<t", "t");
  at_line(file, 4);
  interp.sym.eval_error = &error.entry;
  // A count above zero means an eval is running, and fatal then throws instead of ending the
  // process.
  interp.settings.eval_count = 1;
  testing::internal::CaptureStderr();
  EXPECT_THROW(fatal("bad %s", "thing"), FatalError);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing is printed";
  EXPECT_EQ(text_of(error.record.scalar), "bad thing at t line 4.\n");
  // Without an error variable there is nowhere to store the text, yet the throw must still happen.
  interp.sym.eval_error = nullptr;
  EXPECT_THROW(fatal("no $@ yet"), FatalError);
}

// It writes to stderr because that is the stream the exit test matches, which lets the test check
// the order of message and cleanup.
void note_cleanup() {
  std::fputs("cleanup ran\n", stderr);
}

TEST_F(DiagTest, FatalOutsideEvalExitsWithTheStatusRule) {
  // The low byte of the first argument wins if it is not zero, then bits 8 to 15 of the second,
  // then 255. So 3 << 8 gives 3, while 0x10000 has zero in those bits and gives 255.
  EXPECT_EQ(fatal_exit_status(0, 0), 255);
  EXPECT_EQ(fatal_exit_status(2, 3 << 8), 2);
  EXPECT_EQ(fatal_exit_status(0, 3 << 8), 3);
  EXPECT_EQ(fatal_exit_status(0x100, 0), 255) << "only the low byte counts";
  EXPECT_EQ(fatal_exit_status(0, 0x10000), 255);
  // The statement runs in a child process. It sets errno itself because a value left by earlier
  // calls would otherwise decide the exit status.
  EXPECT_EXIT((errno = 0, fatal("x")), testing::ExitedWithCode(255), "^x.\n$");
  EXPECT_EXIT((errno = ENOENT, fatal("gone")), testing::ExitedWithCode(ENOENT), "gone");
  interp.values.child_status = 7 << 8;
  EXPECT_EXIT((errno = 0, fatal("child")), testing::ExitedWithCode(7), "child");
  interp.values.child_status = 0;
  EXPECT_EXIT((errno = 0, add_exit_cleanup(note_cleanup), fatal("x")), testing::ExitedWithCode(255),
              "^x.\ncleanup ran\n$");
}

TEST_F(DiagTest, WarnWritesTheComposedMessage) {
  FakeEntry file("_<t", "t");
  at_line(file, 9);
  testing::internal::CaptureStderr();
  warn("careful");
  // The newline at the end suppresses the position, as it does in compose.
  warn("exact\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "careful at t line 9.\nexact\n");
}

}  // namespace
}  // namespace vesk
