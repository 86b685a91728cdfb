// Building expression nodes: allocation, operand pull-up, lists, pattern nodes and releases.
#include "front/build_expr.h"

#include <cstring>

#include "driver/memory.h"
#include "driver/model.h"
#include "driver/state.h"
#include "front/build_cmd.h"
#include "front/cmd.h"
#include "front/spat.h"
#include "regex/regexp.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// One node element on the 16-bit machine: a 4-byte pointer and three 16-bit fields. Node sizes
// count against the block limit with this size, whatever the host's layout is.
constexpr uint32_t ARG_MODEL_SIZE = 10;

// Storage for n + 1 elements, zeroed; the limit check uses the 16-bit model's size.
ARG* alloc_elements(int n) {
  // Three elements (n = 2) count as 30 model bytes, rounded up to whole pointer-sized slots. The
  // limit check sees the slots, while the host bytes are spread over them.
  uint32_t model = static_cast<uint32_t>(n + 1) * ARG_MODEL_SIZE;
  uint32_t slots = (model + MODEL_POINTER - 1) / MODEL_POINTER;
  // Rounded up, so slots * host is at least the real size of n + 1 elements; rounding down would
  // leave the last element partly outside the block.
  std::size_t host = (sizeof(ARG) * static_cast<std::size_t>(n + 1) + slots - 1) / slots;
  void* block = mem_alloc_slots(slots, host);
  std::memset(block, 0, slots * host);
  return static_cast<ARG*>(block);
}

bool in_kinds(int kind, const ArgKind* kinds, int count) {
  for (int i = 0; i < count; i++)
    if (kinds[i] == kind) return true;
  return false;
}

// Leaf kinds of a child ITEM that are pulled up into the parent's operand slot.
constexpr ArgKind HOIST_FIRST[] = {A_CMD,  A_STAB, A_SINGLE, A_ARYLEN,    A_ARYSTAB,
                                   A_WORD, A_STAR, A_LSTAR,  A_WANTARRAY, A_LVAL};
// Unlike HOIST_FIRST this has no A_LVAL: an ITEM holding an A_LVAL leaf is pulled up only into
// operand 1 and stays an EXPR child elsewhere.
constexpr ArgKind HOIST_OTHER[] = {A_CMD,  A_STAB, A_SINGLE, A_ARYLEN,   A_ARYSTAB,
                                   A_WORD, A_STAR, A_LSTAR,  A_WANTARRAY};

bool is_list_node(const ARG* a) {
  uint16_t op = arg_op(a);
  return op == O_ARRAY || op == O_HASH || op == O_LIST;
}

// Whether the child (an ITEM) is pulled up into operand i of a node of op.
bool hoistable(const ARG* node, int op, int i, const ARG* child) {
  // Only an ITEM is a mere wrapper around its operand; any other node computes something and must
  // remain a child.
  if (arg_op(child) != O_ITEM || arg_count(child) < 1) return false;
  int kind = arg_kind(child, 1);
  if (i == 1) {
    if (in_kinds(kind, HOIST_FIRST, 10)) return true;
    return kind == A_LEXPR && child[1].ptr.arg && is_list_node(child[1].ptr.arg);
  }
  if (in_kinds(kind, HOIST_OTHER, 9)) return true;
  // The right side of an assignment may also take a handle read or glob directly. new_node applies
  // the evaluation codes only after all operands are filled, so a DONT_EVAL seen here came with
  // the leaf pulled into operand 1. This is why operand 1 must be filled before operand 2.
  return i == 2 && op == O_ASSIGN && (kind == A_READ || kind == A_INDREAD || kind == A_GLOB) &&
         !(node[1].type & DONT_EVAL);
}

// Puts child into operand i: a pulled-up leaf, else the child as EXPR.
void fill_operand(ARG* node, int i, ARG* child) {
  if (!child) return;
  if (hoistable(node, arg_op(node), i, child)) {
    // Ownership of whatever the leaf points to moves into the slot, so the emptied wrapper goes
    // through release_node; free_node would also free the leaf that was just taken.
    node[i].ptr = child[1].ptr;
    node[i].len = child[1].len;
    node[i].type = child[1].type;
    node[i].flags |= child[1].flags;
    release_node(child);
    return;
  }
  node[i].ptr.arg = child;
  node[i].type = A_EXPR;
}

