// libFuzzer target: arbitrary pattern text compiled and matched against arbitrary subjects
// (input layout in regex_fuzz_input.h).
#include <cstddef>
#include <cstdint>

#include "regex_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk::regex_fuzz::run_input(data, size);
  return 0;
}
