// The file tests: each stats its operand through the stat cache, then reads one fact of the
// status record.
#include "io/filetest.h"

#include <cstdlib>

#include "driver/state.h"
#include "exec/evaluate.h"
#include "front/arg.h"
#include "host/host.h"
#include "io/fileio.h"
#include "io/stream.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

int push(int sp, STRVAL* v) {
  stack_extend(sp, 1);
  stack_base()[sp + 1] = v;
  return sp + 1;
}

STRVAL* yes_no(bool b) {
  return b ? &str_yes : &str_no;
}

// Type bits of the mode.
bool has_type(uint32_t type) {
  return (stat_buffer()->mode & 0xF000) == type;
}

// -M, -A, -C: the age at script start in days, both times taken as 32-bit integers.
double age_in_days(int64_t when) {
  int32_t diff = static_cast<int32_t>(static_cast<uint32_t>(interp.settings.start_time) -
                                      static_cast<uint32_t>(when));
  return diff / 86400.0;
}

// -t: a bare-word handle, else the handle of that name (not created), else a descriptor number.
STRVAL* terminal_test(ARG* node, STRVAL* value) {
  STAB* h = nullptr;
  const char* name = "";
  if (file_test_handle(node)) {
    h = node[1].ptr.stab;
  } else if (value) {
    name = str_text(value);
    h = stab_lookup(name, 0);
  }
  FILEIO* io = h ? stab_rec(h)->io : nullptr;
  int fd;
  if (io && io->input) {
    fd = io->input->fd;
  } else if (*name >= '0' && *name <= '9') {
    fd = std::atoi(name);
  } else {
    return &str_undef;
  }
  return yes_no(host_is_terminal(fd));
}

// The tests that read the status record; null for an op that is not one of them.
STRVAL* status_answer(uint16_t op, STRVAL* result) {
  const FileStatus* st = stat_buffer();
  switch (op) {
    case O_FTRREAD: return yes_no(permission_test(0x100, false, st));
    case O_FTRWRITE: return yes_no(permission_test(0x80, false, st));
    case O_FTREXEC: return yes_no(permission_test(0x40, false, st));
    case O_FTEREAD: return yes_no(permission_test(0x100, true, st));
    case O_FTEWRITE: return yes_no(permission_test(0x80, true, st));
    case O_FTEEXEC: return yes_no(permission_test(0x40, true, st));
    case O_FTIS: return &str_yes;
    case O_FTEOWNED: return yes_no(static_cast<long>(st->uid) == host_effective_user_id());
    case O_FTROWNED: return yes_no(static_cast<long>(st->uid) == host_user_id());
    case O_FTZERO: return yes_no(st->size == 0);
    case O_FTSIZE: str_set_num(result, static_cast<double>(st->size)); return result;
    case O_FTMTIME: str_set_num(result, age_in_days(st->mtime)); return result;
    case O_FTATIME: str_set_num(result, age_in_days(st->atime)); return result;
    case O_FTCTIME: str_set_num(result, age_in_days(st->ctime)); return result;
    case O_FTCHR: return yes_no(has_type(0x2000));
    case O_FTBLK: return yes_no(has_type(0x6000));
    case O_FTFILE: return yes_no(has_type(0x8000));
    case O_FTDIR: return yes_no(has_type(0x4000));
    case O_FTPIPE: return yes_no(has_type(0x1000));
    case O_FTSOCK:
    case O_FTSUID:
    case O_FTSGID: return &str_no;
    default: return nullptr;
  }
}

}  // namespace

int do_file_test(uint16_t op, STRVAL* result, ARG* node, int* ends) {
  int sp = ends[0];
  STRVAL* value = arg_count(node) >= 1 && ends[1] > ends[0] ? stack_base()[ends[0] + 1] : nullptr;
  STRVAL* empty = &str_no;
  if (!value) value = empty;
  switch (op) {
    case O_FTSVTX: return push(sp, &str_no);
    case O_FTTTY: return push(sp, terminal_test(node, value));
    case O_FTTEXT: return push(sp, text_or_binary(node, value, true));
    case O_FTBINARY: return push(sp, text_or_binary(node, value, false));
    case O_FTLINK: return push(sp, lstat_for_test(node, value) < 0 ? &str_undef : &str_no);
    default: break;
  }
  if (stat_for_test(node, value) < 0) return push(sp, &str_undef);
  STRVAL* answer = status_answer(op, result);
  return push(sp, answer ? answer : &str_undef);
}

}  // namespace vesk
