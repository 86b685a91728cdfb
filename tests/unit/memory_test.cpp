// The allocator's limits: the 65535-byte block, slot vectors counted at 4 bytes a slot.
#include "driver/memory.h"

#include <cerrno>

#include "values_fixture.h"

namespace vesk {
namespace {

class MemoryTest : public ValuesTest {};

TEST_F(MemoryTest, BlockLimit) {
  void* largest = mem_alloc(65535);
  EXPECT_NE(largest, nullptr);
  largest = mem_realloc(largest, 65535);
  mem_free(largest);
  // The message gives the size in hexadecimal without a prefix: 65536 appears as 10000.
  EXPECT_EXIT(mem_alloc(65536), testing::ExitedWithCode(1), "^Allocation too large: 10000\n$");
  EXPECT_EXIT(mem_alloc_zeroed(0x12345), testing::ExitedWithCode(1),
              "^Allocation too large: 12345\n$");
  void* block = mem_alloc(0);  // a request of 0 still gets a block
  EXPECT_NE(block, nullptr);
  // The refused call happens in a child process, so block is still valid here and can be resized
  // next.
  EXPECT_EXIT(mem_realloc(block, 65536), testing::ExitedWithCode(1),
              "^Reallocation too large: 10000\n$");
  // Resizing to 0 does not free the block: the result is a block that still has to be freed.
  block = mem_realloc(block, 0);
  EXPECT_NE(block, nullptr);
  mem_free(block);
  mem_free(nullptr);
}

TEST_F(MemoryTest, SlotVectorsCountFourBytesASlot) {
  // 16383 slots count as 65532 bytes and fit; 16384 count as 65536 and do not. The 4 is fixed,
  // whatever the size of a pointer.
  STRVAL** slots = new_slots<STRVAL>(16383);
  EXPECT_EQ(slots[16382], nullptr) << "zeroed";
  slots = resize_slots<STRVAL>(slots, 16383);
  EXPECT_EXIT(resize_slots<STRVAL>(slots, 16384), testing::ExitedWithCode(1),
              "^Reallocation too large: 10000\n$");
  mem_free(slots);
  EXPECT_EXIT(new_slots<STRVAL>(16384), testing::ExitedWithCode(1),
              "^Allocation too large: 10000\n$");
  // 0x40000001 * 4 is 0x100000004. Cut to 32 bits it would be 4 and pass the limit.
  EXPECT_EXIT(new_slots<STRVAL>(0x40000001u), testing::ExitedWithCode(1),
              "^Allocation too large: 100000004\n$")
      << "a count whose byte size wraps in 32 bits is still refused";
}

TEST_F(MemoryTest, NullReallocIsAFatalError) {
  // A nonzero eval_count turns the fatal error into an exception; with 0 it ends the process.
  interp.settings.eval_count = 1;
  EXPECT_THROW(mem_realloc(nullptr, 4), FatalError);
  interp.settings.eval_count = 0;
  // errno is cleared first so that no leftover error number can affect the exit status.
  EXPECT_EXIT((errno = 0, mem_realloc(nullptr, 4)), testing::ExitedWithCode(255),
              "^Null realloc.\n$");
}

TEST_F(MemoryTest, CopiesAndGrowth) {
  char* copy = mem_save_bytes("a\0b", 3);
  // Four bytes are compared for three copied, which covers the terminator added at the end.
  EXPECT_EQ(std::memcmp(copy, "a\0b\0", 4), 0);
  mem_free(copy);
  copy = mem_save_text("text");
  EXPECT_STREQ(copy, "text");
  mem_free(copy);

  char* block = nullptr;
  uint32_t size = 0;
  mem_grow(&block, &size, 10);
  EXPECT_EQ(size, 10u);
  char* first = block;
  // A smaller request leaves both the size and the address alone.
  mem_grow(&block, &size, 5);
  EXPECT_EQ(size, 10u) << "never shrinks";
  EXPECT_EQ(block, first);
  mem_grow(&block, &size, 4000);
  EXPECT_EQ(size, 4000u);
  mem_free(block);
}

}  // namespace
}  // namespace vesk
