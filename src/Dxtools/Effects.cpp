/*
 * Keeps shader techniques in a registry indexed by effect id and draws the full-screen and
 * rectangle passes that use them. SelectEffect looks a technique up by name, makes a binding with
 * its own reference to the effect, appends it to EffectBindingList and puts its position in
 * CurrentEffectIndex. A pass then stores parameter values in that binding, submits its quad and
 * selects null again, so that later draws are plain. RunEffectBatch, handed over through
 * SetEffectBatchRunner, later finds the binding by index, applies the stored values and runs the
 * technique's passes. Bindings therefore have to live until the queued draws have run;
 * ClearEffectBindings then frees them.
 */
#include "Dxtools/Effects.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "Dxtools/GrpSprite.h"
#include "app/AppFrame.h"
#include "app/TextureFiles.h"

// Indexed by effect id. Slot 0 holds a dummy entry with id 0, and ids without a registration have
// no entry.
DynArray* EffectRegistry = nullptr;
// Position 0 holds null, so index 0 can mean "no effect" in CurrentEffectIndex.
DynArray* EffectBindingList = nullptr;
// This and the two textures below are loaded by LoadShaderTechniques and freed by
// ReleaseShaderTechniques.
TextureHandle NoiseDistortionTexture = nullptr;
TextureHandle FadeMaskTexture = nullptr;
TextureHandle NoiseTexture = nullptr;

