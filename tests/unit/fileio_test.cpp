// File handles below the evaluator: opening by mode, reading with every separator setting,
// closing, positions, in-place editing over @ARGV, backup names and the file tests' helpers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/diag.h"
#include "driver/state.h"
#include "front/arg.h"
#include "io/dirio.h"
#include "io/fileio.h"
#include "io/stream.h"
#include "temp_name.h"
#include "values/array.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {
namespace {

// A scratch folder made for each test and removed afterwards.
class FileioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the end of the template in place, so it needs the writable buffer, and
    // templ holds the real folder name afterwards.
    std::string templ = test_files::temp_template("vesk_fileio_");
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    // Messages name no script position here (other tests may leave a command behind).
    saved_cmd_ = interp.exec.cur_cmd;
    interp.exec.cur_cmd = nullptr;
    // The four separator fields describe one setting and are saved and put back together. The
    // interpreter state is global, so a separator left behind would change how later tests read.
    saved_rs_ = interp.values.rs;
    saved_len_ = interp.values.rs_len;
    saved_last_ = interp.values.rs_last;
    saved_byte_ = interp.values.rs_byte;
  }
  void TearDown() override {
    interp.values.rs = saved_rs_;
    interp.values.rs_len = saved_len_;
    interp.values.rs_last = saved_last_;
    interp.values.rs_byte = saved_byte_;
    interp.settings.inplace = nullptr;
    interp.exec.cur_cmd = saved_cmd_;
    // The quotes keep the folder name one shell word.
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // The temporary stream closes at the end of the statement, so the whole text is in the file
  // before a handle opens it.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool open(STAB* h, const std::string& mode) {
    return do_open(h, mode.data(), static_cast<uint32_t>(mode.size()));
  }
  std::string dir_;
  CMD* saved_cmd_;
  char* saved_rs_;
  uint32_t saved_len_;
  int saved_last_;
  int saved_byte_;
};

// Handles live in the global symbol table and outlast a test, so most tests use a name of their
// own.
STAB* handle(const char* name) {
  return stab_lookup(name, 1);
}

std::string text_of(STRVAL* v) {
  return std::string(str_text(v), v->length);
}

// One value is reused for every read, so each record is copied out before the next read replaces
// it. The loop ends when read_handle_line reports failure at the end of the file.
std::vector<std::string> all_records(STAB* h) {
  std::vector<std::string> out;
  STRVAL* v = str_new(0);
  while (read_handle_line(h, v)) out.push_back(text_of(v));
  str_release(v);
  return out;
}

// rs_byte is the quick form for a separator of exactly one byte: "b" gives 98. A last of 511 lies
// above every byte value, so it gives -1 even with length 1 and no byte of the file can match. The
// text is kept by pointer, not copied, so callers pass literals.
void set_separator(const char* text, uint32_t len, int last) {
  interp.values.rs = const_cast<char*>(text);
  interp.values.rs_len = len;
  interp.values.rs_last = last;
  interp.values.rs_byte = len == 1 && last <= 255 ? last : -1;
}

TEST_F(FileioTest, ReadingWithEachSeparator) {
  write("in", "a\nb\n\nc\n\n\nd");
  struct Case {
    const char* name;
    const char* rs;
    uint32_t len;
    int last;
    std::vector<std::string> records;
  };
  // In the paragraph case a record ends at the second newline and further newlines are not
  // swallowed: after "c\n\n" the third newline opens the last record, "\nd". With 511 as the last
  // byte nothing matches and the file comes back as one record.
  const Case cases[] = {
      {"newline", "\n", 1, '\n', {"a\n", "b\n", "\n", "c\n", "\n", "\n", "d"}},
      {"paragraph", "\n\n", 2, '\n', {"a\nb\n\n", "c\n\n", "\nd"}},
      {"one byte", "b", 1, 'b', {"a\nb", "\n\nc\n\n\nd"}},
      {"several bytes", "\nc", 2, 'c', {"a\nb\n\nc", "\n\n\nd"}},
      {"undefined", "\n", 1, 511, {"a\nb\n\nc\n\n\nd"}},
      {"-0777", "", 0, 511, {"a\nb\n\nc\n\n\nd"}},
  };
  STAB* h = handle("SEPARATORS");
  for (const auto& c : cases) {
    set_separator(c.rs, c.len, c.last);
    ASSERT_TRUE(open(h, "<" + path("in"))) << c.name;
    EXPECT_EQ(all_records(h), c.records) << c.name;
    // The line number counts records, not newlines: the same file ends at 7 with the newline
    // separator, 3 with paragraphs and 1 when undefined. Closing sets it back to 0, so each case
    // starts afresh on the same handle.
    EXPECT_EQ(stab_rec(h)->io->line_number, static_cast<int32_t>(c.records.size())) << c.name;
    EXPECT_TRUE(do_close(h, true));
    EXPECT_EQ(stab_rec(h)->io->line_number, 0);
  }
}

