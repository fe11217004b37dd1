// The program's entry point: the application object does the rest (start-up,
// the event loop and shut-down).
#include "framework/ui/application_window.h"

int main(int argc, char** argv) { return RunBibrex(argc, argv); }