// Adapts free_node to the untyped hook, which is installed during static initialization below.
void release_interpolation_parts(void* parts) {
  free_node(static_cast<ARG*>(parts));
}

// Releasing a compiled interpolated string releases its list expression, which is a tree of
// these nodes.
[[maybe_unused]] const bool parts_release_set =
    (interp_parts_release = release_interpolation_parts, true);

}  // namespace

// Each operand has two bits in the table entry, operand 1 in the lowest: operand 3 is read from
// bits 4 and 5. LIST bypasses the table because it can have more operands than an entry describes.
uint16_t eval_code(int op, int i) {
  if (op == O_LIST) return 3;
  if (i > 8) return 0;
  return (op_eval_codes[op] >> (2 * (i - 1))) & 3;
}

// Element 0 is the header: its pointer holds the scratch value, its len the operand count and its
// type the op. Operands start at element 1.
ARG* empty_node(int n) {
  ARG* node = alloc_elements(n);
  node[0].ptr.str = str_new(0);
  node[0].len = static_cast<uint16_t>(n);
  return node;
}

// The copy is shallow, so operands and the scratch value move to the new block, and the old one is
// freed with mem_free alone. Operands cut off by a smaller n are not freed here. The old pointer
// is dead afterwards.
ARG* resize_node(ARG* node, int n) {
  int old = arg_count(node);
  ARG* bigger = alloc_elements(n);
  std::memcpy(bigger, node, sizeof(ARG) * static_cast<std::size_t>((old < n ? old : n) + 1));
  mem_free(node);
  bigger[0].len = static_cast<uint16_t>(n);
  return bigger;
}

void release_node(ARG* node) {
  if (!node) return;
  str_release(node[0].ptr.str);
  mem_free(node);
}

// The kind is masked so that DONT_EVAL does not hide an owned operand. The slot ends as a null
// A_NULL, so freeing it a second time does nothing.
void free_operand(ARG* node, int i) {
  ARG& a = node[i];
  switch (a.type & A_KIND_MASK) {
    case A_EXPR:
    case A_LEXPR: free_node(a.ptr.arg); break;
    case A_CMD: free_command_list(a.ptr.cmd); break;
    case A_SINGLE:
    case A_DOUBLE:
    case A_BACKTICK: str_release(a.ptr.str); break;
    case A_SPAT: free_pattern(a.ptr.spat); break;
    case A_NULL:
      // A transliteration node keeps its table here.
      if (a.ptr.table && (arg_op(node) == O_TRANS || arg_op(node) == O_NTRANS))
        mem_free(a.ptr.table);
      break;
    default: break;  // symbols belong to their tables
  }
  a.ptr.arg = nullptr;
  a.type = A_NULL;
}

// Operands go before the header because free_operand still reads the node's op to recognise a
// transliteration table.
void free_node(ARG* node) {
  if (!node) return;
  for (int i = arg_count(node); i >= 1; i--) free_operand(node, i);
  release_node(node);
}

ARG* new_node(int op, int n, ARG* a1, ARG* a2, ARG* a3) {
  ARG* node = empty_node(n);
  node[0].type = static_cast<uint16_t>(op);
  ARG* given[5] = {a1, a2, a3, nullptr, nullptr};
  // The two registers are read and cleared only for nodes of four or more operands; smaller nodes
  // built in between leave them waiting.
  if (n >= 4) {
    given[3] = interp.front.fourth_operand;
    given[4] = interp.front.fifth_operand;
    interp.front.fourth_operand = nullptr;
    interp.front.fifth_operand = nullptr;
  }
  for (int i = 1; i <= n && i <= 5; i++) fill_operand(node, i, given[i - 1]);
  for (int i = 1; i <= n; i++) {
    // Code 0 gives DONT_EVAL, code 1 neither mark, and code 3 only LIST_OK. Both are ORed in, so
    // marks that arrived with a pulled-up leaf survive.
    uint16_t code = eval_code(op, i);
    if (!(code & 1)) node[i].type |= DONT_EVAL;
    if (code & 2) node[i].flags |= LIST_OK;
  }
  // Folding may replace the node, so callers must go on with the returned pointer.
  return fold(node);
}

