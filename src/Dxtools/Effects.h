#pragma once
// Shader effects.
// STAND-IN: no effect bindings; the real effects replace it.

void ClearEffectBindings();
