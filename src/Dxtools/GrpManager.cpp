/*
 * Queues draw commands in pooled blocks, chains them into layer buckets and renders the chain in
 * one pass that merges neighbouring commands of equal state. A command is allocated from a list's
 * pool, filled and linked into a bucket; rendering walks the buckets in order, copies vertices
 * into one of two batches and flushes it when the state changes. Clearing the list makes its
 * blocks available again. InitGrpManager has to run before the default list is used, and
 * CreateBatchRenderers before drawing, because a table rendered without a batch renderer is
 * released undrawn.
 */
#include "Dxtools/GrpManager.h"

#include <cstring>
#include <new>

DrawList DefaultDrawList;
host::CriticalSection* DrawListLock = nullptr;
uint8_t CurrentBlendMode = 1;
uint8_t CurrentTextureFilter = 1;
int16_t CurrentEffectIndex = 0;
BatchRenderer* BatchRenderers[2] = {};

namespace {

bool g_initialised = false;
// Lists to free at the frame's end, and loose per-frame objects (both stay empty).
DynArray* g_registry = nullptr;
DynArray* g_looseObjects = nullptr;
// While null, batches that name an effect are drawn plainly.
EffectBatchRunner g_effectRunner = nullptr;

// Remembers the lock it entered, so Leave goes to the same object. Before InitGrpManager the
// pointer is null and no locking takes place.
class ListLock {
 public:
  ListLock() : cs_(DrawListLock) {
    if (cs_) cs_->Enter();
  }
  ~ListLock() {
    if (cs_) cs_->Leave();
  }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  host::CriticalSection* cs_;
};

// Returns null when memory runs out; the users of pool, g_registry and g_looseObjects test for
// that.
DynArray* NewPointerArray() {
  auto* a = new (std::nothrow) DynArray;
  if (a) {
    a->pointerMode = 1;
    a->elemSize = sizeof(void*);
  }
  return a;
}

// The blocks go first, because the array holds the pointers to them. No table may still chain to
// these blocks.
void FreePool(DrawList* list) {
  if (!list->pool) return;
  for (unsigned i = 0; i < list->pool->count; ++i) HeapFreeCounted(list->pool->PointerAt(i));
  list->pool->HeapRelease();
  delete list->pool;
  list->pool = nullptr;
}

}  // namespace

// nextFree divides the pool: blocks below it are handed out, those from it on are free. With 8000
// blocks and nextFree 8000, a new block is pushed at index 8000 and nextFree becomes 8001. The
// contents are stale or uninitialised, so the caller must fill them and null `next` before
// linking. On failure the counters stay unchanged.
DrawCommand* AllocPooledCommand(DrawList* list, int* kindCount) {
  if (!list->pool) return nullptr;
  DrawCommand* c;
  if (static_cast<unsigned>(list->nextFree) < list->pool->count) {
    c = static_cast<DrawCommand*>(list->pool->PointerAt(static_cast<unsigned>(list->nextFree)));
  } else {
    c = static_cast<DrawCommand*>(HeapAllocCounted(sizeof(DrawCommand)));
    if (!c) return nullptr;
    // A block that did not get into the pool has no other owner, so it is freed here.
    if (host::Failed(list->pool->HeapPush(c))) {
      HeapFreeCounted(c);
      return nullptr;
    }
  }
  ++list->nextFree;
  ++*kindCount;
  return c;
}

