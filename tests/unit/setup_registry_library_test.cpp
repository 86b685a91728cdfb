// The registry library the installer loads by name: the registry functions' rules (sizes that
// count the terminator, creation one level at a time, removal only without sub-keys) and the
// file that keeps every change.
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "setup/file_util.h"
#include "setup/module_abi.h"
#include "setup/registry_store.h"
#include "setup/win_types.h"
#include "temp_name.h"

using namespace setup;

namespace {

// Drives the registry library the way a loading program does, through dlopen and dlsym, on a
// registry file in a fresh temporary folder named by SETUP_REGISTRY. SetUp loads the library and
// fills the function pointers but does not attach, so a test can prepare the file first and then
// call attach itself. The tests work through HKEY handles and compare returned codes, sizes and
// the text of the file. TearDown detaches while the library is still loaded, then closes it and
// removes the files and the folder.
class SetupRegistryLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = test_files::temp_template("setup-reglib-");
    // mkdtemp replaces the X's of the template in place, so the real folder name is known only
    // after this call and folder_ is set from the changed string.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    folder_ = folder;
    file_ = folder_ + "/system.reg";
    setenv("SETUP_REGISTRY", file_.c_str(), 1);
    // RTLD_NOW resolves every undefined function here, so a missing one fails the load with
    // dlerror's text instead of failing at the first call. RTLD_LOCAL keeps the library's names
    // out of the global scope.
    handle_ = dlopen(SETUP_REGISTRY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    look_up("RegCloseKey", close_key);
    look_up("RegCreateKeyA", create_key);
    look_up("RegOpenKeyA", open_key);
    look_up("RegOpenKeyExA", open_key_ex);
    look_up("RegDeleteKeyA", delete_key);
    look_up("RegSetValueA", set_value);
    look_up("RegQueryValueA", query_value);
    look_up("RegSetValueExA", set_value_ex);
    look_up("RegQueryValueExA", query_value_ex);
    look_up("RegEnumKeyA", enum_key);
    look_up("RegQueryInfoKeyA", query_info_key);
  }

  // GoogleTest calls this even after a fatal failure in SetUp, so handle_ may still be null and
  // the library may not be attached.
  void TearDown() override {
    if (attached_) detach();
    if (handle_) dlclose(handle_);
    unsetenv("SETUP_REGISTRY");
    unlink(file_.c_str());
    unlink((file_ + ".lck").c_str());
    // rmdir takes only an empty folder, so the registry file and its ".lck" neighbour have to go
    // first.
    rmdir(folder_.c_str());
  }

  // Fn is deduced from the field, so the cast always matches the field's declared type. A failed
  // ASSERT leaves only this helper: SetUp goes on to the next name, and GoogleTest then skips the
  // test body.
  template <typename Fn>
  void look_up(const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(handle_, name));
    ASSERT_NE(fn, nullptr) << name;
  }

  // Nonzero from the library means success. The result is remembered so that TearDown detaches
  // only what was attached.
  bool attach() {
    attached_ = reinterpret_cast<ModuleAttachFn>(dlsym(handle_, MODULE_ATTACH))() != 0;
    return attached_;
  }
  void detach() {
    reinterpret_cast<ModuleDetachFn>(dlsym(handle_, MODULE_DETACH))();
    attached_ = false;
  }

  std::string file_text() {
    std::string text, error;
    EXPECT_TRUE(read_file(file_, text, error)) << error;
    return text;
  }

  // Uses EXPECT because ASSERT needs a function returning void. The caller has to close the
  // returned handle.
  HKEY make(HKEY parent, const char* sub) {
    HKEY key = nullptr;
    EXPECT_EQ(create_key(parent, sub, &key), ERROR_SUCCESS) << sub;
    return key;
  }

  std::string folder_, file_;
  void* handle_ = nullptr;
  bool attached_ = false;
  RegCloseKeyFn close_key;
  RegCreateKeyAFn create_key;
  RegOpenKeyAFn open_key;
  RegOpenKeyExAFn open_key_ex;
  RegDeleteKeyAFn delete_key;
  RegSetValueAFn set_value;
  RegQueryValueAFn query_value;
  RegSetValueExAFn set_value_ex;
  RegQueryValueExAFn query_value_ex;
  RegEnumKeyAFn enum_key;
  RegQueryInfoKeyAFn query_info_key;
};

