// The keyword table and the lexer's word rules: keywords, labels, barewords and the keywords
// that do extra work (list operators, `sort`, `sub`, `format`, `__END__`, ...).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "exec/savestack.h"
#include "front/arg.h"
#include "front/build_expr.h"
#include "front/cmd.h"
#include "front/lexer.h"
#include "front/quote.h"
#include "grammar.tab.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// What a keyword does beyond returning its token.
enum How : uint8_t {
  K_OPER,         // operator rule, value = op
  K_TERM,         // term rule, value = op
  K_LINE,         // operator rule, value = the current line
  K_UNARY,        // named unary operator: UNARY_OP, or FN1 before a parenthesis
  K_LIST,         // list operator
  K_PRINT,        // list operator after the file-handle comma check
  K_SORT,         // list operator naming an optional comparison routine
  K_CHDIR,        // unary; creates %ENV
  K_ALL_SYMBOLS,  // unary; sets the all-symbols flag
  K_STUDY,        // counts `study`
  K_VEC,          // notes `vec`
  K_FORMAT,       // a format definition follows
  K_DO,           // `do NAME` calls a subroutine
  K_SUB,          // a subroutine definition
  K_REPEAT,       // `x`: an operator only where no term is expected
  K_QUOTE,        // q, qq, qx
  // Gives a STRING_LIT token whose value is an A_WANTARRAY operand, not a constant.
  K_WANTARRAY,
  K_LINE_CONST,  // __LINE__
  K_FILE_CONST,  // __FILE__
  K_END,         // __END__
  K_MATCH,       // m
  K_SUBST,       // s
  K_TRANS,       // tr, y
};

// One row of the table. `how` picks the branch in keyword_rule, and that branch decides whether
// `token` and `op` are used: the unary and list rules, for instance, choose their token themselves
// and take just `op` from the row.
struct Keyword {
  const char* name;
  int token;
  // Passed to the parser as the token's value by the rules that use it; 0 in rows whose rule
  // supplies another value or none.
  int op;
  How how;
};

