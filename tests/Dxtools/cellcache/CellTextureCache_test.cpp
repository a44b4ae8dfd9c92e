// The cell-texture cache: textures built from the pages, ageing, the trim, pinned
// stage textures, DXT5 stages, queued draws across a flush, and the loader thread's
// precache running while the main thread ages and draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Dxtools/CellTextureCache.h"
#include "Dxtools/GrpSprite.h"
#include "Dxtools/TarnelFiles.h"
#include "gfx/format.h"
#include "support/cpu_texture_graphics.h"
#include "formats/tarnel_writer.h"

using namespace testsupport;

namespace {

// Lets a set be freed on every way out of a test, including the early return of a failed ASSERT.
struct SetDeleter {
  void operator()(TarnelImageSet* s) const { FreeTarnelImageSet(s); }
};
using SetPtr = std::unique_ptr<TarnelImageSet, SetDeleter>;

constexpr int kMiB = 1 << 20;

// Takes a plan through the real path: written as file bytes, parsed, then its pages built. The
// result is null when parsing fails, so a test should check it before using the set.
SetPtr BuiltSet(const TarnelFilePlan& plan) {
  std::vector<uint8_t> file = WriteTarnelFile(plan);
  SetPtr set(ParseTarnelImageSet(file.data(), file.size(), 1));
  if (set) BuildTarnelPages(nullptr, set.get(), nullptr, 0, 0);
  return set;
}

// Slot 1: a type-0 image (bit depth 8) of 64 x 40 with two cells; slot 2: a 32-bit
// image of 40 x 32 with one cell; slot 3: a 32-bit image with a cell that lies
// outside the image's rectangle.
TarnelFilePlan CharacterPlan() {
  TarnelFilePlan plan;
  // Entry 0 is skipped and keeps the plan's initial bytes. The cast wraps the second byte: for i =
  // 100, 300 becomes 44.
  for (int i = 1; i < 256; ++i) {
    plan.palette[4 * i] = static_cast<uint8_t>(i);
    plan.palette[4 * i + 1] = static_cast<uint8_t>(i * 3);
    plan.palette[4 * i + 2] = static_cast<uint8_t>(255 - i);
  }
  plan.pageCount = 2;
  plan.cellSize = 16;
  TarnelImagePlan a;
  a.slot = 1;
  a.name = "punch";
  a.left = 100;
  a.top = 200;
  // Right and bottom are inclusive: 163 - 100 + 1 = 64 columns and 239 - 200 + 1 = 40 rows.
  a.right = 163;
  a.bottom = 239;
  // A cell's position is in the same coordinates as the image's rectangle, so (116, 224) lands at
  // (16, 24) of the texture. The next numbers are its size, its place on the page and the page
  // index.
  a.cells = {{100, 200, 16, 32, 0, 0, 0, false}, {116, 224, 48, 16, 16, 0, 0, false}};
  TarnelImagePlan b;
  b.slot = 2;
  b.name = "flash";
  b.pixelType = 1;
  b.right = 39;
  b.bottom = 31;
  b.cells = {{8, 16, 16, 16, 0, 0, 1, false}};
  // Copies everything from b, its name and 40 x 32 rectangle included; the slot and the cells are
  // then replaced.
  TarnelImagePlan c = b;
  c.slot = 3;
  c.cells = {{60, 0, 16, 16, 32, 0, 1, false}};  // reaches past the allocated 64 columns
  plan.images = {a, b, c};
  return plan;
}

CellTextureRequest Request(TarnelImageSet* set, int image, int key, int pinned = 0, uint32_t format = 0) {
  return CellTextureRequest{set, image, key, pinned, format};
}

// Gives each test an empty cache. The graphics member is constructed before SetUp and destroyed
// after TearDown, so it is still there when the cache is freed.
class CellCache : public testing::Test {
 protected:
  void SetUp() override {
    FreeCellTextureCache();
    InitCellTextureCache();
  }
  void TearDown() override { FreeCellTextureCache(); }

  // Copies the entries by index until the cache reports no more. Tests that look at element 0
  // depend on the cache's own order, in which the entry added earliest comes first.
  std::vector<CellTextureEntry> Entries() {
    std::vector<CellTextureEntry> out;
    CellTextureEntry e;
    for (int i = 0; GetCellTextureEntry(i, &e); ++i) out.push_back(e);
    return out;
  }
  void Age(int frames) {
    for (int i = 0; i < frames; ++i) AgeCellTextures();
  }