namespace {

// Releases the table's references and counts it as rendered, so that neither a
// second render nor the next clear touches the released textures again.
void ReleaseSkipped(DrawBucket* table) {
  // Releasing has to come before counting, since ReleaseOrderingTable does nothing once the count
  // is non-zero.
  ReleaseOrderingTable(table);
  table[0].renderedCount += 1;
}

// A state that no quad or line command matches, so the first one forces a flush. Its null texture
// agrees with the setTexture(0, nullptr) made at the start of drawing.
constexpr BatchState kNothingApplied = {0x7FFFFFFFu, 0, 0, nullptr, 0xFF, 0xFF, 0, 0};

// vertexSize is left out because drawn commands share one vertex layout.
bool SameState(const BatchState& a, const BatchState& b) {
  return a.texture == b.texture && a.blendMode == b.blendMode && a.filter == b.filter &&
         a.effectIndex == b.effectIndex && a.reserved == b.reserved && a.vertexFormat == b.vertexFormat &&
         a.primitiveType == b.primitiveType;
}

// Lives on FlushBatch's stack, so the pointer handed to the effect runner is valid only during
// that call.
struct BatchDraw {
  VertexBatch* batch;
  uint32_t primitives;
};

// Reads the batch without changing it, so an effect can call it once per pass with the same
// geometry.
void DrawBatch(void* context) {
  auto* ctx = static_cast<BatchDraw*>(context);
  VertexBatch* b = ctx->batch;
  if (!D3DDevice || b->indexCount == 0) return;
  D3DDevice->drawIndexedUP(static_cast<gfx::PrimitiveType>(b->state.primitiveType), 0, b->vertexCount, ctx->primitives,
                           b->indices, b->vertices, b->stride);
}

// Sends the device just the states that differ from `applied`, draws the current batch, then
// switches to the other one and gives it the pending state. The caller must therefore fill
// `pending` first and fetch its batch pointer anew afterwards.
void FlushBatch(BatchRenderer* r) {
  VertexBatch& b = r->batches[r->current];
  gfx::Device* d = D3DDevice;
  if (d) {
    if (b.state.vertexFormat != r->applied.vertexFormat) d->setVertexFormat(b.state.vertexFormat);
    if (b.state.blendMode != r->applied.blendMode) SetBlendMode(GraphicsDeviceInstance, b.state.blendMode);
    if (b.state.filter != r->applied.filter) SetTextureFilter(GraphicsDeviceInstance, b.state.filter);
    if (b.state.texture != r->applied.texture) d->setTexture(0, b.state.texture);
    // Twelve triangle indices make 4 primitives; twelve line indices make 6.
    uint32_t primitives = b.state.primitiveType == static_cast<uint32_t>(gfx::PrimitiveType::TriangleList)
                              ? b.indexCount / 3
                              : b.indexCount / 2;
    if (b.indexCount > 0) {
      BatchDraw ctx{&b, primitives};
      // A non-zero result means the runner has drawn the batch already; 0 falls back to one plain
      // draw.
      if (b.state.effectIndex == 0 || !g_effectRunner || !g_effectRunner(b.state.effectIndex, DrawBatch, &ctx))
        DrawBatch(&ctx);
    }
  }
  r->applied = b.state;
  // Flips between batch 0 and batch 1.
  r->current ^= 1;
  VertexBatch& n = r->batches[r->current];
  n.vertexCount = 0;
  n.indexCount = 0;
  n.state = r->pending;
  n.stride = r->pending.vertexSize;
}

struct BlendRow {
  gfx::BlendOp op;
  gfx::Blend src, dst, srcAlpha, dstAlpha;
};

// Indexed by blend mode. For a source of 100 with an alpha of one half over a destination of 180,
// mode 1 gives 50 + 90 = 140, mode 2 adds to 230 and mode 3 subtracts to 130. Mode 5 overwrites,
// and mode 6 keeps the destination colour while scaling its alpha by one minus the source alpha.
const BlendRow kBlendModes[8] = {
    {gfx::BlendOp::Add, gfx::Blend::One, gfx::Blend::Zero, gfx::Blend::One, gfx::Blend::Zero},  // unused
    {gfx::BlendOp::Add, gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha, gfx::Blend::SrcAlpha, gfx::Blend::One},
    {gfx::BlendOp::Add, gfx::Blend::SrcAlpha, gfx::Blend::One, gfx::Blend::SrcAlpha, gfx::Blend::One},
    {gfx::BlendOp::RevSubtract, gfx::Blend::SrcAlpha, gfx::Blend::One, gfx::Blend::SrcAlpha, gfx::Blend::One},
    {gfx::BlendOp::Add, gfx::Blend::InvDestColor, gfx::Blend::Zero, gfx::Blend::SrcAlpha, gfx::Blend::One},
    {gfx::BlendOp::Add, gfx::Blend::One, gfx::Blend::Zero, gfx::Blend::One, gfx::Blend::Zero},
    {gfx::BlendOp::Add, gfx::Blend::Zero, gfx::Blend::One, gfx::Blend::Zero, gfx::Blend::InvSrcAlpha},
    {gfx::BlendOp::Add, gfx::Blend::Zero, gfx::Blend::Zero, gfx::Blend::Zero, gfx::Blend::Zero},
};

}  // namespace

void SetEffectBatchRunner(EffectBatchRunner runner) { g_effectRunner = runner; }

// A repeated call does nothing. The lock is made first because CreateDrawList ends in
// ClearDrawList, which takes it.
void InitGrpManager() {
  if (g_initialised) return;
  DrawListLock = new host::CriticalSection;
  CreateDrawList(&DefaultDrawList, kDefaultDrawListBuckets, kDefaultDrawListBlocks);
  g_registry = NewPointerArray();
  g_looseObjects = NewPointerArray();
  g_initialised = true;
}