ARG* symbol_operand(int kind, STAB* stab) {
  ARG* node = empty_node(1);
  node[0].type = O_ITEM;
  node[1].type = static_cast<uint16_t>(kind);
  node[1].ptr.stab = stab;
  return node;
}

ARG* command_item(CMD* cmd) {
  ARG* node = empty_node(1);
  node[0].type = O_ITEM;
  node[1].type = A_CMD;
  node[1].ptr.cmd = cmd;
  return node;
}

ARG* constant_item(STRVAL* value) {
  ARG* node = empty_node(1);
  node[0].type = O_ITEM;
  node[1].type = A_SINGLE;
  node[1].ptr.str = value;
  return node;
}

// A null name gives an empty text value.
ARG* name_item(char* name) {
  ARG* node = constant_item(str_make(name ? name : "", 0));
  mem_free(name);
  return node;
}

ARG* make_list(ARG* node) {
  if (!node) {
    ARG* list = empty_node(0);
    list[0].type = O_LIST;
    return list;
  }
  if (arg_op(node) != O_COMMA) {
    node[0].flags |= LIST_WANTED;
    return node;
  }
  // A left-nested chain: COMMA(COMMA(a, b), c) holds a, b, c.
  int count = 2;
  // Walks down the left operands to the innermost COMMA. That one holds two elements and each
  // COMMA above it adds one, which is why count starts at 2.
  ARG* inner = node;
  while (arg_kind(inner, 1) == A_EXPR && arg_op(inner[1].ptr.arg) == O_COMMA) {
    inner = inner[1].ptr.arg;
    count++;
  }
  ARG* list = empty_node(count);
  list[0].type = O_LIST;
  int i = count;
  ARG* c = node;
  // Fills from the right while descending. For COMMA(COMMA(a, b), c), count is 3: the outer node
  // gives list[3] = c, then the inner one gives list[2] = b and list[1] = a. Elements are moved
  // whole, so each COMMA is only released, and its left pointer is read before that. LIST_OK is
  // set by hand because this node does not pass through new_node.
  for (;;) {
    list[i] = c[2];
    list[i].flags |= LIST_OK;
    i--;
    ARG* left = (c == inner) ? nullptr : c[1].ptr.arg;
    if (!left) {
      list[i] = c[1];
      list[i].flags |= LIST_OK;
      release_node(c);
      break;
    }
    release_node(c);
    c = left;
  }
  return list;
}

ARG* listish(ARG* node) {
  if (node && (node[0].flags & LIST_WANTED)) return new_node(O_LIST, 1, node);
  return node;
}

ARG* maybe_listish(int op, ARG* node) {
  if (!node) return node;
  if (op == O_RETURN) {
    if (arg_op(node) == O_ITEM && arg_count(node) >= 1 && arg_kind(node, 1) == A_EXPR) {
      ARG* child = node[1].ptr.arg;
      if ((child[0].flags & LIST_WANTED) || arg_op(child) == O_ARRAY) {
        // Only the ITEM shell goes; the child lives on and becomes the operand of the return. An
        // ARRAY child without LIST_WANTED comes back from listish unwrapped but otherwise
        // unchanged.
        release_node(node);
        return listish(child);
      }
    }
    return node;
  }
  uint16_t nop = arg_op(node);
  if (op == O_PRINTF || nop == O_ASLICE || nop == O_HSLICE || nop == O_FLIP_OR_RANGE)
    return listish(node);
  return node;
}

ARG* make_local(ARG* node) {
  if (node) node[0].flags |= LOCAL;
  return node;
}

// An operand number beyond the node's count is ignored, so nothing is written past the block.
ARG* add_flags(int i, int flags, ARG* node) {
  if (node && i <= arg_count(node)) node[i].flags |= static_cast<uint16_t>(flags);
  return node;
}