  CpuTextureGraphics g;
};

}  // namespace

TEST_F(CellCache, ImagesAreAssembledFromTheirCells) {
  TarnelFilePlan plan = CompleteTarnelPlan(CharacterPlan());
  SetPtr set = BuiltSet(plan);
  ASSERT_TRUE(set);
  CellTextureRequest r = Request(set.get(), 1, 0x100001);
  TextureHandle t = GetCellTexture(&r);
  ASSERT_TRUE(HandleWrapper(t));
  TextureWrapper* w = *t;
  EXPECT_EQ(w->desc.format, gfx::Format::A1R5G5B5) << "bit depth 8";
  EXPECT_EQ(w->desc.pool, gfx::Pool::Managed);
  EXPECT_EQ(w->usedWidth, 64);
  EXPECT_EQ(w->usedHeight, 40);
  EXPECT_EQ(w->desc.width, 64);
  // The 40 used rows are rounded up to 64, the next power of two.
  EXPECT_EQ(w->desc.height, 64);
  std::vector<uint32_t> image = TextureArgb(t);
  std::vector<uint32_t> page = TextureArgb(GetTarnelPage(set.get(), 0));
  ASSERT_EQ(image.size(), 64u * 64u);
  // Cell 0 (16 x 32 from page 0 at 0,0) lands at (0, 0); cell 1 (48 x 16 from 16,0)
  // at (16, 24); everything else stays transparent.
  int wrong = 0, covered = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint32_t want = 0;
      if (x < 16 && y < 32) want = page[y * 256 + x];
      else if (x >= 16 && y >= 24 && y < 40) want = page[(y - 24) * 256 + 16 + (x - 16)];
      // Counts the expected pixels that are not transparent, so that a comparison of two empty
      // images cannot pass. The cells cover at most 16 * 32 + 48 * 16 = 1280 pixels.
      covered += want != 0;
      wrong += image[y * 64 + x] != want;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(covered, 500);
  EXPECT_EQ(CellTextureCount(), 1);
  // Two bytes a pixel over the whole allocated texture, 8192 in all, not just the used rows.
  EXPECT_EQ(CellTextureEvictableBytes(), 64 * 64 * 2);
  EXPECT_STREQ(Entries()[0].name, "punch");
  EXPECT_EQ(GetCellTexture(&r), t) << "found by key";
}

TEST_F(CellCache, FullColourImagesFollowTheDisplayDepth) {
  SetPtr set = BuiltSet(CharacterPlan());
  ASSERT_TRUE(set);
  CellTextureRequest r = Request(set.get(), 2, 7);
  TextureHandle t = GetCellTexture(&r);
  ASSERT_TRUE(HandleWrapper(t));
  EXPECT_EQ((*t)->desc.format, gfx::Format::A8R8G8B8);
  // The 40 x 32 image occupies a 64 x 32 texture, which makes 8192 bytes.
  EXPECT_EQ(CellTextureEvictableBytes(), 64 * 32 * 4);
  std::vector<uint32_t> image = TextureArgb(t);
  std::vector<uint32_t> page = TextureArgb(GetTarnelPage(set.get(), 1));
  EXPECT_EQ(image[16 * 64 + 8], page[0]);
  // The far corner of the 16 x 16 cell: it starts at (8, 16), so its last pixel is (23, 31) and
  // comes from (15, 15) on the page.
  EXPECT_EQ(image[31 * 64 + 23], page[15 * 256 + 15]);

  // Without the flush the next lookup would find key 7 and return the texture made for the old
  // display depth.
  FlushCellTextureCache();
  g.UseDesktopFormat(gfx::Format::R5G6B5);
  t = GetCellTexture(&r);
  ASSERT_TRUE(HandleWrapper(t));
  EXPECT_EQ((*t)->desc.format, gfx::Format::A4R4G4B4);
  EXPECT_EQ(CellTextureEvictableBytes(), 64 * 32 * 4) << "counted as four bytes a pixel all the same";

  // A block outside the image's rectangle is left out, the texture still made.
  CellTextureRequest outside = Request(set.get(), 3, 8);
  TextureHandle u = GetCellTexture(&outside);
  ASSERT_TRUE(HandleWrapper(u));
  std::vector<uint32_t> blank = TextureArgb(u);
  EXPECT_EQ(std::count(blank.begin(), blank.end(), 0u), static_cast<long>(blank.size()));
}