namespace {

// Pi / 180, from degrees to radians.
constexpr float kDegrees = 0.017453292f;

struct TechniqueRow {
  int id;
  const char* technique;
  const char* file;
};

// Several rows name the same file, yet each technique name is different. RegisterEffect shares by
// technique name, so TecMono and TecBloom each get an effect of their own from sh_mono.txt.
const TechniqueRow kTechniques[] = {
    {kEffectCharaDraw, "TecCharaDraw", "sh_chara.txt"},
    {kEffectCharaDrawEx, "TecCharaDrawEx", "sh_chara.txt"},
    {kEffectCharaDrawEdge, "TecCharaDraw_Edge", "sh_chara.txt"},
    {kEffectMagicCircuitDraw, "TecMagicCircuitDraw", "sh_gaugedraw.txt"},
    {kEffectPointBlur, "BgPointBlur", "sh_blur.txt"},
    {kEffectBloom, "TecBloom", "sh_mono.txt"},
    {kEffectBloomMake, "TecBloom_Make", "sh_mono.txt"},
    {kEffectBloomBlt, "TecBloom_Blt", "sh_mono.txt"},
    {kEffectBloomFill, "TecBloom_Fill", "sh_mono.txt"},
    {kEffectSakuraBloom, "TecSakuraBloom", "sh_bloom_sakura.txt"},
    {kEffectSakuraBloomUpdate, "TecSakuraBloom_Update", "sh_bloom_sakura.txt"},
    {kEffectSakuraBloomReady, "TecSakuraBloom_Ready", "sh_bloom_sakura.txt"},
    {kEffectMono, "TecMono", "sh_mono.txt"},
    {kEffectMonoFill, "TecMonoFill", "sh_mono.txt"},
    {kEffectFadeExFade0, "TecFade_ExFade0", "sh_fade.txt"},
    {kEffectFadeExFade1, "TecFade_ExFade1", "sh_fade.txt"},
    {kEffectNormal, "TecNormal", "sh_normal.txt"},
    {kEffectNoise, "TecNoise", "sh_noise.txt"},
    {kEffectNormalAngle, "TecNormalAngle", "sh_normal.txt"},
};

// The elements are plain pointers read back with PointerAt; what they point to is freed by the
// functions here before the array is deleted.
DynArray* NewPointerArray() {
  auto* a = new (std::nothrow) DynArray;
  if (a) {
    a->pointerMode = 1;
    a->elemSize = sizeof(void*);
  }
  return a;
}

// Gives up just the entry's own reference, so bindings made from it keep the effect alive.
void DeleteEntry(EffectEntry* e) {
  if (!e) return;
  if (e->holder.effect) e->holder.effect->release();
  delete e;
}

// The parameters go one by one first, because each may hold a texture reference that freeing the
// array storage alone would not give back.
void FreeBinding(EffectBinding* b) {
  if (!b) return;
  for (unsigned i = 0; i < b->params.count; ++i) FreeEffectParam(static_cast<EffectParam*>(b->params.PointerAt(i)));
  FreeDynArrayStorage(&b->params);
  if (b->holder.effect) b->holder.effect->release();
  delete b;
}

EffectEntry* EntryAt(int id) {
  // The sign is tested before the cast, since a negative id would turn into a huge unsigned
  // number.
  if (!EffectRegistry || id < 0 || static_cast<unsigned>(id) >= EffectRegistry->count) return nullptr;
  return static_cast<EffectEntry*>(EffectRegistry->PointerAt(static_cast<unsigned>(id)));
}

gfx::Texture* HandleTexture(TextureHandle h) {
  TextureWrapper* w = HandleWrapper(h);
  return w ? w->texture : nullptr;
}

TextureWrapper* SceneTarget(int i) { return HandleWrapper(SceneRenderTargets[i]); }

// Takes at most four values, the size of the local array. The byte count follows the number given,
// so two floats are stored as 8 bytes.
void SetFloats(EffectBinding* b, const char* name, std::initializer_list<float> values) {
  float v[4] = {};
  int n = 0;
  for (float f : values) v[n++] = f;
  SetEffectParam(b, name, v, static_cast<uint32_t>(n * sizeof(float)), 0);
}

// Passes the address of the pointer, which is never null. A null texture is therefore stored too,
// and clears the parameter when the binding is applied.
void SetTexture(EffectBinding* b, const char* name, gfx::Texture* t) { SetEffectParam(b, name, &t, sizeof t, 1); }

// The uv start, size and texel of a rectangle (x, y, w, h) on a texture of
// reciprocal size (iw, ih), with the half-texel terms.
void SetRectParams(EffectBinding* b, const char* uv, const char* wh, const char* texel, float iw, float ih, int x,
                   int y, int w, int h) {
  // For x = 0 on a texture 1024 wide, the start is 0.5 / 1024 = 0.000488. A width of 640 gives
  // 0.625 - 0.000488 = 0.624512.
  SetFloats(b, uv, {iw * 0.5f + iw * static_cast<float>(x), ih * 0.5f + ih * static_cast<float>(y)});
  SetFloats(b, wh, {iw * static_cast<float>(w) - iw * 0.5f, ih * static_cast<float>(h) - ih * 0.5f});
  SetFloats(b, texel, {iw, ih});
}

// Clearing the handle lets LoadShaderTechniques load the texture again later.
void FreePassTexture(TextureHandle* h) {
  if (*h) FreeTexture(*h);
  *h = nullptr;
}

// Returns 0 when the index has no binding, with nothing drawn. A technique that cannot be set or
// begun gives 1, also without a draw. The callback runs once for each pass that begins, so its
// context must stand repeated use.
int RunEffectBatch(int index, void (*draw)(void* context), void* context) {
  EffectBinding* b = BindEffectBinding(index);
  if (!b) return 0;
  gfxx::Effect* e = b->holder.effect;
  uint32_t passes = 0;
  if (gfx::Failed(e->setTechnique(b->technique)) || gfx::Failed(e->begin(&passes, 0))) return 1;
  b->holder.passCount = passes;
  for (uint32_t p = 0; p < passes; ++p) {
    b->holder.currentPass = p;
    // A pass that does not begin is skipped without endPass, while the remaining passes still run.
    if (gfx::Failed(e->beginPass(p))) continue;
    draw(context);
    e->endPass();
  }
  e->end();
  return 1;
}

}  // namespace

// ---- registry ----

void InitEffectRegistry() {
  if (EffectRegistry) ReleaseAllEffects();
  EffectRegistry = NewPointerArray();
  EffectBindingList = NewPointerArray();
  // The two arrays exist together or not at all; if either is missing, both are given back.
  if (!EffectRegistry || !EffectBindingList) {
    DeleteDynArray(EffectRegistry);
    DeleteDynArray(EffectBindingList);
    EffectRegistry = EffectBindingList = nullptr;
    return;
  }
  // The dummy takes slot 0, so real ids start at 1 and FindEffectEntry has an entry to fall back
  // on.
  auto* dummy = new (std::nothrow) EffectEntry{};
  if (!dummy || host::Failed(EffectRegistry->Push(dummy))) delete dummy;
  SetEffectBatchRunner(RunEffectBatch);
}

