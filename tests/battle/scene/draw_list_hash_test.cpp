// The draw list of whole battle frames, hashed: every command in drawing order with
// its bucket, kind, vertices (bit for bit), colours, texture, blend, filter, effect
// and render target. The hashes were taken from the plain drawing code; a faster
// path must leave them as they are.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Dxtools/GrpManager.h"
#include "battle/BattlePools.h"
#include "battle/Particles.h"
#include "support/battle_harness.h"

namespace {

// Each byte is mixed in before the multiplication, so the order counts: two commands that trade
// places change the hash. The stored hashes depend on the start value and on this order of steps.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void Value(const T& v) {
    // Hashes the value's own bytes, so its width matters: changing the type of a hashed member
    // changes the result even when the numbers stay the same. Types with padding do not belong
    // here.
    Bytes(&v, sizeof v);
  }
};

// Pointers hash as the order in which they first appear.
struct Ordinals {
  std::map<const void*, int> seen;
  // Addresses differ from run to run, but the order of first use does not. The first pointer
  // becomes 0, the next new one 1, and null is -1.
  int Of(const void* p) {
    if (!p) return -1;
    // For a pointer already in the map, emplace inserts nothing and returns the old entry, so its
    // number stays.
    return seen.emplace(p, static_cast<int>(seen.size())).first->second;
  }
};

struct ListHash {
  uint64_t hash = 0;
  int commands = 0;
};

ListHash HashDefaultList(Ordinals& textures, Ordinals& targets) {
  Fnv f;
  ListHash out;
  DrawBucket* table = DefaultDrawList.table;
  int bucket = -1;
  // One chain runs through the whole table: the bucket headers are links of it themselves, and the
  // commands of a bucket follow its header. Walking it from the first header gives the drawing
  // order.
  for (DrawLink* l = &table[0]; l && l != kDrawListEnd; l = l->next) {
    if (l->kind == kDrawKindHeader) {
      // A header is an element of the table, so its distance from the start is the bucket number
      // of the commands that follow.
      bucket = static_cast<int>(static_cast<DrawBucket*>(l) - table);
      continue;
    }
    const auto* c = static_cast<const DrawCommand*>(l);
    // Only the vertices that the kind uses are hashed; what lies in the rest of the array is never
    // drawn and could differ.
    const int vertices = c->kind == kDrawKindQuad ? 4 : c->kind == kDrawKindTriangle ? 3 : 2;
    f.Value(bucket);
    f.Value(c->kind);
    f.Bytes(c->vertices, sizeof(ScreenVertex) * static_cast<size_t>(vertices));
    f.Value(textures.Of(c->texture));
    f.Value(c->state.blendMode);
    f.Value(c->state.textureFilter);
    f.Value(c->state.effectIndex);
    f.Value(c->state.reserved);
    f.Value(targets.Of(c->state.renderTarget));
    ++out.commands;
  }
  out.hash = f.h;
  return out;
}

// Particles of every drawing type at several ages and parameters.
void PlaceEveryParticleType() {
  static const int16_t kTypes[] = {2,   4,   8,   9,   10,  11,  12,  13,  19,   20,   21,  28,  257, 258, 259,
                                   260, 261, 264, 270, 271, 272, 273, 280, 282, 301, 302, 303, 1257, 1282, 999};
  int n = 0;
  for (int16_t type : kTypes) {
    for (int variant = 0; variant < 4; ++variant) {
      // The pool was emptied just before, and 30 types in 4 variants take 120 slots of it.
      EffectParticle* p = AllocParticle();
      if (!p) return;
      p->inUse = 1;
      p->type = type;
      p->facing = static_cast<uint8_t>(variant & 1);
      p->lifeMax = static_cast<int16_t>(20 + 7 * variant);
      // The four variants have lived 0, 3, 6 and 9 frames: variant 2 has lifeMax 34 and life 28.
      p->life = static_cast<int16_t>(p->lifeMax - 3 * variant);
      // The steps of 17 and 11 repeat together only after 187 particles, so no two of the 120
      // share a position.
      p->x = (n % 17 - 8) * 3000;
      p->y = -(n % 11) * 1500;
      p->z = variant * 10;
      p->vx = static_cast<int16_t>(variant * 40 - 60);
      p->vy = static_cast<int16_t>(-variant * 30);
      p->param[0] = variant;
      p->param[1] = 15 + variant * 37;
      p->param[2] = variant * 21;
      p->param[3] = 30 + variant * 9;
      p->param[4] = variant + 1;
      p->param[5] = variant & 1;
      p->param[6] = 24 + variant * 5;
      ++n;
    }
  }
}

struct HashCase {
  const char* name;
  bool fullPools;
  bool everyType;
  uint64_t hashes[3];  // three frames in a row
};

class DrawListHash : public ::testing::TestWithParam<HashCase> {};

TEST_P(DrawListHash, FramesDrawTheSameCommands) {
  const HashCase& c = GetParam();
  testsupport::BattleHarnessPlan plan;
  plan.secondMembers = true;
  plan.timeSpeed = 0;
  testsupport::BattleHarness h(plan);
  ASSERT_TRUE(h.loaded());
  for (int i = 0; i < 120; ++i) h.Step();
  // The 120 steps bring the battle into a settled state but also fill the draw list and the pools.
  // Both are emptied so that the hashes cover just the chosen effects and the frames below.
  ClearDrawList(nullptr);
  ClearEffectPools();
  if (c.fullPools) {
    h.FillEffectObjects(kEffectObjectSlots);
    h.FillParticles(kParticleSlots);
  }
  if (c.everyType) PlaceEveryParticleType();
  // Shared by the three frames, so a texture keeps its number from one frame to the next. Making
  // them anew for each frame would change the stored hashes.
  Ordinals textures, targets;
  for (int frame = 0; frame < 3; ++frame) {
    h.Step();
    const ListHash got = HashDefaultList(textures, targets);
    // Steps append to the list, so it is emptied after hashing; the next hash would otherwise
    // cover this frame's commands again.
    ClearDrawList(nullptr);
    EXPECT_GT(got.commands, 0);
    // The message gives the actual hash in hexadecimal, the form in which the expected ones are
    // stored below.
    EXPECT_EQ(got.hash, c.hashes[frame]) << c.name << " frame " << frame << ": 0x" << std::hex << got.hash
                                          << std::dec << " over " << got.commands << " commands";
  }
  ClearEffectPools();
}

INSTANTIATE_TEST_SUITE_P(Frames, DrawListHash,
                         ::testing::Values(HashCase{"full pools",
                                                    true,
                                                    false,
                                                    {0x3c1e9e3092536fcfull, 0xd81983f0ef8d73b0ull, 0xbc449c646fe2d22full}},
                                           HashCase{"every particle type",
                                                    false,
                                                    true,
                                                    {0x3a74b05a8849c621ull, 0x5d7a609753076216ull, 0x248e6bd6679ec1ull}}),
                         [](const ::testing::TestParamInfo<HashCase>& i) {
                           std::string s = i.param.name;
                           // Test names in GoogleTest may hold only letters, digits and
                           // underscores, so "full pools" becomes "full_pools".
                           for (char& ch : s)
                             if (ch == ' ') ch = '_';
                           return s;
                         });

}  // namespace
