#pragma once
// The ranking screen.
// STAND-IN: replaced by the ranking screen; it draws nothing. After an attract
// cycle it ends by itself after 10 s, at once on a coin or a startable player;
// from the title a button ends it after the first second.

// -> 0 running, 1 done, 2 done by a coin or start (attract only).
int RunRankingScene();
