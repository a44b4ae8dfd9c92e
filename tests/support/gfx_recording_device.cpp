/*
 * Implements a graphics device that logs calls and keeps the state they set, without rendering.
 * State setters store the latest value in maps or slots, and drawIndexedUP copies the values in
 * force into a GfxRecordedDraw, so later changes do not alter earlier records. Bound surfaces and
 * textures each hold a reference, taken on binding and dropped on replacement or destruction.
 * Viewport, depth surface, surface copy and resource creation calls leave no entry in the log.
 */
#include "gfx_recording_device.h"

namespace testsupport {

namespace {
// A per-stage (or per-sampler) state's key.
template <typename State>
uint64_t SamplerKey(int sampler, State s) {
  // Puts the index in the high half and the state in the low half, so pairs cannot collide:
  // sampler 1 with state 5 becomes 0x100000005.
  return (static_cast<uint64_t>(sampler) << 32) | static_cast<uint32_t>(s);
}
}  // namespace

// Creates the back buffer and binds it as target 0 with a full-size viewport, as a fresh device
// would have. If creation leaves it null, target 0 stays empty and getBackBuffer fails.
GfxRecordingDevice::GfxRecordingDevice(int backBufferWidth, int backBufferHeight) {
  gfx::Texture::Create(backBufferWidth, backBufferHeight, gfx::kUsageRenderTarget, gfx::Format::X8R8G8B8,
                       gfx::Pool::Default, &backBuffer_);
  if (backBuffer_) {
    targets_[0] = backBuffer_->surface();
    // The target slot needs a reference of its own beside the creation reference in backBuffer_,
    // because setRenderTarget and the destructor release the slot separately.
    targets_[0]->addRef();
    viewport_ = gfx::Viewport{0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
  }
}

// Gives back one reference for each filled slot, then the creation reference of the back buffer.
// Objects a caller still references are left to that caller.
GfxRecordingDevice::~GfxRecordingDevice() {
  for (auto*& t : targets_) {
    if (t) t->release();
  }
  if (depth_) depth_->release();
  for (auto*& t : textures_) {
    if (t) t->release();
  }
  if (backBuffer_) backBuffer_->release();
}

int GfxRecordingDevice::Count(GfxCallKind kind) const {
  int n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const auto& c : calls) n += c.kind == kind;
  return n;
}

// A state that was never set reads as 0, not as the default a real device might start with. The
// same holds for sampler and stage states.
uint32_t GfxRecordingDevice::renderState(gfx::RenderState s) const {
  auto it = renderStates_.find(static_cast<uint32_t>(s));
  return it == renderStates_.end() ? 0 : it->second;
}

uint32_t GfxRecordingDevice::samplerState(int sampler, gfx::SamplerState s) const {
  auto it = samplerStates_.find(SamplerKey(sampler, s));
  return it == samplerStates_.end() ? 0 : it->second;
}

gfx::Result GfxRecordingDevice::createTexture(int width, int height, int levels, uint32_t usage, gfx::Format format,
                                              gfx::Pool pool, gfx::Texture** out) {
  // The levels argument is not passed on, so the level count a caller asks for has no effect here.
  return gfx::Texture::Create(width, height, usage, format, pool, out);
}

gfx::Result GfxRecordingDevice::createDepthStencilSurface(int width, int height, gfx::Format format,
                                                          gfx::Surface** out) {
  gfx::Texture* t = nullptr;
  gfx::Result r = gfx::Texture::Create(width, height, gfx::kUsageDepthStencil, format, gfx::Pool::Default, &t);
  *out = t ? t->surface() : nullptr;
  return r;
}

gfx::Result GfxRecordingDevice::getBackBuffer(gfx::Surface** out) {
  if (!backBuffer_) return gfx::kResultFail;
  // The reference is taken on the texture and the caller gives it back through the surface, as
  // GfxRecordingGraphics does in its destructor.
  backBuffer_->addRef();
  *out = backBuffer_->surface();
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::setRenderTarget(int index, gfx::Surface* surface) {
  // Three targets exist, and target 0 may not be unbound. Refused calls return before the log
  // entry, so they are not counted.
  if (index < 0 || index > 2 || (index == 0 && !surface)) return gfx::kErrInvalidCall;
  calls.push_back({GfxCallKind::RenderTarget, static_cast<uint32_t>(index)});
  // Taking the new reference before dropping the old one keeps a surface alive when it is bound
  // again to the slot it already occupies.
  if (surface) surface->addRef();
  if (targets_[index]) targets_[index]->release();
  targets_[index] = surface;
  // Binding target 0 resets the viewport to the whole surface, so a caller wanting a smaller one
  // must set it after the target. Targets 1 and 2 leave it alone.
  if (index == 0) viewport_ = gfx::Viewport{0, 0, surface->desc().width, surface->desc().height, 0.0f, 1.0f};
  return gfx::kResultOk;
}

// An empty slot yields null and a failure, while a bad index leaves out unwritten. On success the
// caller owns a reference and must release it.
gfx::Result GfxRecordingDevice::getRenderTarget(int index, gfx::Surface** out) {
  if (index < 0 || index > 2) return gfx::kErrInvalidCall;
  *out = targets_[index];
  if (!*out) return gfx::kResultFail;
  (*out)->addRef();
  return gfx::kResultOk;
}

// Unlike getRenderTarget this adds no reference, so the caller must not release the result.
gfx::Surface* GfxRecordingDevice::boundRenderTarget(int index) {
  return index < 0 || index > 2 ? nullptr : targets_[index];
}

// Null is accepted and unbinds the depth surface.
gfx::Result GfxRecordingDevice::setDepthStencilSurface(gfx::Surface* surface) {
  if (surface) surface->addRef();
  if (depth_) depth_->release();
  depth_ = surface;
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::getDepthStencilSurface(gfx::Surface** out) {
  *out = depth_;
  if (!depth_) return gfx::kResultFail;
  depth_->addRef();
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::setViewport(const gfx::Viewport& vp) {
  viewport_ = vp;
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::getViewport(gfx::Viewport* out) {
  *out = viewport_;
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::beginScene() {
  // Logged before the checks, so refused attempts count too. A forced failure leaves the scene
  // closed, and a nested begin leaves the open one open.
  calls.push_back({GfxCallKind::BeginScene});
  if (failBeginScene || inScene_) return gfx::kErrInvalidCall;
  inScene_ = true;
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::endScene() {
  calls.push_back({GfxCallKind::EndScene});
  if (!inScene_) return gfx::kErrInvalidCall;
  // The scene is closed even when failEndScene makes the call report an error, so a following
  // beginScene can still succeed.
  inScene_ = false;
  return failEndScene ? gfx::kErrInvalidCall : gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  // Only the flags and colour are kept; the depth and stencil values are dropped.
  calls.push_back({GfxCallKind::Clear, flags, color});
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::setRenderState(gfx::RenderState state, uint32_t value) {
  calls.push_back({GfxCallKind::RenderState, static_cast<uint32_t>(state), value});
  renderStates_[static_cast<uint32_t>(state)] = value;
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::getRenderState(gfx::RenderState state, uint32_t* value) {
  *value = renderState(state);
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::setTextureStageState(int stage, gfx::StageState state, uint32_t value) {
  calls.push_back({GfxCallKind::StageState, static_cast<uint32_t>(stage), static_cast<uint32_t>(state), value});
  stageStates_[SamplerKey(stage, state)] = value;
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::getTextureStageState(int stage, gfx::StageState state, uint32_t* value) {
  auto it = stageStates_.find(SamplerKey(stage, state));
  *value = it == stageStates_.end() ? 0 : it->second;
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::setSamplerState(int sampler, gfx::SamplerState state, uint32_t value) {
  calls.push_back({GfxCallKind::SamplerState, static_cast<uint32_t>(sampler), static_cast<uint32_t>(state), value});
  samplerStates_[SamplerKey(sampler, state)] = value;
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::getSamplerState(int sampler, gfx::SamplerState state, uint32_t* value) {
  *value = samplerState(sampler, state);
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::setTexture(int stage, gfx::Texture* texture) {
  // Two stages are tracked, and others are refused without a log entry.
  if (stage < 0 || stage > 1) return gfx::kErrInvalidCall;
  calls.push_back({GfxCallKind::Texture, static_cast<uint32_t>(stage)});
  if (texture) texture->addRef();
  if (textures_[stage]) textures_[stage]->release();
  textures_[stage] = texture;
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::setVertexFormat(uint32_t fvf) {
  calls.push_back({GfxCallKind::VertexFormat, fvf});
  fvf_ = fvf;
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::drawIndexedUP(gfx::PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                              uint32_t primitiveCount, const uint32_t* indices, const void* vertices,
                                              uint32_t stride) {
  // Adds the short entry to calls as well as the full record to draws, so a draw's place among the
  // state changes can be found.
  calls.push_back({GfxCallKind::Draw, vertexCount, primitiveCount});
  GfxRecordedDraw d;
  d.type = type;
  d.minIndex = minIndex;
  d.vertexCount = vertexCount;
  d.primitiveCount = primitiveCount;
  // The stride is not consulted: vertices must point to tightly packed gfx::TransformedVertex
  // items.
  const auto* v = static_cast<const gfx::TransformedVertex*>(vertices);
  // Copies from vertex 0 rather than from minIndex, so the recorded indices can be used directly
  // on d.vertices. With minIndex 4 and vertexCount 4, eight vertices are stored.
  d.vertices.assign(v, v + minIndex + vertexCount);
  // A triangle list takes three indices per primitive, and other types are counted as two: 2
  // triangles read 6 indices, 2 lines read 4.
  uint32_t n = primitiveCount * (type == gfx::PrimitiveType::TriangleList ? 3 : 2);
  d.indices.assign(indices, indices + n);
  // Only stage 0 is captured, for the texture here and for the filters below; what stage 1 holds
  // is not part of the record.
  d.texture = textures_[0];
  d.fvf = fvf_;
  d.blendOp = renderState(gfx::RenderState::BlendOp);
  d.srcBlend = renderState(gfx::RenderState::SrcBlend);
  d.destBlend = renderState(gfx::RenderState::DestBlend);
  d.srcBlendAlpha = renderState(gfx::RenderState::SrcBlendAlpha);
  d.destBlendAlpha = renderState(gfx::RenderState::DestBlendAlpha);
  d.alphaBlendEnable = renderState(gfx::RenderState::AlphaBlendEnable);
  d.separateAlpha = renderState(gfx::RenderState::SeparateAlphaBlendEnable);
  d.magFilter = samplerState(0, gfx::SamplerState::MagFilter);
  d.minFilter = samplerState(0, gfx::SamplerState::MinFilter);
  draws.push_back(std::move(d));
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::present(int64_t frameNumber) {
  // The log field is 32 bits wide, so only the low half of the frame number is kept.
  calls.push_back({GfxCallKind::Present, static_cast<uint32_t>(frameNumber)});
  return gfx::kResultOk;
}

gfx::Result GfxRecordingDevice::copySurface(gfx::Surface* src, gfx::Surface* dst) {
  return gfx::CopySurfacePixels(src, dst);
}

gfx::Result GfxRecordingDevice::readSurface(gfx::Surface* src, std::vector<uint32_t>* argb) {
  const gfx::SurfaceDesc& d = src->desc();
  // Sized from the surface description at one word per pixel, because ReadSurfacePixels receives a
  // bare pointer without a length.
  argb->assign(static_cast<size_t>(d.width) * d.height, 0u);
  return gfx::ReadSurfacePixels(src, argb->data());
}

}  // namespace testsupport
