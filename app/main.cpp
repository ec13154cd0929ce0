// The program's entry point: the one application object, run by the window layer. Started where
// there is no display, the program says so on standard error and ends with exit code 1.
#include "app/karuta_app.h"

CKarutaApp theApp;

int main() { return AfxWinMain(); }
