// Assignable places: the checks and marks of lvalue() and the shared-symbols walk that decides
// whether an assignment must copy its right side first.
#include <cstdio>
#include <cstring>

#include "driver/state.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "front/cmd.h"
#include "front/spat.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

void dehoist(ARG* node, int i) {
  int kind = arg_kind(node, i);
  if (kind == A_EXPR || kind == A_NULL) return;
  ARG* item = empty_node(1);
  item[0].type = O_ITEM;
  item[1] = node[i];
  node[i].ptr.arg = item;
  node[i].type = A_EXPR;
  node[i].len = 0;
}

namespace {

void report_illegal_item(int kind) {
  char text[80];
  std::snprintf(text, sizeof text, "Illegal item (%s) as lvalue", kind_names[kind]);
  report_error(text);
}

void report_illegal_expression(int op) {
  char text[80];
  std::snprintf(text, sizeof text, "Illegal expression (%s) as lvalue", op_names[op]);
  report_error(text);
}

void set_kind(ARG& a, int kind) {
  a.type = static_cast<uint16_t>(kind | (a.type & DONT_EVAL));
}

bool has_right_side(const ARG* node) {
  return arg_count(node) >= 2 && arg_kind(node, 2) != A_NULL;
}

// The right side as a child node (a leaf is wrapped first).
ARG* right_child(ARG* node) {
  dehoist(node, 2);
  return node[2].ptr.arg;
}

// substr() and vec() as targets: their subject becomes a place too.
void substring_target(ARG* target) {
  lvalue(target);
}

// Marks one element of a list of places; returns whether it takes all remaining values.
bool mark_list_element(ARG& a) {
  switch (a.type & A_KIND_MASK) {
    case A_STAR:
    case A_LSTAR: set_kind(a, A_LSTAR); return false;
    case A_STAB:
    case A_LVAL: set_kind(a, A_LVAL); return false;
    case A_ARYLEN:
    case A_LARYLEN: set_kind(a, A_LARYLEN); return false;
    case A_ARYSTAB:
    case A_LARYSTAB: set_kind(a, A_LARYSTAB); return false;
    case A_EXPR:
    case A_LEXPR: break;
    default: report_illegal_item(a.type & A_KIND_MASK); return false;
  }
  set_kind(a, A_LEXPR);
  ARG* k = a.ptr.arg;
  switch (arg_op(k)) {
    case O_ARRAY:
    case O_LARRAY: k[0].type = O_LARRAY; return true;
    case O_HASH:
    case O_LHASH: k[0].type = O_LHASH; return true;
    case O_AELEM:
    case O_LAELEM: k[0].type = O_LAELEM; return false;
    case O_HELEM:
    case O_LHELEM: k[0].type = O_LHELEM; return false;
    case O_ASLICE:
    case O_LASLICE: k[0].type = O_LASLICE; return false;
    case O_HSLICE:
    case O_LHSLICE: k[0].type = O_LHSLICE; return false;
    case O_SUBSTR:
    case O_VEC: substring_target(k); return false;
    default: report_illegal_item(A_LEXPR); return false;
  }
}

// ($a, $b) = ...: a list (or single item) of places.
void list_of_places(ARG* node, ARG* k) {
  int op = arg_op(node);
  ARG* right = nullptr;
  if (has_right_side(node)) {
    right = right_child(node);
    if (!shares_symbols(k, right)) node[0].flags &= static_cast<uint16_t>(~SHARED);
    if (op == O_ASSIGN) {
      node[0].flags |= k[0].flags & LOCAL;
      node[1].flags |= LIST_OK;
      node[2].flags |= LIST_OK;
    }
  } else if (arg_count(node) < 2 && op != O_CHOP) {
    node[0].type = O_ASSIGN;  // a bare local(...)
  }
  bool absorbs = false;
  for (int i = arg_count(k); i >= 1; i--) absorbs |= mark_list_element(k[i]);
  // Splitting into a fixed number of places needs one field more than there are places.
  if (right && arg_op(right) == O_SPLIT && arg_count(right) >= 3 && arg_kind(right, 3) == A_NULL &&
      !absorbs) {
    right[3].type = A_SINGLE;
    right[3].ptr.str = str_make_num(arg_count(k) + 1);
  }
}

// Whether the split's subject, limit or run-time pattern may read the places of k. The split's
// own target is left out: it is the array being replaced.
bool split_reads_places(ARG* k, ARG* split) {
  SPAT* spat = split[2].ptr.spat;
  ARG* target = spat->replacement;
  spat->replacement = nullptr;
  bool shared = shares_symbols(k, split);
  spat->replacement = target;
  return shared;
}

// @a = ...: returns the SPLIT node when the split can store into the array directly.
ARG* array_place(ARG* node, ARG* k) {
  k[0].type = O_LARRAY;
  if (!has_right_side(node)) {
    if (arg_op(node) == O_ASSIGN) node[1].flags |= LIST_OK;
    return nullptr;
  }
  ARG* right = right_child(node);
  if (arg_op(right) == O_SPLIT && arg_count(right) >= 2 && arg_kind(right, 2) == A_SPAT &&
      arg_kind(k, 1) == A_STAB) {
    SPAT* spat = right[2].ptr.spat;
    if (!(spat->flags & SPAT_ONCE) && spat->replacement && !split_reads_places(k, right)) {
      spat->replacement[1].ptr.stab = k[1].ptr.stab;
      spat->flags |= SPAT_ONCE;
      node[2].ptr.arg = nullptr;
      node[2].type = A_NULL;
      free_node(node);  // frees k with it
      return right;
    }
  }
  if (!shares_symbols(k, right)) node[0].flags &= static_cast<uint16_t>(~SHARED);
  if (arg_op(node) == O_ASSIGN) {
    node[1].flags |= LIST_OK;
    node[2].flags |= LIST_OK;
  }
  return nullptr;
}

void hash_place(ARG* node, ARG* k) {
  k[0].type = O_LHASH;
  if (!has_right_side(node)) {
    if (arg_op(node) == O_ASSIGN) node[1].flags |= LIST_OK;
    return;
  }
  ARG* right = right_child(node);
  if (!shares_symbols(k, right)) node[0].flags &= static_cast<uint16_t>(~SHARED);
  if (arg_op(node) == O_ASSIGN) {
    node[1].flags |= LIST_OK;
    node[2].flags |= LIST_OK;
  }
}

// Operand 1 is a child node k: returns the node to use, or null when k cannot be assigned.
ARG* expression_place(ARG* node, bool* handled) {
  ARG* k = node[1].ptr.arg;
  int op = arg_op(node);
  *handled = true;
  switch (arg_op(k)) {
    case O_LIST:
    case O_ITEM: list_of_places(node, k); break;
    case O_AELEM:
    case O_LAELEM: k[0].type = op == O_DEFINED ? O_AELEM : O_LAELEM; break;
    case O_HELEM:
    case O_LHELEM: k[0].type = op == O_DEFINED ? O_HELEM : O_LHELEM; break;
    case O_ARRAY:
    case O_LARRAY:
      if (ARG* split = array_place(node, k)) return split;
      break;
    case O_HASH:
    case O_LHASH: hash_place(node, k); break;
    case O_ASLICE:
    case O_LASLICE:
    case O_HSLICE:
    case O_LHSLICE:
      k[0].type = (arg_op(k) == O_ASLICE || arg_op(k) == O_LASLICE) ? O_LASLICE : O_LHSLICE;
      if (op == O_ASSIGN && has_right_side(node)) {
        dehoist(node, 2);
        node[1].flags |= LIST_OK;
        node[2].flags |= LIST_OK;
      }
      break;
    case O_SUBR:
    case O_DBSUBR:
      if (op == O_DEFINED || op == O_UNDEF) {
        node[1].type |= DONT_EVAL;  // test or remove the subroutine without calling it
        return node;
      }
      *handled = false;
      break;
    case O_SUBSTR:
    case O_VEC: substring_target(k); break;
    case O_ASSIGN: break;
    default: *handled = false; break;
  }
  if (!*handled) {
    report_illegal_expression(arg_op(k));
    return node;
  }
  set_kind(node[1], A_LEXPR);
  // A bare local(...) has no operand 2; its list still makes it a list assignment.
  if (op == O_ASSIGN && arg_count(k) >= 1 && (k[1].flags & LIST_OK)) {
    node[1].flags |= LIST_OK;
    if (arg_count(node) >= 2) node[2].flags |= LIST_OK;
  }
  return node;
}

}  // namespace

