/*
 * Exercises the life of a texture in memory: creation and its refusals, locking for direct access,
 * reference counting, and the helpers that read, write and copy pixels as ARGB. A texture starts
 * with one reference, which the test must release, and a surface taken from it adds another. Bytes
 * are reached through a lock and unlock pair, whose pitch gives the step between rows. Several
 * checks compare a counter with a value read earlier in the same test, so they don't depend on
 * what ran before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "gfx/format.h"
#include "gfx/test_hooks.h"
#include "gfx/texture.h"

namespace {

using gfx::Format;
using gfx::Pool;

struct CreateCase {
  const char* what;
  int width, height;
  uint32_t usage;
  Format format;
  Pool pool;
};

TEST(GfxTexture, CreationRefusesWhatCannotExist) {
  // Each row breaks a rule of its own. The managed target, for example, differs only in its pool
  // from the render target that LockRules creates with success.
  const CreateCase kBad[] = {
      {"zero width", 0, 16, 0, Format::A8R8G8B8, Pool::Managed},
      {"too high", 16, 8193, 0, Format::A8R8G8B8, Pool::Managed},
      {"palette format", 16, 16, 0, Format::P8, Pool::Managed},
      {"compressed target", 16, 16, gfx::kUsageRenderTarget, Format::DXT1, Pool::Default},
      {"colour depth buffer", 16, 16, gfx::kUsageDepthStencil, Format::A8R8G8B8, Pool::Default},
      {"managed target", 16, 16, gfx::kUsageRenderTarget, Format::A8R8G8B8, Pool::Managed},
  };
  for (const CreateCase& c : kBad) {
    // The pointer starts out as a non-null dummy that is not dereferenced, so finding null
    // afterwards proves that a failed Create cleared it.
    gfx::Texture* t = reinterpret_cast<gfx::Texture*>(1);
    EXPECT_EQ(gfx::Texture::Create(c.width, c.height, c.usage, c.format, c.pool, &t), gfx::kErrInvalidCall) << c.what;
    EXPECT_EQ(t, nullptr) << c.what;
  }
}

TEST(GfxTexture, SubRectangleLocksUseTheAllocationPitch) {
  // The offset is the distance in bytes from the start of the texture to the rectangle's left top
  // corner. For the DXT1 case the corner (8, 4) is block column 2 of block row 1, so 1 * 64 + 2 *
  // 8 = 80. The right and bottom edges are exclusive, which is why 16 is valid on a 16-pixel side.
  struct LockCase {
    Format format;
    int width, height;
    gfx::Rect rect;
    int pitch;
    size_t offset;
  };
  const LockCase kCases[] = {
      {Format::A8R8G8B8, 16, 16, {4, 2, 8, 6}, 64, 2 * 64 + 4 * 4},
      {Format::A4R4G4B4, 32, 16, {3, 5, 4, 6}, 64, 5 * 64 + 3 * 2},
      {Format::A8, 16, 16, {15, 15, 16, 16}, 16, 15 * 16 + 15},
      {Format::DXT1, 32, 32, {8, 4, 16, 12}, 64, 1 * 64 + 2 * 8},
      {Format::DXT5, 32, 32, {4, 8, 8, 12}, 128, 2 * 128 + 1 * 16},
  };
  for (const LockCase& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    gfx::Texture* t = nullptr;
    ASSERT_EQ(gfx::Texture::Create(c.width, c.height, 0, c.format, Pool::Managed, &t), gfx::kResultOk);
    // Only the address from the first lock is used after its unlock. The subtraction below makes
    // sense because both locks must hand out the same storage.
    gfx::LockedRect whole, part;
    ASSERT_EQ(t->lockRect(0, &whole, nullptr, 0), gfx::kResultOk);
    ASSERT_EQ(t->unlockRect(0), gfx::kResultOk);
    ASSERT_EQ(t->lockRect(0, &part, &c.rect, 0), gfx::kResultOk);
    // The pitch stays that of the whole texture however narrow the rectangle is. A caller must
    // step by it, not by the rectangle's width.
    EXPECT_EQ(part.pitch, c.pitch);
    EXPECT_EQ(static_cast<uint8_t*>(part.bits) - static_cast<uint8_t*>(whole.bits), static_cast<ptrdiff_t>(c.offset));
    EXPECT_EQ(t->unlockRect(0), gfx::kResultOk);
    t->release();
  }
}

TEST(GfxTexture, LockRules) {
  gfx::Texture* t = nullptr;
  ASSERT_EQ(gfx::Texture::Create(16, 16, 0, Format::A8R8G8B8, Pool::SystemMem, &t), gfx::kResultOk);
  gfx::LockedRect lr;
  gfx::Rect outside{8, 8, 17, 9};
  // The right edge 17 is one past the width. The refused lock must leave the texture unlocked,
  // which the next line confirms.
  EXPECT_EQ(t->lockRect(0, &lr, &outside, 0), gfx::kErrInvalidCall);
  EXPECT_EQ(t->unlockRect(0), gfx::kErrInvalidCall);  // not locked
  uint64_t v = t->version();
  ASSERT_EQ(t->lockRect(0, &lr, nullptr, 0), gfx::kResultOk);
  EXPECT_EQ(t->lockRect(0, &lr, nullptr, 0), gfx::kErrInvalidCall);  // already locked
  EXPECT_TRUE(t->isLocked());
  EXPECT_FALSE(t->readPixels([](const uint8_t*, int) {}));  // a device may not read it now
  ASSERT_EQ(t->unlockRect(0), gfx::kResultOk);
  // The version rises after a writable lock even though nothing was written, so an unlock counts
  // as a change by the kind of lock alone.
  EXPECT_GT(t->version(), v);
  v = t->version();
  ASSERT_EQ(t->lockRect(0, &lr, nullptr, gfx::kLockReadOnly), gfx::kResultOk);
  ASSERT_EQ(t->unlockRect(0), gfx::kResultOk);
  EXPECT_EQ(t->version(), v);  // a read-only lock changes nothing
  t->release();

  gfx::Texture* rt = nullptr;
  ASSERT_EQ(gfx::Texture::Create(16, 16, gfx::kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, &rt), gfx::kResultOk);
  // A render target in the default pool has no pixels in memory to hand out, so the lock below is
  // refused.
  EXPECT_FALSE(rt->hasPixels());
  EXPECT_EQ(rt->lockRect(0, &lr, nullptr, 0), gfx::kErrInvalidCall);
  rt->release();
}

TEST(GfxTexture, SurfacesShareTheTexturesReferences) {
  int before = gfx::LiveTextureObjects();
  gfx::Texture* t = nullptr;
  ASSERT_EQ(gfx::Texture::Create(16, 16, 0, Format::A8R8G8B8, Pool::Managed, &t), gfx::kResultOk);
  gfx::Surface* s = nullptr;
  ASSERT_EQ(t->getSurfaceLevel(0, &s), gfx::kResultOk);
  EXPECT_EQ(s->container(), t);
  // One reference is the creator's and one came with getSurfaceLevel.
  EXPECT_EQ(t->refCount(), 2u);
  t->release();
  EXPECT_EQ(gfx::LiveTextureObjects(), before + 1);  // the surface keeps it
  EXPECT_EQ(s->desc().width, 16);
  // This drops the last reference, so the texture goes too, although its own pointer was released
  // earlier.
  s->release();
  EXPECT_EQ(gfx::LiveTextureObjects(), before);
}

TEST(GfxTexture, FilledOnAnotherThreadReadsBackOnThisOne) {
  gfx::Texture* t = nullptr;
  std::thread loader([&t] {
    gfx::Texture* made = nullptr;
    if (gfx::Failed(gfx::Texture::Create(4, 4, 0, Format::A8R8G8B8, Pool::Managed, &made))) return;
    gfx::LockedRect lr;
    if (gfx::Succeeded(made->lockRect(0, &lr, nullptr, 0))) {
      for (int y = 0; y < 4; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
        // Each pixel carries its own index, so a wrong row step or a swapped axis shows: row 2,
        // column 3 holds 0xFF00000B.
        for (int x = 0; x < 4; ++x) row[x] = 0xFF000000u | static_cast<uint32_t>(y * 4 + x);
      }
      made->unlockRect(0);
    }
    t = made;
  });
  // The join must come before t is read, since the loader thread writes it without a lock. If
  // creation failed there, t is still null and the next check stops the test.
  loader.join();
  ASSERT_NE(t, nullptr);
  std::vector<uint32_t> px(16);
  ASSERT_EQ(gfx::ReadSurfacePixels(t->surface(), px.data()), gfx::kResultOk);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(px[i], 0xFF000000u | static_cast<uint32_t>(i));
  t->release();
}

TEST(GfxTexture, CopyConvertsAndBlanksOutsideTheSource) {
  gfx::Texture* src = nullptr;
  gfx::Texture* dst = nullptr;
  ASSERT_EQ(gfx::Texture::Create(2, 2, 0, Format::A8R8G8B8, Pool::SystemMem, &src), gfx::kResultOk);
  ASSERT_EQ(gfx::Texture::Create(4, 1, 0, Format::A4R4G4B4, Pool::Managed, &dst), gfx::kResultOk);
  // Each colour channel consists of two equal hex digits, so the trip through 4 bits per channel
  // loses nothing. The second row of the source has no place in a target one pixel high.
  const uint32_t colours[4] = {0xFFFF0000u, 0x8800FF00u, 0x110000FFu, 0xFFFFFFFFu};
  ASSERT_EQ(gfx::WriteSurfacePixels(src->surface(), colours), gfx::kResultOk);
  // Filling the target with white first proves that the copy clears the pixels beyond the source
  // rather than leaving them alone.
  uint32_t junk[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  ASSERT_EQ(gfx::WriteSurfacePixels(dst->surface(), junk), gfx::kResultOk);
  ASSERT_EQ(gfx::CopySurfacePixels(src->surface(), dst->surface()), gfx::kResultOk);
  uint32_t out[4] = {};
  ASSERT_EQ(gfx::ReadSurfacePixels(dst->surface(), out), gfx::kResultOk);
  EXPECT_EQ(out[0], 0xFFFF0000u);
  EXPECT_EQ(out[1], 0x8800FF00u);
  EXPECT_EQ(out[2], 0u);  // beyond the source's width
  EXPECT_EQ(out[3], 0u);
  src->release();
  dst->release();
}

TEST(GfxTexture, InjectedCreationFailuresAreReported) {
  // The counter is compared with its earlier value, and the injected failure counts as an attempt
  // as well as the success after it.
  int attempts = gfx::testing::TextureCreationAttempts();
  gfx::testing::FailNextTextureCreations(1, gfx::kErrNotAvailable);
  gfx::Texture* t = nullptr;
  EXPECT_EQ(gfx::Texture::Create(16, 16, 0, Format::A8R8G8B8, Pool::Managed, &t), gfx::kErrNotAvailable);
  EXPECT_EQ(gfx::Texture::Create(16, 16, 0, Format::A8R8G8B8, Pool::Managed, &t), gfx::kResultOk);
  EXPECT_EQ(gfx::testing::TextureCreationAttempts(), attempts + 2);
  t->release();
}

}  // namespace