// The lock is deleted after the lists, since FreeDrawList still enters it. Batch renderers are
// released separately.
void ShutdownGrpManager() {
  if (!g_initialised) return;
  FreeRegisteredDrawLists();
  DeleteDynArray(g_registry);
  g_registry = nullptr;
  FreeDrawList(&DefaultDrawList);
  DeleteDynArray(g_looseObjects);
  g_looseObjects = nullptr;
  delete DrawListLock;
  DrawListLock = nullptr;
  g_initialised = false;
}

// A slot ends up with a renderer and its four buffers or stays null, so drawing needs to test just
// the renderer pointer. Calling again fills the slots that are still empty.
void CreateBatchRenderers() {
  for (BatchRenderer*& r : BatchRenderers) {
    if (r) continue;
    r = new (std::nothrow) BatchRenderer;
    if (!r) continue;
    for (VertexBatch& b : r->batches) {
      b.vertices = new (std::nothrow) ScreenVertex[kBatchVertices];
      b.indices = new (std::nothrow) uint32_t[kBatchIndices];
    }
    if (!r->batches[0].vertices || !r->batches[0].indices || !r->batches[1].vertices || !r->batches[1].indices) {
      for (VertexBatch& b : r->batches) {
        delete[] b.vertices;
        delete[] b.indices;
      }
      delete r;
      r = nullptr;
    }
  }
}

// Nulling the slot makes a second call harmless and lets DrawOrderingTable see that there is no
// renderer.
void ReleaseBatchRenderers() {
  for (BatchRenderer*& r : BatchRenderers) {
    if (!r) continue;
    for (VertexBatch& b : r->batches) {
      delete[] b.vertices;
      delete[] b.indices;
    }
    delete r;
    r = nullptr;
  }
}

// A list that already has a table is left as it is, so changing its size means freeing it first.
// If the table cannot be allocated, the list stays without one.
void CreateDrawList(DrawList* list, int bucketCount, int poolSize) {
  if (!list) list = &DefaultDrawList;
  if (list->table || bucketCount < 1) return;
  size_t bytes = sizeof(DrawBucket) * static_cast<size_t>(bucketCount);
  list->table = static_cast<DrawBucket*>(HeapAllocCounted(bytes));
  if (!list->table) return;
  // ClearDrawList below reads the rendered count and the reference chain; without the zeroing it
  // would follow garbage pointers.
  std::memset(static_cast<void*>(list->table), 0, bytes);
  list->bucketCount = bucketCount;
  ResetCommandPool(list);
  GrowCommandPool(list, poolSize);
  ClearDrawList(list);
}

// Null is ignored here, whereas the other list functions take it as the default list.
void FreeDrawList(DrawList* list) {
  if (!list) return;
  {
    ListLock lock;
    // Texture references are released while the pool still exists, because their chain runs
    // through the pooled blocks.
    if (list->table) ResetOrderingTable(list->table, list->bucketCount);
    list->triangleCount = list->quadCount = list->lineCount = 0;
    list->nextFree = 0;
  }
  HeapFreeCounted(list->table);
  list->table = nullptr;
  list->bucketCount = 0;
  FreePool(list);
}

// Releases the textures of commands that were not rendered, empties the buckets and takes the
// blocks back without freeing them. Command pointers obtained earlier must not be used afterwards,
// as the next allocations hand out the same blocks.
void ClearDrawList(DrawList* list) {
  ListLock lock;
  if (!list) list = &DefaultDrawList;
  if (list->table) ResetOrderingTable(list->table, list->bucketCount);
  list->triangleCount = list->quadCount = list->lineCount = 0;
  list->nextFree = 0;
}

// Holds the lock for the whole render. A second render without a clear between them draws nothing,
// yet returns 1 if the scene begins and ends normally.
int RenderDrawList(DrawList* list) {
  ListLock lock;
  if (!list) list = &DefaultDrawList;
  return RenderOrderingTable(list->table);
}

// Frees the old blocks, so the table must hold no linked commands at this point; its chains would
// point into freed memory.
void ResetCommandPool(DrawList* list) {
  if (!list) list = &DefaultDrawList;
  FreePool(list);
  list->pool = NewPointerArray();
  list->triangleCount = list->quadCount = list->lineCount = 0;
  list->nextFree = 0;
}

