// Checked memory allocation with the 16-bit machine's 65535-byte block limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vesk {

// Returns a block of size bytes (0 counts as 1). Over 65535 bytes: "Allocation too large: %lx\n"
// on standard error and exit 1; exhaustion: "Out of memory!\n" and exit 1. Never returns null.
void* mem_alloc(uint32_t size);

// As mem_alloc, with the block zeroed.
void* mem_alloc_zeroed(uint32_t size);

// Resizes block to size bytes (0 counts as 1). Over 65535: "Reallocation too large: %lx\n", exit 1.
// A null block is the fatal error "Null realloc".
void* mem_realloc(void* block, uint32_t size);

// Gives a block back; null is ignored.
void mem_free(void* block);

// A new block holding a copy of the NUL-terminated text.
char* mem_save_text(const char* text);

// A new block of n + 1 bytes: the n bytes at p and a NUL.
char* mem_save_bytes(const char* p, uint32_t n);

// When *current is below wanted, (re)allocates *block to wanted bytes and records wanted in
// *current.
void mem_grow(char** block, uint32_t* current, uint32_t wanted);

// Bytes being built (a format's output, a packed string), kept between uses so that building
// allocates only when it grows. The buffer owns p.
struct ByteBuffer {
  char* p;
  uint32_t len;
  uint32_t cap;
};
// Room for n more bytes (and a NUL) after len; returns where they go. A total past the block
// limit ends the run with the allocator's message.
char* buffer_room(ByteBuffer& b, uint32_t n);
// Appends n bytes, or n copies of one byte.
void buffer_add(ByteBuffer& b, const void* p, uint32_t n);
void buffer_fill(ByteBuffer& b, char c, uint32_t n);

// Vectors of host pointers are limited by their size on the 16-bit machine (4 bytes a slot),
// and allocated with host slots. The message shows the 16-bit size.
void* mem_alloc_slots(uint32_t count, std::size_t host_slot);
void* mem_realloc_slots(void* block, uint32_t count, std::size_t host_slot);

// A zeroed vector of count pointers to T.
template <class T>
T** new_slots(uint32_t count) {
  return static_cast<T**>(mem_alloc_slots(count, sizeof(T*)));
}

// Resizes a vector of pointers to T; slots beyond the old size are not cleared.
template <class T>
T** resize_slots(T** slots, uint32_t count) {
  return static_cast<T**>(mem_realloc_slots(slots, count, sizeof(T*)));
}

// A zeroed record of type T (records are small; builders allocate them zeroed).
template <class T>
T* new_record() {
  return static_cast<T*>(mem_alloc_zeroed(static_cast<uint32_t>(sizeof(T))));
}

}  // namespace vesk
