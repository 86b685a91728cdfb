// libFuzzer target: arbitrary script text through the lexer and the parser, compiled only
// (input layout in front_fuzz_input.h).
#include <cstddef>
#include <cstdint>

#include "front_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk::front_fuzz::run_input(data, size);
  return 0;
}
