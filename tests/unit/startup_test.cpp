// The start-up steps that no script can reach yet: @INC, separators, -e, -s, the start-up
// variables, and the endings (-u, -c, compilation errors, a pending goto).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/search.h"
#include "driver/startup.h"
#include "driver/version.h"
#include "front/cmd.h"
#include "front/lexer.h"
#include "host/host.h"
#include "io/fileio.h"
#include "io/stream.h"
#include "symbols_fixture.h"
#include "temp_name.h"

namespace vesk {
namespace {

// A command line whose strings the start-up may keep pointers into.
struct CommandLine {
  // Owns the text that argv points into, so the object has to stay alive and its words unchanged
  // while the interpreter may still use them.
  std::vector<std::string> words;
  std::vector<char*> argv;
  explicit CommandLine(std::vector<std::string> w) : words(std::move(w)) {
    // Points into the member and not the parameter: a short string keeps its text inside the
    // object itself, so pointers taken before the move would be left behind.
    for (std::string& word : words) argv.push_back(word.data());
    // The closing null ends argv as in a real main and is not counted by argc.
    argv.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words.size()); }
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_interpreter();
    // Without this, a VESKLIB set in the environment of the test run would change @INC.
    set_environment("VESKLIB", nullptr);
  }
  // Steps A to C for the command line; returns the script argument's index.
  int start(CommandLine& line) {
    // The order matters: the switches can be scanned only once the arguments are recorded, and
    // directories from -I must be in @INC before the library path adds VESKLIB, the built-in
    // directory and ".".
    prepare_process(line.argc(), line.argv.data(), nullptr);
    int script_arg = scan_switches();
    build_library_path();
    return script_arg;
  }
  std::vector<std::string> inc() { return array_texts(stab_array(interp.sym.inc)); }
};

TEST_F(StartupTest, LibraryPathOrder) {
  set_environment("VESKLIB", "c;;d;");
  CommandLine line({"vesk", "-Ia", "-I", "b", "t.vk"});
  // "-I" takes the next word as its directory, so b at index 3 is used up and the script is at
  // index 4. The empty parts of "c;;d;" are dropped.
  EXPECT_EQ(start(line), 4);
  EXPECT_EQ(inc(), (std::vector<std::string>{"a", "b", "c", "d", "/usr/local/lib/vesk", "."}));
  EXPECT_STREQ(interp.settings.lib_dir, "a");
  EXPECT_TRUE(stab_lookup("INC", 0)->flags & MULTI);
}

TEST_F(StartupTest, LibraryDirectoryComesFromTheFirstElement) {
  set_environment("VESKLIB", "c");
  CommandLine line({"vesk", "t.vk"});
  start(line);
  EXPECT_EQ(inc(), (std::vector<std::string>{"c", "/usr/local/lib/vesk", "."}));
  EXPECT_STREQ(interp.settings.lib_dir, "c");
}

TEST_F(StartupTest, AnEmptyLibraryVariableChangesNothing) {
  set_environment("VESKLIB", ";;");
  CommandLine line({"vesk", "-Ia", "t.vk"});
  start(line);
  EXPECT_EQ(inc(), (std::vector<std::string>{"a", "/usr/local/lib/vesk", "."}));
  // lib_dir follows the first element of @INC only when VESKLIB supplies a directory. ";;"
  // supplies none, so the built-in one stays although "a" comes first.
  EXPECT_STREQ(interp.settings.lib_dir, "/usr/local/lib/vesk");
}

TEST_F(StartupTest, TheLastIWithoutADirectoryIsIgnored) {
  CommandLine line({"vesk", "-I"});
  // 2 equals argc, which means that there is no script argument.
  EXPECT_EQ(start(line), 2);
  EXPECT_EQ(inc(), (std::vector<std::string>{"/usr/local/lib/vesk", "."}));
}

struct SeparatorCase {
  std::vector<std::string> switches;
  std::string rs;
  // An int, because 0777 is 511 and no byte can equal it: with that value no character ends a
  // record.
  int rs_last;
  const char* ors;  // null: none
  // Needed apart from the text: an empty ors with length 1 stands for a single NUL, with length 0
  // for no bytes at all.
  uint32_t ors_len;
};

