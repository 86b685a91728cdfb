// libFuzzer target: arbitrary script text through the lexer and the parser, compiled only
// (input layout in front_fuzz_input.h). Run as `front_fuzz -fork=1 -close_fd_mask=3
// -dict=front_fuzz.dict CORPUS`; script texts (the script sections of tests/scripts) make a
// good first corpus.
#include <cstddef>
#include <cstdint>

#include "front_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk::front_fuzz::run_input(data, size);
  return 0;
}