void ReleaseAllEffects() {
  if (EffectRegistry) {
    for (unsigned i = 0; i < EffectRegistry->count; ++i)
      DeleteEntry(static_cast<EffectEntry*>(EffectRegistry->PointerAt(i)));
    DeleteDynArray(EffectRegistry);
    EffectRegistry = nullptr;
  }
  // Bindings hold their own references, so they can be freed after the registry entries they came
  // from.
  ClearEffectBindings();
  DeleteDynArray(EffectBindingList);
  EffectBindingList = nullptr;
  SetEffectBatchRunner(nullptr);
}

void RegisterEffect(const char* technique, const char* file, int id) {
  // Ids below 1 are refused because slot 0 belongs to the dummy.
  if (!technique || id < 1) return;
  if (!EffectRegistry) InitEffectRegistry();
  if (!EffectRegistry) return;
  auto* entry = new (std::nothrow) EffectEntry{};
  if (!entry) return;
  entry->id = id;
  EffectEntry* same = nullptr;
  for (unsigned i = 1; i < EffectRegistry->count && !same; ++i) {
    auto* e = static_cast<EffectEntry*>(EffectRegistry->PointerAt(i));
    // Matches on the technique name and requires a loaded effect, so registering a technique again
    // adds a reference instead of reading the file anew.
    if (e && e->holder.effect && std::strcmp(e->techniqueName, technique) == 0) same = e;
  }
  gfxx::Effect* effect = nullptr;
  if (same) {
    effect = same->holder.effect;
    effect->addRef();
  } else if (file) {
    std::string why;
    gfx::Result r = gfxx::CreateEffectFromFile(D3DDevice, file, &effect, &why);
    // A missing file is quietly without technique; a broken one says why.
    if (gfx::Failed(r) && r != gfx::kResultFail) std::fprintf(stderr, "effects: %s\n", why.c_str());
  }
  if (effect) {
    entry->holder.effect = effect;
    // A technique that is not found still leaves an entry in its slot; GetEffectBinding refuses it
    // because the technique is null.
    entry->technique = effect->getTechniqueByName(technique);
    if (!entry->technique && !effect->lastError().empty())
      std::fprintf(stderr, "effects: %s: %s\n", file ? file : "", effect->lastError().c_str());
    std::snprintf(entry->techniqueName, sizeof entry->techniqueName, "%s", technique);
  }
  // Grows just far enough for the id: id 7 in a registry of one slot makes 8 slots.
  if (static_cast<unsigned>(id) >= EffectRegistry->count &&
      host::Failed(EffectRegistry->Resize(static_cast<unsigned>(id) + 1))) {
    DeleteEntry(entry);
    return;
  }
  auto** slots = EffectRegistry->As<EffectEntry*>();
  // The old entry goes last. It may be the very one whose effect is shared above, and the
  // reference already added keeps that effect alive. Slots opened by Resize must read as null
  // here, since DeleteEntry frees whatever it finds.
  DeleteEntry(slots[id]);
  slots[id] = entry;
}

void LoadShaderTechniques() {
  for (const TechniqueRow& row : kTechniques) {
    std::string file = std::string(".\\Shader\\") + row.file;
    RegisterEffect(row.technique, file.c_str(), row.id);
    // The textures load beside the row whose technique samples them, whether or not that technique
    // could be made. The null test keeps a second call from loading them twice.
    if (row.id == kEffectPointBlur && !NoiseDistortionTexture)
      NoiseDistortionTexture = LoadTextureFile(0, 0, ".\\grp\\_NewFx\\EXFADE08");
    if (row.id == kEffectFadeExFade1 && !FadeMaskTexture) FadeMaskTexture = LoadTextureFile(0, 0, ".\\grp\\EXFADE");
    if (row.id == kEffectNoise && !NoiseTexture) NoiseTexture = LoadTextureFile(0, 0, ".\\grp\\_NewFx\\cha_noise00");
  }
}