// Sorted by name (byte order) for the binary search.
const Keyword keywords[] = {
    {"EQ", EQ_OP, O_SEQ, K_OPER},
    {"GE", REL_OP, O_SGE, K_OPER},
    {"GT", REL_OP, O_SGT, K_OPER},
    {"LE", REL_OP, O_SLE, K_OPER},
    {"LT", REL_OP, O_SLT, K_OPER},
    {"NE", EQ_OP, O_SNE, K_OPER},
    {"__END__", 0, 0, K_END},
    {"__FILE__", STRING_LIT, 0, K_FILE_CONST},
    {"__LINE__", STRING_LIT, 0, K_LINE_CONST},
    {"accept", FH_PAIR, O_ACCEPT, K_TERM},
    {"alarm", UNARY_OP, O_ALARM, K_UNARY},
    {"atan2", FN2, O_ATAN2, K_TERM},
    {"bind", FH_FN2, O_BIND, K_TERM},
    {"binmode", FH_FN1, O_BINMODE, K_TERM},
    {"caller", UNARY_OP, O_CALLER, K_UNARY},
    {"chdir", UNARY_OP, O_CHDIR, K_CHDIR},
    {"chmod", LIST_OP, O_CHMOD, K_LIST},
    {"chop", LVAL_FN, O_CHOP, K_OPER},
    {"chown", LIST_OP, O_CHOWN, K_LIST},
    {"chroot", UNARY_OP, O_CHROOT, K_UNARY},
    {"close", FH_FN1, O_CLOSE, K_TERM},
    {"closedir", FH_FN1, O_CLOSEDIR, K_TERM},
    {"cmp", EQ_OP, O_SCMP, K_OPER},
    {"connect", FH_FN2, O_CONNECT, K_TERM},
    {"continue", CONTINUE_KW, 0, K_OPER},
    {"cos", UNARY_OP, O_COS, K_UNARY},
    {"crypt", FN2, O_CRYPT, K_TERM},
    {"dbmclose", HASH_FN, O_DBMCLOSE, K_OPER},
    {"dbmopen", HASH_FN3, O_DBMOPEN, K_TERM},
    {"defined", LVAL_FN, O_DEFINED, K_OPER},
    {"delete", DELETE_KW, 0, K_OPER},
    {"die", LIST_OP, O_DIE, K_LIST},
    {"do", DO_KW, 0, K_DO},
    {"dump", LOOP_CTL, O_DUMP, K_TERM},
    {"each", HASH_FN, O_EACH, K_OPER},
    {"else", ELSE_KW, 0, K_OPER},
    {"elsif", ELSIF_KW, 0, K_LINE},
    {"endgrent", FN0, O_EGRENT, K_TERM},
    {"endhostent", FN0, O_EHOSTENT, K_TERM},
    {"endnetent", FN0, O_ENETENT, K_TERM},
    {"endprotoent", FN0, O_EPROTOENT, K_TERM},
    {"endpwent", FN0, O_EPWENT, K_TERM},
    {"endservent", FN0, O_ESERVENT, K_TERM},
    {"eof", FH_FN1, O_EOF, K_TERM},
    {"eq", EQ_OP, O_SEQ, K_OPER},
    {"eval", UNARY_OP, O_EVAL, K_ALL_SYMBOLS},
    {"exec", LIST_OP, O_EXEC, K_LIST},
    {"exit", UNARY_OP, O_EXIT, K_UNARY},
    {"exp", UNARY_OP, O_EXP, K_UNARY},
    {"fcntl", FH_FN3, O_FCNTL, K_TERM},
    {"fileno", FH_FN1, O_FILENO, K_TERM},
    {"flock", FH_FN2, O_FLOCK, K_TERM},
    {"for", FOR_KW, 0, K_LINE},
    {"foreach", FOR_KW, 0, K_LINE},
    {"fork", FN0, O_FORK, K_TERM},
    {"format", FORMAT_KW, 0, K_FORMAT},
    {"ge", REL_OP, O_SGE, K_OPER},
    {"getc", FH_FN1, O_GETC, K_TERM},
    {"getgrent", FN0, O_GGRENT, K_TERM},
    {"getgrgid", FN1, O_GGRGID, K_TERM},
    {"getgrnam", FN1, O_GGRNAM, K_TERM},
    {"gethostbyaddr", FN2, O_GHBYADDR, K_TERM},
    {"gethostbyname", UNARY_OP, O_GHBYNAME, K_UNARY},
    {"gethostent", FN0, O_GHOSTENT, K_TERM},
    {"getlogin", FN0, O_GETLOGIN, K_TERM},
    {"getnetbyaddr", FN2, O_GNBYADDR, K_TERM},
    {"getnetbyname", UNARY_OP, O_GNBYNAME, K_UNARY},
    {"getnetent", FN0, O_GNETENT, K_TERM},
    {"getpeername", FH_FN1, O_GETPEERNAME, K_TERM},
    {"getpgrp", UNARY_OP, O_GETPGRP, K_UNARY},
    {"getppid", FN0, O_GETPPID, K_TERM},
    {"getpriority", FN2, O_GETPRIORITY, K_TERM},
    {"getprotobyname", UNARY_OP, O_GPBYNAME, K_UNARY},
    {"getprotobynumber", FN1, O_GPBYNUMBER, K_TERM},
    {"getprotoent", FN0, O_GPROTOENT, K_TERM},
    {"getpwent", FN0, O_GPWENT, K_TERM},
    {"getpwnam", FN1, O_GPWNAM, K_TERM},
    {"getpwuid", FN1, O_GPWUID, K_TERM},
    {"getservbyname", FN2, O_GSBYNAME, K_TERM},
    {"getservbyport", FN2, O_GSBYPORT, K_TERM},
    {"getservent", FN0, O_GSERVENT, K_TERM},
    {"getsockname", FH_FN1, O_GETSOCKNAME, K_TERM},
    {"getsockopt", FH_FN3, O_GSOCKOPT, K_TERM},
    {"gmtime", UNARY_OP, O_GMTIME, K_UNARY},
    {"goto", LOOP_CTL, O_GOTO, K_TERM},
    {"grep", LIST_FN2, O_GREP, K_TERM},
    {"gt", REL_OP, O_SGT, K_OPER},
    {"hex", UNARY_OP, O_HEX, K_UNARY},
    {"if", IF_KW, 0, K_LINE},
    {"index", FN2OR3, O_INDEX, K_TERM},
    {"int", UNARY_OP, O_INT, K_UNARY},
    {"ioctl", FH_FN3, O_SYSIOCTL, K_TERM},
    {"join", LIST_FN2, O_JOIN, K_TERM},
    {"keys", HASH_FN, O_KEYS, K_OPER},
    {"kill", LIST_OP, O_KILL, K_LIST},
    {"last", LOOP_CTL, O_LAST, K_TERM},
    {"le", REL_OP, O_SLE, K_OPER},
    {"length", UNARY_OP, O_LENGTH, K_UNARY},
    {"link", FN2, O_LINK, K_TERM},
    {"listen", FH_FN2, O_LISTEN, K_TERM},
    {"local", LOCAL_KW, 0, K_OPER},
    {"localtime", UNARY_OP, O_LOCALTIME, K_UNARY},
    {"log", UNARY_OP, O_LOG, K_UNARY},
    {"lstat", FH_FN1, O_LSTAT, K_TERM},
    {"lt", REL_OP, O_SLT, K_OPER},
    {"m", MATCH_LIT, 0, K_MATCH},
    {"mkdir", FN2, O_MKDIR, K_TERM},
    {"msgctl", FN3, O_MSGCTL, K_TERM},
    {"msgget", FN2, O_MSGGET, K_TERM},
    {"msgrcv", FN5, O_MSGRCV, K_TERM},
    {"msgsnd", FN3, O_MSGSND, K_TERM},
    {"ne", EQ_OP, O_SNE, K_OPER},
    {"next", LOOP_CTL, O_NEXT, K_TERM},
    {"oct", UNARY_OP, O_OCT, K_UNARY},
    {"open", OPEN_KW, 0, K_OPER},
    {"opendir", FH_FN2, O_OPENDIR, K_TERM},
    {"ord", UNARY_OP, O_ORD, K_UNARY},
    {"pack", LIST_FN2, O_PACK, K_TERM},
    {"package", PACKAGE_KW, 0, K_OPER},
    {"pipe", FH_PAIR, O_PIPE, K_TERM},
    {"pop", POP_KW, 0, K_OPER},
    {"print", LIST_OP, O_PRINT, K_PRINT},
    {"printf", LIST_OP, O_PRINTF, K_PRINT},
    {"push", PUSH_KW, O_PUSH, K_OPER},
    {"q", STRING_LIT, 0, K_QUOTE},
    {"qq", STRING_LIT, 0, K_QUOTE},
    {"qx", STRING_LIT, 0, K_QUOTE},
    {"rand", UNARY_OP, O_RAND, K_UNARY},
    {"read", FH_FN3, O_READ, K_TERM},
    {"readdir", FH_FN1, O_READDIR, K_TERM},
    {"readlink", UNARY_OP, O_READLINK, K_UNARY},
    {"recv", FH_FN4, O_RECV, K_TERM},
    {"redo", LOOP_CTL, O_REDO, K_TERM},
    {"rename", FN2, O_RENAME, K_TERM},
    {"require", UNARY_OP, O_REQUIRE, K_ALL_SYMBOLS},
    {"reset", UNARY_OP, O_RESET, K_UNARY},
    {"return", LIST_OP, O_RETURN, K_OPER},
    {"reverse", LIST_OP, O_REVERSE, K_LIST},
    {"rewinddir", FH_FN1, O_REWINDDIR, K_TERM},
    {"rindex", FN2OR3, O_RINDEX, K_TERM},
    {"rmdir", UNARY_OP, O_RMDIR, K_UNARY},
    {"s", SUBST_LIT, 0, K_SUBST},
    {"scalar", UNARY_OP, O_SCALAR, K_UNARY},
    {"seek", FH_FN3, O_SEEK, K_TERM},
    {"seekdir", FH_FN2, O_SEEKDIR, K_TERM},
    {"select", SELECT_KW, 0, K_OPER},
    {"semctl", FN4, O_SEMCTL, K_TERM},
    {"semget", FN3, O_SEMGET, K_TERM},
    {"semop", FN2, O_SEMOP, K_TERM},
    {"send", FH_FN3, O_SEND, K_TERM},
    {"setgrent", FN0, O_SGRENT, K_TERM},
    {"sethostent", FN1, O_SHOSTENT, K_TERM},
    {"setnetent", FN1, O_SNETENT, K_TERM},
    {"setpgrp", FN2, O_SETPGRP, K_TERM},
    {"setpriority", FN3, O_SETPRIORITY, K_TERM},
    {"setprotoent", FN1, O_SPROTOENT, K_TERM},
    {"setpwent", FN0, O_SPWENT, K_TERM},
    {"setservent", FN1, O_SSERVENT, K_TERM},
    {"setsockopt", FH_FN4, O_SSOCKOPT, K_TERM},
    {"shift", SHIFT_KW, 0, K_TERM},
    {"shmctl", FN3, O_SHMCTL, K_TERM},
    {"shmget", FN3, O_SHMGET, K_TERM},
    {"shmread", FN4, O_SHMREAD, K_TERM},
    {"shmwrite", FN4, O_SHMWRITE, K_TERM},
    {"shutdown", FH_FN2, O_SHUTDOWN, K_TERM},
    {"sin", UNARY_OP, O_SIN, K_UNARY},
    {"sleep", UNARY_OP, O_SLEEP, K_UNARY},
    {"socket", FH_FN4, O_SOCKET, K_TERM},
    {"socketpair", FH_PAIR4, O_SOCKPAIR, K_TERM},
    {"sort", LIST_OP, O_SORT, K_SORT},
    {"splice", PUSH_KW, O_SPLICE, K_OPER},
    {"split", SPLIT_KW, 0, K_TERM},
    {"sprintf", LIST_FN, O_SPRINTF, K_TERM},
    {"sqrt", UNARY_OP, O_SQRT, K_UNARY},
    {"srand", UNARY_OP, O_SRAND, K_UNARY},
    {"stat", FH_FN1, O_STAT, K_TERM},
    {"study", LVAL_FN, O_STUDY, K_STUDY},
    {"sub", SUB_KW, 0, K_SUB},
    {"substr", FN2OR3, O_SUBSTR, K_TERM},
    {"symlink", FN2, O_SYMLINK, K_TERM},
    {"syscall", LIST_OP, O_SYSCALL, K_LIST},
    {"sysread", FH_FN3, O_SYSREAD, K_TERM},
    {"system", LIST_OP, O_SYSTEM, K_LIST},
    {"syswrite", FH_FN3, O_SYSWRITE, K_TERM},
    {"tell", FH_FN1, O_TELL, K_TERM},
    {"telldir", FH_FN1, O_TELLDIR, K_TERM},
    {"time", FN0, O_TIME, K_TERM},
    {"times", FN0, O_TIMES, K_TERM},
    {"tr", TRANS_LIT, 0, K_TRANS},
    {"truncate", FH_FN2, O_TRUNCATE, K_TERM},
    {"umask", UNARY_OP, O_UMASK, K_UNARY},
    {"undef", LVAL_FN, O_UNDEF, K_OPER},
    {"unless", UNLESS_KW, 0, K_LINE},
    {"unlink", LIST_OP, O_UNLINK, K_LIST},
    {"unpack", FN2, O_UNPACK, K_TERM},
    {"unshift", PUSH_KW, O_UNSHIFT, K_OPER},
    {"until", UNTIL_KW, 0, K_LINE},
    {"using", USING_KW, 0, K_OPER},
    {"utime", LIST_OP, O_UTIME, K_LIST},
    {"values", HASH_FN, O_VALUES, K_OPER},
    {"vec", FN3, O_VEC, K_VEC},
    {"wait", FN0, O_WAIT, K_TERM},
    {"waitpid", FN2, O_WAITPID, K_TERM},
    {"wantarray", STRING_LIT, 0, K_WANTARRAY},
    {"warn", LIST_OP, O_WARN, K_LIST},
    {"while", WHILE_KW, 0, K_LINE},
    {"write", FH_FN1, O_WRITE, K_TERM},
    {"x", MUL_OP, O_REPEAT, K_REPEAT},
    {"y", TRANS_LIT, 0, K_TRANS},
};