ARG* join_key(ARG* node) {
  if (!node || arg_op(node) != O_COMMA) return node;
  // A key written as `1, 2` becomes JOIN(`$;`, LIST(1, 2)), which yields one string. A single key
  // never gets here and stays as it is.
  return new_node(O_JOIN, 2, symbol_operand(A_STAB, stab_lookup(";", 1)), make_list(node));
}

ARG* hide_array(ARG* node) {
  if (node && (arg_op(node) == O_ARRAY || arg_op(node) == O_HASH)) return new_node(O_ITEM, 1, node);
  return node;
}

ARG* fix_lvalue_function(int op, ARG* node) {
  if (!node || (op != O_DEFINED && op != O_UNDEF)) return node;
  // hide_array wraps only ARRAY and HASH, so any other non-ITEM node fails the next test and is
  // returned unmarked.
  if (arg_op(node) != O_ITEM) node = hide_array(node);
  if (arg_op(node) == O_ITEM && arg_count(node) >= 1) {
    int kind = arg_kind(node, 1);
    if (kind == A_EXPR || kind == A_LEXPR) node[1].type = A_LEXPR | DONT_EVAL;
  }
  return node;
}

ARG* read_append_maybe(ARG* node) {
  if (!node || arg_op(node) != O_CONCAT || arg_count(node) < 2) return node;
  if (arg_kind(node, 2) != A_EXPR) return node;
  ARG* child = node[2].ptr.arg;
  if (arg_op(child) != O_ITEM || arg_kind(child, 1) != A_READ) return node;
  // The node is rewritten in place, so the caller's pointer stays valid. Operand 2 takes over the
  // handle leaf with its type, and only the child's shell is released.
  node[0].type = O_RCAT;
  node[2].ptr = child[1].ptr;
  node[2].len = child[1].len;
  node[2].type = child[1].type;
  node[2].flags |= child[1].flags;
  release_node(child);
  return node;
}

SPAT* new_spat() {
  SPAT* spat = new_record<SPAT>();
  // The record goes to the front of the package's list. prev_link points at whichever pointer
  // refers to this record, the list head or the previous record's next, so unlinking needs no
  // special case for the first one. With no current package it stays null and the record is in no
  // list.
  HASH* package = interp.values.cur_package;
  if (package) {
    spat->package = package;
    spat->next = package->patterns;
    spat->prev_link = &package->patterns;
    if (spat->next) spat->next->prev_link = &spat->next;
    package->patterns = spat;
  }
  return spat;
}

void free_pattern(SPAT* spat) {
  if (!spat) return;
  if (spat->prev_link) {
    *spat->prev_link = spat->next;
    if (spat->next) spat->next->prev_link = spat->prev_link;
  }
  // The matcher's current and last pattern may be this record; they are cleared so that neither
  // points to freed memory.
  if (interp.pattern.cur_spat == spat) interp.pattern.cur_spat = nullptr;
  if (interp.pattern.last_spat == spat) interp.pattern.last_spat = nullptr;
  free_node(spat->replacement);
  free_node(spat->runtime);
  str_release(spat->const_str);
  release_pattern(spat->regexp);
  mem_free(spat);
}

ARG* match_node(int op, ARG* subject, SPAT* spat) {
  // Operand 2 is empty while new_node runs and is set afterwards, because a pattern record is not
  // a node and cannot be passed as a child.
  ARG* node = new_node(op, 2, subject);
  node[2].type = A_SPAT | DONT_EVAL;
  node[2].ptr.spat = spat;
  if (op == O_SUBST || op == O_NSUBST) {
    // The target must already have been pulled up as a plain symbol. After the error the node is
    // still returned complete, so the caller can continue and free it normally.
    int kind = arg_kind(node, 1);
    if (kind == A_STAB)
      node[1].type = static_cast<uint16_t>(A_LVAL | (node[1].type & DONT_EVAL));
    else if (kind != A_LVAL)
      report_error("Illegal lvalue");
  }
  return node;
}

namespace {

// Moves operand i of from into operand i of to.
void move_operand(ARG* to, ARG* from, int i) {
  // The source slot is emptied, so the operand has one owner even if the source node is later
  // freed in full.
  to[i] = from[i];
  from[i].ptr.arg = nullptr;
  from[i].type = A_NULL;
}

}  // namespace

