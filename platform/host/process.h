#pragma once
// The process as the game sees it: its command line and message boxes.
#include <string>

#include "host/window.h"

namespace host {

// Keeps the arguments after the program name, joined by blanks (an argument with a
// blank is quoted), as the Windows command line hands them over.
void SetCommandLine(int argc, char** argv);
void SetCommandLine(const std::string& line);
const char* GetCommandLine();

// Shows a message box with Shift-JIS text; the text also goes to standard error,
// so a run without a display still reports it.
void ShowMessageBox(WindowHandle owner, const std::string& textSjis, const std::string& captionSjis);
// Keeps every library loaded so far (video and GL drivers among them) loaded until
// the process ends, so what a driver leaves behind at exit is still reported under
// its own name (and can be told apart from leaks of ours).
void PinLoadedLibraries();

// Test hook: how many message boxes were shown and the last text.
int MessageBoxCount();
std::string LastMessageBoxText();

}  // namespace host
