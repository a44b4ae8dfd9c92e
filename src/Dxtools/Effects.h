#pragma once
// Shader effects: techniques registered by name and id from the effect files beside
// the program, the bindings of one frame (a technique with its parameter values)
// that draw commands name by index, and the passes over the scene target
// (monochrome, fade, noise, bloom, point blur, normal-map distortion).
//
// A draw that wants an effect selects it first: SelectEffect makes a binding of
// the frame and sets CurrentEffectIndex, the caller sets the binding's parameters,
// and every command submitted meanwhile records the index; the batch renderer
// draws such batches through the technique's passes. The frame frees all
// bindings at its end.
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "gfxx/effect.h"

// The effect an entry or binding uses, with the pass state of its last Begin.
struct EffectHolder {
  gfxx::Effect* effect;  // a reference held, or null
  uint32_t passCount;
  uint32_t currentPass;
};

struct EffectEntry {
  int id;
  EffectHolder holder;
  gfxx::EffectHandle technique;  // null when the technique was not set up
  char techniqueName[64];
};

struct EffectParam {
  gfxx::EffectHandle handle;
  void* value;         // copy of the value's bytes (counted heap)
  uint32_t byteCount;
  int isComObject;     // 1: the value is a gfx::Texture pointer the copy holds a reference to
};

struct EffectBinding {
  // The entry's effect; the binding holds its own reference, so a binding of the
  // frame stays usable when its entry is registered anew.
  EffectHolder holder;
  gfxx::EffectHandle technique;
  DynArray params;  // EffectParam pointers (run-time family)
};

// Entries by id (slot 0: a dummy without technique); the frame's bindings (slot 0
// stays empty so that index 0 means none).
extern DynArray* EffectRegistry;
extern DynArray* EffectBindingList;

// The pass textures loaded with the techniques.
extern TextureHandle NoiseDistortionTexture;  // .\grp\_NewFx\EXFADE08
extern TextureHandle FadeMaskTexture;         // .\grp\EXFADE
extern TextureHandle NoiseTexture;            // .\grp\_NewFx\cha_noise00

// Technique ids.
enum EffectId {
  kEffectCharaDraw = 1,
  kEffectCharaDrawEx = 2,
  kEffectCharaDrawEdge = 3,
  kEffectMagicCircuitDraw = 4,
  kEffectPointBlur = 5,
  kEffectBloom = 6,
  kEffectBloomMake = 7,
  kEffectBloomBlt = 8,
  kEffectBloomFill = 9,
  kEffectSakuraBloom = 10,
  kEffectSakuraBloomUpdate = 11,
  kEffectSakuraBloomReady = 12,
  kEffectMono = 13,
  kEffectMonoFill = 14,
  kEffectFadeExFade0 = 15,
  kEffectFadeExFade1 = 16,
  kEffectNormal = 17,
  kEffectNoise = 18,
  kEffectNormalAngle = 19,
};

struct NoisePassParams {
  int x, y, width, height;
  float power;
  float value;
  DrawList* list;  // null: DefaultDrawList
  int layer;
};

struct BloomPassParams {
  int mode;  // 1 make, 2 blit, 3 fill, any other bloom
  int x, y, width, height;
  float shift;
  float value;
  TextureHandle source;  // or null
  int sourceX, sourceY, sourceWidth, sourceHeight;
  uint32_t argb;
  DrawList* list;
  int layer;
};

struct PointBlurPassParams {
  int x, y, width, height;
  float centreX, centreY;  // screen pixels
  float power;
  float value;
  int unread[2];
  float colourCorrection;
  DrawList* list;
  int layer;
};

struct NormalAnglePassParams {
  int centreX, centreY, width, height;
  float power;
  float spare;  // not read
  float angle;  // turns
  TextureHandle normalMap;  // or null
  uint32_t argb;
  int unread;
  int layer;
};

// Registry.
void LoadShaderTechniques();
void ReleaseShaderTechniques();
void RegisterEffect(const char* technique, const char* file, int id);
void InitEffectRegistry();
void ReleaseAllEffects();
// The first entry from slot 1 on with exactly that name; the dummy of slot 0 when
// none has it or the name is null; null without a registry.
EffectEntry* FindEffectEntry(const char* technique);

// Bindings and parameters.
EffectBinding* GetEffectBinding(int id);
// Null (and CurrentEffectIndex 0) when the technique is not registered or not set up.
EffectBinding* SelectEffect(const char* technique);
void SetEffectParam(EffectBinding* binding, const char* name, const void* value, uint32_t byteCount,
                    int isComObject);
void StoreEffectParamValue(EffectParam* param, uint32_t byteCount, const void* value);
void FreeEffectParam(EffectParam* param);
EffectBinding* BindEffectBinding(int index);
void ClearEffectBindings();

// Passes: the submission's result, 0 when nothing was submitted.
int DrawMonoPass(TextureHandle texture, uint32_t argb, float power);
int DrawFadePass(TextureHandle texture, float power, int layer);
int DrawNoisePass(const NoisePassParams* params);
int DrawBloomPass(const BloomPassParams* params);
int DrawPointBlurPass(const PointBlurPassParams* params);
int DrawNormalAnglePass(const NormalAnglePassParams* params);