ARG* bind_match(int op, ARG* left, ARG* right) {
  if (!right) return left;
  uint16_t rop = arg_op(right);
  // A pattern operator written without a target was built on `$_`, and only such a node may be
  // turned onto left.
  bool on_default = arg_count(right) >= 1 &&
                    (arg_kind(right, 1) == A_STAB || arg_kind(right, 1) == A_LVAL) &&
                    right[1].ptr.stab == interp.sym.underscore;
  if ((rop == O_MATCH || rop == O_SUBST || rop == O_TRANS || rop == O_SPLIT) && on_default) {
    // For `$x !~ /a/`, right is MATCH(`$_`, pattern) and the result is NMATCH(`$x`, pattern).
    bool negated = op != O_MATCH;
    int n = arg_count(right);
    ARG* node = nullptr;
    switch (rop) {
      case O_MATCH: node = new_node(negated ? O_NMATCH : O_MATCH, n, left); break;
      case O_SUBST: node = lvalue(new_node(negated ? O_NSUBST : O_SUBST, n, left)); break;
      case O_TRANS: node = lvalue(new_node(negated ? O_NTRANS : O_TRANS, n, left)); break;
      default: node = new_node(O_SPLIT, n, left); break;
    }
    // Operand 1 is already left; the pattern or table and a third operand, if present, are carried
    // over. The slot is freed first, since the move overwrites it.
    for (int i = 2; i <= n && i <= 3; i++) {
      free_operand(node, i);
      move_operand(node, right, i);
    }
    // Releasing the shell is enough: operands 2 and 3 have moved out, and operand 1 is the symbol
    // `$_`, which the node does not own.
    release_node(right);
    return node;
  }
  // The right side is an ordinary expression, so the pattern record takes it as its runtime text
  // and frees it along with itself.
  SPAT* spat = new_spat();
  spat->runtime = right;
  ARG* node = new_node(op, 2, left);
  node[2].type = A_SPAT | DONT_EVAL;
  node[2].ptr.spat = spat;
  return node;
}

ARG* split_node(STAB* stab, ARG* pattern, ARG* limit) {
  // Without a pattern nothing can be built, but the limit was handed over too and must be freed.
  if (!pattern) {
    free_node(limit);
    return nullptr;
  }
  ARG* node = pattern;
  // A separator that is not a match, such as a variable, is wrapped in a MATCH with a runtime
  // pattern, so the code below can rely on operand 2 being a pattern record.
  if (arg_op(node) != O_MATCH) {
    SPAT* spat = new_spat();
    spat->runtime = pattern;
    node = match_node(O_MATCH, symbol_operand(A_STAB, interp.sym.underscore), spat);
  }
  // A MATCH has two operands and SPLIT needs a third for the limit. The block moves, so the old
  // node pointer must not be used again.
  node = resize_node(node, 3);
  if (!limit) {
    node[3].type = A_NULL;
  } else if (arg_op(limit) == O_ITEM && arg_count(limit) >= 1) {
    // The limit's operand is moved out and its slot emptied before free_node, which then frees
    // only the wrapper.
    node[3] = limit[1];
    limit[1].ptr.arg = nullptr;
    limit[1].type = A_NULL;
    free_node(limit);
  } else {
    node[3].flags = 0;
    node[3].type = A_EXPR;
    node[3].ptr.arg = limit;
  }
  node[0].type = O_SPLIT;
  SPAT* spat = node[2].ptr.spat;
  stab_array(stab);
  // For a split, the replacement field holds the symbol whose array is the default destination, so
  // any expression already there is freed first.
  free_node(spat->replacement);
  spat->replacement = symbol_operand(A_STAB, stab);
  // Only an exact constant lets split find the separator without the matcher.
  if (spat->const_str && !((spat->flags & SPAT_FLOATING) && (spat->flags & SPAT_WHOLE))) {
    str_release(spat->const_str);
    spat->const_str = nullptr;
    spat->const_len = 0;
  }
  return node;
}

}  // namespace vesk
