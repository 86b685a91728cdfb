// Starting a program in the background.
#include "program_start.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "drive_map.h"
#include "file_util.h"

// Turns a Windows command line into a host argument list and spawns it detached from the terminal,
// handing on this process's environment; the return codes separate a missing program from a failed
// spawn.
extern char** environ;

namespace setup {

UINT WinExec(LPCSTR command_line, UINT) {
  std::vector<std::string> words = split_command_line(command_line ? command_line : "");
  if (words.empty()) return 2;
  auto program = host_path(words[0]);
  if (!program || !path_exists(*program)) return 2;
  words[0] = *program;
  std::vector<char*> argv;
  // These pointers refer to the strings in words, so that vector must stay unchanged until the
  // spawn call returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input, output and error all go to /dev/null.
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child;
  int status = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return status == 0 ? 33 : 11;
}

}  // namespace setup