TEST_F(StartupTest, RecordSeparatorSwitches) {
  // The digits are octal: 012 is 10, a newline, and 0101 is 65, "A". -00 gives two newlines and
  // -0777 an empty separator. -l without digits copies the input separator as it stands at that
  // moment, so "-0 -l" ends lines with NUL but "-l -0" with a newline.
  const SeparatorCase cases[] = {
      {{}, "\n", '\n', nullptr, 0},
      {{"-0"}, std::string(1, '\0'), 0, nullptr, 0},
      {{"-00"}, "\n\n", '\n', nullptr, 0},
      {{"-0777"}, "", 0777, nullptr, 0},
      {{"-0777", "-0"}, std::string(1, '\0'), 0, nullptr, 0},
      {{"-012"}, "\n", '\n', nullptr, 0},
      {{"-0", "-l"}, std::string(1, '\0'), 0, "", 1},
      {{"-l", "-0"}, std::string(1, '\0'), 0, "\n", 1},
      {{"-l015"}, "\n", '\n', "\r", 1},
      {{"-l0101"}, "\n", '\n', "A", 1},
      {{"-0777l"}, "", 0777, "", 0},
  };
  for (const SeparatorCase& c : cases) {
    // Separators stay in the interpreter, so each case needs a fresh one.
    reset_interpreter();
    std::vector<std::string> words{"vesk"};
    words.insert(words.end(), c.switches.begin(), c.switches.end());
    CommandLine line(words);
    start(line);
    std::string label = c.switches.empty() ? "(none)" : c.switches[0];
    EXPECT_EQ(std::string(interp.values.rs, interp.values.rs_len), c.rs) << label;
    EXPECT_EQ(interp.values.rs_last, c.rs_last) << label;
    if (!c.ors) {
      EXPECT_EQ(interp.values.ors, nullptr) << label;
      continue;
    }
    ASSERT_NE(interp.values.ors, nullptr) << label;
    EXPECT_TRUE(interp.settings.line_end) << label;
    std::string expected = *c.ors ? std::string(c.ors) : std::string(c.ors_len, '\0');
    EXPECT_EQ(std::string(interp.values.ors, interp.values.ors_len), expected) << label;
  }
}

TEST_F(StartupTest, WholeFileSeparatorReachesDollarSlashAsItStands) {
  CommandLine line({"vesk", "-0777", "t.vk"});
  start(line);
  // The variable has to exist before init_after_parse, which sets up special variables only for
  // names already seen.
  stab_lookup("/", 1);
  init_after_parse();
  STRVAL* rs = stab_scalar(stab_lookup("/", 0));
  EXPECT_EQ(str_length(rs), 0u);
  EXPECT_EQ(interp.values.rs_len, 0u);
  EXPECT_EQ(interp.values.rs_last, 0777);
}

TEST_F(StartupTest, FlagSwitchesAndInPlaceExtension) {
  // Letters can be bundled in one word, but -i and -x take the rest of their word. The n in
  // "-i.bakn" is therefore part of the extension and not a switch.
  CommandLine line({"vesk", "-acdnpUw", "-i.bakn", "-sSP", "-xdir", "t.vk"});
  EXPECT_EQ(start(line), 5);
  Settings& s = interp.settings;
  EXPECT_TRUE(s.auto_split && s.check_only && s.debugger && s.loop && s.loop_print && s.unsafe &&
              s.warnings && s.var_switches && s.search_path && s.preprocess && s.extract);
  // Lower-case -u sets this one; -U must not.
  EXPECT_FALSE(s.abort_after);
  EXPECT_STREQ(s.inplace, ".bakn");
  EXPECT_STREQ(s.extract_dir, "dir");
}