// The words that may stand before a comma right after `print` or `sort` (a tab and six spaces
// follow "getppid ").
const char ALLOWED_BEFORE_COMMA[] =
    "tell eof times getlogin wait length shift umask getppid \t      cos exp int log rand sin sqrt "
    "ord wantarray";

// The word must be NUL-terminated. lower_bound stops at the first row that is not less than the
// word, which need not be a match: `prin` stops at `print`, and the strcmp below turns that into
// null. A row added out of byte order can make itself or its neighbours impossible to find.
const Keyword* find_keyword(const char* word) {
  const Keyword* begin = keywords;
  const Keyword* end = keywords + sizeof keywords / sizeof keywords[0];
  const Keyword* k = std::lower_bound(
      begin, end, word, [](const Keyword& a, const char* w) { return strcmp(a.name, w) < 0; });
  // The end test has to come first, because a word that sorts after `y`, such as `zoo`, leaves k
  // one past the last row.
  return k != end && strcmp(k->name, word) == 0 ? k : nullptr;
}

// Accepts a leading `'` as well, the package separator in names, which force_word refuses.
// sub_rule uses this wider test.
bool starts_identifier(char* p) {
  return p < lex.buf_end && (is_alpha(*p) || *p == '_' || *p == '\'');
}

// Marks the identifier at p (after at least one space) to be read as a plain word. An
// identifier starts with a letter or `_`: `do 'file'` stays a quoted name.
char* force_word(char* p, char* after_keyword) {
  // Requiring p to be past the keyword means that the byte overwritten below is a skipped one and
  // not the keyword's last letter. For `do foo` the space turns into a backslash and reading
  // resumes on it, as `do\foo`; `do{` is returned unchanged.
  if (p > after_keyword && p < lex.buf_end && (is_alpha(*p) || *p == '_')) {
    p[-1] = '\\';
    return p - 1;
  }
  return p;
}

