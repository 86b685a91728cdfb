// The buffered stream, and the record reader that scans its buffer for separators of any length.
#include "io/stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "temp_name.h"
#include "values_fixture.h"

namespace vesk {
namespace {

// Feeds known bytes through temporary files and pipes and compares what comes back from the stream
// with what went in. A test sets the record separator first, then opens its input with file_with
// or pipe_with and reads it with str_read_record, directly or through records(). The fixture keeps
// what must outlive those calls: the file path for removal, the separator text that interp points
// into, and the thread that feeds a pipe.
class StreamTest : public ValuesTest {
 protected:
  void TearDown() override {
    if (!path.empty()) std::remove(path.c_str());
    // The separator was this fixture's own text, not the interpreter's copy.
    interp.values.rs = nullptr;
    interp.values.rs_len = 0;
    interp.values.rs_byte = -1;
    ValuesTest::TearDown();
  }
  // A temporary file holding data, opened for reading.
  STREAM* file_with(const std::string& data) {
    std::string name = test_files::temp_template("vesk_stream_");
    // mkstemp writes the final name into the template in place, so path can be set only after this
    // call.
    int fd = mkstemp(name.data());
    EXPECT_GE(fd, 0);
    path = name;
    EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);
    return stream_open(name.c_str(), "r");
  }
  // A pipe whose writing end sends data from another thread, in small pieces.
  STREAM* pipe_with(const std::string& data) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    // The thread runs on after this function has returned, so it holds its own copies of the
    // descriptor and the data. A 13-byte input is written as 7 bytes and then 6.
    writer = std::thread([fd = fds[1], data] {
      for (size_t at = 0; at < data.size(); at += 7) {
        size_t n = std::min<size_t>(7, data.size() - at);
        if (write(fd, data.data() + at, n) < 0) break;
      }
      // The reader sees end of input only once the writing end is closed; without this the last
      // read would wait forever.
      close(fd);
    });
    return stream_fdopen(fds[0], "r");
  }
  // The interpreter gets a pointer into the member string, so the copy must come first and stay
  // unchanged while records are read. rs_byte holds a byte only for a one-byte separator and is -1
  // otherwise. For an empty separator rs_last is 511, which no byte from 0 to 255 can equal.
  void set_separator(const std::string& sep) {
    separator = sep;
    interp.values.rs = separator.data();
    interp.values.rs_len = static_cast<uint32_t>(sep.size());
    interp.values.rs_last = sep.empty() ? 511 : static_cast<unsigned char>(sep.back());
    interp.values.rs_byte = sep.size() == 1 ? interp.values.rs_last : -1;
  }
  std::vector<std::string> records(STREAM* s) {
    std::vector<std::string> out;
    STRVAL* v = str_new(0);
    while (str_read_record(v, s, 0)) out.push_back(text_of(v));
    str_release(v);
    return out;
  }
  std::string path;
  std::string separator;
  std::thread writer;
};

// A separator stays at the end of its record, and the last record may lack one. Matches are taken
// left to right without overlap, so four newlines split by "\n\n" give two separators. In
// "1ab2abc" the scan must give up the partial match "ab" at the 2 and still find the full one.
TEST_F(StreamTest, RecordsWithSeparatorsOfSeveralLengths) {
  struct Case {
    const char* separator;
    std::string input;
    std::vector<std::string> records;
  } cases[] = {
      {"\n", "a\nbb\n\nc", {"a\n", "bb\n", "\n", "c"}},
      {"\n\n", "a\nb\n\nc", {"a\nb\n\n", "c"}},
      {"\n\n", "x\n\n\n\ny", {"x\n\n", "\n\n", "y"}},
      {"abc", "1ab2abcabc3ab", {"1ab2abc", "abc", "3ab"}},
      {"", "all\nof\nit", {"all\nof\nit"}},
      {"\n", "", {}},
  };
  for (const Case& c : cases) {
    set_separator(c.separator);
    STREAM* s = file_with(c.input);
    EXPECT_EQ(records(s), c.records) << "separator of " << std::strlen(c.separator) << " bytes";
    stream_close(s);
    s = pipe_with(c.input);
    EXPECT_EQ(records(s), c.records) << "over a pipe";
    // Assigning to a std::thread that is still joinable ends the process, so the join must come
    // before the next pipe_with.
    writer.join();
    stream_close(s);
  }
}

// With size - 1 letters in front, the first newline is the last byte of a full buffer and the
// second newline opens the next one. The third record, size + 7000 letters and its separator,
// cannot fit in one buffer.
TEST_F(StreamTest, RecordsAcrossBufferRefillsAndLongerThanTheBuffer) {
  const size_t size = STREAM_BUFFER_SIZE;
  std::string input(size - 1, 'a');
  input += "\n\nshort\n\n";
  input += std::string(size + 7000, 'b') + "\n\n";
  set_separator("\n\n");
  STREAM* s = file_with(input);
  std::vector<std::string> got = records(s);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], std::string(size - 1, 'a') + "\n\n") << "the separator spans two refills";
  EXPECT_EQ(got[1], "short\n\n");
  EXPECT_EQ(got[2].size(), size + 7002);
  stream_close(s);
}

