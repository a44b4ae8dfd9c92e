#pragma once
// Which styles a character offers and the random style picks.

// Styles in their order on the style disk; the random picks use the first three.
extern const int SelectStyles[5];

// 1 when a path names an existing file (not a folder).
int SelectFileExists(const char* path);
// 1 when the character of the side's PlayerSetup has the data files of the style:
// ".\data\<File1>_<style>.txt", and with a second file also "<File2>_<style>.txt".
int IsStyleAvailable(int style, int side);
// A random available style of 0, 1 and 2 stored in the side's PlayerSetup and
// returned; without one nothing changes and 0 is returned.
int PickRandomStyle(int side);
// As PickRandomStyle, but stores 0 when no style is available.
int AssignRandomStyle(int side);