TEST_F(CellCache, NothingIsCachedForMissingImagesOrTextures) {
  SetPtr set = BuiltSet(CharacterPlan());
  // The plan fills slots 1 to 3, so slot 4 has no image.
  CellTextureRequest empty = Request(set.get(), 4, 1);
  EXPECT_EQ(GetCellTexture(&empty), nullptr);
  CellTextureRequest none = Request(nullptr, 1, 1);
  EXPECT_EQ(GetCellTexture(&none), nullptr);
  EXPECT_EQ(GetCellTexture(nullptr), nullptr);
  // Makes every texture creation fail, so a valid request must return null and leave no entry
  // behind.
  g.device.failWhen = [](int, int, int, gfx::Format, gfx::Pool) { return true; };
  CellTextureRequest r = Request(set.get(), 1, 1);
  EXPECT_EQ(GetCellTexture(&r), nullptr);
  g.device.failWhen = nullptr;
  EXPECT_EQ(CellTextureCount(), 0);
  EXPECT_EQ(CellTextureEvictableBytes(), 0);
}

TEST_F(CellCache, TheFirstImageOfAKeyStays) {
  SetPtr set = BuiltSet(CharacterPlan());
  CellTextureRequest first = Request(set.get(), 1, 42);
  CellTextureRequest second = Request(set.get(), 2, 42);
  TextureHandle t = GetCellTexture(&first);
  ASSERT_NE(t, nullptr);
  // The key alone identifies an entry: the second request names image 2 but gets the texture
  // already built from image 1.
  EXPECT_EQ(GetCellTexture(&second), t);
  EXPECT_EQ(CellTextureCount(), 1);
}

TEST_F(CellCache, UnseenTexturesLeaveOnTheThreeHundredthFrame) {
  SetPtr set = BuiltSet(CharacterPlan());
  CellTextureRequest drawn = Request(set.get(), 1, 1);
  CellTextureRequest unseen = Request(set.get(), 2, 2);
  ASSERT_NE(GetCellTexture(&drawn), nullptr);
  ASSERT_NE(GetCellTexture(&unseen), nullptr);
  int live = LiveTextureCount;
  // Runs kCellTextureMaxAge - 1 frames. The undrawn entry ends one short of the limit, and the
  // single ageing after the loop removes it.
  for (int frame = 1; frame < kCellTextureMaxAge; ++frame) {
    AgeCellTextures();
    ASSERT_NE(GetCellTexture(&drawn), nullptr);
    ASSERT_EQ(Entries()[0].age, 0) << "back to 0 at each lookup";
  }
  std::vector<CellTextureEntry> e = Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].age, kCellTextureMaxAge - 1);
  GetCellTexture(&drawn);
  AgeCellTextures();
  e = Entries();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].key, 1);
  // Checks that the texture itself was released, not just the entry.
  EXPECT_EQ(LiveTextureCount, live - 1);
  EXPECT_EQ(CellTextureEvictableBytes(), 64 * 64 * 2);
}

TEST_F(CellCache, PinnedTexturesOutliveAgeingAndTrims) {
  SetPtr set = BuiltSet(CharacterPlan());
  CellTextureRequest stage = Request(set.get(), 2, 0x70010002, 1);
  ASSERT_NE(GetCellTexture(&stage), nullptr);
  EXPECT_EQ(CellTexturePinnedBytes(), 64 * 32 * 4);
  EXPECT_EQ(CellTextureEvictableBytes(), 0);
  Age(5 * kCellTextureMaxAge);
  // A null texture is enough here, as the trim works from the byte count and the age. The 60 MiB
  // put the cache over its budget, so the trim has to act and must choose this entry, not the
  // pinned one.
  AddCellTexture("big", 9, nullptr, 60 * kMiB, 0);
  Age(30);
  TrimCellTextures();
  std::vector<CellTextureEntry> e = Entries();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].key, 0x70010002);
  // A pinned entry does not age at all, even after five times the limit.
  EXPECT_EQ(e[0].age, 0);
  int evictions = g.device.evictions;
  FlushCellTextureCache();
  EXPECT_EQ(CellTextureCount(), 0);
  EXPECT_EQ(CellTexturePinnedBytes(), 0);
  // The flush asks the device to evict its managed textures exactly once.
  EXPECT_EQ(g.device.evictions, evictions + 1);
}

