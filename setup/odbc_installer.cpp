// The ODBC installer library ("ODBCCP32.DLL"): installs the drivers and data sources that an
// ODBC INF file describes, through the host's ODBC installer library. Entry point 10 takes the
// INF file (a name in the source directory, or a full Windows path), the source directory and
// the name of the driver to install; the data sources of [ODBC Data Sources] that use it are
// registered with the keys of their own sections.
#include <cstdio>
#include <string>
#include <vector>

#include "drive_map.h"
#include "inf.h"
#include "module_abi.h"
#include "text_util.h"
#include "win_types.h"

// The host's ODBC headers define BOOL as a macro, which would rename the installer's own type.
#include <odbcinst.h>
#undef BOOL

namespace {

std::string installer_error() {
  DWORD code = 0;
  char message[512] = "";
  WORD length = 0;
  if (SQLInstallerError(1, &code, message, sizeof message, &length) == SQL_NO_DATA)
    return "unknown failure";
  return message;
}

bool install_driver(const setup::InfFile& inf, const std::string& driver) {
  // The attribute list: the driver's name, then its "key=value" pairs, each ended by a NUL.
  std::string attributes = driver + '\0';
  if (const setup::InfSection* section = setup::find_section(inf, driver)) {
    for (const setup::InfEntry& e : section->entries) {
      if (e.has_key) attributes += e.key + "=" + e.value + '\0';
    }
  }
  attributes += '\0';
  char path_out[512];
  WORD path_length = 0;
  DWORD usage = 0;
  if (SQLInstallDriverEx(attributes.c_str(), nullptr, path_out, sizeof path_out, &path_length,
                         ODBC_INSTALL_COMPLETE, &usage))
    return true;
  std::fprintf(stderr, "odbccp32: cannot install the driver %s: %s\n", driver.c_str(),
               installer_error().c_str());
  return false;
}

bool install_data_source(const setup::InfFile& inf, const std::string& name,
                         const std::string& driver) {
  if (!SQLWriteDSNToIni(name.c_str(), driver.c_str())) {
    std::fprintf(stderr, "odbccp32: cannot register the data source %s: %s\n", name.c_str(),
                 installer_error().c_str());
    return false;
  }
  bool ok = true;
  if (const setup::InfSection* section = setup::find_section(inf, name)) {
    for (const setup::InfEntry& e : section->entries) {
      if (!e.has_key || setup::equal_nocase(e.key, "Driver")) continue;
      ok = SQLWritePrivateProfileString(name.c_str(), e.key.c_str(), e.value.c_str(), "ODBC.INI") &&
           ok;
    }
  }
  return ok;
}

}  // namespace

SETUP_EXPORT setup::BOOL InstallOdbcFromInf(setup::HWND, setup::LPCSTR inf_file,
                                            setup::LPCSTR source_path, setup::LPCSTR drivers) {
  if (!inf_file || !drivers) return setup::FALSE_;
  std::string path = inf_file;
  if (path.find(':') == std::string::npos)
    path = setup::with_backslash(source_path ? source_path : "") + path;
  auto host = setup::host_path(path);
  setup::InfFile inf;
  std::string error;
  if (!host || !setup::load_inf(*host, inf, error)) {
    std::fprintf(stderr, "odbccp32: %s\n", host ? error.c_str() : ("cannot find " + path).c_str());
    return setup::FALSE_;
  }
  std::string driver = drivers;
  bool ok = install_driver(inf, driver);
  if (const setup::InfSection* sources = setup::find_section(inf, "ODBC Data Sources")) {
    for (const setup::InfEntry& e : sources->entries) {
      if (e.has_key && setup::equal_nocase(e.value, driver))
        ok = install_data_source(inf, e.key, driver) && ok;
    }
  }
  return ok ? 1 : setup::FALSE_;
}

SETUP_EXPORT const setup::OrdinalExport setup_module_ordinals[] = {
    {10, "InstallOdbcFromInf"},
    {0, nullptr},
};
