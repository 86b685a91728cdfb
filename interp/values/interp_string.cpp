// Interpolated strings: compiling a string into a template and a list expression, and
// evaluating it with the case modifiers.
#include "values/interp_string.h"

#include "exec/evaluate.h"
#include "values/strval.h"

namespace vesk {

void interp_compile(STRVAL* value, const char* exclusions) {
  (void)value;
  (void)exclusions;
  not_available("interpolation");
}

STRVAL* interp_string(STRVAL* result, STRVAL* value, int sp) {
  (void)result;
  (void)value;
  (void)sp;
  not_available("interpolation");
}

}  // namespace vesk
