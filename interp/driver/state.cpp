// The one interpreter-wide state record.
#include "driver/state.h"

namespace vesk {

Interp interp;

}  // namespace vesk