void ReleaseShaderTechniques() {
  // Goes first because it also frees the bindings, which may still hold references to these
  // textures.
  ReleaseAllEffects();
  FreePassTexture(&NoiseDistortionTexture);
  FreePassTexture(&FadeMaskTexture);
  FreePassTexture(&NoiseTexture);
}

// An unknown or null name gives the dummy in slot 0. Its id of 0 is what makes
// SelectEffect(nullptr) end with no effect selected.
EffectEntry* FindEffectEntry(const char* technique) {
  if (!EffectRegistry) return nullptr;
  if (technique) {
    for (unsigned i = 1; i < EffectRegistry->count; ++i) {
      auto* e = static_cast<EffectEntry*>(EffectRegistry->PointerAt(i));
      if (e && std::strcmp(e->techniqueName, technique) == 0) return e;
    }
  }
  return EntryAt(0);
}

// ---- bindings and parameters ----

EffectBinding* GetEffectBinding(int id) {
  EffectEntry* e = id == 0 ? nullptr : EntryAt(id);
  if (!e || !e->technique || !e->holder.effect) return nullptr;
  auto* b = new (std::nothrow) EffectBinding{};
  if (!b) return nullptr;
  // Copying the holder copies the effect pointer, so the binding needs the reference added next.
  // Replacing the registry entry later does not disturb a binding already made.
  b->holder = e->holder;
  b->holder.effect->addRef();
  b->technique = e->technique;
  b->params.pointerMode = 1;
  b->params.elemSize = sizeof(void*);
  return b;
}

// The returned binding belongs to EffectBindingList, and callers must not free it. A null result
// means that draws from here on are plain.
EffectBinding* SelectEffect(const char* technique) {
  EffectEntry* e = FindEffectEntry(technique);
  EffectBinding* b = e ? GetEffectBinding(e->id) : nullptr;
  if (b && EffectBindingList) {
    bool ok = true;
    // Indices are 16-bit: a frame that would pass them draws the rest plainly.
    if (EffectBindingList->count > static_cast<unsigned>(std::numeric_limits<int16_t>::max())) ok = false;
    // The first selection after a clear fills position 0 with null, so real bindings start at
    // index 1.
    if (ok && EffectBindingList->count == 0) ok = host::Succeeded(EffectBindingList->Push(nullptr));
    if (ok) ok = host::Succeeded(EffectBindingList->Push(b));
    if (ok) {
      CurrentEffectIndex = static_cast<int16_t>(EffectBindingList->count - 1);
      return b;
    }
  }
  // Reached when the binding did not get into the list, so it is still owned here. Null is
  // accepted as well.
  FreeBinding(b);
  CurrentEffectIndex = 0;
  return nullptr;
}

void SetEffectParam(EffectBinding* binding, const char* name, const void* value, uint32_t byteCount,
                    int isComObject) {
  if (!binding || !binding->holder.effect || !value) return;
  gfxx::EffectHandle h = binding->holder.effect->getParameterByName(name);
  // A name the effect does not know is ignored, so a pass may set parameters that a shader does
  // not declare.
  if (!h) return;
  auto* p = new (std::nothrow) EffectParam{};
  if (!p) return;
  p->handle = h;
  // The object flag needs at least a pointer's worth of bytes, because the store and free
  // functions read a texture pointer out of the value.
  p->isComObject = isComObject == 1 && byteCount >= sizeof(gfx::Texture*) ? 1 : 0;
  StoreEffectParamValue(p, byteCount, value);
  // The value is null when its copy could not be allocated; such a parameter is dropped rather
  // than applied.
  if (!p->value || host::Failed(binding->params.Push(p))) FreeEffectParam(p);
}

