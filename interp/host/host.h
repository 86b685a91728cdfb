// The operating-system services the interpreter's start-up, special variables and signals need,
// behind one small interface (identity, directories, clock, temporary files, signals).
#pragma once

#include <cstdint>

namespace vesk {

// Identity of the process. The interpreter's machine knows one user and one group, both 0.
// Returns the real / effective user id and the real / effective group id (always 0).
long host_user_id();
long host_effective_user_id();
long host_group_id();
long host_effective_group_id();
// Sets the user / group id: 0 (success) when id is 0, else -1.
int host_set_user_id(long id);
int host_set_group_id(long id);

// Changes the current directory. A leading drive ("C:", either case) first selects that drive;
// this host has the one drive C, so another letter sets the error number to 19 and fails. A path
// that is only the drive succeeds. Returns 0 or -1 (error number set).
int host_change_directory(const char* path);

// Waits until the clock shows at least the start time plus seconds.
void host_sleep(long seconds);

// The clock in seconds since the epoch, and the process id.
long host_time();
long host_process_id();

// Whether the descriptor is a terminal; the error number is left as it was.
bool host_is_terminal(int fd);
// Whether a file of that name exists (anything stat() finds).
bool host_file_exists(const char* path);

// The end of the first entry of a path list (PATH, VESKLIB): the next separator or the NUL.
// Entries are separated by ":" on this host; ";", the server system's separator, is taken too.
const char* host_path_list_end(const char* p);
// Whether the path names an existing directory.
bool host_is_directory(const char* path);
// Removes a file; 0 or -1 (error number set).
int host_remove(const char* path);
// The system's message text for an error number.
const char* host_error_text(int error_number);

// Writes all n bytes to the descriptor (retrying short writes); false on failure.
bool host_write_all(int fd, const char* p, uint32_t n);
// Moves the descriptor back to the start of its file; false on failure.
bool host_rewind(int fd);
// Closes a descriptor (errors ignored).
void host_close(int fd);

// Starts the program argv[0] (found along PATH when it has no "/") with the argument vector
// argv (null-terminated), no shell between, its standard output going into a pipe. Returns the
// pipe's read end and stores the child's id in *pid, or -1 with the error number set.
int host_start_reader(const char* const* argv, long* pid);
// Waits for a child started by host_start_reader; returns its status in the wait() form, or
// -1 with the error number set.
int host_wait_child(long pid);

// Creates a new file dir/prefix + six unpredictable characters, exclusively (never an existing
// file), readable and writable by the owner only, retrying another name on a collision. Returns
// the open read-write descriptor and stores the path (a new block, the caller's) in *path, or
// returns -1 with the error number set.
int host_create_temp(const char* dir, const char* prefix, char** path);

// Temporary files to remove when the process ends in any way (exit, fatal error, a signal whose
// default action ends the process). The path is copied.
void host_temp_register(const char* path);
// Removes the path from the list (the file itself is left alone).
void host_temp_forget(const char* path);
// Removes every listed file and empties the list; safe to call from a signal handler.
void host_temp_remove_all();

// Signals. The interpreter names signals by the numbers of its signal table (1 HUP .. 22 ABRT);
// host_signal maps such a number to this host's signal, 0 when the host has none.
int host_signal(int table_number);
// Installs a catching routine (run with the signal blocked, interrupted calls restarted).
void host_signal_catch(int host_sig, void (*handler)(int));
void host_signal_ignore(int host_sig);
void host_signal_default(int host_sig);
// Whether the signal currently has the system's default disposition.
bool host_signal_is_default(int host_sig);
// Sends the signal to this process.
void host_raise(int host_sig);

}  // namespace vesk
