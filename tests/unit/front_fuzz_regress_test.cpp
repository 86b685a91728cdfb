// Hostile script texts, and the inputs that once broke the front-end fuzz target
// (tests/fuzz/front_fuzz.cpp), compiled the same way: each must end with messages, not a crash.
#include <gtest/gtest.h>

#include <string>

#include "../fuzz/front_fuzz_input.h"
#include "fresh_state.h"

namespace vesk {
namespace {

using namespace std::string_literals;

// The first byte chooses the way in: bit 0 a script file, else eval text; the others switches.
const std::string fuzz_inputs[] = {
    "\x00\"never ends"s,
    "\x01\"never ends"s,
    "\x01print <<EOF;\nno terminator\n"s,
    "\x00print <<EOF;\nno terminator\n"s,
    "\x00print <<EOF;\nEOF\n"s,
    "\x01m/unterminated"s,
    "\x01s/a/b"s,
    "\x01tr/a-z/"s,
    "\x01y/a/"s,
    "\x00qq{\\"s,
    "\x01\"\\c"s,
    "\x01\"\\x"s,
    "\x01$x = 0x;"s,
    "\x01$x = 1e;"s,
    "\x01format STDOUT =\n@<<< @>>\n"s,
    "\x00format =\n@<<<\n$x\n"s,
    "\x01<STDIN"s,
    "\x01${"s,
    "\x01@{"s,
    "\x00&"s,
    "\x01sub"s,
    "\x01sub f {"s,
    "\x01L: L: L:"s,
    "\x01while (1) { } else { }"s,
    "\x07$_ = 1;\n__END__\nthe data"s,
    "\x23print 1;\n"s,
    "\x01\xff\xfe\x00\x01\x80\x9f{}()[]"s,
    "\x00\x00\x00\x00"s,
};

TEST(FrontFuzzRegress, InputsEndWithMessages) {
  reset_interpreter();
  for (const std::string& input : fuzz_inputs) {
    front_fuzz::run_input(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
}

TEST(FrontFuzzRegress, DeepNestingAndLongTextsEndWithMessages) {
  reset_interpreter();
  const std::string texts[] = {
      std::string(20000, '('),
      std::string(20000, '{'),
      std::string(20000, '[') + "1",
      "$x = " + std::string(20000, '-') + "1;",
      "$x = " + std::string(20000, '!') + "1;",
      "if (1) {\n" + std::string(5000, '\n') + "print 1;",
      "$x = \"" + std::string(60000, 'a') + "\";",
  };
  for (const std::string& text : texts) {
    for (char mode : {'\x00', '\x01'}) {
      std::string input = mode + text;
      front_fuzz::run_input(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
  }
}

}  // namespace
}  // namespace vesk
