// The toolkit's copy list: files of INF sections copied with billboards and a progress gauge.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "dialog_library.h"
#include "drive_map.h"
#include "file_util.h"
#include "text_util.h"
#include "toolkit.h"
#include "toolkit_state.h"

namespace setup {

namespace {

// Queues the files named by INF sections, then copies them while showing billboards and a gauge.
// The queue, the billboards and the screen live in the shared toolkit state: sections and
// billboards are added first, and GrcCopyFilesInCopyList then turns the queue into a plan of host
// paths and sizes before it copies anything. The sizes drive both the gauge and the choice of
// billboard. Each plan item points into the queue, which must not change while the plan is in use.
struct PlannedCopy {
  const CopyEntry* entry;
  std::string from;  // host paths
  std::string to;
  long long size;
};

// Maps every entry to host paths and checks that each source is a readable file.
bool plan_copies(const std::vector<CopyEntry>& list, std::vector<PlannedCopy>& plan,
                 long long& total) {
  total = 0;
  for (const CopyEntry& entry : list) {
    auto from = host_path(entry.source);
    auto to = host_path(entry.destination);
    struct stat st;
    if (!from || stat(from->c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        access(from->c_str(), R_OK) != 0) {
      std::fprintf(stderr, "setup: the file %s is missing from the setup medium\n",
                   entry.source.c_str());
      return false;
    }
    if (!to) {
      std::fprintf(stderr, "setup: cannot copy to %s: no such drive\n", entry.destination.c_str());
      return false;
    }
    plan.push_back(PlannedCopy{&entry, *from, *to, st.st_size});
    total += st.st_size;
  }
  return true;
}

// The billboard whose share of the copying time holds the fraction DONE (0..1).
int billboard_at(const std::vector<Billboard>& boards, double done) {
  int total = 0;
  for (const Billboard& b : boards) total += b.weight;
  double reached = 0;
  for (size_t i = 0; i < boards.size(); ++i) {
    // Weights 1 and 3 give bounds 0.25 and 1.0, so a done of 0.25 already picks the second board.
    // FAddToBillboardList accepts only weights above zero, which keeps total from being zero.
    reached += static_cast<double>(boards[i].weight) / total;
    if (done < reached) return static_cast<int>(i);
  }
  // Reached when done is 1, for example when only empty files remain to be copied.
  return static_cast<int>(boards.size()) - 1;
}

void show_billboard(const Billboard& board) {
  const DialogText* text = find_dialog_text("mscuistf.dll", board.id);
  if (!text) return;
  print_screen_heading("[billboard " + std::to_string(board.id) + "] " + text->title);
  for (std::string_view line : split(text->body, '\n')) {
    std::fprintf(toolkit_state().screen, "  %.*s\n", static_cast<int>(line.size()), line.data());
  }
}

void show_gauge(double done, const std::string& name, bool final) {
  FILE* out = toolkit_state().screen;
  const int width = 30;
  // Rounds to the nearest cell: 0.25 gives 8 marks and 22 blanks, beside 25%.
  int filled = static_cast<int>(done * width + 0.5);
  bool terminal = isatty(fileno(out));
  std::fprintf(out, "%s  [%.*s%*s] %3d%%  %s%s", terminal ? "\r\033[K" : "", filled,
               "##############################", width - filled, "",
               static_cast<int>(done * 100 + 0.5), name.c_str(), terminal && !final ? "" : "\n");
  std::fflush(out);
}

}  // namespace

void ResetCopyList() {
  toolkit_state().copy_list.clear();
}

BOOL FAddSectionFilesToCopyList(LPCSTR section, LPCSTR source, LPCSTR destination) {
  const InfSection* files = InfSectionNamed(section);
  if (!files || !source || !destination) {
    std::fprintf(stderr, "setup: the INF file has no section [%s]\n", section ? section : "");
    return FALSE_;
  }
  std::vector<CopyEntry> added;
  for (const InfEntry& entry : files->entries) {
    std::string name = entry.value;
    // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole name is kept;
    // "bin\a.exe" gives "a.exe".
    std::string last = name.substr(name.find_last_of("\\/") + 1);
    if (entry.has_key || last.empty() || last == "." || last == "..") {
      std::fprintf(stderr, "setup: INF section [%s], line %d: a file name is expected\n", section,
                   entry.line);
      return FALSE_;
    }
    // The source keeps the subfolder in name, the destination only its last part. Nothing is put
    // between the joined strings, so source and destination must bring their own trailing
    // separator.
    added.push_back(CopyEntry{std::string(source) + name, std::string(destination) + last});
  }
  auto& list = toolkit_state().copy_list;
  // Added only after every entry has passed, so a bad section leaves the queue as it was.
  list.insert(list.end(), added.begin(), added.end());
  return TRUE_;
}

BOOL FAddToBillboardList(LPCSTR library, int id, LPCSTR procedure, int weight) {
  if (!library || !find_dialog_text(library, id) || !procedure ||
      std::strcmp(procedure, "FModelessDlgProc") != 0 || weight <= 0)
    return FALSE_;
  toolkit_state().billboards.push_back(Billboard{id, weight});
  return TRUE_;
}

BOOL ProSetPos(int x, int y) {
  toolkit_state().gauge_x = x;
  toolkit_state().gauge_y = y;
  return TRUE_;
}

int GrcCopyFilesInCopyList(HINSTANCE instance) {
  ToolkitState& s = toolkit_state();
  if (!s.install || instance != HinstFrame()) return GRC_NOT_OKAY;
  std::vector<PlannedCopy> plan;
  long long total = 0;
  // Checks all sources and drives first, so a missing file ends the run before the first copy.
  if (!plan_copies(s.copy_list, plan, total)) return GRC_NOT_OKAY;
  long long copied = 0;
  int board = -1;
  for (size_t i = 0; i < plan.size(); ++i) {
    // The share of bytes copied so far; when all files are empty the share of files is used, which
    // avoids dividing by zero.
    double done =
        total > 0 ? static_cast<double>(copied) / total : static_cast<double>(i) / plan.size();
    int now = s.billboards.empty() ? -1 : billboard_at(s.billboards, done);
    if (now != board && now >= 0) {
      // On a terminal the gauge line is still open, so it is ended before the heading.
      if (board >= 0 && isatty(fileno(s.screen))) std::fputc('\n', s.screen);
      show_billboard(s.billboards[static_cast<size_t>(now)]);
      board = now;
    }
    std::string error;
    if (!make_dirs(parent_folder(plan[i].to), 0777, error) ||
        !copy_file_replacing(plan[i].from, plan[i].to, error)) {
      if (isatty(fileno(s.screen))) std::fputc('\n', s.screen);
      std::fprintf(stderr, "setup: cannot copy %s to %s: %s\n", plan[i].entry->source.c_str(),
                   plan[i].entry->destination.c_str(), error.c_str());
      // The files copied before the failure stay in place.
      return GRC_NOT_OKAY;
    }
    copied += plan[i].size;
    double after =
        total > 0 ? static_cast<double>(copied) / total : static_cast<double>(i + 1) / plan.size();
    show_gauge(after, plan[i].entry->destination, i + 1 == plan.size());
  }
  return GRC_OKAY;
}

}  // namespace setup