// `wanted` is a total, not an increase: a pool of 100 asked for 150 gains 50. When memory runs out
// it keeps what it got, and AllocPooledCommand can still add single blocks later.
void GrowCommandPool(DrawList* list, int wanted) {
  if (!list) list = &DefaultDrawList;
  if (!list->pool || wanted <= 0 || list->pool->count >= static_cast<unsigned>(wanted)) return;
  list->pool->HeapReserve(static_cast<unsigned>(wanted), 0);
  while (list->pool->count < static_cast<unsigned>(wanted)) {
    void* block = HeapAllocCounted(sizeof(DrawCommand));
    if (!block) break;
    if (host::Failed(list->pool->HeapPush(block))) {
      HeapFreeCounted(block);
      break;
    }
  }
}

DrawCommand* AllocTriangleCommand(DrawList* list) {
  if (!list) list = &DefaultDrawList;
  return AllocPooledCommand(list, &list->triangleCount);
}

DrawCommand* AllocLineCommand(DrawList* list) {
  if (!list) list = &DefaultDrawList;
  return AllocPooledCommand(list, &list->lineCount);
}

// Takes a snapshot, so later changes to the current blend mode, filter or effect do not affect
// commands already queued. Set them before submitting.
void CaptureDrawState(DrawState* state) {
  state->blendMode = CurrentBlendMode;
  state->textureFilter = CurrentTextureFilter;
  state->effectIndex = CurrentEffectIndex;
  state->reserved = 0;
  state->renderTarget = D3DDevice ? D3DDevice->boundRenderTarget(0) : nullptr;
}

// Chains the headers in order, so three buckets give 0, 1, 2, end, and lower layers are drawn
// first. LinkDrawCommand inserts right behind a header, so within one bucket the command linked
// last is drawn first.
void ResetOrderingTable(DrawBucket* table, int bucketCount) {
  if (!table || bucketCount < 1) return;
  // Must precede the two lines below, which wipe the count and the chain it works from.
  ReleaseOrderingTable(table);
  table[0].renderedCount = 0;
  table[0].referenced = nullptr;
  for (int i = 0; i < bucketCount; ++i) {
    table[i].kind = kDrawKindHeader;
    table[i].next = i + 1 < bucketCount ? &table[i + 1] : kDrawListEnd;
  }
  table[0].bucketCount = bucketCount;
}

// Works only while the rendered count is 0. The chain is left in place, so the caller has to raise
// the count or reset the table before another release, or references would be dropped twice.
int ReleaseOrderingTable(DrawBucket* table) {
  if (!table || table[0].renderedCount != 0) return 1;
  for (DrawCommand* c = table[0].referenced; c; c = c->nextReferenced)
    if (c->texture) c->texture->release();
  return 1;
}

// Returns 1 when the scene was drawn and ended, else 0. Either way a non-null table is spent and
// needs a reset before it can draw again.
int RenderOrderingTable(DrawBucket* table) {
  if (!table) return 0;
  gfx::Device* d = D3DDevice;
  if (!d || d->testCooperativeLevel() == gfx::kErrDeviceNotReset) {
    ReleaseSkipped(table);
    return 0;
  }
  SetDefaultRenderStates();
  SetDefaultTextureFilter();
  if (gfx::Failed(d->beginScene())) {
    ReleaseSkipped(table);
    return 0;
  }
  DrawOrderingTable(table);
  // Counted after drawing, because DrawOrderingTable and its final release both refuse a table
  // with a non-zero count.
  table[0].renderedCount += 1;
  if (gfx::Failed(d->endScene())) {
    ReleaseOrderingTable(table);
    return 0;
  }
  return 1;
}

