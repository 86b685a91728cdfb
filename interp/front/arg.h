// ARG: the expression node, with its op codes, argument kinds and flags.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;
using STAB = STRVAL;
struct CMD;
struct SPAT;

// Op codes; ORDER OPS: op_names and op_eval_codes in arg.cpp follow this order.
enum Op : uint16_t {
  O_NULL = 0,
  O_RCAT = 1,
  O_ITEM = 2,
  O_SCALAR = 3,
  O_ITEM2 = 4,
  O_ITEM3 = 5,
  O_CONCAT = 6,
  O_REPEAT = 7,
  O_MATCH = 8,
  O_NMATCH = 9,
  O_SUBST = 10,
  O_NSUBST = 11,
  O_ASSIGN = 12,
  O_LOCAL = 13,
  O_AASSIGN = 14,
  O_SASSIGN = 15,
  O_CHOP = 16,
  O_DEFINED = 17,
  O_UNDEF = 18,
  O_STUDY = 19,
  O_POW = 20,
  O_MULTIPLY = 21,
  O_DIVIDE = 22,
  O_MODULO = 23,
  O_ADD = 24,
  O_SUBTRACT = 25,
  O_LEFT_SHIFT = 26,
  O_RIGHT_SHIFT = 27,
  O_LT = 28,
  O_GT = 29,
  O_LE = 30,
  O_GE = 31,
  O_EQ = 32,
  O_NE = 33,
  O_NCMP = 34,
  O_BIT_AND = 35,
  O_XOR = 36,
  O_BIT_OR = 37,
  O_AND = 38,
  O_OR = 39,
  O_COND_EXPR = 40,
  O_COMMA = 41,
  O_NEGATE = 42,
  O_NOT = 43,
  O_COMPLEMENT = 44,
  O_SELECT = 45,
  O_WRITE = 46,
  O_DBMOPEN = 47,
  O_DBMCLOSE = 48,
  O_OPEN = 49,
  O_TRANS = 50,
  O_NTRANS = 51,
  O_CLOSE = 52,
  O_EACH = 53,
  O_VALUES = 54,
  O_KEYS = 55,
  O_LARRAY = 56,
  O_ARRAY = 57,
  O_AELEM = 58,
  O_DELETE = 59,
  O_LHASH = 60,
  O_HASH = 61,
  O_HELEM = 62,
  O_LAELEM = 63,
  O_LHELEM = 64,
  O_LSLICE = 65,
  O_ASLICE = 66,
  O_HSLICE = 67,
  O_LASLICE = 68,
  O_LHSLICE = 69,
  O_SPLICE = 70,
  O_PUSH = 71,
  O_POP = 72,
  O_SHIFT = 73,
  O_UNPACK = 74,
  O_SPLIT = 75,
  O_LENGTH = 76,
  O_SPRINTF = 77,
  O_SUBSTR = 78,
  O_PACK = 79,
  O_GREP = 80,
  O_JOIN = 81,
  O_SLT = 82,
  O_SGT = 83,
  O_SLE = 84,
  O_SGE = 85,
  O_SEQ = 86,
  O_SNE = 87,
  O_SCMP = 88,
  O_SUBR = 89,
  O_DBSUBR = 90,
  O_CALLER = 91,
  O_SORT = 92,
  O_REVERSE = 93,
  O_WARN = 94,
  O_DIE = 95,
  O_PRINTF = 96,
  O_PRINT = 97,
  O_CHDIR = 98,
  O_EXIT = 99,
  O_RESET = 100,
  O_LIST = 101,
  O_EOF = 102,
  O_GETC = 103,
  O_TELL = 104,
  O_RECV = 105,
  O_READ = 106,
  O_SYSREAD = 107,
  O_SYSWRITE = 108,
  O_SEND = 109,
  O_SEEK = 110,
  O_RETURN = 111,
  O_REDO = 112,
  O_NEXT = 113,
  O_LAST = 114,
  O_DUMP = 115,
  O_GOTO = 116,
  O_INDEX = 117,
  O_RINDEX = 118,
  O_TIME = 119,
  O_TIMES = 120,
  O_LOCALTIME = 121,
  O_GMTIME = 122,
  O_TRUNCATE = 123,
  O_LSTAT = 124,
  O_STAT = 125,
  O_CRYPT = 126,
  O_ATAN2 = 127,
  O_SIN = 128,
  O_COS = 129,
  O_RAND = 130,
  O_SRAND = 131,
  O_EXP = 132,
  O_LOG = 133,
  O_SQRT = 134,
  O_INT = 135,
  O_ORD = 136,
  O_ALARM = 137,
  O_SLEEP = 138,
  O_RANGE = 139,
  O_FLIP_OR_RANGE = 140,
  O_FLIP = 141,
  O_FLOP = 142,
  O_FORK = 143,
  O_WAIT = 144,
  O_WAITPID = 145,
  O_SYSTEM = 146,
  O_EXEC = 147,
  O_HEX = 148,
  O_OCT = 149,
  O_CHOWN = 150,
  O_KILL = 151,
  O_UNLINK = 152,
  O_CHMOD = 153,
  O_UTIME = 154,
  O_UMASK = 155,
  O_MSGGET = 156,
  O_SHMGET = 157,
  O_SEMGET = 158,
  O_MSGCTL = 159,
  O_SHMCTL = 160,
  O_SEMCTL = 161,
  O_MSGSND = 162,
  O_MSGRCV = 163,
  O_SEMOP = 164,
  O_SHMREAD = 165,
  O_SHMWRITE = 166,
  O_RENAME = 167,
  O_LINK = 168,
  O_MKDIR = 169,
  O_RMDIR = 170,
  O_GETPPID = 171,
  O_GETPGRP = 172,
  O_SETPGRP = 173,
  O_GETPRIORITY = 174,
  O_SETPRIORITY = 175,
  O_CHROOT = 176,
  O_FCNTL = 177,
  O_SYSIOCTL = 178,
  O_FLOCK = 179,
  O_UNSHIFT = 180,
  O_REQUIRE = 181,
  O_DOFILE = 182,
  O_EVAL = 183,
  O_FTRREAD = 184,
  O_FTRWRITE = 185,
  O_FTREXEC = 186,
  O_FTEREAD = 187,
  O_FTEWRITE = 188,
  O_FTEEXEC = 189,
  O_FTIS = 190,
  O_FTEOWNED = 191,
  O_FTROWNED = 192,
  O_FTZERO = 193,
  O_FTSIZE = 194,
  O_FTMTIME = 195,
  O_FTATIME = 196,
  O_FTCTIME = 197,
  O_FTSOCK = 198,
  O_FTCHR = 199,
  O_FTBLK = 200,
  O_FTFILE = 201,
  O_FTDIR = 202,
  O_FTPIPE = 203,
  O_FTLINK = 204,
  O_SYMLINK = 205,
  O_READLINK = 206,
  O_FTSUID = 207,
  O_FTSGID = 208,
  O_FTSVTX = 209,
  O_FTTTY = 210,
  O_FTTEXT = 211,
  O_FTBINARY = 212,
  O_SOCKET = 213,
  O_BIND = 214,
  O_CONNECT = 215,
  O_LISTEN = 216,
  O_ACCEPT = 217,
  O_GHBYNAME = 218,
  O_GHBYADDR = 219,
  O_GHOSTENT = 220,
  O_GNBYNAME = 221,
  O_GNBYADDR = 222,
  O_GNETENT = 223,
  O_GPBYNAME = 224,
  O_GPBYNUMBER = 225,
  O_GPROTOENT = 226,
  O_GSBYNAME = 227,
  O_GSBYPORT = 228,
  O_GSERVENT = 229,
  O_SHOSTENT = 230,
  O_SNETENT = 231,
  O_SPROTOENT = 232,
  O_SSERVENT = 233,
  O_EHOSTENT = 234,
  O_ENETENT = 235,
  O_EPROTOENT = 236,
  O_ESERVENT = 237,
  O_SOCKPAIR = 238,
  O_SHUTDOWN = 239,
  O_GSOCKOPT = 240,
  O_SSOCKOPT = 241,
  O_GETSOCKNAME = 242,
  O_GETPEERNAME = 243,
  O_SSELECT = 244,
  O_FILENO = 245,
  O_BINMODE = 246,
  O_VEC = 247,
  O_GPWNAM = 248,
  O_GPWUID = 249,
  O_GPWENT = 250,
  O_SPWENT = 251,
  O_EPWENT = 252,
  O_GGRNAM = 253,
  O_GGRGID = 254,
  O_GGRENT = 255,
  O_SGRENT = 256,
  O_EGRENT = 257,
  O_GETLOGIN = 258,
  O_OPENDIR = 259,
  O_READDIR = 260,
  O_TELLDIR = 261,
  O_SEEKDIR = 262,
  O_REWINDDIR = 263,
  O_CLOSEDIR = 264,
  O_SYSCALL = 265,
  O_PIPE = 266,
  O_TRY = 267,
  O_EVALONCE = 268,
  MAX_OP = 269
};

