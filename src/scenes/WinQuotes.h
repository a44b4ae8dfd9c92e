#pragma once
// Win quotes and the message text helpers the story player shares with them.
// STAND-IN: replaced by the win quotes, which own CleanMessageText.

// A new counted-heap copy of a Shift-JIS message in two-byte units (a one-byte
// character is padded with a blank): ruby readings from "<" to ">" are dropped; a CR
// ends the text in mode 1, is copied with its LF in mode 0 and dropped otherwise; a
// backslash ends the text in mode 0 and is dropped otherwise. Null for a null text or
// when memory runs out.
char* CleanMessageText(const char* text, int mode);
// 1 for a Shift-JIS lead byte.
inline bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