TEST_F(StreamTest, LinesAroundTheBlockSizeIntoValuesOfEveryCapacity) {
  set_separator("\n");
  const size_t lengths[] = {1, 2, 15, 16, 17, 62, 63, 64, 65, 66, 127, 128, 129, 300};
  // Values too small for a line, just big enough, with room for the whole block, and large.
  const uint32_t rooms[] = {0, 8, 63, 64, 65, 400};
  // The length counts the newline, so length 1 is an empty line. The second read of the same line
  // goes into a value the first has already grown, and "end" shows that a shorter record replaces
  // a longer one.
  for (size_t length : lengths) {
    std::string line(length - 1, 'q');
    line += '\n';
    for (uint32_t room : rooms) {
      STREAM* s = file_with(line + line + "end");
      STRVAL* v = str_new(room);
      EXPECT_STREQ(str_read_record(v, s, 0), line.c_str()) << length << " bytes, room " << room;
      EXPECT_EQ(v->length, length);
      EXPECT_STREQ(str_read_record(v, s, 0), line.c_str()) << length << " bytes, room " << room;
      EXPECT_STREQ(str_read_record(v, s, 0), "end");
      EXPECT_EQ(str_read_record(v, s, 0), nullptr);
      str_release(v);
      stream_close(s);
      std::remove(path.c_str());
    }
  }
}

TEST_F(StreamTest, BufferedLinesEndAtTheDataNotInOlderBytesAfterIt) {
  // The first refill fills the buffer, with a newline at old_newline. The second brings a short
  // line and a last line without newline, shorter than the first refill: after it the buffer
  // still holds the old newline, in the first block scanned for the last line or in the next.
  set_separator("\n");
  struct Case {
    size_t old_newline;
    size_t tail;
  } cases[] = {{12, 4}, {3 + 100, 80}, {3 + 60, 50}, {3 + 130, 120}};
  // For {12, 4}, "ab\n" lands on bytes 0 to 2 of the refilled buffer and the tail on bytes 3 to 6,
  // while byte 12 still holds the old newline. A scan that ran past the data would return the tail
  // with stale x bytes and that newline.
  for (const Case& c : cases) {
    std::string input(STREAM_BUFFER_SIZE, 'x');
    input[c.old_newline] = '\n';
    // This newline ends the second line exactly at the end of the buffer, so "ab\n" starts with
    // the second refill.
    input.back() = '\n';
    input += "ab\n" + std::string(c.tail, 't');
    STREAM* s = file_with(input);
    STRVAL* v = str_new(400);
    std::vector<std::string> got;
    while (str_read_record(v, s, 0)) got.push_back(text_of(v));
    ASSERT_EQ(got.size(), 4u) << "old newline at " << c.old_newline;
    EXPECT_EQ(got[2], "ab\n");
    EXPECT_EQ(got[3], std::string(c.tail, 't')) << "old newline at " << c.old_newline;
    str_release(v);
    stream_close(s);
    std::remove(path.c_str());
  }
}

TEST_F(StreamTest, LinesAfterPushedBackBytes) {
  set_separator("\n");
  STREAM* s = file_with("bc\nde\n");
  STRVAL* v = str_new(100);
  EXPECT_EQ(stream_getc(s), 'b');
  EXPECT_EQ(stream_ungetc('a', s), 'a');
  EXPECT_STREQ(str_read_record(v, s, 0), "ac\n");
  EXPECT_EQ(stream_ungetc('\n', s), '\n');
  EXPECT_STREQ(str_read_record(v, s, 0), "\n") << "a pushed-back separator ends a line";
  EXPECT_STREQ(str_read_record(v, s, 0), "de\n");
  // The two pushed-back bytes were read again, so they cancel out and the position is the file's
  // full 6 bytes.
  EXPECT_EQ(stream_tell(s), 6);
  str_release(v);
  stream_close(s);
}