TEST_F(FileioTest, ModesWriteAppendReadAndReadWrite) {
  STAB* h = handle("MODES");
  ASSERT_TRUE(open(h, ">" + path("f")));
  STRVAL* v = str_make("one\n", 0);
  EXPECT_TRUE(print_value(v, stab_rec(h)->io->output));
  EXPECT_TRUE(do_close(h, true));
  // Blanks after the mode and behind the name are not part of the file name; otherwise the text
  // would land in another file and the read below would find only "one\n".
  ASSERT_TRUE(open(h, ">> " + path("f") + "  "));
  str_set_text(v, "two\n");
  EXPECT_TRUE(print_value(v, stab_rec(h)->io->output));
  EXPECT_TRUE(do_close(h, true));
  EXPECT_EQ(read("f"), "one\ntwo\n");
  ASSERT_TRUE(open(h, path("f")));
  // A bare name opens for reading only, which shows as a missing output stream.
  EXPECT_EQ(stab_rec(h)->io->output, nullptr);
  EXPECT_EQ(all_records(h), (std::vector<std::string>{"one\n", "two\n"}));
  // The handle is still open from the read above, so this also covers opening over an open handle.
  ASSERT_TRUE(open(h, "+<" + path("f")));
  ASSERT_NE(stab_rec(h)->io->output, nullptr);
  // Offset 4 is the start of "two\n". Writing three bytes there covers 4 to 6 and leaves the
  // position at 7, so the old newline at offset 7 survives.
  EXPECT_TRUE(do_seek(h, 4, SEEK_SET));
  str_set_text(v, "TWO");
  EXPECT_TRUE(print_value(v, stab_rec(h)->io->output));
  EXPECT_EQ(do_tell(h), 7);
  EXPECT_TRUE(do_close(h, true));
  EXPECT_EQ(read("f"), "one\nTWO\n");
  EXPECT_FALSE(open(h, "<" + path("missing")));
  // errno must still hold the cause from the failed open when the call returns.
  EXPECT_EQ(errno, ENOENT);
  str_release(v);
}

TEST_F(FileioTest, DuplicateOfAHandleSharesTheFile) {
  STAB* a = handle("DUPA");
  STAB* b = handle("DUPB");
  ASSERT_TRUE(open(a, ">" + path("dup")));
  STRVAL* v = str_make("first\n", 0);
  print_value(v, stab_rec(a)->io->output);
  // "first" was printed before the duplicate is made and must come before "second" in the file, so
  // text waiting in the first handle's buffer may not be overtaken by the second's.
  ASSERT_TRUE(open(b, ">&DUPA"));
  str_set_text(v, "second\n");
  print_value(v, stab_rec(b)->io->output);
  // Closing the duplicate must leave the first handle open, or the close on the next line would
  // fail.
  EXPECT_TRUE(do_close(b, true));
  EXPECT_TRUE(do_close(a, true));
  EXPECT_EQ(read("dup"), "first\nsecond\n");
  EXPECT_FALSE(open(b, ">&NOSUCHHANDLE"));
  EXPECT_EQ(errno, EINVAL);
  str_release(v);
}