// Argument kinds (low 5 bits of an operand's type). ORDER KINDS: kind_names in arg.cpp.
enum ArgKind : uint16_t {
  A_NULL = 0,
  A_EXPR = 1,
  A_CMD = 2,
  A_STAB = 3,
  A_LVAL = 4,
  A_SINGLE = 5,
  A_DOUBLE = 6,
  A_BACKTICK = 7,
  A_READ = 8,
  A_SPAT = 9,
  A_LEXPR = 10,
  A_ARYLEN = 11,
  A_ARYSTAB = 12,
  A_LARYLEN = 13,
  A_GLOB = 14,
  A_WORD = 15,
  A_INDREAD = 16,
  A_LARYSTAB = 17,
  A_STAR = 18,
  A_LSTAR = 19,
  A_WANTARRAY = 20,
  A_LENSTAB = 21,
  MAX_KIND = 22
};
constexpr uint16_t A_KIND_MASK = 0x1F;
constexpr uint16_t DONT_EVAL = 0x20;  // the evaluator passes the operand without evaluating it

// Node and operand flags.
enum : uint16_t {
  LIST_OK = 0x01,        // the operand may produce a list
  POST = 0x02,           // post-increment / post-decrement
  PRE = 0x04,            // pre-
  UP = 0x08,             // increment, else decrement
  SHARED = 0x10,         // header: the sides of an assignment may share variables
  OLD_CALL = 0x20,       // header: `do NAME(...)` call form
  LIST_WANTED = 0x40,    // header: becomes a list where a list matters
  LOCAL = 0x80,          // header: a `local` list
  NUMERIC_TREE = 0x100,  // header: known to be a numeric operator over symbols, constants and
                         // such nodes (set by the evaluator on first use)
  OTHER_TREE = 0x200,    // header: known not to be one
};

