/*
 * Offers two logs beside the current device state: calls lists operations in order, and draws
 * holds a full snapshot per draw. A test runs code against the device and then inspects the logs,
 * Count() or the state readers. The n-th Draw entry in calls belongs to draws[n], provided both
 * logs are cleared together through ClearRecord(). Public result fields let a test make the device
 * report failures.
 */
#pragma once
// A device that draws nothing and records what it is asked: every state change and
// every draw with the vertices, indices, texture and blend and filter states of that
// moment. Textures are real CPU textures, so reference counts can be watched.
#include <cstdint>
#include <map>
#include <vector>

#include "gfx/device.h"

namespace testsupport {

// One drawIndexedUP call with its data copied, so it stays valid after the caller's vertex and
// index buffers are reused.
struct GfxRecordedDraw {
  gfx::PrimitiveType type;
  uint32_t minIndex = 0;
  uint32_t vertexCount = 0;
  uint32_t primitiveCount = 0;
  // Starts at vertex 0 of the caller's array and holds minIndex + vertexCount items, so indices
  // apply without an offset.
  std::vector<gfx::TransformedVertex> vertices;
  std::vector<uint32_t> indices;
  gfx::Texture* texture = nullptr;  // not referenced: compare only
  uint32_t fvf = 0;
  uint32_t blendOp = 0, srcBlend = 0, destBlend = 0, srcBlendAlpha = 0, destBlendAlpha = 0;
  uint32_t alphaBlendEnable = 0, separateAlpha = 0;
  // Filters of sampler 0 at the time of the draw; 0 also stands for never set.
  uint32_t magFilter = 0, minFilter = 0;
};

enum class GfxCallKind { RenderState, SamplerState, StageState, Texture, VertexFormat, Draw, BeginScene, EndScene,
                         Clear, RenderTarget, Present };

// The meaning of a, b and c depends on the kind. RenderState has state and value; SamplerState and
// StageState have index, state and value; Texture and RenderTarget have the slot; VertexFormat has
// the format; Draw has vertex and primitive counts; Clear has flags and colour; Present has the
// frame number. Unused fields stay 0.
struct GfxRecordedCall {
  GfxCallKind kind;
  uint32_t a = 0, b = 0, c = 0;
};

class GfxRecordingDevice : public gfx::Device {
 public:
  explicit GfxRecordingDevice(int backBufferWidth = 640, int backBufferHeight = 480);
  ~GfxRecordingDevice() override;

  std::vector<GfxRecordedCall> calls;
  std::vector<GfxRecordedDraw> draws;
  // Returned as it is by testCooperativeLevel(), so a test can set it to imitate a device in
  // another condition.
  gfx::Result cooperativeLevel = gfx::kResultOk;
  // While set, beginScene() is refused and no scene opens.
  bool failBeginScene = false;
  // While set, endScene() reports an error although it does close the scene.
  bool failEndScene = false;
  // Empties the logs only. Bound targets, textures and stored states stay, so later draws still
  // record values set before the clear.
  void ClearRecord() {
    calls.clear();
    draws.clear();
  }
  // How many calls of a kind were recorded.
  int Count(GfxCallKind kind) const;
  uint32_t renderState(gfx::RenderState s) const;
  uint32_t samplerState(int sampler, gfx::SamplerState s) const;

  gfx::Result testCooperativeLevel() override { return cooperativeLevel; }
  gfx::Result createTexture(int width, int height, int levels, uint32_t usage, gfx::Format format, gfx::Pool pool,
                            gfx::Texture** out) override;
  gfx::Result createDepthStencilSurface(int width, int height, gfx::Format format, gfx::Surface** out) override;
  void evictManagedResources() override {}
  gfx::Result getBackBuffer(gfx::Surface** out) override;
  gfx::Result setRenderTarget(int index, gfx::Surface* surface) override;
  gfx::Result getRenderTarget(int index, gfx::Surface** out) override;
  gfx::Surface* boundRenderTarget(int index) override;
  gfx::Result setDepthStencilSurface(gfx::Surface* surface) override;
  gfx::Result getDepthStencilSurface(gfx::Surface** out) override;
  gfx::Result setViewport(const gfx::Viewport& vp) override;
  gfx::Result getViewport(gfx::Viewport* out) override;
  gfx::Result beginScene() override;
  gfx::Result endScene() override;
  gfx::Result clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
  gfx::Result setRenderState(gfx::RenderState state, uint32_t value) override;
  gfx::Result getRenderState(gfx::RenderState state, uint32_t* value) override;
  gfx::Result setTextureStageState(int stage, gfx::StageState state, uint32_t value) override;
  gfx::Result getTextureStageState(int stage, gfx::StageState state, uint32_t* value) override;
  gfx::Result setSamplerState(int sampler, gfx::SamplerState state, uint32_t value) override;
  gfx::Result getSamplerState(int sampler, gfx::SamplerState state, uint32_t* value) override;
  gfx::Result setTexture(int stage, gfx::Texture* texture) override;
  gfx::Result setVertexFormat(uint32_t fvf) override;
  gfx::Result drawIndexedUP(gfx::PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t primitiveCount,
                            const uint32_t* indices, const void* vertices, uint32_t stride) override;
  gfx::Result present(int64_t frameNumber) override;
  gfx::Result copySurface(gfx::Surface* src, gfx::Surface* dst) override;
  gfx::Result readSurface(gfx::Surface* src, std::vector<uint32_t>* argb) override;

 private:
  // Holds the creation reference; null when the texture could not be made.
  gfx::Texture* backBuffer_ = nullptr;
  // Each non-null entry here, in depth_ and in textures_ owns one reference.
  gfx::Surface* targets_[3] = {};
  gfx::Surface* depth_ = nullptr;
  gfx::Texture* textures_[2] = {};
  gfx::Viewport viewport_;
  std::map<uint32_t, uint32_t> renderStates_;
  // Keyed by SamplerKey(), index high and state low, as is stageStates_.
  std::map<uint64_t, uint32_t> samplerStates_;
  std::map<uint64_t, uint32_t> stageStates_;
  uint32_t fvf_ = 0;
  // Set between a successful beginScene() and the next endScene(), which lets unpaired calls be
  // refused.
  bool inScene_ = false;
};

}  // namespace testsupport