TEST_F(FileioTest, ClosedHandlesReportFailure) {
  STAB* h = handle("NEVER");
  // A handle that was not opened answers every query without a stream: close fails, the position
  // is -1 and it counts as being at its end.
  EXPECT_FALSE(do_close(h, true));
  STRVAL* x = str_make("x", 0);
  EXPECT_FALSE(print_value(x, nullptr));
  str_release(x);
  EXPECT_EQ(do_tell(h), -1);
  EXPECT_TRUE(do_eof(h));
  // A write the device refuses is a failure, not a success.
  STAB* full = handle("FULL");
  // Each write to this Linux device fails for lack of space; systems without it skip the part.
  if (access("/dev/full", W_OK) == 0) {
    ASSERT_TRUE(open(full, ">/dev/full"));
    STRVAL* v = str_make("data", 0);
    bool printed = print_value(v, stab_rec(full)->io->output);
    bool closed = do_close(full, true);
    // Output is buffered, so the failure may show up in the print or only when the close flushes.
    // Either one may report it, but both may not succeed.
    EXPECT_FALSE(printed && closed);
    str_release(v);
  }
}

TEST_F(FileioTest, PipesFailWithAMessage) {
  STAB* h = handle("PIPE");
  // Inside an eval the fatal message comes back as FatalError instead of ending the process.
  int saved = interp.settings.eval_count;
  interp.settings.eval_count = 1;
  EXPECT_THROW(open(h, "echo hi|"), FatalError);
  // The text is read from the shared message buffer, where fatal composed it before throwing.
  EXPECT_NE(std::string(message_buffer).find("not yet available"), std::string::npos);
  EXPECT_THROW(open(h, "|cat"), FatalError);
  // The expectations above do not leave the test when they fail, so the count is put back in any
  // case.
  interp.settings.eval_count = saved;
}

TEST_F(FileioTest, EndOfFileAndPosition) {
  write("e", "xy");
  STAB* h = handle("EOFH");
  ASSERT_TRUE(open(h, path("e")));
  // The end-of-file test has to look ahead in the file, but must not move the position, which is
  // still 0 on the next line.
  EXPECT_FALSE(do_eof(h));
  EXPECT_EQ(do_tell(h), 0);
  STRVAL* v = str_new(0);
  // The file has no newline at its end, and the last piece still counts as a record.
  EXPECT_TRUE(read_handle_line(h, v));
  EXPECT_EQ(text_of(v), "xy");
  EXPECT_TRUE(do_eof(h));
  EXPECT_EQ(do_tell(h), 2);
  // A seek clears the end-of-file state: from offset 1 there is still "y" to read.
  EXPECT_TRUE(do_seek(h, 1, SEEK_SET));
  EXPECT_FALSE(do_eof(h));
  do_close(h, true);
  str_release(v);
}

// Sets @ARGV of the ARGV handle to the names (in the scratch folder).
STAB* argv_with(const std::vector<std::string>& names) {
  // The order matters: the old names are cleared and the handle closed before the flags are set,
  // so that the close cannot disturb the new state. The next read then takes the first name from
  // the array.
  STAB* argv = handle("ARGV");
  interp.io.argv_stab = argv;
  ARRAY* a = stab_array(argv);
  array_clear(a);
  for (const auto& n : names) array_push(a, str_make(n.c_str(), 0));
  // A loop an earlier test left half-way keeps its file and its line count: start afresh.
  do_close(argv, true);
  FILEIO* io = handle_fileio(argv);
  // Plain assignment drops any flag an earlier loop left. NEW_PASS marks that the list has not
  // been started.
  io->handle_flags = ITERATES_ARGV | NEW_PASS;
  io->line_number = 0;
  return argv;
}

