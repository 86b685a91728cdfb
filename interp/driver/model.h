// The 16-bit machine's data model: every size limit of the interpreter is counted here.
#pragma once

#include <cstdint>

namespace vesk {

// No single memory block (a value's text, a slot vector, a bucket vector) exceeds this.
constexpr uint32_t BLOCK_LIMIT = 65535;

// Widths of the C types on the 16-bit machine, in bytes. Sizes that the limits see are
// counted with these, whatever the host's own widths are.
constexpr uint32_t MODEL_POINTER = 4;
constexpr uint32_t MODEL_INT = 2;
constexpr uint32_t MODEL_LONG = 4;
constexpr uint32_t MODEL_FLOAT = 4;
constexpr uint32_t MODEL_DOUBLE = 8;

// A vector of pointers (array slots, hash buckets) holds at most this many entries.
constexpr uint32_t MAX_SLOTS = BLOCK_LIMIT / MODEL_POINTER;  // 16383

// The size a vector of n pointers has on the 16-bit machine (32-bit arithmetic).
constexpr uint32_t model_pointer_bytes(uint32_t n) {
  return n * MODEL_POINTER;
}

}  // namespace vesk
