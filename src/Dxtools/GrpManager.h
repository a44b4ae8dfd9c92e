#pragma once
// Draw-command lists: ordering tables of layer buckets with pooled command blocks,
// rendered in one pass that batches consecutive commands of equal state.
#include <cstdint>

#include "Dxtools/AppUtil.h"
#include "Dxtools/D3D_Tools.h"
#include "host/sync.h"

// The pre-transformed vertex of every draw command.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 32, "a screen vertex is 32 bytes");
constexpr uint32_t kScreenVertexFormat = gfx::kFvfScreenVertex;  // 0x1C4

struct DrawState {
  uint8_t blendMode;
  uint8_t textureFilter;
  int16_t effectIndex;
  int16_t reserved;
  gfx::Surface* renderTarget;  // recorded only; no reference is held
};

// Command kinds (0 marks a bucket header).
constexpr uint8_t kDrawKindHeader = 0;
constexpr uint8_t kDrawKindQuad = 1;
constexpr uint8_t kDrawKindTriangle = 5;
constexpr uint8_t kDrawKindLine = 8;

// What bucket headers and commands share: the chain link and the kind.
struct DrawLink {
  DrawLink* next;
  uint8_t kind;
};

// One queued quad (four vertices top-left, top-right, bottom-left, bottom-right),
// triangle (three) or line (two). Every block is large enough for a quad.
struct DrawCommand : DrawLink {
  gfx::Texture* texture;
  // The table's chain of the linked commands that hold a texture reference, so that
  // releasing the table visits only those.
  DrawCommand* nextReferenced;
  DrawState state;
  ScreenVertex vertices[4];
};

// A bucket header: `next` is its first command, else the following header; the
// end marker after the last bucket. Bucket 0 also keeps the table's counters.
struct DrawBucket : DrawLink {
  int renderedCount;        // renders since the last reset (bucket 0)
  int bucketCount;          // the table's bucket count (bucket 0)
  DrawCommand* referenced;  // the last linked command holding a texture reference (bucket 0)
};

// The link after the last bucket.
inline DrawLink* const kDrawListEnd = reinterpret_cast<DrawLink*>(static_cast<intptr_t>(-1));

struct DrawList {
  DrawBucket* table = nullptr;
  int bucketCount = 0;
  DynArray* pool = nullptr;  // DrawCommand pointers (heap family)
  int triangleCount = 0;
  int quadCount = 0;
  int lineCount = 0;
  int nextFree = 0;
};

// The state of a batch: what must be equal for commands to share one draw.
struct BatchState {
  uint32_t primitiveType;
  uint32_t vertexFormat;
  uint32_t vertexSize;
  gfx::Texture* texture;
  uint8_t blendMode;
  uint8_t filter;
  int16_t effectIndex;
  int16_t reserved;
};

constexpr int kBatchVertices = 11000;
constexpr int kBatchIndices = 16383;

struct VertexBatch {
  ScreenVertex* vertices = nullptr;  // kBatchVertices
  uint32_t* indices = nullptr;       // kBatchIndices
  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;
  uint32_t stride = 0;
  BatchState state{};
};

struct BatchRenderer {
  VertexBatch batches[2];
  int current = 0;
  BatchState applied{};
  BatchState pending{};
};

constexpr int kDefaultDrawListBuckets = 1600;
constexpr int kDefaultDrawListBlocks = 8000;

extern DrawList DefaultDrawList;
extern host::CriticalSection* DrawListLock;
extern uint8_t CurrentBlendMode;
extern uint8_t CurrentTextureFilter;
// The effect binding copied into new commands (0 = none); set by the effect selection.
extern int16_t CurrentEffectIndex;
extern BatchRenderer* BatchRenderers[2];

// How a batch whose state names an effect binding is drawn. The effect side sets the
// binding's parameters and runs its passes, calling `draw` once per pass; it returns
// 0 when the index names no binding of this frame (the batch is then drawn plainly).
using EffectBatchRunner = int (*)(int effectIndex, void (*draw)(void* context), void* context);
void SetEffectBatchRunner(EffectBatchRunner runner);

void InitGrpManager();
void ShutdownGrpManager();
// The two batch renderers (made by InitGraphics, freed by ShutdownGraphics).
void CreateBatchRenderers();
void ReleaseBatchRenderers();

void CreateDrawList(DrawList* list, int bucketCount, int poolSize);
void FreeDrawList(DrawList* list);
void ClearDrawList(DrawList* list);
int RenderDrawList(DrawList* list);
void ResetCommandPool(DrawList* list);
void GrowCommandPool(DrawList* list, int wanted);
// A block of the list's pool (grown by one when all are taken), counted under its kind.
DrawCommand* AllocPooledCommand(DrawList* list, int* kindCount);
inline DrawCommand* AllocQuadCommand(DrawList* list) {
  if (!list) list = &DefaultDrawList;
  if (list->pool && static_cast<unsigned>(list->nextFree) < list->pool->count) {
    auto* c = static_cast<DrawCommand*>(list->pool->PointerAt(static_cast<unsigned>(list->nextFree)));
    ++list->nextFree;
    ++list->quadCount;
    return c;
  }
  return AllocPooledCommand(list, &list->quadCount);
}
DrawCommand* AllocTriangleCommand(DrawList* list);
DrawCommand* AllocLineCommand(DrawList* list);
void CaptureDrawState(DrawState* state);
// 0 when the command is already linked or the bucket lies outside the table.
inline int LinkDrawCommand(DrawCommand* command, DrawBucket* table, int bucket) {
  if (!command || !table || command->next) return 0;
  if (bucket < 0 || bucket >= table[0].bucketCount) return 0;
  if ((command->kind == kDrawKindQuad || command->kind == kDrawKindTriangle) && command->texture) {
    command->texture->addRef();
    command->nextReferenced = table[0].referenced;
    table[0].referenced = command;
  }
  command->next = table[bucket].next;
  table[bucket].next = command;
  return 1;
}
void ResetOrderingTable(DrawBucket* table, int bucketCount);
int ReleaseOrderingTable(DrawBucket* table);
int RenderOrderingTable(DrawBucket* table);
void DrawOrderingTable(DrawBucket* table);
void SetDefaultRenderStates();
void SetDefaultTextureFilter();
void SetBlendMode(GraphicsDevice* device, int mode);
void SetTextureFilter(GraphicsDevice* device, int filter);
// Frees every list of the frame's registry and empties it (each frame's end).
void FreeRegisteredDrawLists();
