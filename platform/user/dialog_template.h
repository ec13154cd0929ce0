// Dialog templates in our own text form, held as DIALOG text resources (a manifest line
// `text DIALOG <id> <path>`). One statement per line; '#' starts a comment line:
//
//   DIALOG x y width height            position and client size in dialog units
//   STYLE word...                      POPUP CHILD VISIBLE SYSMENU CAPTION MODALFRAME BORDER CENTER
//   EXSTYLE word...                    APPWINDOW TOPMOST TOOLWINDOW NOACTIVATE
//   CAPTION "text"
//   FONT points "face"
//   CONTROL kind id x y width height "text" [word...]
//
// Control kinds: STATIC, ICON (text is the icon's resource id), BUTTON, DEFBUTTON, CHECKBOX.
// Control words: LEFT CENTER RIGHT SUNKEN NOTIFY NOPREFIX DISABLED HIDDEN.
// Strings are Shift_JIS with \" \\ and \n escapes. Dialog units are converted with the dialog
// font's base units as Windows does: x × (average width of the 52 Latin letters) / 4 and
// y × (character height) / 8.
#pragma once

#include "platform/base/windef.h"

#include <optional>
#include <string>
#include <vector>

struct DialogControlTemplate {
  std::string kind;
  int id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string text;
  DWORD style = 0;
};

struct DialogTemplate {
  int x = 0, y = 0, width = 0, height = 0;
  DWORD style = 0, exStyle = 0;
  std::string caption;
  int pointSize = 9;
  std::string face = "ＭＳ Ｐゴシック";
  std::vector<DialogControlTemplate> controls;
};

// The template of the text (`size` bytes, a NUL ends it early); nothing when it is malformed.
std::optional<DialogTemplate> ParseDialogTemplate(const char* text, size_t size);

// The dialog font's base units (horizontal, vertical) in pixels.
SIZE DialogBaseUnits(const DialogTemplate& dialog);
