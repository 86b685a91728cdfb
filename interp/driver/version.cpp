// The module revision line, the version number and the text printed by -v.
#include "driver/version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/stream.h"

namespace vesk {

namespace {

constexpr char REVISION_TEMPLATE[] =
    "$RCSfile: vesk,v $$Revision: 4.0.1.6 $$Date: 91/11/11 16:38:45 $\nPatch level: ###\n";

// The template with its "###\n" overwritten; the patch level never needs more room than "###".
char revision_text[sizeof REVISION_TEMPLATE];
char version_text[16];

constexpr char VERSION_HEAD[] = "\nThis is vesk, version 4.0\n\n";

// The four lines (the last item two lines long) that follow the revision line.
constexpr char VERSION_CREDITS[] =
    "Copyright (c) the authors of the Vesk language.\n"
    "Port to the 16-bit personal-computer system by the Vesk porting group.\n"
    "Enhancements for that system by the Tavrel server team.\n"
    "Vesk may be copied only under the terms of the licence that comes\n"
    "with its distribution; read it before passing copies on.\n";

void write_out(const char* text) {
  stream_write(stream_stdout, text, static_cast<uint32_t>(std::strlen(text)));
}

}  // namespace

void init_version() {
  std::memcpy(revision_text, REVISION_TEMPLATE, sizeof REVISION_TEMPLATE);
  char* marks = std::strstr(revision_text, "###\n");
  std::snprintf(marks, sizeof revision_text - static_cast<size_t>(marks - revision_text), "%d\n",
                PATCH_LEVEL);
  const char* revision = std::strstr(revision_text, "$Revision: ") + std::strlen("$Revision: ");
  std::snprintf(version_text, sizeof version_text, "%.3s%02d", revision, PATCH_LEVEL);
}

const char* revision_line() {
  if (!revision_text[0]) init_version();
  return revision_text;
}

const char* version_number() {
  if (!version_text[0]) init_version();
  return version_text;
}

void print_version_and_exit() {
  write_out(VERSION_HEAD);
  write_out(revision_line());
  write_out(VERSION_CREDITS);
  stream_flush(stream_stdout);
  std::exit(0);
}

}  // namespace vesk
