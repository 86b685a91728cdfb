// libFuzzer target: arbitrary pattern text compiled and matched against arbitrary subjects
// (input layout in regex_fuzz_input.h). Backtracking is exponential by nature: counted repeats
// of zero-width atoms (`^{1,40}`, `${3,300}` matched with a minimum end) run for ages, so run it
// as `regex_fuzz -fork=1 -ignore_timeouts=1 -timeout=20 -dict=regex_fuzz.dict CORPUS`.
#include <cstddef>
#include <cstdint>

#include "regex_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk::regex_fuzz::run_input(data, size);
  return 0;
}