TEST_F(StreamTest, AppendedTextsOfEveryLengthReachTheFile) {
  std::string name = test_files::temp_template("vesk_stream_");
  int fd = mkstemp(name.data());
  close(fd);
  path = name;
  STREAM* out = stream_open(name.c_str(), "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(stream_write(out, "", 0), 0) << "the first write probes the stream";
  std::string expected;
  for (uint32_t n = 0; n < 200; n++) {
    // Texts in a buffer of exactly their size and a NUL, or in one with room to read ahead.
    std::string text(n, static_cast<char>('a' + n % 26));
    std::vector<char> own(text.begin(), text.end());
    // Odd lengths get one byte beyond the text, even lengths STREAM_SLACK more. The readable count
    // tells stream_append how far it may read from the pointer.
    own.resize(n % 2 ? n + 1 : n + 1 + STREAM_SLACK, '\0');
    uint32_t readable = static_cast<uint32_t>(own.size());
    // A false result must mean that nothing was appended, because the text is then written by
    // stream_write and would otherwise appear twice.
    if (!stream_append(out, own.data(), n, readable)) {
      EXPECT_EQ(stream_write(out, own.data(), n), n);
    }
    expected += text;
  }
  EXPECT_EQ(stream_close(out), 0);
  STREAM* in = stream_open(name.c_str(), "r");
  std::string got;
  for (int c; (c = stream_getc(in)) >= 0;) got += static_cast<char>(c);
  EXPECT_EQ(got, expected);
  stream_close(in);
}

TEST_F(StreamTest, ReadRecordKeepsLeadingBytes) {
  STREAM* s = file_with("one\ntwo\n");
  STRVAL* v = str_make("kept:dropped", 0);
  EXPECT_STREQ(str_read_record(v, s, 5), "kept:one\n");
  EXPECT_STREQ(str_read_record(v, s, 0), "two\n");
  // The value is cut to the 3 kept bytes even though the call returns null.
  EXPECT_EQ(str_read_record(v, s, 3), nullptr) << "end of input";
  EXPECT_EQ(text_of(v), "two");
  EXPECT_EQ(str_read_record(&str_undef, s, 0), nullptr);
  str_release(v);
  stream_close(s);
}

// A pushed-back byte moves the position back by one and may differ from the byte that was read.
// Pushing one back at end of input also clears the end state until the stream is read dry again.
TEST_F(StreamTest, PushBackTellAndSeek) {
  STREAM* s = file_with("hello");
  EXPECT_EQ(stream_getc(s), 'h');
  EXPECT_EQ(stream_tell(s), 1);
  EXPECT_EQ(stream_ungetc('H', s), 'H');
  EXPECT_EQ(stream_tell(s), 0);
  EXPECT_EQ(stream_getc(s), 'H');
  EXPECT_EQ(stream_seek(s, 3, SEEK_SET), 0);
  EXPECT_EQ(stream_getc(s), 'l');
  EXPECT_EQ(stream_getc(s), 'o');
  EXPECT_EQ(stream_getc(s), -1);
  EXPECT_TRUE(stream_eof(s));
  EXPECT_EQ(stream_ungetc('!', s), '!');
  EXPECT_FALSE(stream_eof(s));
  EXPECT_EQ(stream_getc(s), '!');
  EXPECT_EQ(stream_seek(s, -2, SEEK_END), 0);
  EXPECT_EQ(stream_getc(s), 'l');
  EXPECT_EQ(stream_close(s), 0);
}

// Ten bytes are pushed back before the buffer has been filled. They must come out last in, first
// out, and the first refill must not overwrite them.
TEST_F(StreamTest, PushBackBeforeAnyRead) {
  STREAM* s = file_with("z");
  for (char c : std::string("abcdefghij")) EXPECT_EQ(stream_ungetc(c, s), c);
  std::string got;
  for (int c; (c = stream_getc(s)) >= 0;) got += static_cast<char>(c);
  EXPECT_EQ(got, "jihgfedcbaz");
  stream_close(s);
}

TEST_F(StreamTest, WritesAreBufferedUntilFlushOrClose) {
  std::string name = test_files::temp_template("vesk_stream_");
  int fd = mkstemp(name.data());
  close(fd);
  path = name;
  STREAM* out = stream_open(name.c_str(), "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(stream_write(out, "abc", 3), 3);
  STREAM* in = stream_open(name.c_str(), "r");
  EXPECT_EQ(stream_getc(in), -1) << "still in the buffer";
  EXPECT_EQ(stream_flush(out), 0);
  stream_seek(in, 0, SEEK_SET);
  EXPECT_EQ(stream_getc(in), 'a');
  std::string big(10000, 'x');
  EXPECT_EQ(stream_write(out, big.data(), 10000), 10000);
  // The position counts written bytes whether or not they have reached the file: 3 + 10000.
  EXPECT_EQ(stream_tell(out), 10003);
  EXPECT_EQ(stream_close(out), 0);
  stream_close(in);
  STREAM* append = stream_open(name.c_str(), "a");
  stream_write(append, "!", 1);
  stream_close(append);
  STREAM* check = stream_open(name.c_str(), "r");
  stream_seek(check, -1, SEEK_END);
  EXPECT_EQ(stream_getc(check), '!');
  stream_close(check);
  EXPECT_EQ(stream_open("/nonexistent/dir/file", "r"), nullptr);
  EXPECT_EQ(stream_open(name.c_str(), "q"), nullptr);
}

TEST_F(StreamTest, ReadingAWriteOnlyStreamFails) {
  // Closing the stream closes its descriptor, so it gets a duplicate and the test's own standard
  // output stays open. The read returns -1 as at end of input; only the error state tells the two
  // apart.
  STREAM* s = stream_fdopen(dup(1), "w");
  EXPECT_EQ(stream_getc(s), -1);
  EXPECT_TRUE(stream_error(s));
  stream_close(s);
}

}  // namespace
}  // namespace vesk