// Merges neighbours only and keeps the chain order: textures A, B, A make three draws. It expects
// an open scene.
void DrawOrderingTable(DrawBucket* table) {
  if (!table || table[0].renderedCount != 0) return;
  BatchRenderer* r = BatchRenderers[0];
  if (!r || !D3DDevice) {
    ReleaseOrderingTable(table);
    return;
  }
  r->applied = kNothingApplied;
  r->pending = kNothingApplied;
  r->current = 0;
  VertexBatch* open = &r->batches[0];
  open->vertexCount = 0;
  open->indexCount = 0;
  open->state = kNothingApplied;
  open->stride = 0;
  // Makes the device agree with the null texture in `applied`, so untextured first batches need no
  // call.
  D3DDevice->setTexture(0, nullptr);

  for (DrawLink* l = table[0].next; l && l != kDrawListEnd; l = l->next) {
    bool quad = l->kind == kDrawKindQuad;
    if (!quad && l->kind != kDrawKindLine) continue;  // headers, and triangles, which are not drawn
    auto* c = static_cast<DrawCommand*>(l);
    // Filled before the comparison, since FlushBatch copies it into the next batch.
    BatchState& p = r->pending;
    p.primitiveType = static_cast<uint32_t>(quad ? gfx::PrimitiveType::TriangleList : gfx::PrimitiveType::LineList);
    p.vertexFormat = kScreenVertexFormat;
    p.vertexSize = sizeof(ScreenVertex);
    p.texture = c->texture;
    p.blendMode = c->state.blendMode;
    p.filter = c->state.textureFilter;
    p.effectIndex = c->state.effectIndex;
    p.reserved = c->state.reserved;
    if (!SameState(open->state, p)) {
      FlushBatch(r);
      open = &r->batches[r->current];
    }
    uint32_t nv = quad ? 4 : 2, ni = quad ? 6 : 2;
    // A full batch is drawn and the run goes on in the other one.
    if (open->vertexCount + nv > kBatchVertices || open->indexCount + ni > kBatchIndices) {
      FlushBatch(r);
      open = &r->batches[r->current];
    }
    // Indices count from the batch's start. A quad at n = 8 gets 8, 9, 10 and 11, 10, 9, two
    // triangles with the same winding.
    uint32_t n = open->vertexCount;
    std::memcpy(&open->vertices[n], c->vertices, nv * sizeof(ScreenVertex));
    uint32_t* idx = &open->indices[open->indexCount];
    if (quad) {
      idx[0] = n;
      idx[1] = n + 1;
      idx[2] = n + 2;
      idx[3] = n + 3;
      idx[4] = n + 2;
      idx[5] = n + 1;
    } else {
      idx[0] = n;
      idx[1] = n + 1;
    }
    open->vertexCount += nv;
    open->indexCount += ni;
  }
  // The last run has no following state change to flush it.
  FlushBatch(r);
  ReleaseOrderingTable(table);
}

void SetDefaultRenderStates() { SetBlendMode(GraphicsDeviceInstance, 1); }

void SetDefaultTextureFilter() {
  if (!D3DDevice) return;
  D3DDevice->setSamplerState(0, gfx::SamplerState::MagFilter, static_cast<uint32_t>(gfx::TextureFilterType::Linear));
  D3DDevice->setSamplerState(0, gfx::SamplerState::MinFilter, static_cast<uint32_t>(gfx::TextureFilterType::Linear));
}

// Modes outside 1 to 7 leave the device's blending as it was.
void SetBlendMode(GraphicsDevice* device, int mode) {
  gfx::Device* d = device ? device->device : nullptr;
  if (!d || mode < 1 || mode > 7) return;
  const BlendRow& row = kBlendModes[mode];
  d->setRenderState(gfx::RenderState::BlendOp, static_cast<uint32_t>(row.op));
  d->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  d->setRenderState(gfx::RenderState::SrcBlend, static_cast<uint32_t>(row.src));
  d->setRenderState(gfx::RenderState::DestBlend, static_cast<uint32_t>(row.dst));
  d->setRenderState(gfx::RenderState::SeparateAlphaBlendEnable, 1);
  d->setRenderState(gfx::RenderState::SrcBlendAlpha, static_cast<uint32_t>(row.srcAlpha));
  d->setRenderState(gfx::RenderState::DestBlendAlpha, static_cast<uint32_t>(row.dstAlpha));
}

// Filter 15 keeps the current sampler setting; 1 and unlisted values select point sampling.
void SetTextureFilter(GraphicsDevice* device, int filter) {
  gfx::Device* d = device ? device->device : nullptr;
  if (!d || filter == 15) return;
  gfx::TextureFilterType f;
  switch (filter) {
    case 2: f = gfx::TextureFilterType::Linear; break;
    case 3: f = gfx::TextureFilterType::Anisotropic; break;
    case 4: f = gfx::TextureFilterType::PyramidalQuad; break;
    case 5: f = gfx::TextureFilterType::GaussianQuad; break;
    default: f = gfx::TextureFilterType::Point; break;
  }
  d->setSamplerState(0, gfx::SamplerState::MagFilter, static_cast<uint32_t>(f));
  d->setSamplerState(0, gfx::SamplerState::MinFilter, static_cast<uint32_t>(f));
}

// Empties the registered lists but does not delete the DrawList objects.
void FreeRegisteredDrawLists() {
  if (g_registry) {
    for (unsigned i = 0; i < g_registry->count; ++i) FreeDrawList(static_cast<DrawList*>(g_registry->PointerAt(i)));
    g_registry->count = 0;
  }
  if (g_looseObjects) g_looseObjects->count = 0;
}