// One element of a node: element 0 is the header, elements 1..n the operands.
struct ARG {
  union {
    STRVAL* str;  // header: the scratch (result) value; operand: SINGLE, DOUBLE, ... constants
    ARG* arg;     // EXPR, LEXPR: a child node
    CMD* cmd;     // CMD: a command list
    STAB* stab;   // STAB, LVAL, READ, WORD, ...: a symbol
    SPAT* spat;   // SPAT: a pattern record
    void* table;  // A_NULL: a transliteration table
  } ptr;
  uint16_t len;   // header: the operand count; operand: extra datum of the kind
  uint16_t type;  // header: the op code; operand: kind | DONT_EVAL
  uint16_t flags;
};

inline int arg_count(const ARG* node) {
  return node[0].len;
}
inline uint16_t arg_op(const ARG* node) {
  return node[0].type;
}
inline uint16_t arg_kind(const ARG* node, int i) {
  return node[i].type & A_KIND_MASK;
}

// ORDER OPS / ORDER KINDS: names used in messages; each table ends with its count text.
extern const char* const op_names[MAX_OP + 1];
extern const char* const kind_names[MAX_KIND + 1];
// ORDER OPS: two bits per operand (operand 1 lowest): 0 not evaluated, 1 one value, 3 a list.
// The parser changes the entries of the file-test ops before building such a node.
extern uint16_t op_eval_codes[MAX_OP];

}  // namespace vesk
