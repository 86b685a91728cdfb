// One input of the formatting fuzzer: a selector byte, then the template and the arguments
// separated by NUL bytes. Runs sprintf's formatting, pack, or unpack in list or scalar context;
// selectors from 0xF0 run vec (read, then assigned) or a string bit operation on the first
// arguments. Every fatal error is caught as inside an eval. Shared by the fuzz target and the
// regression test of the inputs it once broke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "builtins/pack.h"
#include "builtins/sprintf.h"
#include "builtins/vec.h"
#include "driver/diag.h"
#include "driver/state.h"
#include "exec/evaluate.h"
#include "front/arg.h"
#include "values/array.h"
#include "values/strval.h"

namespace vesk::format_fuzz {

// Counts and widths of four or more digits only make results beyond a value's limit, which
// ends the run by design; they are left out.
inline bool too_wide(const uint8_t* p, size_t n) {
  int run = 0;
  for (size_t i = 0; i < n; i++) {
    run = p[i] >= '0' && p[i] <= '9' ? run + 1 : 0;
    if (run >= 4) return true;
  }
  return false;
}

// vec read and then assigned through its binding, or a bit operation (also into its own left
// operand); parts has at least three values.
inline void run_bit_input(uint8_t selector, std::vector<STRVAL*>& parts, STRVAL* result) {
  static const int ops[3] = {O_BIT_AND, O_BIT_OR, O_XOR};
  if (selector < 0xF4) {
    int ends[8] = {-1, 0, 0, 0, 0, 0, 0, 0};
    do_vec(true, result, ends);
    str_set_num(result, str_num(parts[3 % parts.size()]));
    if (result->link) vec_store(result);
    return;
  }
  do_string_bitop(ops[selector % 3], result, parts[0], parts[1]);
  do_string_bitop(ops[selector % 3], parts[0], parts[0], parts[1]);
}

inline void run_input(const uint8_t* data, size_t size) {
  if (size < 1 || size > 512 || too_wide(data + 1, size - 1)) return;
  if (!interp.exec.stack) {
    interp.exec.stack = array_new(nullptr);
    interp.exec.stack->flags = 0;
  }
  interp.settings.eval_count = 1;  // fatal errors come back as FatalError
  std::vector<STRVAL*> parts;
  const char* p = reinterpret_cast<const char*>(data + 1);
  const char* end = reinterpret_cast<const char*>(data + size);
  while (p <= end && parts.size() < 24) {
    const char* nul = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
    const char* stop = nul ? nul : end;
    uint32_t n = static_cast<uint32_t>(stop - p);
    STRVAL* v = n ? str_make(p, n) : str_make("", 0);
    // Every other argument is also a number, as arithmetic leaves it.
    if (parts.size() % 2 == 1 && n) str_num(v);
    parts.push_back(v);
    p = stop + 1;
  }
  if (data[0] >= 0xF0)
    while (parts.size() < 3) parts.push_back(str_make("", 0));
  stack_extend(-1, static_cast<int>(parts.size()) + 4);
  for (size_t i = 0; i < parts.size(); i++) stack_base()[i] = parts[i];
  int ends[8] = {-1, 0, static_cast<int>(parts.size()) - 1, 0, 0, 0, 0, 0};
  STRVAL* result = str_new(0);
  try {
    if (data[0] >= 0xF0) {
      run_bit_input(data[0], parts, result);
    } else
      switch (data[0] % 4) {
        case 0: format_values(result, static_cast<int>(parts.size()), parts.data()); break;
        case 1: do_pack(result, ends); break;
        default: {
          if (parts.size() < 2) parts.push_back(str_make("", 0)), stack_base()[1] = parts[1];
          int sp = do_unpack(data[0] % 4 == 2 ? LIST_CONTEXT : SCALAR_CONTEXT, ends);
          for (int i = 0; i <= sp; i++) str_text(stack_base()[i]);
          break;
        }
      }
  } catch (const FatalError&) {
  }
  str_release(result);
  for (STRVAL* v : parts) str_release(v);
  temps_free_to(-1);
}

}  // namespace vesk::format_fuzz