TEST_F(SetupRegistryLibrary, StringSizesCountTheTerminator) {
  ASSERT_TRUE(attach());
  HKEY key = make(HKEY_LOCAL_MACHINE, "Software\\T");
  const char text[] = "abc";
  ASSERT_EQ(set_value_ex(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // A null buffer with a size pointer asks only for the size. The name is given in other case than
  // it was set and is still found.
  ASSERT_EQ(query_value_ex(key, "name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 4u);
  // One byte less than the 4 that "abc" and its terminator take. The call fails but still reports
  // 4, so a caller can allocate that much and ask again.
  BYTE small[3];
  size = sizeof small;
  EXPECT_EQ(query_value_ex(key, "Name", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4u);
  BYTE buffer[16] = {};
  // The size goes in as the room available and comes out as the data's length, so it must be set
  // again before each call.
  size = sizeof buffer;
  ASSERT_EQ(query_value_ex(key, "Name", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::memcmp(buffer, "abc", 4), 0);
  EXPECT_EQ(query_value_ex(key, "Other", nullptr, nullptr, buffer, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(close_key(key), ERROR_SUCCESS);
}

TEST_F(SetupRegistryLibrary, DwordsAndOverwritingSets) {
  ASSERT_TRUE(attach());
  HKEY key = make(HKEY_LOCAL_MACHINE, "Software\\T");
  const BYTE eighty[4] = {80, 0, 0, 0}, ninety[4] = {90, 0, 0, 0};
  ASSERT_EQ(set_value_ex(key, "Port", 0, REG_DWORD, eighty, 4), ERROR_SUCCESS);
  ASSERT_EQ(set_value_ex(key, "Port", 0, REG_DWORD, ninety, 4), ERROR_SUCCESS);
  DWORD value = 0, type = 0, size = 4;
  ASSERT_EQ(query_value_ex(key, "Port", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 90u);
  EXPECT_NE(file_text().find("\"Port\"=dword:0000005a\r\n"), std::string::npos) << file_text();
  // 80 would be written as 00000050 and 90 as 0000005a, so this shows that the second set replaced
  // the line instead of adding another.
  EXPECT_EQ(file_text().find("00000050"), std::string::npos) << "the old value is gone";
  close_key(key);
}

TEST_F(SetupRegistryLibrary, KeysAreMadeOneLevelAtATimeAndRemovedOnlyWhenEmpty) {
  ASSERT_TRUE(attach());
  HKEY vk = make(HKEY_CLASSES_ROOT, ".VK");
  HKEY shell = make(vk, "shell");
  HKEY open = make(shell, "open");
  HKEY command = make(open, "command");
  const char line[] = "C:\\T\\bin\\vesk.exe %1";
  // A null sub-key name sets the default value of the key itself. The line has 20 characters, so
  // its size is 21.
  ASSERT_EQ(set_value(command, nullptr, REG_SZ, line, sizeof line), ERROR_SUCCESS);
  char read[64];
  LONG size = sizeof read;
  ASSERT_EQ(query_value(HKEY_CLASSES_ROOT, ".vk\\SHELL\\open\\command", read, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(read, line);
  EXPECT_EQ(size, static_cast<LONG>(sizeof line));
  size = sizeof read;
  ASSERT_EQ(query_value(vk, "shell", read, &size), ERROR_SUCCESS)
      << "a missing default value reads as empty";
  EXPECT_EQ(size, 1);

  EXPECT_EQ(delete_key(HKEY_CLASSES_ROOT, ".VK\\shell"), ERROR_ACCESS_DENIED);
  // The key goes although it holds a default value: sub-keys stop a removal, values do not.
  EXPECT_EQ(delete_key(shell, "open\\command"), ERROR_SUCCESS);
  DWORD type;
  // The handle outlives its key. Queries through it report the deletion, yet it must still be
  // closed, as the loop below does.
  EXPECT_EQ(query_value_ex(command, nullptr, nullptr, &type, nullptr, nullptr), ERROR_KEY_DELETED);
  HKEY again = nullptr;
  EXPECT_EQ(open_key(HKEY_CLASSES_ROOT, ".VK\\shell\\open\\command", &again), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(open_key_ex(HKEY_CLASSES_ROOT, ".VK\\shell\\open", 0, KEY_WRITE, &again),
            ERROR_SUCCESS);
  EXPECT_EQ(create_key(HKEY_CLASSES_ROOT, "\\bad", &again), ERROR_BAD_PATHNAME);
  for (HKEY k : {command, open, shell, vk}) EXPECT_EQ(close_key(k), ERROR_SUCCESS);
  EXPECT_EQ(close_key(vk), ERROR_INVALID_HANDLE) << "a handle closes once";
  EXPECT_EQ(close_key(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(SetupRegistryLibrary, EnumerationAndKeyInformation) {
  ASSERT_TRUE(attach());
  HKEY cv = make(HKEY_LOCAL_MACHINE, "CV");
  close_key(make(cv, "Server"));
  close_key(make(cv, "Network"));
  const BYTE one[4] = {1, 0, 0, 0};
  set_value_ex(cv, "LongerName", 0, REG_DWORD, one, 4);
  char name[16];
  ASSERT_EQ(enum_key(cv, 0, name, sizeof name), ERROR_SUCCESS);
  // Keys come in the order they were made, not by alphabet.
  EXPECT_STREQ(name, "Server");
  ASSERT_EQ(enum_key(cv, 1, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Network");
  EXPECT_EQ(enum_key(cv, 2, name, sizeof name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(enum_key(cv, 0, name, 3), ERROR_MORE_DATA);
  DWORD keys = 0, longest_key = 0, values = 0, longest_name = 0, longest_data = 0;
  ASSERT_EQ(query_info_key(cv, nullptr, nullptr, nullptr, &keys, &longest_key, nullptr, &values,
                           &longest_name, &longest_data, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(keys, 2u);
  // Name lengths leave out the terminator: "Network" gives 7 and "LongerName" 10. The data length
  // is in bytes, 4 for the dword.
  EXPECT_EQ(longest_key, 7u);
  EXPECT_EQ(values, 1u);
  EXPECT_EQ(longest_name, 10u);
  EXPECT_EQ(longest_data, 4u);
  close_key(cv);
}

TEST_F(SetupRegistryLibrary, EveryChangeIsKeptInTheFile) {
  ASSERT_TRUE(attach());
  HKEY key = make(HKEY_LOCAL_MACHINE, "Software\\Kept");
  const char text[] = "yes";
  set_value_ex(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  close_key(key);
  // The parent key made on the way gets a header of its own, although it has no values.
  EXPECT_EQ(file_text(),
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Kept]\r\n\"v\"=\"yes\"\r\n\r\n");
  detach();
  ASSERT_TRUE(attach()) << "the library reads its file again";
  HKEY again = nullptr;
  ASSERT_EQ(open_key(HKEY_LOCAL_MACHINE, "Software\\Kept", &again), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(query_value_ex(again, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
  close_key(again);
}

TEST_F(SetupRegistryLibrary, AMalformedFileKeepsTheLibraryFromStarting) {
  std::string error;
  ASSERT_TRUE(replace_file(file_, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\nnonsense\n", 0600,
                           FileMode::FORCE, error));
  // The library reports the bad line on stderr, so the capture has to start before attach.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(attach());
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("line 3"), std::string::npos) << said;
  // A failed start must leave the file byte for byte as it was, not write an empty store over it.
  EXPECT_EQ(file_text(), "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\nnonsense\n");
}

}  // namespace
