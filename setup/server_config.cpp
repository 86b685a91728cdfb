// The web server's configuration in the registry, in the order the server's layout is built.
#include "server_config.h"

#include <cstdio>

#include "install_layout.h"
#include "text_util.h"

namespace setup {

namespace {

// Turns the INF's accounts, groups and redirect URL, together with the dialog answers, into
// registry keys and values, all through the calls in RegistryApi. The work has two phases:
// create_layout and the first halves of write_access and write_accounts make the keys, then
// KeyWriter opens them by full path and fills them. KeyWriter opens but does not create, so a key
// has to exist before its values are written. A null handle passes through create, close and
// KeyWriter without effect, which is how the writer goes on past a failure.
const std::string CV = "Software\\CorvLabs\\Tavrel\\CurrentVersion";

// A value's name and its string data. Both point at string literals in the tables below, so
// nothing here owns or frees them.
struct Pair {
  const char* name;
  const char* data;
};

// Writing order: the left pair of columns top to bottom, then the right pair.
const Pair EXT_TO_MIME[] = {
    {"aif", "audio/aif"},       {"avi", "video/x-msvideo"}, {"bmp", "image/x-xbitmap"},
    {"exe", "application/exe"}, {"vk", "application/exe"},  {"cgi", "application/exe"},
    {"gif", "image/gif"},       {"htm", "text/html"},       {"html", "text/html"},
    {"jpg", "image/jpeg"},      {"map", "tavrel/map"},      {"dbc", "tavrel/dbc"},
    {"mov", "video/quicktime"}, {"mpg", "video/mpeg"},      {"rtx", "text/rtx"},
    {"snd", "sound/basic"},     {"tif", "image/tiff"},      {"txt", "text/plain"},
    {"wav", "audio/x-xwav"},    {"zip", "application/zip"}, {"log", "text/plain"},
    {"dir", "tavrel/dir"},
};

const Pair DIRECTORY_ICONS[] = {
    {"default", "/icons/textfile.gif"}, {"dir", "/icons/folder.gif"},
    {"pardir", "/icons/updir.gif"},     {"htm", "/icons/html.gif"},
    {"exe", "/icons/program.gif"},      {"gif", "/icons/picture.gif"},
    {"map", "/icons/textfile.gif"},     {"doc", "/icons/word.gif"},
    {"zip", "/icons/binary.gif"},
};

// The earlier layout, deepest keys first.
const char* const OLD_LAYOUT[] = {
    "Software\\CorvLabs\\CurrentVersion\\Access",
    "Software\\CorvLabs\\CurrentVersion\\Network",
    "Software\\CorvLabs\\CurrentVersion\\Logging",
    "Software\\CorvLabs\\CurrentVersion\\Server",
    "Software\\CorvLabs\\CurrentVersion\\Mapping\\URLToPath",
    "Software\\CorvLabs\\CurrentVersion\\Mapping\\ExtToMIME",
    "Software\\CorvLabs\\CurrentVersion\\Mapping",
    "Software\\CorvLabs\\CurrentVersion",
    "Software\\CorvLabs",
};

// The protected URLs; "/~error" is protected like "/~stats", so the error log is not public.
struct Protection {
  // Used as a key name as it stands. Registry paths are divided by backslashes only, so
  // "/authent/" is a single key below Basic.
  const char* url;
  // Each pair becomes one value in the URL's key: the name of a group or user, with the data
  // telling which of the two it is.
  std::vector<Pair> principals;
};

const Protection PROTECTED_URLS[] = {
    {"/~stats", {{"pals", "group"}}},
    {"/~error", {{"pals", "group"}}},
    {"/authent/", {{"pals", "group"}, {"Osk", "user"}}},
};

// Opens and closes one key around the values written into it.
class KeyWriter {
 public:
  // The result of the open is not looked at. The handle starts as null, and both the writes and
  // the destructor test it before use.
  KeyWriter(const RegistryApi& api, const std::string& path) : api_(api) {
    api_.open_key_ex(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_WRITE, &key_);
  }
  ~KeyWriter() {
    if (key_) api_.close_key(key_);
  }
  // A copy would hold the same handle and close it a second time.
  KeyWriter(const KeyWriter&) = delete;
  KeyWriter& operator=(const KeyWriter&) = delete;

  // The length counts the terminating NUL, as REG_SZ data does: "abc" is written as 4 bytes.
  void sz(const char* name, const std::string& data) {
    if (key_)
      api_.set_value_ex(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>(data.size() + 1));
  }
  // Lays the number out low byte first whatever the host's byte order: 4096 (0x1000) becomes 00 10
  // 00 00.
  void dword(const char* name, DWORD value) {
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                           static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    if (key_) api_.set_value_ex(key_, name, 0, REG_DWORD, bytes, 4);
  }

