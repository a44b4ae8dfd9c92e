#pragma once
// Effects: shader techniques read from an effect file, with named parameters and
// passes. A technique is drawn by Begin, then for every pass BeginPass, the draws,
// EndPass, and last End; parameter values stay in the effect until they are set
// again.
//
// The effect file (text):
//
//   Everything outside the blocks below is GLSL shared by every pass of the file:
//   constants, functions and uniforms. Each uniform declared there is a parameter
//   of the effect, found by its name; the types are float, vec2, vec3, vec4, int,
//   bool and sampler2D (a texture parameter). A uniform may carry a GLSL default
//   (`uniform float fPower = 1.0;`), which holds until the parameter is set.
//
//   sampler NAME { Filter = Point | Linear; Address = Clamp | Wrap | Mirror; }
//     the sampling of the texture parameter NAME (default: Linear, Clamp).
//
//   technique NAME {
//     pass NAME {
//       state { STATE = VALUE; ... }      optional; the pass sets these states and
//                                         puts them back at EndPass
//       fragment { ... }                  the pass's GLSL: functions and its main()
//     }
//     ...
//   }
//
//   States: AlphaBlendEnable, SeparateAlphaBlendEnable (true, false);
//   SrcBlend, DestBlend, SrcBlendAlpha, DestBlendAlpha (Zero, One, SrcColor,
//   InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha, DestColor,
//   InvDestColor); BlendOp, BlendOpAlpha (Add, Subtract, RevSubtract, Min, Max);
//   ColorWriteEnable (a number); Targets (the render targets the pass writes, a
//   list of 0, 1 and 2; default 0). Without states a pass draws with the blend
//   states the caller set.
//
//   A pass's fragment stage is compiled as GLSL 3.30 core with, ahead of the shared
//   code: the inputs `vDiffuse`, `vSpecular` (vec4, the vertex colours) and `vUv`;
//   the outputs `oColor0`, `oColor1`, `oColor2` (locations 0 to 2, one per target
//   of `Targets`); `uniform sampler2D DrawTexture`, the texture of the draw itself,
//   with `uniform bool uHasTex`; and `vec4 DrawColor(vec2 uv)`, that texture at uv
//   or white without one. gl_FragCoord.xy is the pixel of target 0, row 0 at the
//   top. A texture parameter that is also a bound render target is read from a
//   copy made just before each draw, so a pass sees the target as it was before it.
//
// Comments are // and /* */ as in GLSL. Names are compared exactly.
#include <cstdint>
#include <string>
#include <string_view>

#include "gfx/device.h"

namespace gfxx {

using Result = gfx::Result;

// A technique or parameter of an effect; null names none.
using EffectHandle = const void*;

enum class EffectParamType { Float, Vec2, Vec3, Vec4, Int, Bool, Texture };

class Effect {
 public:
  uint32_t addRef();
  uint32_t release();

  // Null when the effect has no technique of the name, or when the technique's
  // passes do not compile (lastError() then tells why). A technique is compiled
  // the first time it is looked up.
  EffectHandle getTechniqueByName(const char* name);
  // Null when the effect has no parameter of the name.
  EffectHandle getParameterByName(const char* name) const;
  // The technique Begin draws.
  Result setTechnique(EffectHandle technique);
  EffectHandle currentTechnique() const;

  // Copies a parameter's value: up to the parameter's size of the bytes given
  // (floats for float and vecN, a 32-bit int for int and bool); a texture parameter
  // takes a gfx::Texture pointer (the bytes of the pointer; null clears it) and
  // holds a reference to the texture.
  Result setValue(EffectHandle parameter, const void* data, uint32_t bytes);
  Result setTexture(EffectHandle parameter, gfx::Texture* texture);
  // Copies the parameter's value out (at most `bytes`); a texture parameter gives
  // its texture pointer.
  Result getValue(EffectHandle parameter, void* data, uint32_t bytes) const;
  bool getParameterType(EffectHandle parameter, EffectParamType* type) const;

  // Begin gives the technique's pass count; flags are taken for form (a pass
  // always puts back the states it set). Fails without a technique or while begun.
  Result begin(uint32_t* passes, uint32_t flags);
  // Sets the pass's states, its program, the parameter values and textures.
  Result beginPass(uint32_t pass);
  // Sends the values set since BeginPass.
  Result commitChanges();
  Result endPass();
  // Back to the fixed-function stages; the effect's texture stages are emptied.
  Result end();

  const std::string& lastError() const;

  struct Impl;
  explicit Effect(Impl* impl);
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

 private:
  ~Effect();
  Impl* impl_;
};

// Reads an effect from text. kErrInvalidCall with the reason in `errors` for text
// that is not an effect; the passes are compiled later, by technique.
Result CreateEffect(gfx::Device* device, std::string_view text, Effect** out, std::string* errors);
// The same from a file, its path in the program's form (".\Shader\sh_mono.txt")
// resolved by the host's file layer; kResultFail when it cannot be read.
Result CreateEffectFromFile(gfx::Device* device, const char* path, Effect** out, std::string* errors);

}  // namespace gfxx