// Looks past spaces for a `(` but leaves lex.pos right after the keyword, so the parenthesis is
// still there for the next token. `sin ($x)` gives FN1 and `sin $x` gives UNARY_OP, both with the
// same operator value.
int unary_rule(int op, char* p) {
  lex.value.ival = op;
  lex.expect_term = true;
  lex.pos = p;
  char* q = p;
  if (q < lex.buf_end && *q != '(') q = skip_spaces(q);
  return q < lex.buf_end && *q == '(' ? FN1 : UNARY_OP;
}

// A list operator: before a parenthesis the `(` is returned first and the operator's word is
// read again, so `print(1, 2), 3` ends the operator's arguments at the `)`.
int list_op_rule(int op, char* p) {
  lower_lowest_line();
  if (p < lex.buf_end && *p != '(') p = skip_spaces(p);
  if (p < lex.buf_end && *p == '(') {
    *p = static_cast<char>('(' | 0x80);
    // Going back to the start of the word makes the lexer read it a second time. By then the `(`
    // (0x28) has become 0xA8, so the test above fails and the second pass returns LIST_OP, with
    // lex.pos on the marked byte. Without the mark the same `(` would be returned again and again.
    lex.pos = lex.prev_start;
    return '(';
  }
  lex.value.ival = op;
  lex.expect_term = true;
  lex.pos = p;
  return LIST_OP;
}