 private:
  // Only a reference, so the RegistryApi has to outlive the writer.
  const RegistryApi& api_;
  HKEY key_ = nullptr;
};

// Creates SUB below PARENT and returns it (null when that fails); the caller closes it.
HKEY create(const RegistryApi& api, HKEY parent, const char* sub) {
  HKEY key = nullptr;
  // A null parent skips the call, so one failure in a chain of create calls makes every deeper key
  // null as well. Resetting the handle after a failed call keeps callers from closing something
  // that was never opened.
  if (parent && api.create_key(parent, sub, &key) != ERROR_SUCCESS) key = nullptr;
  return key;
}

// Accepts null, so a chain built with create can be closed link by link without checking which
// links exist.
void close(const RegistryApi& api, HKEY key) {
  if (key) api.close_key(key);
}

// Builds .VK\shell\open\command one level at a time, since each create needs its parent's handle.
// The command line goes into the last key's default value, which a null value name selects.
void write_association(const RegistryApi& api, const std::string& destination) {
  HKEY vk = create(api, HKEY_CLASSES_ROOT, ".VK");
  HKEY shell = create(api, vk, "shell");
  HKEY open = create(api, shell, "open");
  HKEY command = create(api, open, "command");
  std::string line = interpreter_command(destination);
  if (command)
    api.set_value(command, nullptr, REG_SZ, line.c_str(), static_cast<DWORD>(line.size() + 1));
  close(api, command);
  close(api, open);
  close(api, shell);
  close(api, vk);
}

// Makes the empty keys that the later write functions open by path. It has to run before them,
// because a KeyWriter on a key that does not exist writes nothing.
void create_layout(const RegistryApi& api) {
  HKEY corv = create(api, HKEY_LOCAL_MACHINE, "Software\\CorvLabs");
  HKEY tavrel = create(api, corv, "Tavrel");
  HKEY cv = create(api, tavrel, "CurrentVersion");
  HKEY mapping = nullptr;
  for (const char* name :
       {"Server", "Network", "Logging", "Mapping", "AccessURLs", "Authentication", "Directory"}) {
    HKEY key = create(api, cv, name);
    // The string_view makes this a comparison of characters; two const char* would be compared by
    // address. Mapping alone stays open, as the parent of the five keys made in the next loop.
    if (std::string_view(name) == "Mapping") {
      mapping = key;
    } else {
      close(api, key);
    }
  }
  for (const char* name : {"ExtToMIME", "URLToPath", "URLToFile", "PathToURL", "FileToFile"}) {
    close(api, create(api, mapping, name));
  }
  close(api, mapping);
  close(api, cv);
  close(api, tavrel);
  close(api, corv);
}

// The path D already ends in a backslash, so names are simply appended: "C:\TAVREL\" gives
// "C:\TAVREL\log\access.log".
void write_logging(const RegistryApi& api, const std::string& d) {
  KeyWriter k(api, CV + "\\Logging");
  k.sz("AccessLog", d + "log\\access.log");
  k.dword("EnAccessLog", 1);
  k.sz("ErrorLog", d + "log\\error.log");
  k.dword("EnErrorLog", 1);
  k.dword("EnHourly", 1);
  k.dword("EnDaily", 0);
  k.dword("EnWeekly", 0);
  k.dword("EnMonthly", 0);
  k.dword("EnBackUp", 1);
  k.dword("Day", 1);
  k.dword("DayOfWeek", 1);
  k.dword("Hour", 1);
  k.dword("Minute", 15);
}

void write_server_and_network(const RegistryApi& api, const ServerAnswers& a) {
  {
    KeyWriter k(api, CV + "\\Server");
    k.sz("AdminAddr", a.admin_address);
    k.dword("BufferLen", 4096);
    k.sz("DefaultRes", "default.htm");
    k.sz("ResourceDir", a.destination + "pages\\");
    k.sz("ServerDir", a.destination);
    k.sz("CGITempPath", a.destination);
  }
  KeyWriter k(api, CV + "\\Network");
  k.sz("ServerName", a.server_name);
  k.dword("TCPPort", 80);
  k.dword("TimeOut", 3);
  k.dword("Connections", 25);
}

// Each block closes its key before the next one opens, because the KeyWriter ends with its scope.
void write_mapping(const RegistryApi& api, const std::string& d, const std::string& redirect) {
  {
    KeyWriter k(api, CV + "\\Mapping\\URLToPath");
    for (const char* dir : {"cgi-bin", "data", "images", "authent", "icons"}) {
      // For "cgi-bin" and "C:\TAVREL\" this writes the name "/cgi-bin/" with the data
      // "C:\TAVREL\cgi-bin\"; both sides end in their own separator.
      k.sz(("/" + std::string(dir) + "/").c_str(), d + dir + "\\");
    }
  }
  {
    KeyWriter k(api, CV + "\\Mapping\\ExtToMIME");
    for (const Pair& p : EXT_TO_MIME) k.sz(p.name, p.data);
  }
  {
    KeyWriter k(api, CV + "\\Mapping\\URLToFile");
    k.sz("/~stats", d + "log\\access.log");
    k.sz("/~error", d + "log\\error.log");
    k.sz("/~tavrel", d + "pages\\tavrel.htm");
  }
  {
    KeyWriter k(api, CV + "\\Mapping\\PathToURL");
    for (const char* url : {"/redir.htm", "/corv/", "/labs"}) k.sz(url, redirect);
  }
  KeyWriter k(api, CV + "\\Mapping\\FileToFile");
  k.sz("default.htm", "default.txt");
}

// Works in two passes: all URL keys are first created below one open Basic handle, then each is
// reopened by its full path to receive its principals.
void write_access(const RegistryApi& api) {
  HKEY access = nullptr;
  api.open_key_ex(HKEY_LOCAL_MACHINE, (CV + "\\AccessURLs").c_str(), 0, KEY_WRITE, &access);
  HKEY basic = create(api, access, "Basic");
  for (const Protection& p : PROTECTED_URLS) close(api, create(api, basic, p.url));
  close(api, basic);
  close(api, access);
  for (const Protection& p : PROTECTED_URLS) {
    KeyWriter k(api, CV + "\\AccessURLs\\Basic\\" + p.url);
    for (const Pair& principal : p.principals) k.sz(principal.name, principal.data);
  }
}

// Gives a pointer into SETTINGS.users, valid only while that vector is unchanged. When names
// differ only in case, the first account wins.
const Account* account_named(const ServerSettings& settings, const std::string& name) {
  for (const Account& a : settings.users) {
    if (equal_nocase(a.name, name)) return &a;
  }
  return nullptr;
}

void write_accounts(const RegistryApi& api, const ServerSettings& settings) {
  HKEY authentication = nullptr;
  api.open_key_ex(HKEY_LOCAL_MACHINE, (CV + "\\Authentication").c_str(), 0, KEY_WRITE,
                  &authentication);
  HKEY basic = create(api, authentication, "Basic");
  HKEY groups = create(api, basic, "Groups");
  // Created and closed at once; the KeyWriter at the end of this function opens it again by path.
  close(api, create(api, basic, "Users"));
  for (const AccountGroup& g : settings.groups) close(api, create(api, groups, g.name.c_str()));
  close(api, groups);
  close(api, basic);
  close(api, authentication);
  for (const AccountGroup& g : settings.groups) {
    KeyWriter k(api, CV + "\\Authentication\\Basic\\Groups\\" + g.name);
    for (const std::string& member : g.members) {
      // The value takes its name from the account, not from the member list, so a member listed as
      // "BOB" is written in the spelling used in [Users].
      if (const Account* a = account_named(settings, member)) k.sz(a->name.c_str(), a->password);
    }
  }
  KeyWriter k(api, CV + "\\Authentication\\Basic\\Users");
  for (const Account& a : settings.users) k.sz(a.name.c_str(), a.password);
}

void write_directory_icons(const RegistryApi& api) {
  KeyWriter k(api, CV + "\\Directory");
  for (const Pair& p : DIRECTORY_ICONS) k.sz(p.name, p.data);
}

}  // namespace

// Users have to be read before groups, because each group member is looked up among the accounts
// gathered so far.
ServerSettings read_server_settings(const InfSection* users, const InfSection* groups,
                                    const InfSection* settings) {
  ServerSettings out;
  if (users) {
    for (const InfEntry& e : users->entries) {
      if (!e.has_key) continue;
      // An account without a password would let anyone in under its name.
      if (e.value.empty()) {
        std::fprintf(stderr, "setup: user %s has no password and is left out\n", e.key.c_str());
        continue;
      }
      out.users.push_back(Account{e.key, e.value});
    }
  }
  if (groups) {
    for (const InfEntry& e : groups->entries) {
      if (!e.has_key) continue;
      AccountGroup group{e.key, {}};
      for (std::string_view member : split(e.value, ',')) {
        member = trim(member);
        // Drops the empty pieces split leaves between commas: "ann, ,bob" yields only ann and bob.
        if (member.empty()) continue;
        if (!account_named(out, std::string(member))) {
          // The member is a view into the entry's value and has no NUL at its end, so the length
          // is passed with it.
          std::fprintf(stderr, "setup: group %s: %.*s has no account and is left out\n",
                       e.key.c_str(), static_cast<int>(member.size()), member.data());
          continue;
        }
        group.members.emplace_back(member);
      }
      // A group is kept even when no member remains, so its key is still created, without values.
      out.groups.push_back(std::move(group));
    }
  }
  const InfEntry* url = settings ? find_entry(*settings, "RedirectURL") : nullptr;
  // The default covers three cases: no settings section, no RedirectURL entry, and an entry with
  // an empty value.
  out.redirect_url = url && !url->value.empty() ? url->value : DEFAULT_REDIRECT_URL;
  return out;
}

void write_server_config(const RegistryApi& api, const ServerAnswers& answers,
                         const ServerSettings& settings) {
  // Results are ignored, so a registry without these keys passes straight through. The removal
  // comes before create_layout because the list ends with Software\CorvLabs, the key under which
  // the new layout is built.
  for (const char* key : OLD_LAYOUT) api.delete_key(HKEY_LOCAL_MACHINE, key);
  write_association(api, answers.destination);
  create_layout(api);
  write_logging(api, answers.destination);
  write_server_and_network(api, answers);
  write_mapping(api, answers.destination, settings.redirect_url);
  write_access(api);
  write_accounts(api, settings);
  write_directory_icons(api);
}

}  // namespace setup
