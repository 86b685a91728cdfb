// The switch processor shared by the command line and the #! line of a -x script.
#pragma once

#include <cstdint>

namespace vesk {

// Where a switch cluster comes from: the messages for a letter that is not a switch differ.
enum class SwitchPlace { COMMAND_LINE, HASH_LINE };

// Acts on the switch letter at p (the character after "-"), changing the settings. Returns the
// next letter of the same cluster, or null when the cluster is finished. -v prints the version
// and ends the process; a letter it does not know is a fatal error.
const char* process_switch(const char* p, SwitchPlace place);

// Pushes the n bytes at dir on @INC as a new value.
void push_library_dir(const char* dir, uint32_t n);

}  // namespace vesk
