// The installer's Windows paths: drive letters mapped to host folders, canonical comparisons.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "setup/drive_map.h"
#include "temp_name.h"

using namespace setup;

namespace {

// Checks how Windows paths are brought to one canonical form, compared, and translated to host
// folders and back. Comparison and containment follow that canonical form and ignore case, and the
// host lookup takes a drive's folder from the environment or from a default.
TEST(SetupDriveMap, CanonicalPaths) {
  // A ".." at the root is dropped, so C:\a\..\..\b becomes C:\b. A bare "C:" means the root, while
  // "C:tavrel" is refused below because it is relative to the drive's current folder.
  struct Case {
    const char* path;
    const char* canonical;
  } cases[] = {
      {"c:\\tavrel\\", "C:\\tavrel"}, {"C:\\a\\.\\b\\\\c\\", "C:\\a\\b\\c"},
      {"C:\\a\\..\\..\\b", "C:\\b"},  {"C:", "C:\\"},
      {"z:/tmp/x", "Z:\\tmp\\x"},     {"C:\\", "C:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(canonical_windows_path(c.path), c.canonical) << c.path;
  for (const char* bad : {"", "tavrel", "\\tavrel", "C:tavrel", "1:\\x"}) {
    EXPECT_EQ(canonical_windows_path(bad), std::nullopt) << bad;
  }
}

TEST(SetupDriveMap, ComparisonsIgnoreCaseAndDotNames) {
  EXPECT_TRUE(same_windows_path("a:\\", "A:\\"));
  EXPECT_TRUE(same_windows_path("Z:\\Medium\\", "z:\\medium\\.\\"));
  EXPECT_TRUE(same_windows_path("Z:\\medium\\x\\..", "Z:\\MEDIUM"));
  EXPECT_FALSE(same_windows_path("Z:\\medium", "Y:\\medium"));
  // Identical text is not enough: neither side is an absolute path.
  EXPECT_FALSE(same_windows_path("tavrel", "tavrel"));
  EXPECT_TRUE(windows_path_inside("z:\\MEDIUM\\sub\\", "Z:\\medium\\"));
  EXPECT_FALSE(windows_path_inside("Z:\\medium", "Z:\\medium"));
  // The parent must end at a separator, so a shared beginning such as "medium" does not count.
  EXPECT_FALSE(windows_path_inside("Z:\\medium2", "Z:\\medium"));
  EXPECT_TRUE(windows_path_inside("C:\\x", "C:\\"));
}

TEST(SetupDriveMap, DrivesMapToHostFolders) {
  std::string folder = test_files::temp_template("setup-drive-");
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  std::string root = folder;
  ASSERT_EQ(mkdir((root + "/TAVREL").c_str(), 0755), 0);
  setenv("SETUP_DRIVE_C", folder.c_str(), 1);
  unsetenv("SETUP_DRIVE_Q");
  // Bin and vesk.exe do not exist here and keep their given spelling.
  EXPECT_EQ(host_path("C:\\tavrel\\Bin\\vesk.exe"), root + "/TAVREL/Bin/vesk.exe")
      << "existing names are matched without regard to case";
  EXPECT_EQ(host_path("c:\\"), root);
  EXPECT_EQ(host_path("Z:\\usr\\lib"), "/usr/lib");
  EXPECT_EQ(host_path("Q:\\x"), std::nullopt);
  EXPECT_EQ(host_path("x"), std::nullopt);
  EXPECT_EQ(drive_root('z'), "/");
  unsetenv("SETUP_DRIVE_C");
  EXPECT_NE(drive_root('C').find("/.tavrel/drive_c"), std::string::npos);
  EXPECT_EQ(windows_path_of("/srv/medium"), "Z:\\srv\\medium");
  EXPECT_EQ(windows_path_of("/"), "Z:\\");
  // The inner folder goes first, as rmdir removes only empty ones.
  rmdir((root + "/TAVREL").c_str());
  rmdir(folder.c_str());
}

}  // namespace