TEST_F(CellCache, TrimStartsAtTheBudget) {
  struct Case {
    int64_t lastBytes;
    size_t left;
  };
  // Three entries aged 25, 10 and 0 summing to the budget, or to one byte less.
  const Case cases[] = {{16 * kMiB, 2}, {16 * kMiB - 1, 3}};
  // With c at 16 MiB the total is 48 MiB, which already triggers the trim; one byte less leaves
  // all three entries.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastBytes);
    // Both cases run in one fixture, so the entries of the previous case must go first.
    FlushCellTextureCache();
    AddCellTexture("a", 1, nullptr, 16 * kMiB, 0);
    // With the ten frames further down, a reaches 25 and b reaches 10, while c is added last and
    // stays at 0.
    Age(15);
    AddCellTexture("b", 2, nullptr, 16 * kMiB, 0);
    Age(10);
    AddCellTexture("c", 3, nullptr, static_cast<int>(c.lastBytes), 0);
    TrimCellTextures();
    std::vector<CellTextureEntry> e = Entries();
    EXPECT_EQ(e.size(), c.left);
    if (c.left == 2) {
      EXPECT_EQ(e[0].key, 2) << "the entry past the age threshold went";
    }
  }
}

TEST_F(CellCache, TrimRemovesTheOldestUntilBelowItsTarget) {
  // Ten entries of 5 MiB aged 30 down to 21: the pass at threshold 20 removes from
  // the front and stops once the total is below the target.
  for (int i = 0; i < 10; ++i) {
    // Entry i is aged 10 - i times in this loop and 20 times after it, so its age is 30 - i.
    AddCellTexture("x", i, nullptr, 5 * kMiB, 0);
    AgeCellTextures();
  }
  Age(20);
  // Pinned bytes are totalled separately: the 40 MiB do not count towards the evictable 50 MiB.
  AddCellTexture("pinned", 99, nullptr, 40 * kMiB, 1);
  ASSERT_EQ(CellTextureEvictableBytes(), 50 * kMiB);
  TrimCellTextures();
  std::vector<CellTextureEntry> e = Entries();
  // The total falls from 50 to 45, 40 and 35 MiB as keys 0, 1 and 2 go. Seven entries and the
  // pinned one remain.
  ASSERT_EQ(e.size(), 8u);
  EXPECT_EQ(e[0].key, 3);
  EXPECT_EQ(e[0].age, 27);
  EXPECT_EQ(CellTextureEvictableBytes(), 35 * kMiB);
  EXPECT_LT(CellTextureEvictableBytes(), kCellTextureTrimTarget);
  EXPECT_EQ(CellTexturePinnedBytes(), 40 * kMiB);

  // Nothing old enough until the pass at threshold 0: that ends with a flush of
  // the whole cache, the pinned entry included.
  FlushCellTextureCache();
  AddCellTexture("pinned", 99, nullptr, 1 * kMiB, 1);
  // Twelve entries of 4 MiB reach the 48 MiB at which a trim starts, and all have age 0.
  for (int i = 0; i < 12; ++i) AddCellTexture("young", 10 + i, nullptr, 4 * kMiB, 0);
  int evictions = g.device.evictions;
  TrimCellTextures();
  EXPECT_EQ(CellTextureCount(), 0);
  EXPECT_EQ(CellTextureEvictableBytes(), 0);
  EXPECT_EQ(CellTexturePinnedBytes(), 0);
  EXPECT_EQ(g.device.evictions, evictions + 1);
}

TEST_F(CellCache, QueuedDrawsKeepTheirTexturesThroughAFlush) {
  SetPtr set = BuiltSet(CompleteTarnelPlan(CharacterPlan()));
  CellTextureRequest r = Request(set.get(), 2, 5);
  TextureHandle t = GetCellTexture(&r);
  ASSERT_TRUE(HandleWrapper(t));
  // Taken before the flush, while the handle is still valid, to be compared with what the device
  // binds later.
  uint64_t pixels = HashTexturePixels((*t)->texture);
  ClearDrawList(&DefaultDrawList);
  ASSERT_EQ(SubmitSprite(nullptr, t, 0, 0, 40, 32, 0, 0, 40, 32, 0xFFFFFFFFu, 0, 5), 1);
  // Counted after the sprite is queued, so the number includes the texture that the command refers
  // to.
  int objects = gfx::LiveTextureObjects();
  // A trim that ends in a flush, while the quad waits for the frame's render.
  for (int i = 0; i < 12; ++i) AddCellTexture("young", 100 + i, nullptr, 4 * kMiB, 0);
  TrimCellTextures();
  ASSERT_EQ(CellTextureCount(), 0);
  EXPECT_EQ(gfx::LiveTextureObjects(), objects) << "the queued command still holds the texture";
  // Forgets earlier bindings, so that the one hash expected below comes from this render.
  g.device.boundHashes.clear();
  ASSERT_EQ(RenderDrawList(&DefaultDrawList), 1);
  ASSERT_EQ(g.device.boundHashes.size(), 1u);
  EXPECT_EQ(g.device.boundHashes[0], pixels);
  ClearDrawList(&DefaultDrawList);
  // The device still holds the texture it drew with last; unbinding it drops the final reference.
  D3DDevice->setTexture(0, nullptr);
  EXPECT_EQ(gfx::LiveTextureObjects(), objects - 1) << "and lets it go once drawn";
}

