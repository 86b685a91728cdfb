// The dialog library "mscuistf.dll": texts of the setup dialogs, billboards and help.
#include "dialog_library.h"

#include "text_util.h"

namespace setup {

namespace {

// Holds the dialog texts in a fixed table and looks them up by library name and id. The copy list
// uses the lookup twice: to accept a billboard only if its text exists, and to print its title and
// body. A "\n" in a body is where show_billboard starts a new line, so it sets the layout on
// screen. The last member is null unless the dialog has a text field.
const DialogText DIALOGS[] = {
    {100, "Welcome",
     "Welcome to the setup of the Tavrel WWW Server.\n"
     "This program installs the CORV Labs Tavrel Server V1.01 on this computer: it asks for\n"
     "the server's name, the administrator's e-mail address and a destination directory,\n"
     "copies the server's files and writes its configuration.",
     nullptr},
    {200, "Quit Setup",
     "The Tavrel WWW Server is not installed yet.\n"
     "Choose Exit to quit setup now, or Continue to go back to setup.",
     nullptr},
    {300, "Destination Directory",
     "Setup installs the Tavrel WWW Server in the directory below.\n"
     "To install it elsewhere, type another drive and directory.",
     "Directory"},
    {400, "Setup Failed",
     "Setup could not complete the installation of the Tavrel WWW Server.\n"
     "Run setup again to repair the installation.",
     nullptr},
    {500, "Server Name", "Type the host name under which clients reach the Tavrel WWW Server.",
     "Server name"},
    {900, "Setup Help",
     "Continue accepts the dialog and goes on; Back returns to the previous question;\n"
     "Cancel leaves the question unchanged; Exit offers to quit setup.\n"
     "In a text field, press Enter alone to keep the text shown.",
     nullptr},
    {1000, "Administrator Address",
     "Type the e-mail address of the administrator of the Tavrel WWW Server.", "E-mail address"},
    {5000, "Installing", "Please wait while setup installs the Tavrel WWW Server.", nullptr},
    {6400, "Invalid Directory",
     "The destination directory cannot be used. Type the full path of a directory on an\n"
     "available drive, such as C:\\TAVREL, that is not the setup medium's directory or\n"
     "inside it, and whose paths stay within 255 characters.",
     nullptr},
};

}  // namespace

const DialogText* find_dialog_text(std::string_view library, int id) {
  // The table serves a single library name, so another name gives null before ids are compared.
  if (!equal_nocase(library, "mscuistf.dll")) return nullptr;
  // A linear search, so the table needs no order, but ids must stay unique: a second entry with
  // the same id would never be found.
  for (const DialogText& dialog : DIALOGS) {
    if (dialog.id == id) return &dialog;
  }
  return nullptr;
}

}  // namespace setup
