// Transliteration: building the translation table and rewriting a value through it.
#include "builtins/trans.h"

#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "front/arg.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

constexpr uint32_t LIST_LIMIT = 256;  // bytes one list keeps after expansion

// Expands "x-y" ranges of the list into out (room for LIST_LIMIT bytes); returns the count.
// A "-" first or last is literal; a range whose end is below its start gives nothing.
uint32_t expand_ranges(const unsigned char* list, uint32_t n, unsigned char* out) {
  uint32_t k = 0;
  for (uint32_t i = 0; i < n && k < LIST_LIMIT;) {
    if (i + 2 < n && list[i + 1] == '-') {
      for (unsigned c = list[i]; c <= list[i + 2] && k < LIST_LIMIT; c++) {
        out[k++] = static_cast<unsigned char>(c);
      }
      i += 3;
    } else {
      out[k++] = list[i++];
    }
  }
  return k;
}

// The byte the k-th value gets when the replacement list is used up.
inline int16_t after_last(bool del, const unsigned char* repl, uint32_t nr) {
  return del ? TRANS_DELETE : static_cast<int16_t>(repl[nr - 1]);
}

void fill_direct(int16_t* table, const unsigned char* search, uint32_t ns,
                 const unsigned char* repl, uint32_t nr, bool del) {
  for (uint32_t j = 0; j < ns; j++) {
    int16_t& entry = table[search[j]];
    if (entry != TRANS_KEEP) continue;  // the first occurrence of a byte wins
    if (j < nr) {
      entry = repl[j];
    } else if (del || nr > 0) {
      entry = after_last(del, repl, nr);
    }
  }
}

void fill_complement(int16_t* table, const unsigned char* search, uint32_t ns,
                     const unsigned char* repl, uint32_t nr, bool del) {
  bool listed[256] = {};
  for (uint32_t j = 0; j < ns; j++) listed[search[j]] = true;
  uint32_t k = 0;
  for (int c = 0; c < 256; c++) {
    if (listed[c]) continue;
    if (k < nr) {
      table[c] = repl[k++];
    } else if (del || nr > 0) {
      table[c] = after_last(del, repl, nr);
    } else {
      // An empty search list with c and without d leaves nothing to repeat: every byte is
      // counted and keeps its value.
      table[c] = static_cast<int16_t>(c);
    }
  }
}

// Marks the value's text as changed in place: the cached number, the study mark, a compiled
// search table and the tail mark no longer describe it.
inline void text_changed(STRVAL* v) {
  v->num_ok = 0;
  v->flags = static_cast<uint8_t>((v->flags & TEMP) | TEXT_OK);
}

}  // namespace

int16_t* build_translation_table(const char* from, uint32_t from_length, const char* to,
                                 uint32_t to_length, bool complement, bool del, bool squash,
                                 uint16_t* flags) {
  unsigned char search[LIST_LIMIT];
  unsigned char repl[LIST_LIMIT];
  uint32_t ns = expand_ranges(reinterpret_cast<const unsigned char*>(from), from_length, search);
  uint32_t nr = expand_ranges(reinterpret_cast<const unsigned char*>(to), to_length, repl);
  if (nr == 0 && !del) {
    std::memcpy(repl, search, ns);
    nr = ns;
  }
  int16_t* table = static_cast<int16_t*>(mem_alloc(256 * sizeof(int16_t)));
  for (int i = 0; i < 256; i++) table[i] = TRANS_KEEP;
  if (complement) {
    fill_complement(table, search, ns, repl, nr, del);
  } else {
    fill_direct(table, search, ns, repl, nr, del);
  }
  *flags = static_cast<uint16_t>((del ? TRANS_DEL : 0) | (squash ? TRANS_SQUASH : 0));
  return table;
}

int do_trans(STRVAL* target, ARG* node) {
  const int16_t* table = static_cast<const int16_t*>(node[2].ptr.table);
  if (!table || !target || target == &str_undef) fatal("panic: do_trans");
  refuse_entry_edit(target);
  unsigned char* text = reinterpret_cast<unsigned char*>(str_text(target));
  uint32_t length = target->length;
  unsigned char* end = text + length;
  uint16_t flags = node[2].len;
  int count = 0;
  bool changed = false;
  if (!(flags & (TRANS_DEL | TRANS_SQUASH))) {
    for (unsigned char* p = text; p < end; p++) {
      int16_t entry = table[*p];
      if (entry < 0) continue;
      count++;
      if (*p != entry) {
        *p = static_cast<unsigned char>(entry);
        changed = true;
      }
    }
  } else {
    bool squash = flags & TRANS_SQUASH;
    bool translated = false;
    unsigned char* d = text;
    for (unsigned char* p = text; p < end; p++) {
      int16_t entry = table[*p];
      if (entry >= 0) {
        if (squash && translated && d[-1] == entry) continue;
        *d++ = static_cast<unsigned char>(entry);
        translated = true;
        count++;
      } else if (entry == TRANS_KEEP) {
        *d++ = *p;
      }
    }
    uint32_t kept = static_cast<uint32_t>(d - text);
    count += static_cast<int>(length - kept);
    changed = kept != length || count > 0;
    *d = '\0';
    target->length = static_cast<uint16_t>(kept);
  }
  if (changed) text_changed(target);
  if (target->link) str_set_magic(target);
  return count;
}

}  // namespace vesk