// Looks for the n bytes at w anywhere in the list text, so `time` is accepted because it occurs
// within `times`. The length is passed in because w points into the line buffer, where the word
// has no terminator of its own.
bool allowed_before_comma(const char* w, size_t n) {
  const char* list = ALLOWED_BEFORE_COMMA;
  size_t len = sizeof ALLOWED_BEFORE_COMMA - 1;
  // The bound keeps memcmp inside the list; a word longer than the whole list gives no iterations
  // and is refused.
  for (size_t i = 0; i + n <= len; i++)
    if (memcmp(list + i, w, n) == 0) return true;
  return false;
}

// `print FOO, 1`: a handle is not followed by a comma.
void check_comma(char* p, const char* what) {
  // Looks ahead with local pointers and leaves lex.pos alone, so the text is still read normally
  // afterwards. One opening parenthesis is passed over, which makes `print(FOO, 1)` fail just as
  // `print FOO, 1` does.
  char* end = lex.buf_end;
  if (p < end && *p == '(') p++;
  p = skip_spaces(p);
  // Text that does not begin with a letter or `_`, such as `$x, 1` or `"a", 1`, cannot be a bare
  // handle or routine name and is accepted.
  if (!(p < end && (is_alpha(*p) || *p == '_'))) return;
  char* w = p;
  while (p < end && is_word_char(*p)) p++;
  p = skip_spaces(p);
  if (p < end && *p == ',' && !allowed_before_comma(w, static_cast<size_t>(p - w)))
    fatal("No comma allowed after %s", what);
}

