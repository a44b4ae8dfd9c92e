// Draw-command lists on a recording device: order, batching, references.
#include <gtest/gtest.h>

#include <vector>

#include "Dxtools/D3D_Tools.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "gfx/texture.h"
#include "support/gfx_test_graphics.h"

namespace {

using testsupport::GfxCallKind;
using testsupport::GfxRecordedDraw;

// Submits sprites, lines and hand-made triangles to draw lists, renders them on a recording device
// and checks the draws, state calls and texture reference counts that result. A submission copies
// the current blend, filter and effect globals into a command, links it into the list's table by
// layer and takes a texture reference. Rendering walks the layers, joins neighbours of equal state
// into batches and gives the references back. A list must then be cleared before it draws again.
// Passing null as the list means the shared default list.
class DrawLists : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the device still exists when the textures
  // are freed.
  void TearDown() override {
    for (TextureHandle h : textures_) FreeTexture(h);
  }
  // Handles made here are freed at the end of the test. A test that frees its texture itself has
  // to call CreateTexture directly, or it would be freed twice.
  TextureHandle Texture() {
    TextureHandle h = CreateTexture(16, 16, gfx::Format::A8R8G8B8);
    textures_.push_back(h);
    return h;
  }
  // A 1 x 1 sprite at x = tag, so a drawn vertex tells which submission it came from.
  int Quad(TextureHandle t, int tag, int layer, DrawList* list = nullptr) {
    // The result is 1 when the sprite was linked and 0 when it was refused, for example for a
    // layer outside the table.
    return SubmitSprite(list, t, tag, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFF, 0, layer);
  }
  // The tags of a draw's quads, in drawing order.
  static std::vector<int> Tags(const GfxRecordedDraw& d) {
    std::vector<int> tags;
    // A quad has four vertices and the first carries the tag. The bound skips incomplete groups,
    // so the two vertices of a line give no tag.
    for (size_t i = 0; i + 3 < d.vertices.size(); i += 4) tags.push_back(static_cast<int>(d.vertices[i].x));
    return tags;
  }
  std::vector<int> AllTags() const {
    std::vector<int> tags;
    for (const auto& d : g.device.draws) {
      for (int t : Tags(d)) tags.push_back(t);
    }
    return tags;
  }

  testsupport::GfxRecordingGraphics g;
  std::vector<TextureHandle> textures_;
};

