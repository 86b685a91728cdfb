// Checked memory allocation: every block of the interpreter comes from here, within 65535 bytes.
#include "driver/memory.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include "driver/diag.h"
#include "driver/model.h"

namespace vesk {

namespace {

// These messages must go out even when memory is exhausted, so they are written with a
// fixed buffer straight to the descriptor.
[[noreturn]] void die_memory(const char* format, unsigned long size) {
  // The longest message built here, "Reallocation too large: " with nine hex digits and a newline,
  // is 34 bytes, so it fits in line and n is exactly the byte count to write.
  char line[64];
  int n = std::snprintf(line, sizeof line, format, size);
  if (n > 0) {
    ssize_t ignored = ::write(2, line, static_cast<size_t>(n));
    (void)ignored;
  }
  std::exit(1);
}

[[noreturn]] void out_of_memory() {
  static const char text[] = "Out of memory!\n";
  ssize_t ignored = ::write(2, text, sizeof text - 1);
  (void)ignored;
  std::exit(1);
}

}  // namespace

void* mem_alloc(uint32_t size) {
  // 65535 itself passes; 65536 is refused and shown in hex as 10000.
  if (size > BLOCK_LIMIT) die_memory("Allocation too large: %lx\n", size);
  // malloc(0) may return null, which the next check would take for exhaustion, so an empty request
  // still asks for one byte.
  void* block = std::malloc(size ? size : 1);
  if (!block) out_of_memory();
  return block;
}

void* mem_alloc_zeroed(uint32_t size) {
  if (size > BLOCK_LIMIT) die_memory("Allocation too large: %lx\n", size);
  void* block = std::calloc(size ? size : 1, 1);
  if (!block) out_of_memory();
  return block;
}

void* mem_realloc(void* block, uint32_t size) {
  if (size > BLOCK_LIMIT) die_memory("Reallocation too large: %lx\n", size);
  // The size is checked first, so an oversized request with a null block ends with the size
  // message, not this error.
  if (!block) fatal("Null realloc");
  void* moved = std::realloc(block, size ? size : 1);
  if (!moved) out_of_memory();
  return moved;
}

void mem_free(void* block) {
  std::free(block);
}

char* mem_save_text(const char* text) {
  return mem_save_bytes(text, static_cast<uint32_t>(std::strlen(text)));
}

char* mem_save_bytes(const char* p, uint32_t n) {
  // n + 1 is counted in 32 bits so that a 65535-byte copy is refused, not wrapped.
  char* copy = static_cast<char*>(mem_alloc(n + 1));
  // With n of 0, p is not read, and the result is an empty string.
  if (n) std::memcpy(copy, p, n);
  copy[n] = '\0';
  return copy;
}

void mem_grow(char** block, uint32_t* current, uint32_t wanted) {
  // The block never shrinks. A *current of 0 means nothing is allocated yet, so the old *block is
  // then ignored and overwritten.
  if (*current >= wanted) return;
  *block = static_cast<char*>(*current ? mem_realloc(*block, wanted) : mem_alloc(wanted));
  *current = wanted;
}

void* mem_alloc_slots(uint32_t count, std::size_t host_slot) {
  // Counted in 64 bits: a huge count must be refused, not wrapped into a small size.
  uint64_t model_bytes = uint64_t{count} * MODEL_POINTER;
  // 16383 slots count as 65532 bytes and pass; 16384 count as 65536 and are refused. With 8-byte
  // host pointers the real block may be twice the counted size.
  if (model_bytes > BLOCK_LIMIT) die_memory("Allocation too large: %lx\n", model_bytes);
  void* block = std::calloc(count ? count : 1, host_slot);
  if (!block) out_of_memory();
  return block;
}

void* mem_realloc_slots(void* block, uint32_t count, std::size_t host_slot) {
  uint64_t model_bytes = uint64_t{count} * MODEL_POINTER;
  if (model_bytes > BLOCK_LIMIT) die_memory("Reallocation too large: %lx\n", model_bytes);
  if (!block) fatal("Null realloc");
  void* moved = std::realloc(block, (count ? count : 1) * host_slot);
  if (!moved) out_of_memory();
  return moved;
}

char* buffer_room(ByteBuffer& b, uint32_t n) {
  uint64_t want = static_cast<uint64_t>(b.len) + n + 1;
  // This call is made only for its refusal, which ends the run. Clamping keeps a 33-bit total from
  // being cut to a small size that would pass.
  if (want > BLOCK_LIMIT) mem_alloc(static_cast<uint32_t>(want > 0xFFFFFFFFu ? 0xFFFFFFFFu : want));
  if (want > b.cap) {
    // Capacity doubles from 256: len 200 and n 100 want 301, giving 512. Doubling 32768 gives
    // 65536, which is cut to 65535.
    uint64_t cap = b.cap ? b.cap : 256;
    while (cap < want) cap *= 2;
    if (cap > BLOCK_LIMIT) cap = BLOCK_LIMIT;
    b.p = static_cast<char*>(b.p ? mem_realloc(b.p, static_cast<uint32_t>(cap))
                                 : mem_alloc(static_cast<uint32_t>(cap)));
    b.cap = static_cast<uint32_t>(cap);
  }
  // len is left alone; the caller advances it after writing. The pointer holds only until the
  // buffer next grows.
  return b.p + b.len;
}

void buffer_add(ByteBuffer& b, const void* p, uint32_t n) {
  if (n == 0) return;
  std::memcpy(buffer_room(b, n), p, n);
  b.len += n;
}

void buffer_fill(ByteBuffer& b, char c, uint32_t n) {
  if (n == 0) return;
  std::memset(buffer_room(b, n), c, n);
  b.len += n;
}

}  // namespace vesk
