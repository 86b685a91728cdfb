// The web server's initial configuration, written into the registry under
// HKEY_LOCAL_MACHINE\Software\CorvLabs\Tavrel\CurrentVersion, and the ".VK" file association.
#pragma once

#include <string>
#include <vector>

#include "inf.h"
#include "registry_access.h"

namespace setup {

struct Account {
  std::string name;
  std::string password;
};

struct AccountGroup {
  std::string name;
  std::vector<std::string> members;
};

// The setup program's settings, read from its INF: the sample accounts ([Users] name=password),
// the group memberships ([Groups] group=member,member) and the redirect URL ([Settings]
// RedirectURL=).
struct ServerSettings {
  std::vector<Account> users;
  std::vector<AccountGroup> groups;
  std::string redirect_url;
};

// What the dialogs gave: DESTINATION ends in "\".
struct ServerAnswers {
  std::string destination;
  std::string server_name;
  std::string admin_address;
};

// The redirect URL written when the settings give none.
inline constexpr const char* DEFAULT_REDIRECT_URL = "http://www.example.com/";

// Reads the settings from the INF sections USERS, GROUPS and SETTINGS (any may be null). A user
// without a password, and a group member without an account, are left out with a warning, so
// no account is written without its password.
ServerSettings read_server_settings(const InfSection* users, const InfSection* groups,
                                    const InfSection* settings);

// Writes the whole configuration through API, top to bottom: removes the earlier layout's keys,
// sets the association, creates the keys and writes every value. Registry failures leave that
// key or value out and the writer goes on.
void write_server_config(const RegistryApi& api, const ServerAnswers& answers,
                         const ServerSettings& settings);

}  // namespace setup