ARG* lvalue(ARG* node) {
  if (!node || arg_count(node) < 1) return node;
  node[0].flags |= SHARED;
  ARG& target = node[1];
  switch (target.type & A_KIND_MASK) {
    case A_ARYLEN: set_kind(target, A_LARYLEN); return node;
    case A_ARYSTAB: set_kind(target, A_LARYSTAB); return node;
    case A_STAR:
    case A_LSTAR: set_kind(target, A_LSTAR); return node;
    case A_STAB:
    case A_LVAL: set_kind(target, A_LVAL); return node;
    case A_EXPR:
    case A_LEXPR: {
      bool handled = false;
      return expression_place(node, &handled);
    }
    default: {
      int kind = target.type & A_KIND_MASK;
      report_illegal_item(kind);
      // The operand is made a place anyway: a string it owned is released first.
      if (kind == A_SINGLE || kind == A_DOUBLE || kind == A_BACKTICK) {
        uint16_t keep = target.type & DONT_EVAL;
        free_operand(node, 1);
        target.type = keep;
      }
      set_kind(target, A_LVAL);
      return node;
    }
  }
}

// ---- shared symbols -------------------------------------------------------------------------

namespace {

struct ShareWalk {
  int16_t mark;
  bool marking;  // true: mark the symbols met; false: look for marked ones
};

bool visit_symbol(ShareWalk& w, STAB* s) {
  if (!s || !is_stab(s)) return false;
  StabRecord* rec = stab_rec(s);
  if (w.marking) {
    rec->last_expr = w.mark;
    return false;
  }
  return rec->last_expr == w.mark;
}

bool is_ident(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Every $name in an interpolated text.
bool visit_text(ShareWalk& w, STRVAL* text) {
  if (!text || !(text->flags & TEXT_OK)) return false;
  const char* s = text->text;
  const char* end = s + text->length;
  char name[256];
  while (s < end) {
    if (*s == '\\' && s + 1 < end) {
      s += 2;
      continue;
    }
    if (*s != '$' || s + 1 >= end) {
      s++;
      continue;
    }
    s++;
    uint32_t n = 0;
    if (*s == '{') {
      const char* close = static_cast<const char*>(std::memchr(s, '}', end - s));
      const char* from = s + 1;
      const char* to = close ? close : end;
      while (from < to && n < sizeof name - 1) name[n++] = *from++;
      s = close ? close + 1 : end;
    } else if (*s >= '0' && *s <= '9') {
      while (s < end && *s >= '0' && *s <= '9' && n < sizeof name - 1) name[n++] = *s++;
    } else if (is_ident(static_cast<unsigned char>(*s)) || *s == '\'') {
      while (s < end && (is_ident(static_cast<unsigned char>(*s)) || *s == '\'') &&
             n < sizeof name - 1)
        name[n++] = *s++;
    } else {
      name[n++] = *s++;
    }
    name[n] = '\0';
    if (n && visit_symbol(w, stab_lookup(name, 1))) return true;
  }
  return false;
}

bool visit_tree(ShareWalk& w, ARG* node);

bool visit_pattern(ShareWalk& w, SPAT* spat) {
  if (!spat) return false;
  return visit_tree(w, spat->runtime) || visit_tree(w, spat->replacement);
}

bool visit_tree(ShareWalk& w, ARG* node) {
  if (!node) return false;
  int op = arg_op(node);
  if (op == O_EVAL || op == O_SUBR || op == O_DBSUBR || op == O_TRY || op == O_EVALONCE)
    return true;
  int n = arg_count(node);
  if ((op == O_ARRAY || op == O_LARRAY) && n >= 1 && arg_kind(node, 1) == A_STAB)
    stab_array(node[1].ptr.stab);
  if ((op == O_HASH || op == O_LHASH) && n >= 1 && arg_kind(node, 1) == A_STAB)
    stab_hash(node[1].ptr.stab);
  for (int i = n; i >= 1; i--) {
    switch (arg_kind(node, i)) {
      case A_EXPR:
      case A_LEXPR:
        if (visit_tree(w, node[i].ptr.arg)) return true;
        break;
      case A_CMD: return true;
      case A_STAB:
      case A_LVAL:
      case A_STAR:
      case A_LSTAR:
      case A_ARYLEN:
      case A_LARYLEN:
      case A_ARYSTAB:
      case A_LARYSTAB:
      case A_LENSTAB:
        if (visit_symbol(w, node[i].ptr.stab)) return true;
        break;
      case A_DOUBLE:
      case A_BACKTICK:
        if (visit_text(w, node[i].ptr.str)) return true;
        break;
      case A_SPAT:
        if (visit_pattern(w, node[i].ptr.spat)) return true;
        break;
      default: break;
    }
  }
  return false;
}

}  // namespace

bool shares_symbols(ARG* left, ARG* right) {
  ShareWalk w{++interp.front.share_mark, true};
  if (visit_tree(w, left)) return true;
  visit_symbol(w, interp.sym.underscore);
  w.marking = false;
  return visit_tree(w, right);
}

}  // namespace vesk
