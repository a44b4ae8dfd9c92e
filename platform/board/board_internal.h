#pragma once
// Shared helpers of the simulated board's libraries (not for the game).
#include <string>

namespace board {

// Appends "name result" to the call log named by [Run] CallLog, when there is one.
void LogCall(const char* name, int result);
// An integer key of board.ini.
long long IniInt(const char* section, const char* key, long long def);
std::string IniString(const char* section, const char* key, const std::string& def = "");

// Power-on resets of the libraries, called by ResetBoard.
void ResetMaster();
void ResetInstall();
void ResetDipsw();
void ResetNvram();
void ResetJvs();
void ResetMonitor();
void ResetBackupLib();
void ResetCreditLib();
void ResetPanel();

// The coin chute of a panel player (0, 1) dropped a coin into its I/O node.
void InsertCoin(int player);

}  // namespace board