TEST_F(CellCache, PinnedDxt5OnRequestOnly) {
  TarnelFilePlan plan;
  plan.pageCount = 1;
  plan.cellSize = 64;
  TarnelImagePlan img;
  img.slot = 0;
  img.pixelType = 1;
  img.right = 63;
  img.bottom = 63;
  img.cells = {{0, 0, 64, 64, 0, 0, 0, false}};
  // Solid 4 x 4 blocks of a few colours compress without loss.
  std::vector<uint8_t> block(64 * 64 * 4);
  const uint32_t colours[4] = {0xFFFF0000u, 0x80102030u, 0x00000000u, 0xFF00FF00u};
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Each 4 x 4 block gets one colour, shifting by one per block: pixel (5, 9) lies in block
      // (1, 2) and takes colour 3.
      uint32_t c = colours[((x / 4) + (y / 4)) % 4];
      std::memcpy(&block[(y * 64 + x) * 4], &c, 4);
    }
  }
  img.blocks = {block};
  plan.images = {img};
  SetPtr set = BuiltSet(plan);
  ASSERT_TRUE(set);
  CellTextureRequest loose = Request(set.get(), 0, 1, 0, kCellTextureDxt5);
  TextureHandle a = GetCellTexture(&loose);
  ASSERT_TRUE(HandleWrapper(a));
  EXPECT_EQ((*a)->desc.format, gfx::Format::A8R8G8B8) << "only pinned requests are compressed";
  // A different key is needed, since key 1 would return the uncompressed texture made above.
  CellTextureRequest pinned = Request(set.get(), 0, 2, 1, kCellTextureDxt5);
  TextureHandle b = GetCellTexture(&pinned);
  ASSERT_TRUE(HandleWrapper(b));
  EXPECT_EQ((*b)->desc.format, gfx::Format::DXT5);
  // Still counted at four bytes a pixel, 16384, although DXT5 stores one byte a pixel.
  EXPECT_EQ(CellTexturePinnedBytes(), 64 * 64 * 4);
  std::vector<uint32_t> decoded = TextureArgb(b);
  ASSERT_EQ(decoded.size(), 64u * 64u);
  int off = 0;
  for (int i = 0; i < 64 * 64; ++i) {
    uint32_t want;
    std::memcpy(&want, &block[i * 4], 4);
    uint32_t got = decoded[i];
    for (int s = 0; s < 32; s += 8) {
      int d = static_cast<int>((want >> s) & 255) - static_cast<int>((got >> s) & 255);
      // Channels are compared one by one with a tolerance of 4, because DXT5 keeps its colours in
      // 5:6:5: a blue of 48 can come back as 49.
      if (d > 4 || d < -4) ++off;
    }
  }
  EXPECT_EQ(off, 0);
}

