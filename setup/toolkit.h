// The setup toolkit: the frame, the install layer, symbols, the INF, dialogs, the copy list with
// its billboards and progress gauge, program groups and the cursor. The frame runs on the
// terminal; its command line may name a response file ("/R FILE") that answers the dialogs.
#pragma once

#include <string>
#include <vector>

#include "inf.h"
#include "win_types.h"

namespace setup {

// Results of GrcCopyFilesInCopyList.
constexpr int GRC_OKAY = 0;
constexpr int GRC_NOT_OKAY = 1;
constexpr int GRC_USER_QUIT = 48;

// Starts the frame with the program's ARGUMENTS. Returns the frame's instance number (> 0),
// 0 when it cannot start (bad command line, unreadable response file), -1 when another setup
// frame is already running for this registry.
int InitializeFrame(const std::vector<std::string>& arguments);

// Returns the running frame's instance, or nullptr.
HINSTANCE HinstFrame();

// Returns the running frame's window, or nullptr before InitializeFrame.
HWND HwndFrame();

// Starts the install layer for the frame INSTANCE and WINDOW. Returns FALSE_ without a frame.
BOOL FInitializeInstall(HINSTANCE instance, HWND window);

// Sets the frame's bitmap from LIBRARY. Returns FALSE_ for an unknown library.
BOOL FSetBitmap(LPCSTR library, int bitmap);

// Sets the title of WINDOW (the frame), which heads every screen.
BOOL SetWindowTextA(HWND window, LPCSTR title);

// Ends the install layer; then the frame (releasing its lock). Both may be called twice.
void TerminateInstall();
void TerminateFrame();

// Opens the INF file PATH (a Windows path), checking its syntax; the source directory symbol
// STF_SRCDIR becomes the INF's folder. Returns FALSE_ with a message for a missing or
// malformed INF.
BOOL FOpenInf(LPCSTR path, BOOL check, BOOL reserved);

// Returns the open INF's section NAME (without regard to case), or nullptr.
const InfSection* InfSectionNamed(LPCSTR name);

// Copies symbol NAME's value into BUFFER (at most SIZE - 1 bytes and a NUL) and returns the
// value's whole length, so a result not shorter than SIZE means the value did not fit.
unsigned CbGetSymbolValue(LPCSTR name, LPSTR buffer, unsigned size);

// Sets symbol NAME to VALUE.
BOOL FSetSymbolValue(LPCSTR name, LPCSTR value);

// Shows dialog ID of dialog LIBRARY run by PROCEDURE ("FEditDlgProc", "FInfoDlgProc",
// "FInfo0DlgProc", "FQuitDlgProc", "FModelessDlgProc"), with help dialog HELP_ID. A modal
// dialog waits for its answer and sets DLGEVENT (and EditTextOut for an edit dialog); a
// modeless one is shown and stays open. Returns FALSE_ when the dialog is unknown or gets no
// answer. Every dialog stays open until FKillNDialogs closes it.
BOOL FDoDialogExt(HWND parent, LPCSTR library, int id, LPCSTR procedure, int help_id,
                  LPCSTR help_procedure);

// Closes the last COUNT open dialogs (-1: all).
BOOL FKillNDialogs(int count);

// True when DIR is a well-formed absolute directory path ("X:\name\...") on a drive that
// exists, with names free of the characters a file system refuses.
BOOL FValidDir(LPCSTR dir);

// Empties the copy list.
void ResetCopyList();

// Adds every file of the open INF's SECTION to the copy list: from SOURCE + name to
// DESTINATION + the name's last part. FALSE_ when the section is missing or malformed.
BOOL FAddSectionFilesToCopyList(LPCSTR section, LPCSTR source, LPCSTR destination);

// Adds billboard ID of LIBRARY (run by PROCEDURE) to those shown while copying, with its share
// WEIGHT of the copying time.
BOOL FAddToBillboardList(LPCSTR library, int id, LPCSTR procedure, int weight);

// Places the progress gauge.
BOOL ProSetPos(int x, int y);

// Copies every file of the copy list, showing the billboards and the gauge. Every source is
// checked before anything is copied, and each file is replaced whole. Returns GRC_OKAY, or a
// positive code with a message on failure.
int GrcCopyFilesInCopyList(HINSTANCE instance);

// Program groups: a folder of desktop entries under the user's applications folder.
// FCreateProgManGroup makes GROUP's folder; FShowProgManGroup tells where it is;
// FCreateProgManItem writes the entry TITLE starting COMMAND_LINE (a Windows command line).
BOOL FCreateProgManGroup(LPCSTR group, LPCSTR path, int options);
BOOL FShowProgManGroup(LPCSTR group, int show, int options);
BOOL FCreateProgManItem(LPCSTR group, LPCSTR title, LPCSTR command_line, int options);

// Returns the host folder of program group GROUP ($XDG_DATA_HOME/applications/GROUP).
std::string program_group_folder(const std::string& group);

// The wait cursor: HShowWaitCursor shows it and returns what FRestoreCursor puts back.
int HShowWaitCursor();
BOOL FRestoreCursor(int previous);

// Shows a message box with TEXT and TITLE (it needs no answer). Returns 1 (OK).
int MessageBoxA(HWND window, LPCSTR text, LPCSTR title, UINT flags);

// Handles whatever the frame has pending between dialogs (flushes the screen).
void DrainMessageQueue();

}  // namespace setup