TEST_F(FileioTest, ArgvLoopCountsLinesOverFiles) {
  write("one", "a\nb\n");
  write("two", "c\n");
  // The missing file stands in the middle to show that a failed open prints a warning and moves on
  // instead of ending the loop.
  STAB* argv = argv_with({path("one"), path("missing"), path("two")});
  testing::internal::CaptureStderr();
  std::vector<std::string> seen;
  std::vector<int> numbers;
  STRVAL* v = str_new(0);
  while (read_handle_line(argv, v)) {
    // The handle's scalar holds the path of the file being read. Cutting off the folder and its
    // slash leaves the bare name, so the first entry is "a\n" followed by "one".
    seen.push_back(text_of(v) + text_of(stab_scalar(argv)).substr(dir_.size() + 1));
    numbers.push_back(stab_rec(argv)->io->line_number);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(seen, (std::vector<std::string>{"a\none", "b\none", "c\ntwo"}));
  // The count runs on from file to file, unlike a plain close, which resets it.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(err, "Can't open " + path("missing") + ": No such file or directory\n");
  // After the last file the flag is set again, ready for another pass.
  EXPECT_TRUE(stab_rec(argv)->io->handle_flags & NEW_PASS);
  str_release(v);
}

TEST_F(FileioTest, EofOfArgvContinuesAcrossFiles) {
  write("one", "a\n");
  write("two", "b\n");
  STAB* argv = argv_with({path("one"), path("two")});
  STRVAL* v = str_new(0);
  ASSERT_TRUE(read_handle_line(argv, v));
  EXPECT_TRUE(do_eof(argv));      // this file is done
  EXPECT_FALSE(do_eof(nullptr));  // but another follows
  // The check for a following file must not use up any of it: the first record of "two" is still
  // there to read.
  ASSERT_TRUE(read_handle_line(argv, v));
  EXPECT_EQ(text_of(v), "b\n");
  EXPECT_TRUE(do_eof(nullptr));
  str_release(v);
}

TEST_F(FileioTest, InplaceEditingKeepsABackup) {
  write("prog.c", "x = 1;\n");
  write("prog.h", "y = 2;\n");
  // A mode that a newly made file would hardly get by default, so the check below shows it was
  // carried over.
  chmod(path("prog.c").c_str(), 0640);
  // The setting takes a writable char pointer and keeps it, so the text is static; TearDown clears
  // the setting.
  static char ext[] = ".bak";
  interp.settings.inplace = ext;
  // The default output is turned to the edited file during the loop and goes back to this handle
  // at the end.
  interp.io.stdout_stab = handle("STDOUT");
  // The third name is the scratch folder itself, which cannot be edited and has to be refused with
  // its own message.
  STAB* argv = argv_with({path("prog.c"), path("prog.h"), dir_});
  testing::internal::CaptureStderr();
  STRVAL* v = str_new(0);
  while (read_handle_line(argv, v)) {
    str_append_text(v, "// edited\n");
    // The edited text is printed through the default output, looked up again for each record
    // because it changes with the file.
    FILEIO* out = stab_rec(interp.io.def_out)->io;
    EXPECT_TRUE(print_value(v, out->output));
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(read("prog.c"), "x = 1;\n// edited\n");
  EXPECT_EQ(read("prog.bak"), "x = 1;\n");
  // prog.h would overwrite prog.c's backup: it is left alone with a warning.
  EXPECT_EQ(read("prog.h"), "y = 2;\n");
  EXPECT_NE(err.find("Can't do inplace edit on " + path("prog.h")), std::string::npos);
  EXPECT_NE(err.find("is not a regular file"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(path("prog.c").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(interp.io.def_out, interp.io.stdout_stab);
  str_release(v);
}

TEST(BackupNames, Table) {
  struct Case {
    const char* name;
    const char* ext;
    const char* backup;
  };
  // An extension with a dot replaces the old one; if the name would not change, .$$$ is used, then
  // .~~~. Other text is fitted into eight and three characters: foo.c has room after its
  // extension, abc.txt only in its stem, and abcdefgh.txt in neither, so its last letter is
  // replaced. A dot in a folder name is no extension.
  const Case cases[] = {
      {"prog.c", ".bak", "prog.bak"},
      {"prog.c", ".c", "prog.$$$"},
      {"data.$$$", ".$$$", "data.~~~"},
      {"readme", "~", "readme.~"},
      {"foo.c", "~", "foo.c~"},
      {"abc.txt", "~", "abc~.txt"},
      {"abcdefgh.txt", "~", "abcdefgh.tx~"},
      {"abcdefgh.tx~", "~", "abcdefg~.tx~"},
      {"abcdefg~.tx~", "~", "abcdefg~.$$$"},
      {"dir.d/file", ".old", "dir.d/file.old"},
      {"a.tar.gz", "xy", "a.$$$"},
  };
  for (const auto& c : cases) {
    STRVAL* v = str_make(c.name, 0);
    inplace_backup_name(v, c.ext);
    EXPECT_EQ(text_of(v), c.backup) << c.name << " " << c.ext;
    str_release(v);
  }
}

TEST(LooksNumeric, Table) {
  // Blanks around the number are allowed, and at least one digit is needed, so "." and "+" fail.
  // Trailing text spoils a number, except that "1e" passes with its exponent unfinished.
  const std::pair<const char*, bool> cases[] = {
      {"12", true},  {" -3.5 ", true}, {"1e5", true}, {".5", true}, {"5.", true}, {"", false},
      {"  ", false}, {"abc", false},   {"1x", false}, {".", false}, {"+", false}, {"1e", true},
  };
  for (const auto& c : cases) {
    STRVAL* v = str_make(c.first, 0);
    EXPECT_EQ(looks_numeric(v), c.second) << '"' << c.first << '"';
    str_release(v);
  }
  // A value made from a number passes without having been given any text.
  STRVAL* three = str_make_num(3);
  EXPECT_TRUE(looks_numeric(three));
  str_release(three);
}

// A one-operand file-test node over a name value.
struct TestNode {
  // Slot 0 is the head with the operand count and slot 1 the operand; everything else starts as
  // zero.
  ARG node[2] = {};
  TestNode() {
    node[0].len = 1;
    node[1].type = A_EXPR;
  }
};

TEST_F(FileioTest, TextAndBinaryTests) {
  write("text", "plain words\n");
  write("bin", std::string("a\0b", 3));
  write("empty", "");
  // No NUL here: 20 of the 23 bytes are above the ASCII range, and that share alone makes the file
  // binary.
  write("odd", std::string(20, '\x90') + "abc");
  TestNode t;
  struct Case {
    std::string name;
    STRVAL* text;
    STRVAL* binary;
  };
  // An empty file passes both tests. The empty name gives the path of the scratch folder, which is
  // binary and not text, and a missing file gives the undefined value for both.
  const Case cases[] = {
      {"text", &str_yes, &str_no}, {"bin", &str_no, &str_yes}, {"empty", &str_yes, &str_yes},
      {"odd", &str_no, &str_yes},  {"", &str_no, &str_yes},    {"missing", &str_undef, &str_undef},
  };
  for (const auto& c : cases) {
    STRVAL* name = str_make(path(c.name).c_str(), 0);
    // The pointers are compared, not the texts: the function has to return the shared constants
    // themselves. Its last argument picks the text test (true) or the binary test (false).
    EXPECT_EQ(text_or_binary(t.node, name, true), c.text) << c.name;
    EXPECT_EQ(text_or_binary(t.node, name, false), c.binary) << c.name;
    str_release(name);
  }
  STRVAL* name = str_make(path("text").c_str(), 0);
  EXPECT_EQ(stat_for_test(t.node, name), 0);
  // The size comes from the buffer that stat_for_test has just filled, so the order of these calls
  // matters. "plain words\n" has 12 bytes.
  EXPECT_EQ(stat_buffer()->size, 12);
  EXPECT_TRUE(permission_test(0x100, true, stat_buffer()));
  str_release(name);
}

TEST_F(FileioTest, DirectoryListingIsASnapshotOfStoredNames) {
  write("Mixed.TXT", "");
  write("lower", "");
  DIRIO* d = dir_open(dir_.c_str());
  ASSERT_NE(d, nullptr);
  // This file is made after the folder was opened and must not appear in the listing.
  write("later", "");
  std::vector<std::string> names;
  std::vector<long> positions;
  uint32_t len;
  // One position is taken before the first read and one after each name, so positions[i] is where
  // the i-th name read starts, and the last one is the end.
  positions.push_back(dir_tell(d));
  while (const char* n = dir_read(d, &len)) {
    names.push_back(std::string(n, len));
    positions.push_back(dir_tell(d));
  }
  // The system returns names in no fixed order, so they are sorted for the comparison. The
  // positions stay in the order of reading and no longer match the sorted names.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Mixed.TXT", "lower"}));
  ASSERT_TRUE(dir_seek(d, positions[2]));
  const char* again = dir_read(d, &len);
  ASSERT_NE(again, nullptr);
  // Reading the third name again must end exactly where the fourth begins.
  EXPECT_EQ(dir_tell(d), positions[3]);
  EXPECT_FALSE(dir_seek(d, positions[1] + 1));  // not the start of a name
  EXPECT_FALSE(dir_seek(d, -1));
  dir_rewind(d);
  EXPECT_EQ(dir_tell(d), 0);
  dir_close(d);
  EXPECT_EQ(dir_open(path("missing").c_str()), nullptr);
  // A plain file is no folder, so opening it fails just as a missing path does.
  EXPECT_EQ(dir_open(path("lower").c_str()), nullptr);
}

}  // namespace
}  // namespace vesk
