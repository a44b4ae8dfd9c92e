#pragma once
// The ranking name entry's slots and picture.
// STAND-IN: replaced by the ranking table and name entry; loads and frees nothing.

void InitNameEntry();
void FreeNameEntry();