// These words after `sort` begin the list to be sorted, as in `sort keys %h`. Any other word that
// sort_rule finds in that place is taken for the comparison routine.
bool sort_takes_word(const char* w) {
  static const char* const not_routines[] = {"keys",    "values", "split", "grep",
                                             "readdir", "unpack", "do",    "eval"};
  for (const char* n : not_routines)
    if (strcmp(n, w) == 0) return false;
  return true;
}

// Checks for a stray comma, marks an optional comparison routine as a plain word, and leaves the
// rest to list_op_rule, which also deals with an opening parenthesis.
int sort_rule(char* p) {
  char* end = lex.buf_end;
  check_comma(p, "subroutine name");
  char* q = skip_spaces(p);
  if (q < end && (*q == ';' || *q == ')')) fatal("sort is now a reserved word");
  // At least one skipped byte is required before the word, since the mark written below replaces
  // the byte in front of it.
  if (q > p && q < end && (is_alpha(*q) || *q == '_')) {
    char* w = q;
    while (w < end && is_word_char(*w)) w++;
    // The shared token buffer is reused here and loses the text `sort`. That does no harm because
    // list_op_rule returns a nonzero token, so word_token does not go on to bareword with the
    // buffer.
    NameBuffer& t = lex.token;
    name_set(&t, q, static_cast<uint32_t>(w - q));
    // The name must be followed by a space or the end of the buffer. `sort by_num @a` gets the
    // mark, while in `sort foo(@a)` the word stays unmarked and is read in the ordinary way.
    if (sort_takes_word(t.text) && (w >= end || is_space(*w))) {
      q[-1] = '\\';
      q--;
    }
  }
  return list_op_rule(O_SORT, q);
}

// `sub NAME`: remembers the name and line of the definition until its body is reduced.
int sub_rule(char* p) {
  // The save stack level is taken before the two saves, so unwinding to it restores the enclosing
  // definition's line and name. It travels to the parser as the value of SUB_KW. Both saves must
  // also come before the assignments below, or the new values would be the ones saved.
  lex.value.ival = save_stack_fill();
  save_long(&interp.front.sub_line);
  save_scalar(lex.sub_name);
  interp.front.sub_line = current_line();
  char* q = skip_spaces(p);
  if (q > p && starts_identifier(q)) {
    char* w = q;
    while (w < lex.buf_end && (is_word_char(*w) || *w == '\'')) w++;
    char* name_end = w;
    // A trailing `'` is not part of the name, so it is dropped before the name is recorded.
    if (name_end > q && name_end[-1] == '\'') name_end--;
    HASH* package = interp.values.cur_package;
    // The recorded name is the package, a `'` and the written name: `sub foo` gives `main'foo`
    // when there is no current package or it has no name.
    str_set_text(lex.sub_name, package && package->name ? package->name : "main");
    str_append_text(lex.sub_name, "'");
    str_append_bytes(lex.sub_name, q, static_cast<uint32_t>(name_end - q));
    // The mark makes the name read as a plain word, so a subroutine can carry the name of a
    // keyword. The byte before q is a skipped one because q > p was tested above.
    q[-1] = '\\';
    q--;
  } else {
    // Stands in for the name when no identifier follows after a space, as in `sub {`.
    str_set_text(lex.sub_name, "?");
  }
  lex.expect_term = true;
  lex.pos = q;
  return SUB_KW;
}