// A command is put at the front of its layer, which reverses the order within it. Layer 3 receives
// 2 then 4 and draws 4, 2; layer 4 receives 1 then 3 and draws 3, 1.
TEST_F(DrawLists, LowerLayersFirstAndWithinALayerTheLastSubmittedFirst) {
  TextureHandle t = Texture();
  Quad(t, 1, 4);
  Quad(t, 2, 3);
  Quad(t, 3, 4);
  Quad(t, 4, 3);
  Quad(t, 5, 1599);
  Quad(t, 6, 0);
  ASSERT_EQ(RenderDrawList(nullptr), 1);
  ASSERT_EQ(g.device.draws.size(), 1u);  // one state: one draw
  EXPECT_EQ(AllTags(), (std::vector<int>{6, 4, 2, 3, 1, 5}));
  const GfxRecordedDraw& d = g.device.draws[0];
  EXPECT_EQ(d.type, gfx::PrimitiveType::TriangleList);
  EXPECT_EQ(d.primitiveCount, 12u);
  EXPECT_EQ(d.fvf, 0x1C4u);
  // The second triangle of a quad runs 3, 2, 1 and shares an edge with the first. The next quad
  // repeats the pattern with 4 added.
  EXPECT_EQ(std::vector<uint32_t>(d.indices.begin(), d.indices.begin() + 12),
            (std::vector<uint32_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
}

// Only neighbours in drawing order can share a draw. Equal quads with something different between
// them stay apart, because joining them would change what covers what.
TEST_F(DrawLists, StateChangesSplitBatches) {
  TextureHandle a = Texture(), b = Texture();
  struct Item {
    TextureHandle texture;
    uint8_t blend, filter;
    int16_t effect;
    bool line;
  };
  struct Case {
    const char* what;
    std::vector<Item> items;  // submitted in this order on one layer, so drawn backwards
    // Counted in drawing order: submitting a, a, b draws b first, so the texture case gives 1 and
    // then 2.
    std::vector<int> quadsPerDraw;
  };
  const Case kCases[] = {
      {"equal states share a draw", {{a, 1, 1, 0, false}, {a, 1, 1, 0, false}, {a, 1, 1, 0, false}}, {3}},
      {"blend 2 between two blend-1 quads", {{a, 1, 1, 0, false}, {a, 2, 1, 0, false}, {a, 1, 1, 0, false}}, {1, 1, 1}},
      {"texture change", {{a, 1, 1, 0, false}, {a, 1, 1, 0, false}, {b, 1, 1, 0, false}}, {1, 2}},
      {"no texture is a texture of its own", {{a, 1, 1, 0, false}, {nullptr, 1, 1, 0, false}}, {1, 1}},
      {"filter change", {{a, 1, 2, 0, false}, {a, 1, 1, 0, false}}, {1, 1}},
      {"effect binding change", {{a, 1, 1, 3, false}, {a, 1, 1, 0, false}}, {1, 1}},
      {"a line between quads", {{a, 1, 1, 0, false}, {nullptr, 1, 1, 0, true}, {a, 1, 1, 0, false}}, {1, 1, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The default list was rendered by the previous case and would draw nothing more without this.
    ClearDrawList(nullptr);
    g.device.ClearRecord();
    for (const Item& it : c.items) {
      CurrentBlendMode = it.blend;
      CurrentTextureFilter = it.filter;
      CurrentEffectIndex = it.effect;
      if (it.line) SubmitLine(0, 0, 5, 5, 0xFFFFFFFF, 0xFFFFFFFF, 10);
      else Quad(it.texture, 0, 10);
    }
    // The globals are back to their defaults before the render, so the splits can come only from
    // the states stored at submission.
    CurrentBlendMode = CurrentTextureFilter = 1;
    CurrentEffectIndex = 0;
    RenderDrawList(nullptr);
    std::vector<int> quads;
    // A quad is two triangles, so half the primitive count is the number of quads. A line draw
    // counts as 1.
    for (const auto& d : g.device.draws)
      quads.push_back(d.type == gfx::PrimitiveType::TriangleList ? static_cast<int>(d.primitiveCount / 2) : 1);
    EXPECT_EQ(quads, c.quadsPerDraw);
  }
}

TEST_F(DrawLists, OnlyChangedStatesAreSentAndUnknownBlendModesKeepTheLastOnes) {
  TextureHandle a = Texture(), b = Texture();
  CurrentBlendMode = 2;
  Quad(a, 1, 5);
  Quad(b, 2, 5);
  CurrentBlendMode = 0;  // no row of the table: the states last set stay
  // This quad uses the same texture and ends up with the same blending as the one before it, yet
  // gets its own draw, because batches are split by the stored mode number.
  Quad(a, 3, 6);
  CurrentBlendMode = 1;
  RenderDrawList(nullptr);
  ASSERT_EQ(g.device.draws.size(), 3u);
  // Drawn: 2 (blend 2, texture b), 1 (blend 2, texture a), 3 (blend 0, texture a).
  EXPECT_EQ(g.device.draws[0].texture, (*b)->texture);
  EXPECT_EQ(g.device.draws[1].texture, (*a)->texture);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(g.device.draws[i].destBlend, static_cast<uint32_t>(gfx::Blend::One)) << i;  // additive throughout
    EXPECT_EQ(g.device.draws[i].separateAlpha, 1u);
  }
  // The states at each draw cannot reveal repeated calls, so the calls themselves are counted.
  int blendOps = 0, textures = 0, formats = 0;
  for (const auto& c : g.device.calls) {
    blendOps += c.kind == GfxCallKind::RenderState && c.a == static_cast<uint32_t>(gfx::RenderState::BlendOp);
    textures += c.kind == GfxCallKind::Texture;
    formats += c.kind == GfxCallKind::VertexFormat;
  }
  EXPECT_EQ(blendOps, 2);  // the render's default mode 1, then mode 2 once
  EXPECT_EQ(textures, 3);  // cleared at the start, then b and a; nothing new for 3
  EXPECT_EQ(formats, 1);
}

// With no earlier batch to inherit from, unknown blend and filter numbers fall back on what the
// render sets at its start, which is blend mode 1 and linear filtering.
TEST_F(DrawLists, TheFirstBatchOfARenderUsesTheDefaultStates) {
  CurrentBlendMode = 9;
  CurrentTextureFilter = 15;
  Quad(nullptr, 1, 0);
  CurrentBlendMode = CurrentTextureFilter = 1;
  RenderDrawList(nullptr);
  ASSERT_EQ(g.device.draws.size(), 1u);
  const GfxRecordedDraw& d = g.device.draws[0];
  EXPECT_EQ(d.srcBlend, static_cast<uint32_t>(gfx::Blend::SrcAlpha));
  EXPECT_EQ(d.destBlend, static_cast<uint32_t>(gfx::Blend::InvSrcAlpha));
  EXPECT_EQ(d.destBlendAlpha, static_cast<uint32_t>(gfx::Blend::One));
  EXPECT_EQ(d.magFilter, static_cast<uint32_t>(gfx::TextureFilterType::Linear));  // filter 15 leaves the default
}

TEST_F(DrawLists, TenThousandSameStateQuadsAllDrawInFullBatches) {
  TextureHandle t = Texture();
  DrawList list;
  // The list gets 4 layers and starts with 100 pooled commands, so most of the quads below need
  // the pool to grow.
  CreateDrawList(&list, 4, 100);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(Quad(t, i, 2, &list), 1);
  EXPECT_EQ(list.pool->count, 10000u);  // the pool grew one block at a time
  ASSERT_EQ(RenderDrawList(&list), 1);
  size_t quads = 0;
  for (const auto& d : g.device.draws) {
    EXPECT_LE(d.vertexCount, static_cast<uint32_t>(kBatchVertices));
    EXPECT_LE(d.indices.size(), static_cast<size_t>(kBatchIndices));
    // Four vertices and two triangles a quad keep this ratio at 2 in full and partial batches
    // alike.
    EXPECT_EQ(d.vertexCount, d.primitiveCount * 2);
    quads += d.primitiveCount / 2;
  }
  EXPECT_EQ(quads, 10000u);
  // Three full batches hold 3 * 2730 = 8190 quads, which leaves 1810 for the fourth.
  EXPECT_EQ(g.device.draws.size(), 4u);  // 2730 quads fill a batch
  std::vector<int> tags = AllTags();
  ASSERT_EQ(tags.size(), 10000u);
  // The reversed order must carry on across the batch boundaries without a gap or a repeat.
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(tags[i], 9999 - i);
  FreeDrawList(&list);
}

// A second render still succeeds and begins a scene, but finds nothing to draw. Its references are
// already gone, so drawing the commands again would use textures that may no longer exist.
TEST_F(DrawLists, AListRendersOncePerReset) {
  Quad(nullptr, 1, 0);
  EXPECT_EQ(RenderDrawList(nullptr), 1);
  EXPECT_EQ(RenderDrawList(nullptr), 1);
  EXPECT_EQ(g.device.draws.size(), 1u);
  EXPECT_EQ(g.device.Count(GfxCallKind::BeginScene), 2);
  ClearDrawList(nullptr);
  Quad(nullptr, 2, 0);
  RenderDrawList(nullptr);
  EXPECT_EQ(g.device.draws.size(), 2u);
}

// Each command holds its own reference, so a caller may free a texture right after submitting it.
TEST_F(DrawLists, ReleasedTexturesLiveUntilTheyAreRendered) {
  TextureHandle h = CreateTexture(16, 16, gfx::Format::A8R8G8B8);
  gfx::Texture* t = (*h)->texture;
  int live = gfx::LiveTextureObjects();
  Quad(h, 1, 0);
  Quad(h, 2, 1);
  EXPECT_EQ(t->refCount(), 4u);  // the wrapper's, its surface's and one per command
  FreeTexture(h);
  EXPECT_EQ(gfx::LiveTextureObjects(), live);  // still alive for the commands
  // Freeing the handle dropped the wrapper's and the surface's references, 4 - 2 = 2, and one
  // remains for each quad.
  EXPECT_EQ(t->refCount(), 2u);
  RenderDrawList(nullptr);
  ASSERT_EQ(g.device.draws.size(), 1u);
  EXPECT_EQ(g.device.draws[0].texture, t);
  ClearDrawList(nullptr);  // the render released them; the clear releases nothing more
  // The device keeps the last bound texture alive. Only unbinding it lets the object go, so the
  // count is checked after this.
  g.device.setTexture(0, nullptr);
  EXPECT_EQ(gfx::LiveTextureObjects(), live - 1);
}

TEST_F(DrawLists, AClearReleasesWhatWasNotRendered) {
  TextureHandle h = Texture();
  gfx::Texture* t = (*h)->texture;
  uint32_t refs = t->refCount();
  Quad(h, 1, 0);
  // The triangle is filled in by hand, and its kind, next pointer, texture and state have to be
  // set before linking.
  DrawCommand* tri = AllocTriangleCommand(nullptr);
  tri->kind = kDrawKindTriangle;
  tri->next = nullptr;
  tri->texture = t;
  CaptureDrawState(&tri->state);
  // Linking takes the texture reference, not the assignment above: with the quad's it makes the
  // two counted below.
  ASSERT_EQ(LinkDrawCommand(tri, DefaultDrawList.table, 0), 1);
  EXPECT_EQ(t->refCount(), refs + 2);
  ClearDrawList(nullptr);
  EXPECT_EQ(t->refCount(), refs);
  EXPECT_TRUE(g.device.draws.empty());
}

// A triangle takes part in linking and releasing like other commands, but the render passes over
// it without a draw or a state change.
TEST_F(DrawLists, TrianglesHoldTheirReferenceUntilTheRenderAndAreNotDrawn) {
  TextureHandle h = Texture();
  gfx::Texture* t = (*h)->texture;
  uint32_t refs = t->refCount();
  DrawCommand* tri = AllocTriangleCommand(nullptr);
  tri->kind = kDrawKindTriangle;
  tri->next = nullptr;
  tri->texture = t;
  CaptureDrawState(&tri->state);
  ASSERT_EQ(LinkDrawCommand(tri, DefaultDrawList.table, 3), 1);
  // The refusal also takes no second reference. Linking a command twice into the same layer would
  // make it point at itself, and a walk over the layer would not end.
  EXPECT_EQ(LinkDrawCommand(tri, DefaultDrawList.table, 3), 0);  // already linked
  EXPECT_EQ(t->refCount(), refs + 1);
  // A triangle between two equal quads neither draws nor splits them.
  Quad(h, 1, 3);
  Quad(h, 2, 4);
  RenderDrawList(nullptr);
  ASSERT_EQ(g.device.draws.size(), 1u);
  EXPECT_EQ(g.device.draws[0].primitiveCount, 4u);
  // The quads left the texture bound, and the device's reference would otherwise be counted as a
  // leak.
  g.device.setTexture(0, nullptr);
  EXPECT_EQ(t->refCount(), refs);
  // Rendering does not reset the command counters.
  EXPECT_EQ(DefaultDrawList.triangleCount, 1);
}

// When rendering fails early, the references must still be dropped, because the caller's handle
// may already be freed and nobody else would release them.
TEST_F(DrawLists, ASkippedRenderDrawsNothingAndLeavesNoReferences) {
  struct Case {
    const char* what;
    gfx::Result cooperative;
    bool failBegin;
  };
  const Case kCases[] = {{"device needs a reset", gfx::kErrDeviceNotReset, false}, {"scene does not begin", gfx::kResultOk, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TextureHandle h = CreateTexture(16, 16, gfx::Format::A8R8G8B8);
    gfx::Texture* t = (*h)->texture;
    // This extra reference keeps the object readable after its handle is freed and the command has
    // let go.
    t->addRef();  // watch it
    Quad(h, 1, 0);
    FreeTexture(h);
    g.device.cooperativeLevel = c.cooperative;
    g.device.failBeginScene = c.failBegin;
    EXPECT_EQ(RenderDrawList(nullptr), 0);
    EXPECT_TRUE(g.device.draws.empty());
    EXPECT_EQ(t->refCount(), 1u);  // only ours is left
    ClearDrawList(nullptr);        // and the clear does not release it again
    EXPECT_EQ(t->refCount(), 1u);
    EXPECT_EQ(RenderDrawList(nullptr), 0);
    t->release();
    g.device.cooperativeLevel = gfx::kResultOk;
    g.device.failBeginScene = false;
    // The next case submits to the same default list and needs it empty.
    ClearDrawList(nullptr);
  }
}

// Releasing references must not depend on having a device. The clear that follows must not release
// them a second time.
TEST_F(DrawLists, WithoutADeviceARenderReleasesItsReferences) {
  TextureHandle h = Texture();
  gfx::Texture* t = (*h)->texture;
  uint32_t refs = t->refCount();
  Quad(h, 1, 0);
  gfx::Device* saved = D3DDevice;
  D3DDevice = nullptr;
  EXPECT_EQ(RenderDrawList(nullptr), 0);
  // The render is checked with EXPECT, so the device pointer is put back even if that check fails.
  D3DDevice = saved;
  EXPECT_EQ(t->refCount(), refs);
  ClearDrawList(nullptr);
  EXPECT_EQ(t->refCount(), refs);
}

// Valid layers run from 0 to one below the layer count, so 9 is the last of 10. A refused sprite
// takes no reference, which is why the count rises by one for the four submissions so far.
TEST_F(DrawLists, LayersOutsideTheTableAreRefused) {
  TextureHandle h = Texture();
  gfx::Texture* t = (*h)->texture;
  uint32_t refs = t->refCount();
  DrawList list;
  CreateDrawList(&list, 10, 64);
  EXPECT_EQ(Quad(h, 1, 10, &list), 0);
  EXPECT_EQ(Quad(h, 1, -1, &list), 0);
  EXPECT_EQ(Quad(h, 1, kDefaultDrawListBuckets), 0);
  EXPECT_EQ(Quad(h, 2, 9, &list), 1);
  EXPECT_EQ(t->refCount(), refs + 1);
  RenderDrawList(&list);
  EXPECT_EQ(AllTags(), std::vector<int>{2});
  FreeDrawList(&list);
  DrawList none;  // never created: nothing to link into
  EXPECT_EQ(Quad(h, 3, 0, &none), 0);
  g.device.setTexture(0, nullptr);
  EXPECT_EQ(t->refCount(), refs);
}

// Commands are allocated singly: two at creation and three more for five quads. Clearing resets
// the use count but keeps the blocks for later submissions.
TEST_F(DrawLists, PoolsGrowOneBlockAtATimeAndAreReusedAfterAClear) {
  DrawList list;
  CreateDrawList(&list, 2, 2);
  ASSERT_EQ(list.pool->count, 2u);
  for (int i = 0; i < 5; ++i) Quad(nullptr, i, 0, &list);
  EXPECT_EQ(list.pool->count, 5u);
  EXPECT_EQ(list.quadCount, 5);
  // The block addresses are copied here, so the comparison after the clear shows that the same
  // memory is used again.
  std::vector<void*> blocks(static_cast<void**>(list.pool->items), static_cast<void**>(list.pool->items) + 5);
  ClearDrawList(&list);
  EXPECT_EQ(list.quadCount, 0);
  for (int i = 0; i < 3; ++i) Quad(nullptr, i, 1, &list);
  EXPECT_EQ(list.pool->count, 5u);
  EXPECT_EQ(std::vector<void*>(static_cast<void**>(list.pool->items), static_cast<void**>(list.pool->items) + 5), blocks);
  int liveBlocks = LiveBlockCount;
  FreeDrawList(&list);
  EXPECT_EQ(LiveBlockCount, liveBlocks - 5 - 2);  // five blocks, the pool's array, the table
  EXPECT_EQ(list.table, nullptr);
  CreateDrawList(&list, 2, 1);  // a freed list can be made again
  EXPECT_EQ(Quad(nullptr, 7, 1, &list), 1);
  FreeDrawList(&list);
}

// A registered runner decides how often an effect batch is drawn by calling the callback once for
// each pass. When it returns 0, the batch is drawn once in the ordinary way.
TEST_F(DrawLists, EffectBatchesRunThroughTheirPasses) {
  // The runner is a plain function pointer, so its lambda cannot capture and reaches these
  // variables only because they are static.
  static int passes;
  static int seenIndex;
  SetEffectBatchRunner([](int index, void (*draw)(void*), void* context) {
    seenIndex = index;
    if (index == 2) return 0;  // no binding of this frame
    for (passes = 0; passes < 3; ++passes) draw(context);
    return 1;
  });
  CurrentEffectIndex = 5;
  Quad(nullptr, 1, 0);
  CurrentEffectIndex = 2;
  Quad(nullptr, 2, 1);
  CurrentEffectIndex = 0;
  RenderDrawList(nullptr);
  // The runner is shared state and would otherwise stay set for later tests.
  SetEffectBatchRunner(nullptr);
  EXPECT_EQ(seenIndex, 2);
  // Effect 5 repeats its quad for three passes. Effect 2 has no binding and still draws its quad
  // once, so nothing goes missing.
  EXPECT_EQ(AllTags(), (std::vector<int>{1, 1, 1, 2}));
}

TEST_F(DrawLists, RegisteredListsAndTheDefaultListSurviveTheFrameEnd) {
  Quad(nullptr, 1, 0);
  // The default list keeps its commands through this call, so the quad submitted before it is
  // still drawn afterwards.
  FreeRegisteredDrawLists();
  RenderDrawList(nullptr);
  EXPECT_EQ(AllTags(), std::vector<int>{1});
}

}  // namespace
