// The program's entry point: the one application object, run by the window layer. Started where
// there is no display, the program says so on standard error and ends with exit code 1.
#include "app/karuta_app.h"

CKarutaApp theApp;

int main() { return AfxWinMain(); }

#if defined(__SANITIZE_ADDRESS__)
// The leak check of the address-checking build: the system's D-Bus library, opened by the display
// layer, keeps a block until the process ends; that is not the game's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
// And keeps quiet about having used it: the program's standard error stays its own.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
