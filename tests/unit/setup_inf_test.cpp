// The installer's INF reader: sections, entries, comments, quoting, and malformed lines.
#include <gtest/gtest.h>

#include <string>

#include "setup/inf.h"

using namespace setup;

namespace {

// Feeds the INF parser whole texts and checks what it stores or which error it reports. Sections
// and keys are looked up without regard to case, and a line without '=' becomes an entry with a
// value but no key. Errors begin with the line at fault, counted from 1.
TEST(SetupInf, SectionsHoldKeysAndPlainLines) {
  InfFile inf;
  std::string error;
  ASSERT_TRUE(
      parse_inf("; the medium\r\n"
                "[BinFiles]\r\n"
                "  tavrel.exe   ; the server\r\n"
                "data\\corv.mdb\r\n"
                "\r\n"
                "[Users]\n"
                "Osk = osk-pass\n"
                "Temo=\"a;b = c\"  ; quoted, so the ';' and '=' stay\n"
                "[binfiles]\n"
                "vesk.exe\n"
                "[Settings]\n"
                "RedirectURL=http://example.com/?a=b\n"
                "Empty=\n",
                inf, error))
      << error;
  // [BinFiles] and [binfiles] become one section, so vesk.exe is its third entry although [Users]
  // stands between them.
  ASSERT_EQ(inf.sections.size(), 3u) << "sections of one name are merged";
  const InfSection* bin = find_section(inf, "BINFILES");
  ASSERT_NE(bin, nullptr);
  ASSERT_EQ(bin->entries.size(), 3u);
  EXPECT_EQ(bin->entries[0].value, "tavrel.exe");
  EXPECT_FALSE(bin->entries[0].has_key);
  EXPECT_EQ(bin->entries[0].line, 3);
  EXPECT_EQ(bin->entries[1].value, "data\\corv.mdb");
  EXPECT_EQ(bin->entries[2].value, "vesk.exe");
  const InfSection* users = find_section(inf, "users");
  ASSERT_NE(users, nullptr);
  ASSERT_NE(find_entry(*users, "osk"), nullptr);
  EXPECT_EQ(find_entry(*users, "osk")->value, "osk-pass");
  EXPECT_EQ(find_entry(*users, "Temo")->value, "a;b = c");
  const InfSection* settings = find_section(inf, "Settings");
  // Only the first '=' separates key and value; later ones belong to the value.
  EXPECT_EQ(find_entry(*settings, "RedirectURL")->value, "http://example.com/?a=b");
  // A key with nothing after '=' is still an entry with an empty value, while a missing key gives
  // null.
  EXPECT_EQ(find_entry(*settings, "Empty")->value, "");
  EXPECT_EQ(find_entry(*settings, "Missing"), nullptr);
  EXPECT_EQ(find_section(inf, "Nowhere"), nullptr);
}

TEST(SetupInf, MalformedLinesAreNamed) {
  struct Case {
    // A std::string with an explicit length of 8 can carry the NUL case; a plain literal would be
    // cut at the NUL.
    std::string text;
    const char* error;
  } cases[] = {
      {"file.exe\n[A]\n", "line 1: text before the first section"},
      {"[A]\n[B\n", "line 2: a section header must be \"[name]\""},
      {"[A] extra\n", "line 1: a section header must be \"[name]\""},
      {"[ ]\n", "line 1: a section needs a name"},
      {"[A]\n = value\n", "line 2: a key is missing before \"=\""},
      {"[A]\nkey=\"open\n", "line 2: a quote is not closed"},
      {std::string("[A]\nx\0y\n", 8), "line 1: the file holds a NUL byte"},
  };
  for (const Case& c : cases) {
    InfFile inf;
    std::string error;
    EXPECT_FALSE(parse_inf(c.text, inf, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(SetupInf, LoadingNamesTheFile) {
  InfFile inf;
  std::string error;
  EXPECT_FALSE(load_inf("/nonexistent/setup.inf", inf, error));
  EXPECT_NE(error.find("/nonexistent/setup.inf"), std::string::npos) << error;
}

}  // namespace
