// vesk: the interpreter's entry point.
#include <cstdio>

int main() {
  std::fputs("\nThis is vesk, version 4.0\n\n", stdout);
  return 0;
}
