#pragma once
// The board's master process link: start count, and the hand-over at exit of the
// next-process code and the error text. The simulated master process appends each
// hand-over to <board dir>/master.log ("next-process N", the text's lines, an empty
// line) and writes the same to standard error.
//   board.ini [Master]: InitResult (0; -4 = already linked, still usable),
//   StartCount (1), ExitResult (0).
constexpr int kAmMasterAlreadyLinked = -4;
constexpr int kAmMasterNotStarted = -3;

int amMasterInit();
// The number of times the application was started; `flags` is unused (0).
int amMasterGetFirstApplicationStart(int* count, int flags);
// Hands over the next-process code and the error text (null: none).
int amMasterExitA(int nextProcess, const char* text);
