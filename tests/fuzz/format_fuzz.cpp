// libFuzzer target: arbitrary templates and arguments for sprintf, pack and unpack (input
// layout in format_fuzz_input.h).
#include <cstddef>
#include <cstdint>

#include "format_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk::format_fuzz::run_input(data, size);
  return 0;
}
