// The installer of the Tavrel web server: its program entry.
#include <string>
#include <vector>

#include "setup_flow.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return setup::run_setup(arguments);
}
