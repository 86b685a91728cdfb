// The toolkit's own state, shared by its frame, dialog, copy-list and program-group parts.
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "inf.h"
#include "response_file.h"

namespace setup {

struct CopyEntry {
  std::string source;       // Windows path of the file on the medium
  std::string destination;  // Windows path it is copied to
};

struct Billboard {
  int id;
  int weight;
};

struct ToolkitState {
  // Frame and install layer.
  bool frame = false;
  bool install = false;
  std::string title;
  int lock_fd = -1;
  // Symbols and the open INF.
  std::map<std::string, std::string> symbols;
  InfFile inf;
  bool inf_open = false;
  // Dialogs: the ids of the open dialogs, and where answers come from.
  std::vector<int> open_dialogs;
  bool answers_from_file = false;
  std::string response_path;
  std::vector<Response> responses;
  size_t next_response = 0;
  FILE* screen = stdout;
  FILE* keyboard = stdin;
  // Copying.
  std::vector<CopyEntry> copy_list;
  std::vector<Billboard> billboards;
  int gauge_x = 0;
  int gauge_y = 0;
  int cursor_depth = 0;
};

// Returns the toolkit's one state record.
ToolkitState& toolkit_state();

// Prints the heading of a screen (the frame's title) and then TITLE.
void print_screen_heading(const std::string& title);

}  // namespace setup