TEST_F(CellCache, LargeStagesAreCompressed) {
  // Images of 1 x 1 count as 64 x 64, 16 KiB each: 1875 of them make exactly 30000.
  struct Case {
    int images;
    bool compressed;
  };
  // The limit itself is not compressed: 1875 * 16 = 30000 KiB stays in full colour, while 1876
  // images give 30016 and switch to DXT5.
  for (const Case c : {Case{1875, false}, Case{1876, true}}) {
    SCOPED_TRACE(c.images);
    FlushCellTextureCache();
    TarnelFilePlan plan;
    for (int i = 0; i < c.images; ++i) {
      TarnelImagePlan img;
      img.slot = i;
      img.pixelType = 1;
      plan.images.push_back(img);
    }
    TarnelImagePlan eight;  // 8-bit images do not count
    eight.slot = 2999;
    // At 1024 x 1024 this image would push the first case over the limit if it were counted.
    eight.right = eight.bottom = 1023;
    plan.images.push_back(eight);
    std::vector<uint8_t> file = WriteTarnelFile(plan);
    SetPtr set(ParseTarnelImageSet(file.data(), file.size(), 1));
    ASSERT_TRUE(set);
    EXPECT_EQ(StageTextureEstimateKib(set.get()), 16 * c.images);
    TarnelImageSet* saved = StageImageSet;
    StageImageSet = set.get();
    // Gives 0x70030000, with the low 16 bits free for the image slot that the lookups below
    // combine with it.
    const int base = (3 | 0x7000) << 16;
    PrecacheStageCellTextures(base);
    // Restored before the next ASSERT, so a failure cannot leave the global pointing at a set that
    // has been freed.
    StageImageSet = saved;
    ASSERT_EQ(CellTextureCount(), c.images + 1);
    TextureHandle first = FindCellTexture(base | 0);
    ASSERT_TRUE(HandleWrapper(first));
    EXPECT_EQ((*first)->desc.format, c.compressed ? gfx::Format::DXT5 : gfx::Format::A8R8G8B8);
    TextureHandle last = FindCellTexture(base | 2999);
    ASSERT_TRUE(HandleWrapper(last));
    EXPECT_EQ((*last)->desc.format, gfx::Format::A1R5G5B5);
    EXPECT_EQ(CellTextureEvictableBytes(), 0) << "all pinned";
    // One frame beyond the age limit: unpinned entries would be gone by now.
    Age(kCellTextureMaxAge + 1);
    EXPECT_EQ(CellTextureCount(), c.images + 1);
  }
}

TEST_F(CellCache, LoaderPrecacheWhileTheMainThreadAgesAndDraws) {
  // The stage set on the loader thread, the character set on the main thread; the
  // cache is all they share.
  TarnelFilePlan stagePlan;
  stagePlan.pageCount = 1;
  stagePlan.cellSize = 16;
  for (int i = 0; i < 40; ++i) {
    TarnelImagePlan img;
    img.slot = i;
    img.pixelType = 1;
    img.right = 15;
    img.bottom = 15;
    // Lays the images out sixteen to a page row: image 17 takes its cell from (16, 16).
    img.cells = {{0, 0, 16, 16, (i % 16) * 16, (i / 16) * 16, 0, false}};
    stagePlan.images.push_back(img);
  }
  SetPtr stage = BuiltSet(stagePlan);
  SetPtr character = BuiltSet(CharacterPlan());
  ASSERT_TRUE(stage && character);
  TarnelImageSet* saved = StageImageSet;
  // Set before the thread starts and restored after the join, so the loader sees one value
  // throughout.
  StageImageSet = stage.get();
  const int base = 0x70050000;

  std::atomic<bool> loaderDone{false};
  std::thread loader([&] {
    for (int round = 0; round < 25; ++round) {
      // Empties the cache so that each round builds the stage textures afresh, and also removes
      // the character textures under the main thread.
      FlushCellTextureCache();
      PrecacheStageCellTextures(base);
    }
    loaderDone = true;
  });
  int frames = 0, drawn = 0;
  // Runs at least 50 frames even if the loader finishes early, and goes on for as long as it is
  // working.
  while (!loaderDone || frames < 50) {
    for (int image = 1; image <= 3; ++image) {
      CellTextureRequest r{character.get(), image, 0x10000 | image, 0, 0};
      // The lock spans both the lookup and the use of the wrapper; otherwise a flush on the loader
      // thread could free the texture in between.
      LockCellTextureCache();
      TextureHandle t = GetCellTexture(&r);
      if (TextureWrapper* w = HandleWrapper(t)) drawn += w->usedWidth > 0;
      UnlockCellTextureCache();
    }
    // Called without the lock held here, so ageing runs against the loader's flushes and
    // insertions as well.
    AgeCellTextures();
    ++frames;
  }
  loader.join();
  StageImageSet = saved;
  EXPECT_GT(drawn, 0);
  // The totals agree with the entries left.
  int64_t evictable = 0, pinned = 0;
  for (const CellTextureEntry& e : Entries()) {
    evictable += e.evictableBytes;
    pinned += e.pinnedBytes;
  }
  EXPECT_EQ(evictable, CellTextureEvictableBytes());
  EXPECT_EQ(pinned, CellTexturePinnedBytes());
  // The loader's last round ends with a precache and the main thread asks for nothing pinned, so
  // exactly the 40 stage images count: 40 * 1024 = 40960 bytes.
  EXPECT_EQ(pinned, 40 * 16 * 16 * 4) << "the last precache is complete";
}
