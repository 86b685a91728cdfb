// Inputs that once broke the regex fuzz target (tests/fuzz/regex_fuzz.cpp), run the same way.
#include <gtest/gtest.h>

#include <string>

#include "../fuzz/regex_fuzz_input.h"

namespace vesk {
namespace {

using namespace std::string_literals;

const std::string fuzz_inputs[] = {
    // A program listing longer than one value can hold.
    "\xb3\xb3\xb3\xb3'(\xff\xf6~l\xfc\\s?\x05){677}"s,
};

TEST(RegexFuzzRegress, InputsRunCleanly) {
  for (const std::string& input : fuzz_inputs) {
    regex_fuzz::run_input(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
}

}  // namespace
}  // namespace vesk
