// The Windows data types, handles and constants that the installer and its platform layer exchange.
#pragma once

#include <cstdint>

namespace setup {

using BOOL = int;
using BYTE = unsigned char;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using REGSAM = DWORD;
using LPCSTR = const char*;
using LPSTR = char*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;

constexpr BOOL TRUE_ = 1;
constexpr BOOL FALSE_ = 0;

// Opaque handles: a registry key, a window, a program instance, a loaded library.
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HMODULE__;
using HMODULE = HMODULE__*;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
struct SECURITY_ATTRIBUTES;

// The predefined root keys (handle values as the registry defines them).
inline HKEY predefined_key(std::uintptr_t value) {
  return reinterpret_cast<HKEY>(value);
}
inline const HKEY HKEY_CLASSES_ROOT = predefined_key(0x80000000u);
inline const HKEY HKEY_CURRENT_USER = predefined_key(0x80000001u);
inline const HKEY HKEY_LOCAL_MACHINE = predefined_key(0x80000002u);
inline const HKEY HKEY_USERS = predefined_key(0x80000003u);
inline const HKEY HKEY_CURRENT_CONFIG = predefined_key(0x80000005u);

// Results of the registry functions.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
constexpr LONG ERROR_KEY_DELETED = 1018;

// Registry value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights and creation results.
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Window show states for program start, message-box icon flags.
constexpr UINT SW_HIDE = 0;
constexpr UINT MB_ICONHAND = 16;

// The registry entry points, as the registry library exports them.
using RegCloseKeyFn = LONG (*)(HKEY key);
using RegCreateKeyAFn = LONG (*)(HKEY key, LPCSTR sub_key, PHKEY result);
using RegDeleteKeyAFn = LONG (*)(HKEY key, LPCSTR sub_key);
using RegOpenKeyAFn = LONG (*)(HKEY key, LPCSTR sub_key, PHKEY result);
using RegQueryValueAFn = LONG (*)(HKEY key, LPCSTR sub_key, LPSTR data, LONG* size);
using RegSetValueAFn = LONG (*)(HKEY key, LPCSTR sub_key, DWORD type, LPCSTR data, DWORD size);
using RegCreateKeyExAFn = LONG (*)(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR class_name,
                                   DWORD options, REGSAM access, SECURITY_ATTRIBUTES* security,
                                   PHKEY result, LPDWORD disposition);
using RegOpenKeyExAFn = LONG (*)(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access,
                                 PHKEY result);
using RegQueryValueExAFn = LONG (*)(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type,
                                    LPBYTE data, LPDWORD size);
using RegSetValueExAFn = LONG (*)(HKEY key, LPCSTR name, DWORD reserved, DWORD type,
                                  const BYTE* data, DWORD size);
using RegEnumKeyAFn = LONG (*)(HKEY key, DWORD index, LPSTR name, DWORD name_size);
using RegQueryInfoKeyAFn = LONG (*)(HKEY key, LPSTR class_name, LPDWORD class_size,
                                    LPDWORD reserved, LPDWORD sub_keys, LPDWORD max_sub_key_len,
                                    LPDWORD max_class_len, LPDWORD values,
                                    LPDWORD max_value_name_len, LPDWORD max_value_len,
                                    LPDWORD security_size, FILETIME* last_write);

// The ODBC installer's entry that installs the drivers and data sources of an ODBC INF file.
using InstallOdbcFn = BOOL (*)(HWND parent, LPCSTR inf_file, LPCSTR source_path, LPCSTR drivers);

}  // namespace setup
