#pragma once
// The drawing rule of each particle type, applied by RunParticles to the particle
// being drawn before its life counts down: rings, glow quads, sprites, lines and
// trails, flashes, water drops, win marks, the cut-in and the banner particles that
// drive the round call, the fight call and the knock-out banner. Main thread only.
#include <cstdint>

#include "battle/Particles.h"

// Colour words the rules share: a rule that keeps one uses what the last rule left.
extern uint32_t RingInnerColour;
extern uint32_t RingOuterColour;
extern uint32_t LineColour;
extern int32_t FlashLayer;
// 0 hides the debris pieces (they still move and spin).
extern int32_t ShowDebris;

// Draws (and for some types updates) the current particle by its type.
void DrawParticleType(ParticleFrame& frame);