void StoreEffectParamValue(EffectParam* param, uint32_t byteCount, const void* value) {
  if (!param || !param->handle || !value) return;
  // The value is copied because the caller's data is often a local array that is gone by the time
  // the binding is applied. A size of 0 still allocates one byte, so null can only mean failure.
  void* copy = HeapAllocCounted(byteCount ? byteCount : 1);
  if (!copy) return;
  std::memcpy(copy, value, byteCount);
  if (param->isComObject) {
    gfx::Texture* t = nullptr;
    std::memcpy(&t, copy, sizeof t);
    // The new texture gains its reference before the old one loses its own, so storing the same
    // texture again cannot release it to zero in between.
    if (t) t->addRef();
  }
  if (param->value) {
    if (param->isComObject) {
      gfx::Texture* old = nullptr;
      std::memcpy(&old, param->value, sizeof old);
      if (old) old->release();
    }
    HeapFreeCounted(param->value);
  }
  param->value = copy;
  param->byteCount = byteCount;
}

// Counterpart of StoreEffectParamValue: gives back the texture reference it took, then the copied
// bytes.
void FreeEffectParam(EffectParam* param) {
  if (!param) return;
  if (param->value) {
    if (param->isComObject) {
      gfx::Texture* t = nullptr;
      std::memcpy(&t, param->value, sizeof t);
      if (t) t->release();
    }
    HeapFreeCounted(param->value);
  }
  delete param;
}

EffectBinding* BindEffectBinding(int index) {
  if (!EffectBindingList || index < 1 || static_cast<unsigned>(index) >= EffectBindingList->count) return nullptr;
  auto* b = static_cast<EffectBinding*>(EffectBindingList->PointerAt(static_cast<unsigned>(index)));
  if (!b) return nullptr;
  // Values are applied in the order they were set, so when a name was set twice the later value
  // wins.
  for (unsigned i = 0; i < b->params.count; ++i) {
    auto* p = static_cast<EffectParam*>(b->params.PointerAt(i));
    b->holder.effect->setValue(p->handle, p->value, p->byteCount);
  }
  return b;
}

void ClearEffectBindings() {
  if (EffectBindingList) {
    for (unsigned i = 0; i < EffectBindingList->count; ++i)
      FreeBinding(static_cast<EffectBinding*>(EffectBindingList->PointerAt(i)));
    // Resets the count without deleting the array. Indices handed out earlier no longer find their
    // binding, and later selections reuse the same numbers.
    EffectBindingList->count = 0;
  }
  CurrentEffectIndex = 0;
}

// ---- passes ----

int DrawMonoPass(TextureHandle texture, uint32_t argb, float power) {
  if (EffectBinding* b = SelectEffect("TecMono")) {
    // The comparison turns NaN as well as negative powers into 0.
    float p = power > 0.0f ? power : 0.0f;
    SetFloats(b, "fPower", {p, p, p, 0.0f});
    TextureWrapper* s = SceneTarget(0);
    SetTexture(b, "tex_r", s ? s->texture : nullptr);
  }
  // Submitted even when the technique is missing, in which case the picture appears without the
  // effect.
  int r = SubmitSprite(&DefaultDrawList, texture, 0, 0, 640, 480, 0, 0, 640, 480, argb, 0, 800);
  SelectEffect(nullptr);
  return r;
}

int DrawFadePass(TextureHandle texture, float power, int layer) {
  if (EffectBinding* b = SelectEffect("TecFade_ExFade0")) {
    SetFloats(b, "fPower", {power > 0.0f ? power : 0.0f});
    SetTexture(b, "tex_Fade", HandleTexture(FadeMaskTexture));
  }
  // As in DrawMonoPass, a missing technique does not stop the sprite, which is then drawn without
  // the fade.
  int r = SubmitSprite(&DefaultDrawList, texture, 0, 0, 640, 480, 0, 0, 640, 480, 0xFFFFFFFFu, 0, layer);
  SelectEffect(nullptr);
  return r;
}

