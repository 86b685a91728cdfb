// The installer's registry store: key tree rules and the REGEDIT4 text form.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "setup/file_util.h"
#include "setup/registry_store.h"
#include "temp_name.h"

using namespace setup;

namespace {

// Tests the registry store directly in memory, without the library or its handles. The tree tests
// build keys and values under a bare RegKey and look at the nodes themselves. The text tests send
// a RegistryStore through format_regedit4 and parse_regedit4 and compare the text or the value
// bytes, mostly starting from sample_store. The last test takes the same store through save_store
// and load_store on disk. Value data is a std::string that may contain NULs, so the two small
// helpers build it with its exact length.
std::string bytes(const char* text, size_t size) {
  return std::string(text, size);
}

// A REG_SZ's data: the text and its terminator.
std::string sz(const std::string& text) {
  // Appending the character keeps the NUL as part of the string; appending the literal "\0" would
  // add nothing.
  return text + '\0';
}

TEST(SetupRegistryStore, KeysAreFoundWithoutRegardToCaseAndMadeOnlyOnce) {
  RegKey root;
  bool created = false;
  RegKey* c = create_key(root, "Software\\CorvLabs\\Tavrel", created);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(created);
  // Other case and a closing backslash still lead to the same node. created is written on this
  // path too, so the true from the first call does not linger.
  EXPECT_EQ(create_key(root, "SOFTWARE\\corvlabs\\TAVREL\\", created), c);
  EXPECT_FALSE(created);
  // The returned pointer is the node owned by its parent's list, so it is good only as long as
  // that key stays in the tree.
  EXPECT_EQ(find_key(root, "software\\CORVLABS"), root.keys[0]->keys[0].get());
  EXPECT_EQ(root.keys[0]->name, "Software");
  // An empty path means the starting key itself. delete_key refuses the same path, since a root
  // cannot be removed.
  EXPECT_EQ(find_key(root, ""), &root);
  EXPECT_EQ(find_key(root, "Software\\Other"), nullptr);
}

TEST(SetupRegistryStore, AKeyIsRemovedOnlyWhenItHasNoSubKeys) {
  RegKey root;
  bool created;
  create_key(root, "a\\b\\c", created);
  EXPECT_EQ(delete_key(root, "a\\b"), ERROR_ACCESS_DENIED);
  EXPECT_NE(find_key(root, "a\\b\\c"), nullptr);
  EXPECT_EQ(delete_key(root, "A\\B\\C"), ERROR_SUCCESS);
  EXPECT_EQ(find_key(root, "a\\b\\c"), nullptr);
  EXPECT_EQ(delete_key(root, "a\\b\\c"), ERROR_FILE_NOT_FOUND);
  // A missing parent gives the same code as a missing last part.
  EXPECT_EQ(delete_key(root, "x\\y"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(delete_key(root, "a\\b"), ERROR_SUCCESS);
  EXPECT_EQ(delete_key(root, ""), ERROR_BAD_PATHNAME);
}

TEST(SetupRegistryStore, BadPathsAreRefused) {
  RegKey root;
  bool created;
  // The three faults are a leading backslash, an empty part in the middle and a part of 256
  // characters. 255 is the longest allowed.
  for (std::string path : {std::string("\\a"), std::string("a\\\\b"), std::string(256, 'n')}) {
    EXPECT_FALSE(valid_key_path(path)) << path;
    EXPECT_EQ(create_key(root, path, created), nullptr) << path;
    EXPECT_EQ(delete_key(root, path), ERROR_BAD_PATHNAME) << path;
  }
  EXPECT_TRUE(valid_key_path(std::string(255, 'n')));
  // No part of a refused path may be left behind, for instance the "a" before the double
  // backslash.
  EXPECT_TRUE(root.keys.empty());
}

TEST(SetupRegistryStore, SetOverwritesWhereTheValueStands) {
  RegKey key;
  set_value(key, "First", REG_SZ, sz("1"));
  set_value(key, "Second", REG_DWORD, bytes("\x02\0\0\0", 4));
  // Replaces the type and data but keeps the place in the list and the first spelling of the name,
  // so the count stays at 2.
  set_value(key, "FIRST", REG_DWORD, bytes("\x03\0\0\0", 4));
  ASSERT_EQ(key.values.size(), 2u);
  EXPECT_EQ(key.values[0].name, "First");
  EXPECT_EQ(key.values[0].type, REG_DWORD);
  EXPECT_EQ(key.values[0].data, bytes("\x03\0\0\0", 4));
  EXPECT_TRUE(delete_value(key, "second"));
  EXPECT_FALSE(delete_value(key, "second"));
  EXPECT_EQ(find_value(key, "Second"), nullptr);
}

// Keys and values appear in the expected text in the order they are added here, so changing this
// order breaks the format test. "Dir" holds backslashes and quotes to exercise the escaping, and
// the empty name is the default value, written as "@". Each call builds a separate store.
RegistryStore sample_store() {
  RegistryStore store;
  bool created;
  RegKey* server =
      create_key(root_key(store, RegRoot::LOCAL_MACHINE), "Software\\Tavrel\\Server", created);
  set_value(*server, "Dir", REG_SZ, sz("C:\\TAVREL\\ \"x\""));
  set_value(*server, "Port", REG_DWORD, bytes("\x50\0\0\0", 4));
  set_value(*server, "", REG_SZ, sz("default"));
  RegKey* command = create_key(root_key(store, RegRoot::CLASSES_ROOT), ".VK\\shell", created);
  set_value(*command, "Raw", REG_BINARY, bytes("\x01\xff", 2));
  set_value(*command, "Path", REG_EXPAND_SZ, sz("%A%"));
  return store;
}

TEST(SetupRegistryStore, WritesTheRegistryEditorsFormat) {
  // A quoted string leaves its terminator out, while the expandable string is written as raw bytes
  // with it: 25,41,25,00 is "%A%" and the NUL.
  EXPECT_EQ(format_regedit4(sample_store()),
            "REGEDIT4\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Tavrel]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Tavrel\\Server]\r\n"
            "\"Dir\"=\"C:\\\\TAVREL\\\\ \\\"x\\\"\"\r\n"
            "\"Port\"=dword:00000050\r\n"
            "@=\"default\"\r\n\r\n"
            "[HKEY_CLASSES_ROOT\\.VK]\r\n\r\n"
            "[HKEY_CLASSES_ROOT\\.VK\\shell]\r\n"
            "\"Raw\"=hex:01,ff\r\n"
            "\"Path\"=hex(2):25,41,25,00\r\n\r\n");
}

TEST(SetupRegistryStore, TextReadsBackToTheSameBytes) {
  RegistryStore store = sample_store();
  bool created;
  RegKey* odd = create_key(root_key(store, RegRoot::CURRENT_USER), "Odd", created);
  // The quoted form implies a terminator, so data without one must be written in a way that does
  // not gain a byte when read.
  set_value(*odd, "no terminator", REG_SZ, "abc");
  // Five bytes: a, CR, LF, b and the terminator. A line break cannot stand inside a quoted value,
  // which has to end on its line.
  set_value(*odd, "two lines", REG_SZ, bytes("a\r\nb\0", 5));
  set_value(*odd, "empty", REG_SZ, "");
  set_value(*odd, "long", REG_BINARY, std::string(100, '\x5a'));
  // One byte instead of four does not fit the dword form, yet the type must survive the trip.
  set_value(*odd, "short dword", REG_DWORD, "\x01");
  std::string text = format_regedit4(store);
  RegistryStore again;
  std::string error;
  ASSERT_TRUE(parse_regedit4(text, again, error)) << error;
  // Comparing the whole text also covers the values that are not looked up one by one below.
  EXPECT_EQ(format_regedit4(again), text);
  RegKey* read = find_key(root_key(again, RegRoot::CURRENT_USER), "odd");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(find_value(*read, "no terminator")->data, "abc");
  EXPECT_EQ(find_value(*read, "two lines")->data, bytes("a\r\nb\0", 5));
  EXPECT_EQ(find_value(*read, "long")->data, std::string(100, '\x5a'));
  EXPECT_EQ(find_value(*read, "short dword")->type, REG_DWORD);
  EXPECT_NE(text.find(",\\\r\n  "), std::string::npos) << "long hexadecimal data is wrapped";
}

TEST(SetupRegistryStore, ReadingCountsTheTerminatorAndAppliesRemovals) {
  RegistryStore store;
  std::string error;
  // The text uses bare line feeds, a comment and a one-digit dword, none of which the writer
  // produces. "gone"=- takes back a value set just before, and a header starting with a minus
  // removes the key.
  ASSERT_TRUE(parse_regedit4(
      "REGEDIT4\n\n; a comment\n[HKEY_LOCAL_MACHINE\\A\\B]\n\"s\"=\"x\"\n\"d\"=dword:1\n"
      "\"gone\"=\"y\"\n\"gone\"=-\n[HKEY_LOCAL_MACHINE\\A\\C]\n[-HKEY_LOCAL_MACHINE\\A\\C]\n",
      store, error))
      << error;
  RegKey* b = find_key(root_key(store, RegRoot::LOCAL_MACHINE), "A\\B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(find_value(*b, "s")->data, sz("x"));
  EXPECT_EQ(find_value(*b, "d")->data, bytes("\x01\0\0\0", 4));
  EXPECT_EQ(find_value(*b, "gone"), nullptr);
  EXPECT_EQ(find_key(root_key(store, RegRoot::LOCAL_MACHINE), "A\\C"), nullptr);
}

TEST(SetupRegistryStore, MalformedTextIsRefusedAndTheStoreKept) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1: the file must begin with \"REGEDIT4\""},
      {"Windows Registry Editor Version 5.00\r\n", "line 1: the file must begin"},
      {"REGEDIT4\n\"a\"=\"b\"\n", "line 2: a value stands outside any key"},
      {"REGEDIT4\n[HKEY_NOWHERE\\A]\n", "line 2: unknown root key"},
      {"REGEDIT4\n[HKEY_USERS\\A\n", "line 2: a key header must be"},
      {"REGEDIT4\n[HKEY_USERS\\\\A]\n", "line 2: bad key path"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=\"b\n", "line 3: a string value is not closed"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=\"C:\\x\"\n", "line 3: a string value"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=dword:123456789\n", "line 3: a dword needs"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex:1,22\n", "line 3: hexadecimal bytes"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"a\"=hex(x):00\n", "line 3: a typed value"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"a\" \"b\"\n", "line 3: \"=\" expected"},
      {"REGEDIT4\n[HKEY_USERS\\A]\nplain text\n", "line 3: a line must be"},
  };
  for (const Case& c : cases) {
    RegistryStore store = sample_store();
    std::string before = format_regedit4(store);
    std::string error;
    EXPECT_FALSE(parse_regedit4(c.text, store, error)) << c.text;
    // rfind from position 0 matches only at the start, so each case gives just the beginning of
    // its message.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    EXPECT_EQ(format_regedit4(store), before) << c.text;
  }
}

TEST(SetupRegistryStore, TheFileIsForItsOwnerOnly) {
  std::string folder = test_files::temp_template("setup-store-");
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  // The "sub" folder does not exist yet: loading must accept that, and saving must create it.
  std::string path = std::string(folder) + "/sub/system.reg";
  RegistryStore empty;
  std::string error;
  ASSERT_TRUE(load_store(path, empty, error)) << "a missing file is an empty store";
  ASSERT_TRUE(save_store(path, sample_store(), error)) << error;
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  RegistryStore loaded;
  ASSERT_TRUE(load_store(path, loaded, error)) << error;
  EXPECT_EQ(format_regedit4(loaded), format_regedit4(sample_store()));
  std::string text;
  ASSERT_TRUE(read_file(path, text, error));
  ASSERT_TRUE(replace_file(path, "REGEDIT4\n[bad\n", 0644, FileMode::KEEP_EXISTING, error));
  EXPECT_FALSE(load_store(path, loaded, error));
  EXPECT_NE(error.find(path + ": line 2"), std::string::npos) << error;
  unlink(path.c_str());
  rmdir((std::string(folder) + "/sub").c_str());
  rmdir(folder.c_str());
}

}  // namespace
