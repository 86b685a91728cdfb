// Temporary names for the unit tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_files {

// A template for mkstemp or mkdtemp: stem and six X's in the tests' temporary folder (TMPDIR
// when it is set).
inline std::string temp_template(const char* stem) {
  return testing::TempDir() + stem + "XXXXXX";
}

}  // namespace test_files
