// The buffered line reader's usual case, inline for the reading loops: a one-byte separator,
// the whole line among the stream's buffered bytes and room for it in the value's plain buffer.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "driver/state.h"
#include "io/stream.h"
#include "values/strval.h"

namespace vesk {

// The offset of the first separator byte (rs_byte, which must be one) among the STREAM_SLACK
// bytes at p (all readable), or STREAM_SLACK when none is; with COPY the bytes are also stored
// at `to` (which must hold them) as they are searched.
template <bool COPY>
[[gnu::always_inline]] inline uint32_t scan_block(char* to, const char* p) {
#if defined(__SSE2__)
  static_assert(STREAM_SLACK == 64, "the block is four 16-byte vectors");
  const __m128i want = _mm_loadu_si128(reinterpret_cast<const __m128i*>(interp.values.rs_block));
  uint64_t mask = 0;
  for (int i = 0; i < 4; i++) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    if (COPY) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * i), bytes);
    uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, want)));
    mask |= static_cast<uint64_t>(bits) << (16 * i);
  }
  return mask ? static_cast<uint32_t>(__builtin_ctzll(mask)) : STREAM_SLACK;
#else
  if (COPY) std::memcpy(to, p, STREAM_SLACK);
  const void* hit = std::memchr(p, interp.values.rs_byte, STREAM_SLACK);
  return hit ? static_cast<uint32_t>(static_cast<const char*>(hit) - p) : STREAM_SLACK;
#endif
}

// The offset of the first separator byte among the STREAM_SLACK bytes at p. Most lines end
// within the block, found without a call.
inline uint32_t find_in_block(const char* p) {
  return scan_block<false>(nullptr, p);
}

// find_in_block for p, which also copies the block to `to`: the bytes searched are the bytes
// stored.
[[gnu::always_inline]] inline uint32_t copy_and_find_block(char* to, const char* p) {
  return scan_block<true>(to, p);
}

// The line is n bytes long: it becomes v's text and leaves the stream.
inline void take_line(STRVAL* v, STREAM* stream, uint32_t n) {
  v->text[n] = '\0';
  stream->ptr += n;
  stream->cnt -= static_cast<int32_t>(n);
  v->length = static_cast<uint16_t>(n);
  v->flags = TEXT_OK;
  v->num_ok = 0;
}

// read_buffered_line for a line the first block does not end, or a small buffer in v; n is
// one more than the offset the first block's search found.
bool read_buffered_long_line(STRVAL* v, STREAM* stream, uint32_t n);

// str_read_buffered_line, inline: copies the next line into v and returns true; false changes
// nothing.
[[gnu::always_inline]] inline bool read_buffered_line(STRVAL* v, STREAM* stream) {
  // A value without a buffer has no capacity, which both ways below refuse.
  if (interp.values.rs_byte < 0 || stream->cnt <= 0 || v->state != STATE_NORMAL) return false;
  // The block may reach past the buffered bytes into the slack: a hit there does not count.
  uint32_t n = find_in_block(stream->ptr) + 1;
  if (n > STREAM_SLACK || n > static_cast<uint32_t>(stream->cnt) || v->capacity <= STREAM_SLACK)
    return read_buffered_long_line(v, stream, n);
  // A short line goes as one fixed-size block, which the value's capacity holds.
  std::memcpy(v->text, stream->ptr, STREAM_SLACK);
  take_line(v, stream, n);
  return true;
}

}  // namespace vesk
