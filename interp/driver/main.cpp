// vesk: the interpreter's entry point.
#include "driver/diag.h"
#include "driver/startup.h"
#include "driver/state.h"
#include "values/stab.h"
#include "values/strval.h"

int main(int argc, char** argv, char** envp) {
  try {
    vesk::start_interpreter(argc, argv, envp);
  } catch (vesk::FatalError&) {
    // Only an eval catches a fatal error; one that gets here found no eval to return to.
    vesk::STAB* error = vesk::interp.sym.eval_error;
    vesk::die_outside_eval(error ? vesk::str_text(vesk::stab_scalar(error)) : "panic: no eval\n");
  }
}
