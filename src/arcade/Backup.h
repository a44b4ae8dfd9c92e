#pragma once
// Backup records.
// STAND-IN: nothing is booked; the real records replace it.

void UpdateTotalTime();

// The settings' game speed; 0 when no settings are loaded.
int GetSettingsGameSpeed(int* speed);