int DrawNoisePass(const NoisePassParams* p) {
  if (!p) return 0;
  EffectBinding* b = SelectEffect("TecNoise");
  // Unlike the mono and fade passes, this one draws nothing without its technique and returns 0.
  if (!b) return 0;
  SetFloats(b, "fValue", {p->value > 0.0f ? p->value : 0.0f});
  SetFloats(b, "fPower", {p->power > 0.0f ? p->power : 0.0f});
  if (TextureWrapper* s = SceneTarget(0)) {
    SetRectParams(b, "diff_uv", "diff_wh", "diff_texel", s->invWidth, s->invHeight, p->x, p->y, p->width, p->height);
    SetTexture(b, "diffuse_texture", s->texture);
  }
  SetTexture(b, "temp_texture", HandleTexture(SceneRenderTargets[1]));
  SetTexture(b, "tex_Noise", HandleTexture(NoiseTexture));
  int r = 0;
  // The quad carries no texture of its own and relies on the bound ones, so it is skipped when the
  // noise texture is missing.
  if (HandleTexture(NoiseTexture))
    r = SubmitTextureQuad(p->list, nullptr, p->x, p->y, p->width, p->height, 0xFFFFFFFFu, p->layer);
  SelectEffect(nullptr);
  return r;
}

int DrawBloomPass(const BloomPassParams* p) {
  if (!p) return 0;
  // Modes 1, 2 and 3 pick the make, blt and fill techniques; any other value picks TecBloom.
  const char* technique = p->mode == 1   ? "TecBloom_Make"
                          : p->mode == 2 ? "TecBloom_Blt"
                          : p->mode == 3 ? "TecBloom_Fill"
                                         : "TecBloom";
  EffectBinding* b = SelectEffect(technique);
  if (!b) return 0;
  SetFloats(b, "fValue", {p->value > 0.0f ? p->value : 0.0f});
  SetFloats(b, "fShift", {p->shift > 0.0f ? p->shift : 0.0f});
  TextureWrapper* src = HandleWrapper(p->source);
  if (src) {
    SetRectParams(b, "src_uv", "src_wh", "src_texel", src->invWidth, src->invHeight, p->sourceX, p->sourceY,
                  p->sourceWidth, p->sourceHeight);
  }
  SetTexture(b, "src_texture", src ? src->texture : nullptr);
  if (TextureWrapper* s = SceneTarget(0)) {
    SetRectParams(b, "diff_uv", "diff_wh", "diff_texel", s->invWidth, s->invHeight, p->x, p->y, p->width, p->height);
    SetTexture(b, "diffuse_texture", s->texture);
  }
  SetTexture(b, "temp_textureA", HandleTexture(SceneRenderTargets[1]));
  SetTexture(b, "temp_textureB", HandleTexture(SceneRenderTargets[2]));
  int r = 0;
  // The third scene target decides whether the quad is drawn. A missing source does not, and is
  // bound as null.
  if (HandleTexture(SceneRenderTargets[2]))
    r = SubmitTextureQuad(p->list, nullptr, p->x, p->y, p->width, p->height, p->argb, p->layer);
  SelectEffect(nullptr);
  return r;
}

int DrawPointBlurPass(const PointBlurPassParams* p) {
  if (!p) return 0;
  EffectBinding* b = SelectEffect("BgPointBlur");
  if (!b) return 0;
  SetFloats(b, "fColorHosei", {p->colourCorrection});
  if (TextureWrapper* s = SceneTarget(0)) {
    // The centre comes in pixels and is scaled to texture coordinates: 320 on a target 1024 wide
    // gives 0.3125.
    SetFloats(b, "diff_centeruv", {s->invWidth * p->centreX, s->invHeight * p->centreY});
    SetRectParams(b, "diff_uv", "diff_wh", "diff_texel", s->invWidth, s->invHeight, p->x, p->y, p->width, p->height);
    SetFloats(b, "fPower", {p->power});
    SetFloats(b, "fValue", {p->value});
    SetTexture(b, "diffuse_texture", s->texture);
  }
  SetTexture(b, "temp_texture0", HandleTexture(SceneRenderTargets[1]));
  SetTexture(b, "temp_texture1", HandleTexture(SceneRenderTargets[2]));
  SetTexture(b, "normal_texture", HandleTexture(NoiseDistortionTexture));
  int r = 0;
  // Without the distortion texture no quad is submitted, though the parameters above are already
  // stored in the binding.
  if (HandleTexture(NoiseDistortionTexture))
    r = SubmitTextureQuad(p->list, nullptr, p->x, p->y, p->width, p->height, 0xFFFFFFFFu, p->layer);
  SelectEffect(nullptr);
  return r;
}

