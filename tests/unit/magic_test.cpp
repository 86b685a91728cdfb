// Special variables, the other magic kinds, and signals.
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "driver/memory.h"
#include "driver/search.h"
#include "front/cmd.h"
#include "front/spat.h"
#include "host/host.h"
#include "io/fileio.h"
#include "regex/regexp.h"
#include "symbols_fixture.h"

namespace vesk {
namespace {

// The special variable $name with its magic (as make_special gives it after parsing).
STRVAL* special(const char* name) {
  // The symbol is made first and its scalar fetched last, so the pointer handed back is the one
  // the symbol holds once make_special has run.
  STAB* s = stab_lookup(name, 1);
  make_special(name);
  return stab_scalar(s);
}

// str_assign changes the value alone; str_set_magic then runs the setter that carries it into the
// interpreter's fields. The tests inspect those fields, so the second call cannot be left out. A
// null value makes the variable undefined.
void assign(STRVAL* var, STRVAL* value) {
  str_assign(var, value);
  str_set_magic(var);
}
// Assigns a value made for the purpose and releases it afterwards, a fatal error included.
void assign_made(STRVAL* var, STRVAL* value) {
  // A destructor does the release because setters can throw out of assign, as the user and group
  // id tests provoke; a plain call after assign would then be skipped.
  struct Release {
    STRVAL* v;
    ~Release() { str_release(v); }
  } release{value};
  assign(var, value);
}
// The length 0 makes str_make measure the text up to its terminator, so a value with a zero byte
// inside has to go through assign_made with its own length.
void assign_text(STRVAL* var, const char* text) {
  assign_made(var, str_make(text, 0));
}
void assign_num(STRVAL* var, double x) {
  assign_made(var, str_make_num(x));
}
// special_get works on the magic record at var->link, so var must already have one. It gives the
// value as the interpreter state stands now, which can differ from what was last assigned.
STRVAL* read(STRVAL* var) {
  return special_get(var->link);
}

class MagicTest : public SymbolsTest {};

TEST_F(MagicTest, InputSeparatorKeepsAPrivateCopy) {
  STRVAL* rs = special("/");
  assign_text(rs, "ab");
  EXPECT_EQ(std::string(interp.values.rs, interp.values.rs_len), "ab");
  EXPECT_EQ(interp.values.rs_last, 'b');
  // The value's own buffer may be taken over and changed without the setter running.
  rs->flags |= TEMP;
  // If interp.values.rs pointed into the buffer that thief takes from rs, the X written through
  // thief would turn "ab" into "Xb".
  STRVAL* thief = str_new(0);
  str_assign(thief, rs);
  thief->text[0] = 'X';
  EXPECT_EQ(std::string(interp.values.rs, interp.values.rs_len), "ab");
  str_release(thief);
  // An empty separator is stored as two newlines, so its length becomes 2.
  assign_text(rs, "");
  EXPECT_EQ(std::string(interp.values.rs, interp.values.rs_len), "\n\n");
  EXPECT_EQ(interp.values.rs_last, '\n');
  // 511 lies outside 0 to 255, so no input byte can equal the last byte of an undefined separator.
  // The length is still 1.
  assign(rs, nullptr);
  EXPECT_EQ(interp.values.rs_last, 511);
  EXPECT_EQ(interp.values.rs_len, 1u);
  // A numeric 0 is a defined value and becomes the one-character text "0"; it must not be taken
  // for undefined.
  assign_num(rs, 0);
  EXPECT_EQ(std::string(interp.values.rs, interp.values.rs_len), "0");
}

// The line reader's quick test: the separator's byte only while the separator is one byte.
TEST_F(MagicTest, InputSeparatorKeepsItsOneByteForm) {
  STRVAL* rs = special("/");
  struct Case {
    const char* text;  // null: undefined
    // -1 means that there is no one-byte form. Byte 0xff therefore has to arrive as 255: read
    // through a signed char it would become -1 and be mistaken for that mark.
    int byte;
  } cases[] = {{"\n", '\n'}, {"ab", -1}, {"", -1}, {nullptr, -1}, {"\xff", 255}, {"x", 'x'}};
  // One variable goes through the cases in order, so a byte left over from the case before would
  // show: "ab" after the newline must give -1, not 10.
  for (const Case& c : cases) {
    if (c.text)
      assign_text(rs, c.text);
    else
      assign(rs, nullptr);
    EXPECT_EQ(interp.values.rs_byte, c.byte) << (c.text ? c.text : "undef");
  }
  assign_text(rs, "\n");
}

TEST_F(MagicTest, BreakCharactersKeepAPrivateCopy) {
  STRVAL* breaks = special(":");
  assign_text(breaks, " -");
  // Written straight into the value with no setter call, so a change seen in break_chars would
  // mean that the two share a buffer.
  breaks->text[0] = 'X';
  EXPECT_STREQ(interp.values.break_chars, " -");
}

TEST_F(MagicTest, OutputSeparatorsKeepTheirLengths) {
  STRVAL* ofs = special(",");
  STRVAL* ors = special("\\");
  EXPECT_EQ(text_of(read(ofs)), "");
  // The explicit length 3 keeps the zero byte inside the value. ofs_len has to carry it on, since
  // strlen on the stored separator would stop at 1.
  assign_made(ofs, str_make("a\0b", 3));
  assign_text(ors, "\r\n");
  EXPECT_EQ(std::string(interp.values.ofs, interp.values.ofs_len), std::string("a\0b", 3));
  EXPECT_EQ(special_length(ofs->link), 3u);
  EXPECT_EQ(special_length(ors->link), 2u);
  EXPECT_EQ(text_of(read(ors)), "\r\n");
  // Undefined clears the pointer, and the length must follow: 0, not the 2 left from the carriage
  // return and newline.
  assign(ors, nullptr);
  EXPECT_EQ(interp.values.ors, nullptr);
  EXPECT_EQ(special_length(ors->link), 0u);
}

TEST_F(MagicTest, NumericSettings) {
  STRVAL* base = special("[");
  assign_num(base, 1);
  EXPECT_EQ(interp.values.array_base, 1);
  EXPECT_EQ(str_num(read(base)), 1);
  STRVAL* multi = special("*");
  // The setting goes through an integer: 0.5 truncates to 0 and is off, while "2 lines" has the
  // numeric value 2 and is on.
  assign_num(multi, 0.5);
  EXPECT_FALSE(interp.values.multiline);
  assign_text(multi, "2 lines");
  EXPECT_TRUE(interp.values.multiline);
  STRVAL* status = special("?");
  // The low 16 bits are kept, so -1 reads back as 65535.
  assign_num(status, -1);
  EXPECT_EQ(str_num(read(status)), 65535);
  STRVAL* warnings = special("\027");
  assign_num(warnings, 1);
  EXPECT_TRUE(interp.settings.warnings);
  assign_num(warnings, 0);
  EXPECT_EQ(str_num(read(warnings)), 0);
  STRVAL* start = special("\024");
  assign_num(start, 1234);
  EXPECT_EQ(str_num(read(start)), 1234);
  STRVAL* fd = special("\006");
  assign_num(fd, 5);
  EXPECT_EQ(fileio_state.max_system_fd, 5);
  // Changed without the variable knowing: a read that returned the stored value would give 5, not
  // 2.
  fileio_state.max_system_fd = 2;
  EXPECT_EQ(str_num(read(fd)), 2);
}

TEST_F(MagicTest, ErrorNumberReadsAsNumberAndText) {
  STRVAL* error = special("!");
  errno = ENOENT;
  // The value is text and number at once: str_num gives ENOENT although the text is a message and
  // not numeric.
  STRVAL* v = read(error);
  EXPECT_EQ(text_of(v), host_error_text(ENOENT));
  EXPECT_EQ(str_num(v), ENOENT);
  // Error 0 reads as empty text, not as the system's wording for success.
  errno = 0;
  EXPECT_EQ(text_of(read(error)), "");
  assign_num(error, EACCES);
  EXPECT_EQ(errno, EACCES);
  errno = 0;
}

TEST_F(MagicTest, InPlaceExtensionCanBeSwitchedOff) {
  STRVAL* ext = special("\011");
  EXPECT_FALSE(str_defined(read(ext)));
  assign_text(ext, ".bak");
  EXPECT_STREQ(interp.settings.inplace, ".bak");
  EXPECT_EQ(text_of(read(ext)), ".bak");
  // Undefined resets the pointer to null, which is what makes the following read undefined instead
  // of ".bak".
  assign(ext, nullptr);
  EXPECT_EQ(interp.settings.inplace, nullptr);
  EXPECT_FALSE(str_defined(read(ext)));
}

TEST_F(MagicTest, NumberFormatReadsEmptyWhenNone) {
  STRVAL* format = special("#");
  EXPECT_EQ(text_of(read(format)), "");
  assign_text(format, "%.2f");
  EXPECT_STREQ(interp.values.ofmt, "%.2f");
  assign(format, nullptr);
  EXPECT_EQ(interp.values.ofmt, nullptr);
}

TEST_F(MagicTest, UserIdsOnlyFailForIdsTheSystemCannotTake) {
  STRVAL* uid = special("<");
  STRVAL* euid = special(">");
  // fatal_message gives empty text when the call ends without a fatal error, so 0 is accepted for
  // both user ids while 5 is refused.
  EXPECT_EQ(fatal_message([&] { assign_num(uid, 0); }), "");
  EXPECT_EQ(fatal_message([&] { assign_num(euid, 0); }), "");
  EXPECT_EQ(fatal_message([&] { assign_num(uid, 5); }), "setruid() not implemented.\n");
  EXPECT_EQ(fatal_message([&] { assign_num(euid, 5); }), "seteuid() not implemented.\n");
  // The id is recorded before the refusal, so the 5 that failed above still reads back.
  EXPECT_EQ(str_num(read(uid)), 5);
}

TEST_F(MagicTest, GroupIdsAreFatalOutsideAListAssignment) {
  STRVAL* gid = special("(");
  STRVAL* egid = special(")");
  EXPECT_EQ(text_of(read(gid)), "0");
  // Group ids are stricter than user ids: even 0, the current value, is refused.
  EXPECT_EQ(fatal_message([&] { assign_num(gid, 0); }), "setrgid() not implemented.\n");
  EXPECT_EQ(fatal_message([&] { assign_num(egid, 0); }), "setegid() not implemented.\n");
  // Bit 1 marks a list assignment in progress. The setters then note the new id and postpone the
  // system call, so nothing can fail yet.
  interp.sym.id_delay = 1;
  EXPECT_EQ(fatal_message([&] { assign_num(gid, 7); }), "");
  EXPECT_EQ(fatal_message([&] { assign_num(special("<"), 9); }), "");
  // Bit 1 stays set, and the two postponed assignments add 2 and 4 between them, which makes 7.
  EXPECT_EQ(interp.sym.id_delay, 1 | 2 | 4);
  EXPECT_EQ(text_of(read(gid)), "7");
}

TEST_F(MagicTest, MatchVariablesReadTheLastSuccessfulMatch) {
  STRVAL* amp = special("&");
  STRVAL* one = special("1");
  STRVAL* two = special("2");
  STRVAL* ten = special("10");
  STRVAL* plus = special("+");
  STRVAL* pre = special("`");
  STRVAL* post = special("'");
  // With no pattern matched yet, a digit variable behaves like a plain one and keeps what was
  // assigned.
  assign_text(one, "before any match");
  EXPECT_EQ(text_of(read(one)), "before any match");
  const char pattern[] = "(b+)(x)?(c)";
  // The pattern is passed as start and end; the -1 leaves the literal's terminator out.
  REGEXP* rx = compile_pattern(pattern, pattern + sizeof pattern - 1, 0);
  char subject[] = "aabbcdd";
  // In "aabbcdd" the match covers offsets 2 to 5: "bb" is group 1 and "c" is group 3. Group 2 is
  // optional and takes no part, and group 10 does not exist, so both read as undefined.
  ASSERT_EQ(match_pattern(rx, subject, subject + 7, subject, 0, nullptr, false), 1);
  SPAT spat{};
  spat.regexp = rx;
  interp.pattern.cur_spat = &spat;
  EXPECT_EQ(text_of(read(amp)), "bbc");
  EXPECT_EQ(text_of(read(one)), "bb");
  EXPECT_FALSE(str_defined(read(two)));
  EXPECT_FALSE(str_defined(read(ten)));
  EXPECT_EQ(text_of(read(plus)), "c");
  EXPECT_EQ(text_of(read(pre)), "aa");
  EXPECT_EQ(text_of(read(post)), "dd");
  // The lengths come from the match positions: 5 - 2 = 3 for the match, 7 - 5 = 2 for the rest. A
  // group that took no part has length 0.
  EXPECT_EQ(special_length(amp->link), 3u);
  EXPECT_EQ(special_length(post->link), 2u);
  EXPECT_EQ(special_length(two->link), 0u);
  // Without a current pattern the values read as last stored.
  char other[] = "zzz";
  EXPECT_EQ(match_pattern(rx, other, other + 3, other, 0, nullptr, false), 0);
  // spat is a local, so the interpreter must stop pointing at it before the test returns. The
  // earlier read stored "bb" in the variable, replacing the text assigned at the start.
  interp.pattern.cur_spat = nullptr;
  EXPECT_EQ(text_of(read(one)), "bb");
  release_pattern(rx);
}

TEST_F(MagicTest, HandleVariablesWorkOnTheCurrentOutputHandle) {
  STAB* out = stab_lookup("OUT", 1);
  // The handle record lives on the stack and is hung on the symbol for this test, so it has to be
  // detached again at the end.
  FILEIO io{};
  io.page_length = 60;
  stab_rec(out)->io = &io;
  interp.io.cur_out = out;
  STRVAL* top = special("^");
  STRVAL* format = special("~");
  // While no format is named, both names are derived from the handle's own: "OUT", and "OUT_TOP"
  // for the page top.
  EXPECT_EQ(text_of(read(top)), "OUT_TOP");
  EXPECT_EQ(text_of(read(format)), "OUT");
  // Setting the name does two things: it stores a copy of the text and resolves it to the symbol
  // that a later lookup of the same name finds.
  assign_text(format, "REPORT");
  EXPECT_STREQ(io.format_name, "REPORT");
  EXPECT_EQ(io.format, stab_lookup("REPORT", 0));
  EXPECT_EQ(text_of(read(format)), "REPORT");
  assign_text(top, "HEAD");
  EXPECT_EQ(io.top_format, stab_lookup("HEAD", 0));

  STRVAL* length = special("=");
  STRVAL* room = special("-");
  STRVAL* page = special("%");
  STRVAL* flush = special("|");
  EXPECT_EQ(str_num(read(length)), 60);
  assign_num(length, 66);
  // A negative room is raised to 0, so -4 is stored as 0.
  assign_num(room, -4);
  assign_num(page, 3);
  EXPECT_EQ(io.page_length, 66);
  EXPECT_EQ(io.page_room, 0);
  EXPECT_EQ(str_num(read(page)), 3);
  EXPECT_EQ(str_num(read(flush)), 0);
  // The setting is one flag bit, so any nonzero number turns it on and 2 reads back as 1.
  assign_num(flush, 2);
  EXPECT_EQ(str_num(read(flush)), 1);
  assign_num(flush, 0);
  EXPECT_FALSE(io.handle_flags & AUTOFLUSH);

  STRVAL* line = special(".");
  assign_num(line, 99);
  io.line_number = 5;
  EXPECT_EQ(str_num(read(line)), 99);  // no handle read yet: unchanged
  // From here the line number comes from the handle last read, so its 5 replaces the 99 held in
  // the variable.
  interp.io.last_read = out;
  EXPECT_EQ(str_num(read(line)), 5);
  stab_rec(out)->io = nullptr;
  // The setters put these names on the heap, and no one else frees them for a record on the stack.
  mem_free(io.format_name);
  mem_free(io.top_format_name);
}

TEST_F(MagicTest, ProgramNameIsWrittenOverTheArgumentArea) {
  // Arguments and environment strings in one block, as the system lays them out. The block
  // stays alive after the test: the room found for $0 is kept for the rest of the process.
  static char area[] = "vesk\0a.vk\0A=1\0";
  // The strings touch: "vesk" fills offsets 0 to 4 with its terminator, "a.vk" 5 to 9 and "A=1" 10
  // to 13. One more terminator ends the array, which makes 15 bytes.
  static char* argv[] = {area, area + 5, nullptr};
  static char* envp[] = {area + 10, nullptr};
  interp.settings.argc = 2;
  interp.settings.argv = argv;
  interp.settings.envp = envp;
  STRVAL* zero = special("0");
  assign_text(zero, "xy");
  // The usable room is offsets 0 to 12. "xy" and a terminator take 3 of these 13 bytes, and 10
  // spaces wipe out the rest of the old strings.
  EXPECT_EQ(std::string(area, sizeof area), std::string("xy\0          \0\0", 15));
  assign_text(zero, "0123456789ABCDEF");
  // The room ends before the last string's terminator, which stays.
  EXPECT_EQ(std::string(area, sizeof area), std::string("0123456789ABC\0\0", 15));
  // The 16 characters are cut to 13 in the variable too, not just in the area.
  EXPECT_EQ(text_of(zero), "0123456789ABC");
}

TEST_F(MagicTest, EnvironmentValuesWriteThroughCaseSensitively) {
  STAB* env = stab_lookup("ENV", 3);
  interp.sym.env = env;
  // Binds an element by hand: the magic record carries the kind 'E' and the variable's name, which
  // is how the setter knows what to write to the environment.
  auto bound = [&](const char* name) {
    STRVAL* v = str_make("", 0);
    str_attach_magic(v, env, 'E', name, static_cast<uint32_t>(std::strlen(name)));
    hash_store(stab_hash(env), name, static_cast<uint32_t>(std::strlen(name)), v, 0);
    return v;
  };
  assign_text(bound("VESK_MAGIC_T"), "upper");
  assign_text(bound("vesk_magic_t"), "lower");
  // If case were ignored, the second assignment would have overwritten the first and this would
  // read "lower".
  EXPECT_STREQ(std::getenv("VESK_MAGIC_T"), "upper");
  EXPECT_STREQ(std::getenv("vesk_magic_t"), "lower");
}

TEST_F(MagicTest, ArrayLengthCountsFromTheArrayBase) {
  ARRAY* a = stab_array(stab_lookup("arr", 1));
  ASSERT_NE(a->len_key, nullptr);
  assign_num(a->len_key, 4);
  EXPECT_EQ(array_last_index(a), 4);
  // With base 1, an assigned 4 means four elements numbered 1 to 4. The last index is held
  // counting from 0, so it becomes 3.
  interp.values.array_base = 1;
  assign_num(a->len_key, 4);
  EXPECT_EQ(array_last_index(a), 3);
}

TEST_F(MagicTest, SubstringTargetReplacesItsRange) {
  STRVAL* changed = str_make("hello world", 0);
  STRVAL* target = str_new(0);
  // The target stands for 5 bytes from offset 0, the word "hello". Assigning to it splices "bye"
  // into the linked string, which shrinks from 11 to 9 bytes.
  target->range_offset = 0;
  target->range_length = 5;
  target->link = changed;
  changed->kind = 's';
  assign_text(target, "bye");
  EXPECT_EQ(text_of(changed), "bye world");
  // The setter ends the tie from both sides: the mark on the changed string and the link to it are
  // cleared, and the two values are released separately.
  EXPECT_EQ(changed->kind, 0);
  EXPECT_EQ(target->link, nullptr);
  str_release(target);
  str_release(changed);
}

TEST_F(MagicTest, DebuggerLineSetsAndClearsABreakpoint) {
  interp.settings.debugger = true;
  STAB* file = stab_file_entry("d.vk");
  CMD hook{};
  hook.flags = HAS_COND | DEBUG_HOOK | TEST_DEBUG;
  STRVAL* line = str_make("print 3;\n", 0);
  str_attach_magic(line, file, 'l', nullptr, 0);
  // The source line's own magic record leads to its command. The breakpoint's key "3" picks slot 3
  // of the file's array, and from there the setter reaches hook.
  line->link->u.parts = &hook;
  array_store(stab_rec(file)->array, 3, line);
  STRVAL* breakpoint = str_new(0);
  str_attach_magic(breakpoint, file, 'L', "3", 1);
  assign_num(breakpoint, 1);
  // The test kind alone is swapped, between TEST_DEBUG and TEST_BREAK; the two other flags have to
  // survive both changes.
  EXPECT_EQ(hook.flags, HAS_COND | DEBUG_HOOK | TEST_BREAK);
  assign_num(breakpoint, 0);
  EXPECT_EQ(hook.flags, HAS_COND | DEBUG_HOOK | TEST_DEBUG);
  // A line without a recorded command is left alone.
  STRVAL* other = str_new(0);
  str_attach_magic(other, file, 'L', "9", 1);
  assign_num(other, 1);
  str_release(other);
  str_release(breakpoint);
}

// A %SIG element bound to the signal name.
STRVAL* sig_value(const char* name) {
  STAB* sig = stab_lookup("SIG", 3);
  interp.sym.sig = sig;
  STRVAL* v = str_new(0);
  // The key is the name without its SIG prefix, the same form as in signal_names.
  str_attach_magic(v, sig, 'S', name, static_cast<uint32_t>(std::strlen(name)));
  hash_store(stab_hash(sig), name, static_cast<uint32_t>(std::strlen(name)), v, 0);
  return v;
}

TEST_F(MagicTest, SignalTable) {
  EXPECT_STREQ(signal_names[0], "ZERO");
  // The index is the signal number in the table's own numbering: ABRT is 22 here, while Linux uses
  // 6.
  EXPECT_STREQ(signal_names[22], "ABRT");
  EXPECT_EQ(signal_number("INT"), 2);
  EXPECT_EQ(signal_number("ALRM"), 14);
  EXPECT_EQ(signal_number("ABRT"), 22);
  // 0 means unknown. Names must match exactly, letter case included.
  EXPECT_EQ(signal_number("ALARM"), 0);
  EXPECT_EQ(signal_number("int"), 0);
}

TEST_F(MagicTest, HandlerNamesGoToMainUnlessQualified) {
  STRVAL* v = sig_value("USR2");
  assign_text(v, "h");
  // The setter rewrites the stored value itself, so the package shows without going through read.
  EXPECT_EQ(text_of(v), "main'h");
  assign_text(v, "p'h");
  EXPECT_EQ(text_of(v), "p'h");
  assign_text(v, "DEFAULT");
  // Assigning "DEFAULT" leaves the temporary-file clean-up installed, so the system's own
  // disposition is put back for the tests that follow.
  host_signal_default(SIGUSR2);
}

TEST_F(MagicTest, UnknownSignalNamesWarn) {
  ::testing::internal::CaptureStderr();
  // "ALARM" is reported even with warnings off, while "NOPE" is reported only once they are on.
  // Three assignments therefore give two lines.
  assign_text(sig_value("ALARM"), "h");
  assign_text(sig_value("NOPE"), "h");
  interp.settings.warnings = true;
  assign_text(sig_value("NOPE"), "h");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "No such signal: SIGALARM.\nNo such signal: SIGNOPE.\n");
}

TEST_F(MagicTest, ACaughtSignalWaitsForTheDispatchPoint) {
  assign_text(sig_value("USR1"), "h");
  // The signal is merely noted when it arrives; the handler is looked up later, in poll_signals.
  raise(SIGUSR1);
  EXPECT_TRUE(signals_pending);
  interp.settings.warnings = true;
  ::testing::internal::CaptureStderr();
  // No sub of that name exists, so the warning shows that dispatch was tried. It prints the name
  // without the "main'" that the setter added.
  poll_signals();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "SIGUSR1 handler \"h\" not defined.\n");
  EXPECT_FALSE(signals_pending);
  // The handler fired once: the default disposition is back.
  EXPECT_FALSE(host_signal_is_default(SIGUSR1));  // default with the temporary-file clean-up
  host_signal_default(SIGUSR1);
}

TEST_F(MagicTest, IgnoredSignalsAreIgnored) {
  assign_text(sig_value("USR1"), "IGNORE");
  // Neither noted nor fatal: with the default disposition this would end the test process.
  raise(SIGUSR1);
  EXPECT_FALSE(signals_pending);
  host_signal_default(SIGUSR1);
}

TEST_F(MagicTest, TheDefaultDispositionRemovesTemporaryFiles) {
  char* path = nullptr;
  int fd = host_create_temp(".", "vkt", &path);
  ASSERT_GE(fd, 0);
  host_close(fd);
  // The path is copied before its buffer is freed, because both the child process and the checks
  // after it need the name.
  std::string name = path;
  mem_free(path);
  // The statement runs in a child process, so the registration and the changed disposition stay
  // out of this one. _Exit is reached only if the signal failed to kill the child, and the
  // expectation then fails.
  EXPECT_EXIT(
      {
        host_temp_register(name.c_str());
        assign_text(sig_value("TERM"), "DEFAULT");
        raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_FALSE(host_file_exists(name.c_str()));
  // Cleans up in case the child left the file behind.
  host_remove(name.c_str());
}

}  // namespace
}  // namespace vesk
