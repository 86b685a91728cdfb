// The dialog library "mscuistf.dll": the texts of the setup dialogs, billboards and help.
#pragma once

#include <string_view>

namespace setup {

struct DialogText {
  int id;
  const char* title;
  const char* body;   // lines separated by "\n"
  const char* field;  // label of the text field of an edit dialog, else nullptr
};

// Returns the dialog ID of the dialog library LIBRARY (named without regard to case), or
// nullptr when the library or the dialog is unknown. The text is static.
const DialogText* find_dialog_text(std::string_view library, int id);

}  // namespace setup