// The token's value here is a finished expression node instead of an operator number, so the
// parser can treat `__LINE__` and `__FILE__` like a string literal from the source.
int constant_token(const char* text, char* p) {
  lex.value.arg = constant_item(str_make(text, 0));
  return term_rule(STRING_LIT, p);
}

// Takes the name from the file symbol of the current command, then the script name from the
// settings, then `-`. interp.exec.cur_cmd must be set, as it is used without a test.
int file_constant(char* p) {
  STAB* file = interp.exec.cur_cmd->file_sym;
  const char* name = file ? str_text(stab_scalar(file)) : interp.settings.script_name;
  return constant_token(name ? name : "-", p);
}

// `__END__`: a DATA handle in the package reads the rest of the script.
int end_rule() {
  STAB* data = stab_lookup("DATA", 0);
  if (data && lex.script_file) {
    data->flags |= MULTI;
    give_script_to_handle(data, lex.script_file, lex.script_kind);
    // This comparison needs the old lex.script_file, so it must stay ahead of the line that clears
    // it. Clearing the pointer leaves the stream to the handle, and the lexer no longer holds it.
    if (lex.script_file == interp.settings.script_stream) interp.settings.script_kept = true;
    lex.script_file = nullptr;
  }
  int token = end_of_script();
  // word_token takes 0 to mean that the word is not a keyword here and would go on to bareword, so
  // a 0 from end_of_script is passed on as -1.
  return token ? token : -1;
}

int bareword(char* p) {
  NameBuffer& t = lex.token;
  // The name is copied because lex.token is overwritten by the next word, while the parser may
  // still hold this one.
  lex.value.name = mem_save_bytes(t.text, t.length);
  lex.expect_term = false;
  char* q = lex.prev_prev_start;
  // prev_prev_start may be null or refer to text outside the present line, so it is used only if
  // it lies between the start of the line buffer and p.
  if (q && q < p && q >= lex.line_buffer->text) {
    while (q < p && is_space(*q)) q++;
    // The bytes left in the buffer are counted so that the comparisons below do not read past its
    // end. After `print FOO` or `sort by_num` the next thing is a term, so expect_term is switched
    // back on; the comparison is by prefix and therefore covers `printf` too.
    size_t room = static_cast<size_t>(lex.buf_end - q);
    if ((room >= 5 && memcmp(q, "print", 5) == 0) || (room >= 4 && memcmp(q, "sort", 4) == 0))
      lex.expect_term = true;
  }
  lower_lowest_line();
  lex.pos = p;
  return BAREWORD;
}

// A word followed by one `:` where a statement starts is a label.
bool label_follows(char* p) {
  // Without this test the `a :` in `$x ? a : b` would look like a label.
  if (!lex.statement_start) return false;
  char* end = lex.buf_end;
  while (p < end && (*p == ' ' || *p == '\t')) p++;
  // A second colon rules the label out: `LINE: while` has one, `a::b` does not.
  return p < end && *p == ':' && !(p + 1 < end && p[1] == ':');
}

