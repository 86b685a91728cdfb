// The installer's profile (INI) files: writes that keep every other line as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "setup/file_util.h"
#include "setup/profile.h"
#include "temp_name.h"

using namespace setup;

namespace {

// Checks edits to INI text, first as pure string changes through profile_set and profile_get, then
// through files. The sample has CR LF lines, a comment, uneven spacing and a second DBQ key, so a
// write that touches more than its own line shows up in the comparison. The file tests expect
// exactly the text that profile_set returns for the same edit.
const char* const ODBC_INF =
    "; ODBC setup\r\n"
    "[ODBC Data Sources]\r\n"
    "CorvDtb=Microsoft Access Driver (*.mdb)\r\n"
    "\r\n"
    "[CorvDtb]\r\n"
    "Driver = Access\r\n"
    "  dbq = C:\\OLD\\corv.mdb   \r\n"
    "; keep me\r\n"
    "\r\n"
    "[Other]\r\n"
    "DBQ=untouched\r\n";

TEST(SetupProfile, WritesChangeOnlyTheirLine) {
  // A rewritten key keeps the file's spelling but loses the spaces around it: "  dbq = ..."
  // becomes "dbq=...". A new key goes before the blank line that closes its section. Added lines
  // use the line ending already in the text, and CR LF if the text is empty.
  struct Case {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
  } cases[] = {
      {"a key is rewritten where it stands", ODBC_INF, "corvdtb", "DBQ", "E:\\WEB\\data\\corv.mdb",
       "; ODBC setup\r\n[ODBC Data Sources]\r\nCorvDtb=Microsoft Access Driver "
       "(*.mdb)\r\n\r\n[CorvDtb]\r\n"
       "Driver = Access\r\ndbq=E:\\WEB\\data\\corv.mdb\r\n; keep "
       "me\r\n\r\n[Other]\r\nDBQ=untouched\r\n"},
      {"a new key follows the section's last line", ODBC_INF, "CorvDtb", "UID", "admin",
       "; ODBC setup\r\n[ODBC Data Sources]\r\nCorvDtb=Microsoft Access Driver "
       "(*.mdb)\r\n\r\n[CorvDtb]\r\n"
       "Driver = Access\r\n  dbq = C:\\OLD\\corv.mdb   \r\n; keep "
       "me\r\nUID=admin\r\n\r\n[Other]\r\nDBQ=untouched\r\n"},
      {"a new section goes at the end", "[A]\nx=1", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
      {"an empty file gets CR LF lines", "", "CorvDtb", "DBQ", "C:\\x",
       "[CorvDtb]\r\nDBQ=C:\\x\r\n"},
      {"a null value removes the key", "[A]\nx=1\ny=2\n", "a", "X", nullptr, "[A]\ny=2\n"},
      {"a null key removes the section", "[A]\nx=1\n[B]\ny=2\n", "A", nullptr, nullptr,
       "[B]\ny=2\n"},
      {"removing what is missing changes nothing", "[A]\nx=1\n", "B", "x", nullptr, "[A]\nx=1\n"},
      {"a value may hold '='", "[A]\n", "A", "url", "http://h/?a=b", "[A]\nurl=http://h/?a=b\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile_set(c.text, c.section, c.key, c.value), c.expected) << c.name;
  }
}

TEST(SetupProfile, ReadsTrimmedValues) {
  EXPECT_EQ(profile_get(ODBC_INF, "CORVDTB", "DBQ"), "C:\\OLD\\corv.mdb");
  EXPECT_EQ(profile_get(ODBC_INF, "Other", "dbq"), "untouched");
  // Enclosing quotes are removed as well as the surrounding spaces.
  EXPECT_EQ(profile_get("[A]\nk = \"quoted\" \n", "A", "k"), "quoted");
  // These words stand only in a comment line, which must not be taken for a key.
  EXPECT_EQ(profile_get(ODBC_INF, "CorvDtb", "keep me"), std::nullopt);
  EXPECT_EQ(profile_get(ODBC_INF, "Missing", "DBQ"), std::nullopt);
}

TEST(SetupProfile, FileWritesReplaceTheFileWhole) {
  std::string folder = test_files::temp_template("setup-profile-");
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  std::string path = std::string(folder) + "/odbc.inf";
  std::string error;
  // 0640 is set so that the later check can tell whether the rewrite kept the mode.
  ASSERT_TRUE(replace_file(path, ODBC_INF, 0640, FileMode::FORCE, error)) << error;
  ASSERT_TRUE(write_profile_string(path, "CorvDtb", "DBQ", "D:\\corv.mdb", error)) << error;
  std::string text;
  ASSERT_TRUE(read_file(path, text, error));
  EXPECT_EQ(text, profile_set(ODBC_INF, "CorvDtb", "DBQ", "D:\\corv.mdb"));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";

  // A file that cannot be written stays as it was; no temporary file is left.
  std::string blocked = path + "/inside.ini";
  EXPECT_FALSE(write_profile_string(blocked, "A", "k", "v", error));
  ASSERT_TRUE(read_file(path, text, error));
  EXPECT_EQ(text, profile_set(ODBC_INF, "CorvDtb", "DBQ", "D:\\corv.mdb"));
  // A relative file name is refused, and so is a null section name in the next call.
  EXPECT_EQ(WritePrivateProfileStringA("A", "k", "v", "relative.ini"), FALSE_);
  EXPECT_EQ(WritePrivateProfileStringA(nullptr, "k", "v", "C:\\x.ini"), FALSE_);
  unlink(path.c_str());
  // rmdir fails on a folder that still holds something, so success proves that no temporary file
  // remains.
  EXPECT_EQ(rmdir(folder.c_str()), 0) << "nothing else was left in the folder";
}

}  // namespace