TEST_F(StartupTest, ESwitchWritesAnExclusiveTemporaryScript) {
  std::string scratch = test_files::temp_template("vkstartup");
  ASSERT_NE(mkdtemp(scratch.data()), nullptr);
  set_environment("TMP", scratch.c_str());
  // In "-we" the w is a switch of its own and the e still takes the next word. Each -e adds one
  // line to the script.
  CommandLine line({"vesk", "-e", "print 1", "-we", "print 2", "a", "b"});
  int script_arg = start(line);
  locate_script(script_arg);
  std::string path = interp.settings.script_name;
  EXPECT_EQ(path.rfind(std::string(scratch) + "/vk", 0), 0u) << path;
  // Nine characters follow the folder: "/vk" and six that make the name unique.
  EXPECT_EQ(path.size(), std::string(scratch).size() + 9);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  open_script();
  STRVAL* text = str_new(0);
  ASSERT_NE(str_read_record(text, interp.settings.script_stream, 0), nullptr);
  // The last argument is the offset to write at, so the second record is appended to the first.
  ASSERT_NE(str_read_record(text, interp.settings.script_stream, text->length), nullptr);
  EXPECT_EQ(text_of(text), "print 1\nprint 2\n");
  str_release(text);
  stab_lookup("ARGV", 1);
  stab_lookup("0", 1);
  init_after_parse();
  // The script was read to its end, so the file is removed here and need not wait for the exit.
  EXPECT_FALSE(host_file_exists(path.c_str()));
  set_script_variables(script_arg);
  // With -e no word is taken as the script, so the arguments start right after the switches.
  EXPECT_EQ(array_texts(stab_array(stab_lookup("ARGV", 0))), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(text_of(stab_scalar(stab_lookup("0", 0))), path);
  set_environment("TMP", nullptr);
  rmdir(scratch.c_str());
}

TEST_F(StartupTest, ALoneEMakesOneEmptyLine) {
  CommandLine line({"vesk", "-e"});
  int script_arg = start(line);
  locate_script(script_arg);
  open_script();
  STRVAL* text = str_new(0);
  ASSERT_NE(str_read_record(text, interp.settings.script_stream, 0), nullptr);
  // The missing text counts as an empty line, which still gets its newline.
  EXPECT_EQ(text_of(text), "\n");
  EXPECT_EQ(str_read_record(text, interp.settings.script_stream, 0), nullptr);
  str_release(text);
  std::string path = interp.settings.script_name;
  close_e_script();
  EXPECT_FALSE(host_file_exists(path.c_str()));
}

TEST_F(StartupTest, TheEScriptStaysReadableThroughDataUntilTheEnd) {
  CommandLine line({"vesk", "-e", "print <DATA>;", "-e", "__END__", "-e", "data line"});
  int script_arg = start(line);
  locate_script(script_arg);
  std::string path = interp.settings.script_name;
  open_script();
  create_parser_symbols();
  parse_script();
  init_after_parse();
  EXPECT_TRUE(host_file_exists(path.c_str()));  // removed at exit, once DATA is done
  // __END__ stops the parser and hands the rest of the open script to DATA, so the next read
  // starts at the line after it.
  FILEIO* data = stab_rec(stab_lookup("DATA", 0))->io;
  ASSERT_NE(data, nullptr);
  STRVAL* text = str_new(0);
  ASSERT_NE(str_read_record(text, data->input, 0), nullptr);
  EXPECT_EQ(text_of(text), "data line\n");
  str_release(text);
  // Stands in for the exit, where the temporary files still left are removed.
  host_temp_remove_all();
  EXPECT_FALSE(host_file_exists(path.c_str()));
}

TEST_F(StartupTest, TheEScriptGoesOnceParsed) {
  CommandLine line({"vesk", "-e", "print 1;"});
  int script_arg = start(line);
  locate_script(script_arg);
  std::string path = interp.settings.script_name;
  open_script();
  create_parser_symbols();
  parse_script();
  EXPECT_EQ(lex.script_file, nullptr);  // the lexer closed it at its end
  init_after_parse();
  EXPECT_FALSE(host_file_exists(path.c_str()));
}

std::vector<std::string> script_arguments(std::vector<std::string> words) {
  // Lets one test call this several times without switches or variables carrying over from the
  // previous command line.
  reset_interpreter();
  CommandLine line(std::move(words));
  prepare_process(line.argc(), line.argv.data(), nullptr);
  int script_arg = scan_switches();
  stab_lookup("ARGV", 1);
  set_script_variables(script_arg);
  return array_texts(stab_array(stab_lookup("ARGV", 0)));
}

TEST_F(StartupTest, SwitchVariables) {
  // -foo sets $foo to 1 and -bar=3 sets $bar to "3". "--" ends the switches and is dropped, so
  // -baz stays an argument.
  EXPECT_EQ(script_arguments({"vesk", "-s", "t.vk", "-foo", "-bar=3", "--", "-baz", "x"}),
            (std::vector<std::string>{"-baz", "x"}));
  EXPECT_EQ(str_num(stab_scalar(stab_lookup("foo", 0))), 1);
  EXPECT_EQ(text_of(stab_scalar(stab_lookup("bar", 0))), "3");
  // Only the first "=" divides name and value, so $foo is "a=b". A lone "-" also ends the switches
  // but is kept as an argument.
  EXPECT_EQ(script_arguments({"vesk", "-s", "t.vk", "-foo=a=b", "-", "x"}),
            (std::vector<std::string>{"-", "x"}));
  EXPECT_EQ(text_of(stab_scalar(stab_lookup("foo", 0))), "a=b");
  EXPECT_EQ(script_arguments({"vesk", "t.vk", "-foo"}), (std::vector<std::string>{"-foo"}));
  EXPECT_EQ(script_arguments({"vesk"}), (std::vector<std::string>{}));
  // Here "--" ends the interpreter's own switches; t.vk is then the script and does not appear in
  // @ARGV.
  EXPECT_EQ(script_arguments({"vesk", "--", "t.vk", "a"}), (std::vector<std::string>{"a"}));
}

TEST_F(StartupTest, StartUpVariables) {
  // The value has an "=" of its own, to show that an environment entry is split at the first one.
  set_environment("VESK_ENV_T", "B=C");
  CommandLine line({"./vesk", "t.vk"});
  int script_arg = start(line);
  locate_script(script_arg);
  // Creates the names as a parsed script would, since the start-up fills most of these only if
  // they already exist.
  for (const char* name : {"0", "\030", "$", ";", "]", "ENV", "SIG", ":", "\024"}) {
    stab_lookup(name, 1);
  }
  init_after_parse();
  set_script_variables(script_arg);
  STRVAL* zero = stab_scalar(stab_lookup("0", 0));
  EXPECT_EQ(text_of(zero), "t.vk");
  ASSERT_NE(zero->link, nullptr);
  EXPECT_TRUE(stab_rec(stab_lookup("0", 0))->stab_flags & VMAGIC);
  EXPECT_EQ(text_of(stab_scalar(stab_lookup("\030", 0))), "./vesk");
  EXPECT_EQ(str_num(stab_scalar(stab_lookup("$", 0))), getpid());
  EXPECT_EQ(text_of(stab_scalar(stab_lookup(";", 0))), "\034");
  STRVAL* version = stab_scalar(stab_lookup("]", 0));
  EXPECT_EQ(text_of(version), revision_line());
  // One variable has two readings: the whole revision line as text and the bare version as a
  // number.
  EXPECT_DOUBLE_EQ(str_num(version), 4.019);
  // This name is not in the list above: the start-up creates it without being asked.
  EXPECT_EQ(text_of(stab_scalar(stab_lookup("\"", 0))), " ");
  EXPECT_EQ(text_of(stab_scalar(stab_lookup(":", 0))), " \n-");
  EXPECT_NEAR(str_num(stab_scalar(stab_lookup("\024", 0))), host_time(), 5);
  EXPECT_EQ(interp.sym.sig, stab_lookup("SIG", 0));
  EXPECT_NE(stab_rec(interp.sym.sig)->hash, nullptr);

  HASH* env = stab_rec(interp.sym.env)->hash;
  STRVAL* value = hash_fetch(env, "VESK_ENV_T", 10, false);
  EXPECT_EQ(text_of(value), "B=C");
  ASSERT_NE(value->link, nullptr);
  EXPECT_EQ(value->link->kind, 'E');
  // The element's key carries the name of its variable, so the value alone is enough to tell which
  // one it belongs to.
  EXPECT_EQ(text_of(value->link), "VESK_ENV_T");

  for (const char* handle : {"STDIN", "stdin", "STDOUT", "stdout", "STDERR", "stderr"}) {
    EXPECT_TRUE(stab_lookup(handle, 0)->flags & MULTI) << handle;
  }
  EXPECT_EQ(interp.io.def_out, stab_lookup("STDOUT", 0));
  EXPECT_EQ(interp.io.cur_out, interp.io.def_out);
  EXPECT_STREQ(version_number(), "4.019");
}

TEST_F(StartupTest, SpecialVariablesBecomeMagicOnlyWhenNamed) {
  CommandLine line({"vesk", "t.vk"});
  start(line);
  stab_lookup("|", 1);
  init_after_parse();
  EXPECT_TRUE(stab_rec(stab_lookup("|", 0))->stab_flags & VMAGIC);
  EXPECT_EQ(stab_lookup("~", 0), nullptr);
  EXPECT_EQ(stab_lookup("&", 0), nullptr);
  // The match variables are noted only when one of them is made special, and "&" was never named
  // here.
  EXPECT_FALSE(interp.values.saw_match_vars);
  reset_interpreter();
  start(line);
  // With this set, the start-up creates every special variable, the match variables included.
  interp.front.all_symbols = true;
  init_after_parse();
  EXPECT_TRUE(stab_rec(stab_lookup("~", 0))->stab_flags & VMAGIC);
  EXPECT_TRUE(interp.values.saw_match_vars);
}

TEST_F(StartupTest, DebuggerPackage) {
  CommandLine line({"vesk", "-d", "t.vk"});
  start(line);
  create_parser_symbols();
  HASH* db = stab_rec(stab_lookup("_DB", 0))->hash;
  ASSERT_NE(db, nullptr);
  EXPECT_STREQ(db->name, "DB");
  EXPECT_EQ(stab_rec(interp.sym.db_args)->symtab, db);
  EXPECT_FALSE(stab_rec(interp.sym.db_args)->array->flags & OWNER);
  EXPECT_EQ(stab_lookup("DB'single", 0), interp.sym.db_single);
  EXPECT_NE(stab_rec(interp.sym.db_sub)->hash, nullptr);
  // Making the debugger's symbols must not leave DB as the current package, or the script's names
  // would land there.
  EXPECT_EQ(interp.values.cur_package, interp.values.main_table);
  EXPECT_FALSE(interp.exec.stack->flags & OWNER);
  EXPECT_NE(interp.exec.save_stack, nullptr);
  // The stack exists but holds no items yet.
  EXPECT_EQ(array_last_index(interp.exec.stack), -1);
  EXPECT_NE(interp.sym.underscore, nullptr);
}

// Runs the start-up up to the named script and then the ending under test.
void end_with(std::vector<std::string> words, void (*ending)()) {
  reset_interpreter();
  CommandLine line(std::move(words));
  prepare_process(line.argc(), line.argv.data(), nullptr);
  int script_arg = scan_switches();
  build_library_path();
  locate_script(script_arg);
  // Clears what earlier calls may have left, so that an old error cannot influence the ending or
  // its exit status.
  errno = 0;
  // The ending is expected to exit the process. If it returned, EXPECT_EXIT would report that the
  // child did not end.
  ending();
}

TEST(StartupEndings, NoScriptWithATerminalForInputPrintsTheVersion) {
  // The child puts a pseudo-terminal on its input, since the version is shown only for a terminal.
  // The exit codes tell the cases apart: 9 if no terminal could be made, 8 if the start-up
  // returned, 0 if it ended as expected.
  EXPECT_EXIT(
      {
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::_Exit(9);
        int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (terminal < 0 || dup2(terminal, 0) < 0) std::_Exit(9);
        int null_out = open("/dev/null", O_WRONLY);
        dup2(null_out, 1);
        end_with({"vesk"}, [] {});
        std::_Exit(8);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(StartupEndings, AbortAfterCompileExitsWithThree) {
  // t.vk need not exist: end_with settles the script's name but never opens it.
  EXPECT_EXIT(end_with({"vesk", "-u", "t.vk"}, [] { init_after_parse(); }),
              ::testing::ExitedWithCode(3), "");
}

TEST(StartupEndings, CheckOnlyReportsSyntaxOk) {
  // The pattern is matched against stderr, and the anchors make sure that nothing else is printed
  // there.
  EXPECT_EXIT(end_with({"vesk", "-c", "t.vk"}, [] { run_program(); }), ::testing::ExitedWithCode(0),
              "^t.vk syntax OK\n$");
}

TEST(StartupEndings, CompilationErrors) {
  // -c changes the wording of the message, not the exit status of 255.
  EXPECT_EXIT(end_with({"vesk", "-c", "t.vk"}, [] { report_compilation_errors(); }),
              ::testing::ExitedWithCode(255), "^t.vk had compilation errors.\n$");
  EXPECT_EXIT(end_with({"vesk", "t.vk"}, [] { report_compilation_errors(); }),
              ::testing::ExitedWithCode(255),
              "^Execution of t.vk aborted due to compilation errors.\n$");
}

TEST(StartupEndings, APendingGotoLabel) {
  EXPECT_EXIT(end_with({"vesk", "t.vk"},
                       [] {
                         create_parser_symbols();
                         init_after_parse();
                         // No script was parsed, so the program has no commands and the label
                         // cannot be found. The cast is needed because the field is a plain char
                         // pointer; the literal must not be written to.
                         interp.exec.goto_target = const_cast<char*>("DONE");
                         run_program();
                       }),
              ::testing::ExitedWithCode(255), "^Can't find label \"DONE\"--aborting.\n$");
}

}  // namespace
}  // namespace vesk