int DrawNormalAnglePass(const NormalAnglePassParams* p) {
  if (!p) return 0;
  EffectBinding* b = SelectEffect("TecNormalAngle");
  if (!b) return 0;
  Matrix4 m;
  MatrixIdentity(&m);
  // The angle counts whole turns: 0.25 becomes 90 degrees, about 1.5708 radians.
  MultiplyRotationZ(&m, p->angle * 360.0f * kDegrees);
  MultiplyTranslation(&m, static_cast<float>(p->centreX), static_cast<float>(p->centreY), 0.0f);
  // The corners are laid out around the origin so that the quad turns about its own centre. An odd
  // width keeps its full size: 101 gives corners at -50 and 51.
  int a = -(p->width >> 1), c = -(p->height >> 1);
  const float xs[4] = {static_cast<float>(a), static_cast<float>(p->width + a), static_cast<float>(a),
                       static_cast<float>(p->width + a)};
  const float ys[4] = {static_cast<float>(c), static_cast<float>(c), static_cast<float>(p->height + c),
                       static_cast<float>(p->height + c)};
  Vec4 v[4];
  for (int i = 0; i < 4; ++i) v[i] = TransformPoint(m, xs[i], ys[i], 0.0f);
  auto unit = [](float x, float y) {
    float len = std::sqrt(x * x + y * y);
    // A quad of zero width or height has an edge of length 0; it yields a zero vector instead of a
    // division by zero.
    return len > 0.0f ? Vec4{x / len, y / len, 0.0f, 0.0f} : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  };
  // Directions of the quad's edges after rotation: from corner 0 to corner 1 along the width, and
  // from corner 0 to corner 2 along the height.
  Vec4 e1 = unit(v[1].x - v[0].x, v[1].y - v[0].y);
  Vec4 e2 = unit(v[2].x - v[0].x, v[2].y - v[0].y);
  SetFloats(b, "fPower", {p->power});
  if (TextureWrapper* n = HandleWrapper(p->normalMap)) {
    SetFloats(b, "normal_texel", {n->invWidth, n->invHeight});
    SetTexture(b, "normal_texture", n->texture);
  }
  if (TextureWrapper* s = SceneTarget(0)) {
    float iw = s->invWidth, ih = s->invHeight;
    float w = static_cast<float>(p->width), h = static_cast<float>(p->height);
    SetFloats(b, "diff_texel", {iw, ih});
    // Holds the two edges as steps in scene texture coordinates, over the full width and the full
    // height. Without rotation they are (iw * w, 0) and (0, ih * h), so 256 pixels on a target
    // 1024 wide give 0.25.
    SetFloats(b, "diff_texel_matrix", {e1.x * iw * w, e1.y * ih * w, e2.x * iw * h, e2.y * ih * h});
    SetFloats(b, "diff_uv", {iw * 0.5f + iw * v[0].x, ih * 0.5f + ih * v[0].y});
    // Measured from the used part of the target, not its full size: 640 used of 1024 gives
    // 0.624512 after the half texel is taken off.
    SetFloats(b, "diff_size", {static_cast<float>(s->usedWidth) * iw - iw * 0.5f,
                               static_cast<float>(s->usedHeight) * ih - ih * 0.5f});
    SetTexture(b, "diffuse_texture", s->texture);
  }
  int r = 0;
  if (TextureWrapper* t1 = SceneTarget(1)) {
    SetTexture(b, "temp_texture", t1->texture);
    DrawCommand q{};
    const float us[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The quad is assembled by hand because its corners are rotated. The corner order of us and vs
    // must match that of xs and ys, or the texture would appear twisted.
    for (int i = 0; i < 4; ++i) q.vertices[i] = ScreenVertex{v[i].x, v[i].y, v[i].z, 1.0f, p->argb, 0u, us[i], vs[i]};
    q.texture = t1->texture;
    SubmitPreparedQuad(&DefaultDrawList, &q, p->layer);
    r = 1;
  }
  SelectEffect(nullptr);
  return r;
}