// s is the start of the word and p the byte just after it. A result of 0 means that the word is no
// keyword in this position, and word_token then treats it as a bareword.
int keyword_rule(const Keyword* k, char* s, char* p) {
  switch (k->how) {
    case K_OPER: lex.value.ival = k->op; return operator_rule(k->token, p);
    case K_TERM: lex.value.ival = k->op; return term_rule(k->token, p);
    case K_LINE: lex.value.ival = current_line(); return operator_rule(k->token, p);
    case K_UNARY: return unary_rule(k->op, p);
    case K_LIST: return list_op_rule(k->op, p);
    case K_PRINT: check_comma(p, "filehandle"); return list_op_rule(k->op, p);
    case K_SORT: return sort_rule(p);
    // The %ENV hash is made before the operator itself is returned, so it exists even if the
    // script does not mention it.
    case K_CHDIR: stab_hash(stab_lookup("ENV", 1)); return unary_rule(k->op, p);
    case K_ALL_SYMBOLS: interp.front.all_symbols = true; return unary_rule(k->op, p);
    case K_STUDY:
      lex.study_count++;
      lex.value.ival = k->op;
      return operator_rule(k->token, p);
    case K_VEC:
      lex.vec_seen = true;
      lex.value.ival = k->op;
      return term_rule(k->token, p);
    case K_FORMAT:
      lex.in_format = true;
      interp.front.all_symbols = true;
      return operator_rule(FORMAT_KW, force_word(skip_spaces(p), p));
    case K_DO: return operator_rule(DO_KW, force_word(skip_spaces(p), p));
    case K_SUB: return sub_rule(p);
    case K_REPEAT:
      // `$a x 3` reaches the operator, as a term has just ended. Where a term is expected, `x` is
      // an ordinary word; returning before lex.value is set leaves nothing to undo.
      if (lex.expect_term) return 0;
      lex.value.ival = k->op;
      return operator_rule(k->token, p);
    // The scan starts at s, so the scanner sees the word itself and can tell q, qq and qx apart,
    // which share one row type and one token.
    case K_QUOTE: return literal_token(STRING_LIT, scan_string(s, SCAN_DEFAULT));
    case K_WANTARRAY:
      lex.value.arg = symbol_operand(A_WANTARRAY, nullptr);
      return term_rule(STRING_LIT, p);
    case K_LINE_CONST: {
      // The longest 64-bit value takes 20 characters with its sign, plus the terminator, so 24
      // bytes are enough.
      char text[24];
      snprintf(text, sizeof text, "%ld", static_cast<long>(current_line()));
      return constant_token(text, p);
    }
    case K_FILE_CONST: return file_constant(p);
    case K_END: return end_rule();
    case K_MATCH: return literal_token(MATCH_LIT, scan_pattern(s));
    case K_SUBST: return literal_token(SUBST_LIT, scan_substitution(p));
    case K_TRANS: return literal_token(TRANS_LIT, scan_transliteration(p));
  }
  return 0;
}

}  // namespace

// Looks at the spelling alone: `x` counts as a keyword even where keyword_rule would refuse it
// because a term is expected.
bool is_keyword(const char* word) {
  return find_keyword(word) != nullptr;
}

// Reads the word at s and tries it as a keyword, then as a label, then as a bareword. With
// `forced` the first two steps are skipped, so `print` comes out as a plain name. s must point at
// the first character of a word.
int word_token(char* s, bool forced) {
  char* end = lex.buf_end;
  char* p = s;
  while (p < end && (is_word_char(*p) || *p == '\'')) {
    // After a lone m, s or y the `'` is a delimiter and not a package separator: `s'a'b'` gives
    // the word `s`, while `main'foo` stays whole.
    if (*p == '\'' && p == s + 1 && (*s == 'm' || *s == 's' || *s == 'y')) break;
    p++;
  }
  while (p > s + 1 && p[-1] == '\'') p--;
  // The word goes into lex.token before the lookup because find_keyword needs terminated text, and
  // bareword later reads its name from the same buffer. Trailing quotes have been given back by
  // now, so `foo'` is stored as `foo`.
  name_set(&lex.token, s, static_cast<uint32_t>(p - s));
  if (!forced) {
    if (const Keyword* k = find_keyword(lex.token.text)) {
      int token = keyword_rule(k, s, p);
      // A zero falls through to bareword below, with lex.token still holding the word.
      if (token) return token;
    } else if (label_follows(p)) {
      lex.value.name = mem_save_bytes(lex.token.text, lex.token.length);
      lower_lowest_line();
      lex.pos = p;
      return LABEL_TOKEN;
    }
  }
  return bareword(p);
}

}  // namespace vesk
