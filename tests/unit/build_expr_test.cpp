// Expression building: pull-up, folding, rewrites and lvalue marking, checked through the dump.
#include <functional>

#include "build_fixture.h"
#include "front/spat.h"
#include "values/hash.h"

namespace vesk {
namespace {

using Builder = std::function<ARG*()>;

// The count handed to new_node must match the operands given. Building may fold or rewrite at
// once, so the returned node need not carry `op`: binary(O_ADD, num(1), num(2)) comes back as an
// ITEM holding 3.
ARG* binary(int op, ARG* l, ARG* r) {
  return new_node(op, 2, l, r);
}
ARG* unary(int op, ARG* a) {
  return new_node(op, 1, a);
}

// `build` is a callable rather than a finished tree, so each tree comes into being inside the test
// loop and can be freed before the next one is built.
struct FoldCase {
  const char* what;
  Builder build;
  const char* dump;
};

TEST(OpTables, NamesAndEvaluationCodesFollowTheOpOrder) {
  EXPECT_STREQ(op_names[O_NULL], "NULL");
  EXPECT_STREQ(op_names[O_FLIP_OR_RANGE], "FLIP_OR_RANGE");
  EXPECT_STREQ(op_names[O_EVALONCE], "EVALONCE");
  // The slot at index MAX_OP is itself read as a string, so the table needs at least MAX_OP + 1
  // entries; kind_names follows the same pattern with MAX_KIND.
  EXPECT_STREQ(op_names[MAX_OP], "269");
  EXPECT_STREQ(kind_names[A_NULL], "A_NULL");
  EXPECT_STREQ(kind_names[A_LENSTAB], "LENSTAB");
  EXPECT_STREQ(kind_names[MAX_KIND], "22");
  // SPLIT 101, LSLICE 033, MSGRCV 11111, LIST 3 for every operand.
  EXPECT_EQ(eval_code(O_SPLIT, 1), 1);
  // Operands count from 1, so each one picks its own digit from the left: operand 2 of SPLIT's 101
  // is the 0, and operand 3 of LSLICE's 033 is the last 3.
  EXPECT_EQ(eval_code(O_SPLIT, 2), 0);
  EXPECT_EQ(eval_code(O_SPLIT, 3), 1);
  EXPECT_EQ(eval_code(O_LSLICE, 1), 0);
  EXPECT_EQ(eval_code(O_LSLICE, 3), 3);
  EXPECT_EQ(eval_code(O_MSGRCV, 5), 1);
  // An operand number as high as 40 shows that LIST's answer does not depend on the position,
  // since a list can hold any number of operands.
  EXPECT_EQ(eval_code(O_LIST, 40), 3);
}

class FoldTest : public BuildTest {};

// Nested operands fold from the inside out: in 2 * 3 + 1 the product is already the constant 6
// when the ADD node is built, so a single ITEM remains. Rows that stay unfolded expect the
// operator and its operands in the dump.
TEST_F(FoldTest, ConstantsFoldToWhatTheOperatorGives) {
  // Some expected values are surprising. 7 % -3 gives 7, not the 1 or -2 of a signed remainder,
  // while -5 % 3 gives 1. With a signed 16-bit count, 40000 wraps to 40000 - 65536 = -25536, so
  // the repeat folds to an empty string. 'abc' x 30000 would make 90000 bytes, and that node stays
  // a REPEAT for run time.
  const FoldCase cases[] = {
      {"2 * 3 + 1", [] { return binary(O_ADD, binary(O_MULTIPLY, num(2), num(3)), num(1)); },
       "ITEM(SINGLE:7)"},
      {"'a' . 'b'", [] { return binary(O_CONCAT, text("a"), text("b")); }, "ITEM(SINGLE:\"ab\")"},
      {"-5 % 3", [] { return binary(O_MODULO, unary(O_NEGATE, num(5)), num(3)); },
       "ITEM(SINGLE:1)"},
      {"7 % -3", [] { return binary(O_MODULO, num(7), num(-3)); }, "ITEM(SINGLE:7)"},
      {"1 << 4", [] { return binary(O_LEFT_SHIFT, num(1), num(4)); }, "ITEM(SINGLE:16)"},
      {"'ab' x 3", [] { return binary(O_REPEAT, text("ab"), num(3)); }, "ITEM(SINGLE:\"ababab\")"},
      {"'ab' x 0", [] { return binary(O_REPEAT, text("ab"), num(0)); }, "ITEM(SINGLE:\"\")"},
      {"2 ** 10", [] { return binary(O_POW, num(2), num(10)); }, "ITEM(SINGLE:1024)"},
      {"5 <=> 3", [] { return binary(O_NCMP, num(5), num(3)); }, "ITEM(SINGLE:1)"},
      {"2 < 1", [] { return binary(O_LT, num(2), num(1)); }, "ITEM(SINGLE:0)"},
      {"'a' lt 'b'", [] { return binary(O_SLT, text("a"), text("b")); }, "ITEM(SINGLE:1)"},
      {"'b' cmp 'a'", [] { return binary(O_SCMP, text("b"), text("a")); }, "ITEM(SINGLE:1)"},
      {"'10' eq '10.0'", [] { return binary(O_SEQ, text("10"), text("10.0")); }, "ITEM(SINGLE:0)"},
      {"1 && 'x'", [] { return binary(O_AND, num(1), text("x")); }, "ITEM(SINGLE:\"x\")"},
      {"0 || 7", [] { return binary(O_OR, num(0), num(7)); }, "ITEM(SINGLE:7)"},
      {"0 ? 1 : 2", [] { return new_node(O_COND_EXPR, 3, num(0), num(1), num(2)); },
       "ITEM(SINGLE:2)"},
      {"!0", [] { return unary(O_NOT, num(0)); }, "ITEM(SINGLE:1)"},
      {"~0", [] { return unary(O_COMPLEMENT, num(0)); }, "ITEM(SINGLE:4294967295)"},
      {"5 | 3", [] { return binary(O_BIT_OR, num(5), num(3)); }, "ITEM(SINGLE:7)"},
      {"int(-3.7)", [] { return unary(O_INT, num(-3.7)); }, "ITEM(SINGLE:-3)"},
      {"ord('A')", [] { return unary(O_ORD, text("A")); }, "ITEM(SINGLE:65)"},
      {"ord('')", [] { return unary(O_ORD, text("")); }, "ITEM(SINGLE:0)"},
      {"length 'abc'", [] { return unary(O_LENGTH, text("abc")); }, "ITEM(SINGLE:3)"},
      {"sqrt(16)", [] { return unary(O_SQRT, num(16)); }, "ITEM(SINGLE:4)"},
      // Left to run time.
      {"'12' | '3'", [] { return binary(O_BIT_OR, text("12"), text("3")); },
       "BIT_OR(SINGLE:\"12\", SINGLE:\"3\")"},
      {"~'a'", [] { return unary(O_COMPLEMENT, text("a")); }, "COMPLEMENT(SINGLE:\"a\")"},
      {"log(0)", [] { return unary(O_LOG, num(0)); }, "LOG(SINGLE:0)"},
      {"sqrt(-1)", [] { return unary(O_SQRT, num(-1)); }, "SQRT(SINGLE:-1)"},
      {"$x + 1", [] { return binary(O_ADD, var("x"), num(1)); }, "ADD(STAB:x, SINGLE:1)"},
      {"1 ? $x : 2", [] { return new_node(O_COND_EXPR, 3, num(1), var("x"), num(2)); },
       "COND_EXPR(SINGLE:1, STAB{D}:x, SINGLE{D}:2)"},
      {"hex('ff')", [] { return unary(O_HEX, text("ff")); }, "HEX(SINGLE:\"ff\")"},
      {"'ab' x 40000 (a 16-bit count)", [] { return binary(O_REPEAT, text("ab"), num(40000)); },
       "ITEM(SINGLE:\"\")"},
      {"'abc' x 30000", [] { return binary(O_REPEAT, text("abc"), num(30000)); },
       "REPEAT(SINGLE{L}:\"abc\", SINGLE:30000)"},
  };
  for (const FoldCase& c : cases) {
    ARG* node = c.build();
    EXPECT_EQ(dump(node), c.dump) << c.what;
    // The widest node built above is the three-operand COND_EXPR, and folding may only shrink a
    // node, so a larger count would mean a damaged one.
    EXPECT_LE(arg_count(node), 3) << c.what;
    free_node(node);
  }
  // Cases such as log(0) and sqrt(-1) are left to run time without a message; declining to fold is
  // not a compile error.
  EXPECT_EQ(errors(), "");
}

TEST_F(FoldTest, FoldedNodeHasOneOperand) {
  ARG* node = owned(binary(O_ADD, num(1), num(2)));
  EXPECT_EQ(arg_op(node), O_ITEM);
  EXPECT_EQ(arg_count(node), 1);
  // Operands start at index 1, because slot 0 holds the node's own data, such as its flags.
  EXPECT_EQ(str_num(node[1].ptr.str), 3);
}

TEST_F(FoldTest, ConstantErrorsAreCompileErrors) {
  ARG* division = owned(binary(O_DIVIDE, num(1), num(0)));
  // After the error the node keeps its operator and operands, so building can go on and report
  // further errors from the same source.
  EXPECT_EQ(arg_op(division), O_DIVIDE);
  // The modulus works on integers, so 0.5 is cut to 0 and counts as a constant zero.
  ARG* modulus = owned(binary(O_MODULO, num(1), num(0.5)));
  EXPECT_EQ(arg_op(modulus), O_MODULO);
  ARG* crypt = owned(binary(O_CRYPT, text("a"), text("b")));
  EXPECT_EQ(arg_op(crypt), O_CRYPT);
  std::string e = errors();
  EXPECT_NE(e.find("Illegal division by constant zero in file t.vk at line 1"), std::string::npos)
      << e;
  EXPECT_NE(e.find("Illegal modulus of constant zero"), std::string::npos) << e;
  EXPECT_NE(e.find("The crypt() function is unimplemented due to excessive paranoia."),
            std::string::npos);
  // Each of the three bad nodes counts exactly once; the total would also reveal an error reported
  // twice.
  EXPECT_EQ(interp.front.error_count, 3);
}

TEST_F(FoldTest, EqualityOnStringsWarnsOnce) {
  interp.settings.warnings = true;
  testing::internal::CaptureStderr();
  // Both operands are strings here, yet a single warning is expected for the node, not one for
  // each side.
  free_node(binary(O_EQ, text("abc"), text("def")));
  free_node(binary(O_EQ, num(1), num(1)));
  std::string out = testing::internal::GetCapturedStderr();
  size_t first = out.find("Possible use of == on string value");
  ASSERT_NE(first, std::string::npos) << out;
  // Searching from first + 1 finds a second copy of the message, whether it came from the string
  // comparison or from the numeric one after it.
  EXPECT_EQ(out.find("Possible use of == on string value", first + 1), std::string::npos) << out;
}

TEST_F(FoldTest, RewritesWithoutConstants) {
  // A small constant subscript is packed into the operand itself, so $a[2] needs no AELEM
  // evaluation. The next two lines show the limits: a negative or a variable subscript keeps the
  // general form.
  EXPECT_EQ(dump(owned(binary(O_AELEM, var("a"), num(2)))), "ITEM(ARYSTAB:a[2])");
  EXPECT_EQ(dump(owned(binary(O_AELEM, var("a"), num(-1)))), "AELEM(STAB{D}:a, SINGLE:-1)");
  EXPECT_EQ(dump(owned(binary(O_AELEM, var("a"), var("i")))), "AELEM(STAB{D}:a, STAB:i)");
  EXPECT_EQ(dump(owned(unary(O_LENGTH, var("x")))), "ITEM(LENSTAB:x)");
  CMD* body = block({statement(var("x"))});
  // The kind of operand decides the rewrite: a block turns eval into TRY, while a constant string
  // turns it into EVALONCE.
  EXPECT_EQ(arg_op(owned(unary(O_EVAL, command_item(body)))), O_TRY);
  ARG* once = owned(unary(O_EVAL, text("1+1")));
  EXPECT_EQ(dump(once), "EVALONCE(SINGLE:\"1+1\")");
  ARG* sorted = owned(new_node(O_SORT, 2, command_item(block({statement(var("a"))})), var("l")));
  // The block must not be evaluated like an ordinary operand before the sort starts, hence the
  // mark on operand 1.
  EXPECT_TRUE(sorted[1].type & DONT_EVAL);
}

TEST_F(FoldTest, OperandsFourAndFiveComeFromTheRegistersOnce) {
  // new_node takes at most three operands as arguments here; with a count of 4 it picks up the
  // last one from this register.
  interp.front.fourth_operand = var("d");
  ARG* node = owned(new_node(O_SSELECT, 4, var("a"), var("b"), var("c")));
  EXPECT_EQ(dump(node), "SSELECT(STAB:a, STAB:b, STAB:c, STAB:d)");
  // Taking the operand must also clear the register. Otherwise the next four-operand node would
  // hold $d as well, and both trees are freed when the test ends.
  EXPECT_EQ(interp.front.fourth_operand, nullptr);
  ARG* next = owned(new_node(O_FLIP_OR_RANGE, 4, num(1), num(2), nullptr));
  EXPECT_EQ(arg_kind(next, 4), A_NULL);
}

class ListTest : public BuildTest {};

TEST_F(ListTest, CommaChainsFlattenIntoOneList) {
  // The parser nests commas to the left, as (($a, 2), "c"), and make_list turns the two COMMA
  // nodes into one three-operand LIST.
  ARG* list = owned(make_list(binary(O_COMMA, binary(O_COMMA, var("a"), num(2)), text("c"))));
  EXPECT_EQ(dump(list), "LIST(STAB{L}:a, SINGLE{L}:2, SINGLE{L}:\"c\")");
  EXPECT_EQ(dump(owned(make_list(nullptr))), "LIST()");
  // The tree is not handed to owned() yet, because listish takes it over below and only the root
  // it returns may be freed.
  ARG* single = make_list(var("x"));
  // One element stays an ITEM that merely remembers that a list was wanted; listish then acts on
  // that and makes a real LIST.
  EXPECT_EQ(dump(single), "ITEM{LIST_WANTED}(STAB:x)");
  EXPECT_EQ(dump(owned(listish(single))), "LIST(STAB{L}:x)");
}

TEST_F(ListTest, MultiPartHashKeysJoinWithTheSubscriptSeparator) {
  ARG* key = owned(join_key(binary(O_COMMA, num(1), num(2))));
  EXPECT_EQ(dump(key), "JOIN(STAB:;, EXPR{L}:LIST(SINGLE{L}:1, SINGLE{L}:2))");
  // A key with a single part passes through unchanged, without a JOIN.
  ARG* plain = owned(join_key(text("k")));
  EXPECT_EQ(dump(plain), "ITEM(SINGLE:\"k\")");
}

TEST_F(ListTest, ReturnOfAnArrayKeepsTheList) {
  ARG* array = new_node(O_ARRAY, 1, var("a"));
  // Both the ITEM wrapper and the list form fall away, and ARRAY itself becomes the root. Only
  // `ret` is handed to owned(), since it is what remains of the tree.
  ARG* ret = owned(maybe_listish(O_RETURN, make_list(new_node(O_ITEM, 1, array))));
  EXPECT_EQ(dump(ret), "ARRAY(STAB{D}:a)");
}

class LvalueTest : public BuildTest {};

// Builds an assignment in the order it needs: the left side must go through listish first, because
// its resulting operator decides whether the right side becomes a list too. So $x = 1 stays
// scalar, while ($a, $b) = ... makes both sides lists. Use only the returned root, as lvalue may
// replace the ASSIGN, for instance with a SPLIT.
ARG* assign(ARG* left, ARG* right) {
  left = listish(left);
  if (arg_op(left) == O_LIST) right = listish(right);
  return lvalue(new_node(O_ASSIGN, 2, left, right));
}

ARG* pair(ARG* a, ARG* b) {
  return make_list(binary(O_COMMA, a, b));
}

TEST_F(LvalueTest, PlacesAreMarked) {
  // SHARED appears here although $x and 1 have nothing in common. It says whether the two sides
  // meet only for list assignments, which SharedOnlyWhenTheSidesMeet covers.
  EXPECT_EQ(dump(owned(assign(var("x"), num(1)))), "ASSIGN{SHARED}(LVAL:x, SINGLE:1)");
  // lvalue runs before add_flags, so that POST and UP end up on the finished LVAL operand.
  ARG* incr = owned(add_flags(1, POST | UP, lvalue(new_node(O_ITEM, 1, var("i")))));
  EXPECT_EQ(dump(incr), "ITEM{SHARED}(LVAL{POST,UP}:i)");
  ARG* elem = owned(assign(binary(O_AELEM, var("a"), var("i")), num(1)));
  EXPECT_EQ(dump(elem), "ASSIGN{SHARED}(LEXPR:LAELEM(STAB{D}:a, STAB:i), SINGLE:1)");
  // Under defined the element stays a plain HELEM, whereas an assigned element turns into its L
  // form, as LAELEM does above.
  ARG* defined_elem = owned(lvalue(new_node(
      O_DEFINED, 1, fix_lvalue_function(O_DEFINED, binary(O_HELEM, var("h"), text("k"))))));
  EXPECT_EQ(dump(defined_elem), "DEFINED{SHARED}(LEXPR:HELEM(STAB{D}:h, SINGLE:\"k\"))");
  ARG* call = new_node(O_SUBR, 2, symbol_operand(A_WORD, sym("f")), make_list(nullptr));
  ARG* defined_sub = owned(lvalue(new_node(O_DEFINED, 1, fix_lvalue_function(O_DEFINED, call))));
  // defined on a sub call asks about the sub and must not run it, so the call operand is marked as
  // not to be evaluated.
  EXPECT_TRUE(defined_sub[1].type & DONT_EVAL);
  EXPECT_EQ(errors(), "");
}

TEST_F(LvalueTest, WrongPlacesAreReportedWithTheirNames) {
  ARG* constant = owned(assign(num(1), var("x")));
  // Even a rejected constant is turned into an LVAL operand, so the tree keeps its usual shape
  // after the error.
  EXPECT_EQ(arg_kind(constant, 1), A_LVAL);
  ARG* call = new_node(O_SUBR, 2, symbol_operand(A_WORD, sym("f")), make_list(nullptr));
  owned(assign(call, num(1)));
  // The first place, $a, is valid; only the sum in second position is wrong. It is reported by its
  // operand kind, LEXPR, and not as ADD.
  owned(assign(pair(var("a"), binary(O_ADD, var("b"), var("c"))), num(1)));
  std::string e = errors();
  EXPECT_NE(e.find("Illegal item (SINGLE) as lvalue"), std::string::npos) << e;
  EXPECT_NE(e.find("Illegal expression (SUBR) as lvalue"), std::string::npos) << e;
  EXPECT_NE(e.find("Illegal item (LEXPR) as lvalue"), std::string::npos) << e;
}

TEST_F(LvalueTest, SharedOnlyWhenTheSidesMeet) {
  ARG* swap = owned(assign(pair(var("a"), var("b")), pair(var("b"), var("a"))));
  // Both variables occur on both sides, so storing $a before $b has been read would lose a value.
  EXPECT_TRUE(swap[0].flags & SHARED) << dump(swap);
  ARG* constants = owned(assign(pair(var("a"), var("b")), pair(num(1), num(2))));
  EXPECT_FALSE(constants[0].flags & SHARED) << dump(constants);
  // Constant subscripts name the array too.
  ARG* elements = owned(assign(pair(binary(O_AELEM, var("a"), num(0)), var("b")),
                               pair(var("b"), binary(O_AELEM, var("a"), num(0)))));
  EXPECT_TRUE(elements[0].flags & SHARED) << dump(elements);
  // $_ always counts as met, and so does a call.
  ARG* underscore = owned(assign(pair(var("a"), var("b")), pair(var("_"), num(2))));
  EXPECT_TRUE(underscore[0].flags & SHARED);
  ARG* call = new_node(O_SUBR, 2, symbol_operand(A_WORD, sym("f")), make_list(nullptr));
  ARG* called = owned(assign(pair(var("a"), var("b")), call));
  EXPECT_TRUE(called[0].flags & SHARED);
  // This assignment has one operand and no right side. make_local is applied twice, first to the
  // list and then to the ASSIGN around it, which is why LOCAL shows at both levels.
  ARG* local =
      owned(lvalue(make_local(new_node(O_ASSIGN, 1, make_local(listish(make_list(var("x"))))))));
  // A bare local(...) is a list assignment too: its operand 1 may give a list.
  EXPECT_EQ(dump(local), "ASSIGN{SHARED,LOCAL}(LEXPR{L}:LIST{LOCAL}(LVAL{L}:x))");
}

TEST_F(LvalueTest, ReadAppendBecomesRcat) {
  ARG* read = symbol_operand(A_READ, sym("STDIN"));
  // lvalue has already made $x a place when read_append_maybe looks at the node; the READ operand
  // on the right is what turns CONCAT into RCAT.
  ARG* node = owned(read_append_maybe(lvalue(binary(O_CONCAT, var("x"), read))));
  EXPECT_EQ(dump(node), "RCAT{SHARED}(LVAL:x, READ:STDIN)");
}

// split(/,/, $s) as the grammar builds it: the scanner's MATCH on $_, then split_node and the
// binding to the subject.
ARG* split_of(const char* subject) {
  // new_spat also links the record into the current package's pattern list, so it has to leave
  // that list again when the tree is freed.
  SPAT* spat = new_spat();
  ARG* pattern = match_node(O_MATCH, symbol_operand(A_STAB, interp.sym.underscore), spat);
  return bind_match(O_MATCH, symbol_operand(A_STAB, stab_lookup(subject, 1)),
                    split_node(interp.sym.underscore, pattern, nullptr));
}

TEST_F(LvalueTest, SplitIntoPlacesGetsALimit) {
  // Two places give a limit of 2 + 1 = 3: the third field takes the unsplit rest, so no work goes
  // into fields nobody stores.
  ARG* node = owned(assign(pair(var("a"), var("b")), split_of("s")));
  ARG* split = node[2].ptr.arg;
  ASSERT_EQ(arg_op(split), O_SPLIT) << dump(node);
  // "SINGLE:3" and the closing parenthesis make nine characters, so a match at size - 9 proves
  // that the limit is the last operand.
  EXPECT_EQ(dump(split).find("SINGLE:3"), dump(split).size() - 9) << dump(split);
}

TEST_F(LvalueTest, SplitIntoAnArrayStoresDirectly) {
  ARG* node = owned(assign(new_node(O_ARRAY, 1, var("f")), split_of("s")));
  // The ASSIGN is gone and the SPLIT is the root; the target array now hangs on the pattern record
  // as its replacement.
  ASSERT_EQ(arg_op(node), O_SPLIT) << dump(node);
  SPAT* spat = node[2].ptr.spat;
  EXPECT_TRUE(spat->flags & SPAT_ONCE);
  EXPECT_EQ(spat->replacement[1].ptr.stab, sym("f"));
  // Splitting an element of the array itself must not store into it while reading it.
  ARG* self = owned(assign(new_node(O_ARRAY, 1, var("g")), split_of("g")));
  EXPECT_EQ(arg_op(self), O_ASSIGN) << dump(self);
}

TEST_F(LvalueTest, SubstitutionNeedsAPlainVariable) {
  ARG* node = owned(match_node(O_SUBST, var("x"), new_spat()));
  EXPECT_EQ(dump(node), "SUBST(LVAL:x, SPAT{D}://)");
  owned(match_node(O_SUBST, num(1), new_spat()));
  EXPECT_NE(errors().find("Illegal lvalue"), std::string::npos);
  // The substitution is first built on $_, and binding then swaps in the hash element as a place.
  // The negated operator turns SUBST into NSUBST.
  ARG* bound = owned(bind_match(O_NMATCH, binary(O_HELEM, var("h"), text("k")),
                                match_node(O_SUBST, var("_"), new_spat())));
  EXPECT_EQ(dump(bound), "NSUBST{SHARED}(LEXPR:LHELEM(STAB{D}:h, SINGLE:\"k\"), SPAT{D}://)");
}

TEST_F(LvalueTest, RunTimePatternsGetTheirOwnRecord) {
  // The right side is no pattern but an expression, so bind_match creates a record and keeps the
  // expression in `runtime`.
  ARG* node = bind_match(O_MATCH, var("x"), var("re"));
  EXPECT_EQ(arg_op(node), O_MATCH);
  ASSERT_EQ(arg_kind(node, 2), A_SPAT);
  SPAT* spat = node[2].ptr.spat;
  EXPECT_EQ(dump(spat->runtime), "ITEM(STAB:re)");
  EXPECT_EQ(interp.values.cur_package->patterns, spat);
  // Freed here instead of through owned(), because the next check needs the record to be off the
  // package list already.
  free_node(node);
  EXPECT_EQ(interp.values.cur_package->patterns, nullptr);
}

TEST_F(LvalueTest, ReleasedPatternsLeaveThePackageListInAnyOrder) {
  SPAT* first = new_spat();
  SPAT* second = new_spat();
  SPAT* third = new_spat();
  SPAT* fourth = new_spat();
  HASH* package = interp.values.cur_package;
  // New records go to the front, so the list now reads fourth, third, second, first.
  ASSERT_EQ(package->patterns, fourth);
  free_pattern(second);  // from the middle
  EXPECT_EQ(third->next, first);
  free_pattern(fourth);  // the head
  EXPECT_EQ(package->patterns, third);
  free_pattern(first);  // the tail
  EXPECT_EQ(third->next, nullptr);
  SPAT* fifth = new_spat();
  // An insertion after removals must link to the surviving head, third, and not to a released
  // record.
  EXPECT_EQ(fifth->next, third);
  // third has become the tail by now, so its predecessor fifth must end the list.
  free_pattern(third);
  EXPECT_EQ(fifth->next, nullptr);
  free_pattern(fifth);
  EXPECT_EQ(package->patterns, nullptr);
}

}  // namespace
}  // namespace vesk
