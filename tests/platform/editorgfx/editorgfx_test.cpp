// The editor's graphics device: pixel formats, surfaces, copies, clippers onto a
// window, line drawing, loss and restore, and 3D scenes drawn on llvmpipe.
#include "editorgfx/editorgfx.h"

#include <gtest/gtest.h>

#include <thread>

#include "editorgfx/test_hooks.h"

namespace {

using namespace edgfx;
namespace hooks = edgfx::testing;

// Each test gets its own display at the normal cooperative level, tied to a 64 x 32 window at
// (100, 50) on the screen. A test releases what it creates, since TearDown checks that no object
// is left alive.
class EditorGfx : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hooks take no display argument, so a setting made by one test would reach the next. They
    // are reset before CreateDisplay because a display still marked unavailable would make it
    // fail.
    hooks::Reset();
    ASSERT_EQ(CreateDisplay(&display_), kOk);
    window_ = CreateWindow(100, 50, 64, 32);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(SetCooperativeLevel(display_, window_, kCoopNormal), kOk);
  }
  void TearDown() override {
    // Runs even when SetUp stopped at a failed ASSERT, so either pointer may still be null. After
    // both are gone the live count must be zero, which turns a surface or device that a test
    // forgot to release into a failure.
    Release(display_);
    DestroyWindow(window_);
    hooks::Reset();
    EXPECT_EQ(hooks::LiveObjects(), 0);
  }

  Surface* Plain(int w, int h, const PixelFormat& f, uint32_t caps = kCapsOffscreenPlain) {
    SurfaceDesc d;
    d.fields = kDescCaps | kDescWidth | kDescHeight | kDescPixelFormat;
    d.width = w;
    d.height = h;
    d.format = f;
    d.caps = caps;
    // gtest's ASSERT macros need a void function, so a failed creation is reported with EXPECT and
    // the caller gets the pointer as CreateSurface left it. The caller owns the surface.
    Surface* s = nullptr;
    EXPECT_EQ(CreateSurface(display_, d, &s), kOk);
    return s;
  }

  // Locks and unlocks for a single pixel, so the caller must not hold a lock or a DC on s. The
  // result is 0xAARRGGBB; a format without alpha gives 0xFF there, which is why black is expected
  // as 0xFF000000.
  static uint32_t Get(Surface* s, int x, int y) {
    SurfaceDesc d;
    EXPECT_EQ(Lock(s, &d), kOk);
    int bpp = static_cast<int>(d.format.bitCount / 8);
    // pitch is the byte distance between rows and may exceed width * bpp, so rows are stepped by
    // it: in a 16-bit surface, pixel (3, 2) lies at 2 * pitch + 6.
    uint32_t v = DecodePixel(d.format, static_cast<uint8_t*>(d.pixels) + y * d.pitch + x * bpp);
    EXPECT_EQ(Unlock(s), kOk);
    return v;
  }
  static void Put(Surface* s, int x, int y, uint32_t argb) {
    SurfaceDesc d;
    // A failed ASSERT returns from Put, not from the test, which still keeps EncodePixel away from
    // a pixel pointer that a refused Lock did not set.
    ASSERT_EQ(Lock(s, &d), kOk);
    int bpp = static_cast<int>(d.format.bitCount / 8);
    EncodePixel(d.format, argb, static_cast<uint8_t*>(d.pixels) + y * d.pitch + x * bpp);
    ASSERT_EQ(Unlock(s), kOk);
  }
  // Each pixel a colour of its own position.
  static void Pattern(Surface* s) {
    SurfaceDesc d;
    ASSERT_EQ(GetSurfaceDesc(s, &d), kOk);
    // Red holds x and green holds y, so pixel (3, 2) becomes 0xFF03025A. This needs eight bits a
    // channel to read back unchanged.
    for (int y = 0; y < d.height; ++y)
      for (int x = 0; x < d.width; ++x) Put(s, x, y, 0xFF000000u | (x << 16) | (y << 8) | 0x5A);
  }

  Display* display_ = nullptr;
  Window* window_ = nullptr;
};

TEST(PixelFormats, ChannelsRoundTripThroughTheMasks) {
  // argb goes in, raw is the stored value and back is what decoding returns. Formats without alpha
  // decode it as 0xFF, and narrow channels widen: red 0xC8 is stored in four bits as 0xC and comes
  // back as 0xCC.
  struct Case {
    PixelFormat format;
    uint32_t argb, raw, back;
  } cases[] = {
      {FormatArgb8888(), 0x80102030u, 0x80102030u, 0x80102030u},
      {FormatXrgb8888(), 0x80102030u, 0x00102030u, 0xFF102030u},
      {FormatR5G6B5(), 0xFFFF0000u, 0xF800u, 0xFFFF0000u},
      {FormatR5G6B5(), 0xFF00FF00u, 0x07E0u, 0xFF00FF00u},
      {FormatA1R5G5B5(), 0x00FFFFFFu, 0x7FFFu, 0x00FFFFFFu},
      {FormatX1R5G5B5(), 0x000000FFu, 0x001Fu, 0xFF0000FFu},
      {FormatA4R4G4B4(), 0xFFC80000u, 0xFC00u, 0xFFCC0000u},
      {FormatRgb888(), 0x00123456u, 0x123456u, 0xFF123456u},
  };
  for (const Case& c : cases) {
    uint8_t px[4] = {};
    EncodePixel(c.format, c.argb, px);
    // Low byte first; bytes beyond a two- or three-byte pixel stay zero from the initialiser. The
    // top byte is cast before the shift because it would otherwise move into the sign bit of an
    // int.
    uint32_t raw = px[0] | (px[1] << 8) | (px[2] << 16) | (static_cast<uint32_t>(px[3]) << 24);
    // Shifting a 32-bit value by 32 is undefined, so that width gets its mask directly; 16 bits
    // give 0xFFFF.
    uint32_t mask = c.format.bitCount == 32 ? 0xFFFFFFFFu : (1u << c.format.bitCount) - 1;
    EXPECT_EQ(raw & mask, c.raw) << c.format.bitCount;
    EXPECT_EQ(DecodePixel(c.format, px), c.back) << c.format.bitCount;
  }
}

TEST_F(EditorGfx, SurfacesThatCannotBeHadFail) {
  struct Case {
    int w, h;
    uint32_t caps;
    Result expected;
  } cases[] = {
      {8193, 16, kCapsOffscreenPlain, kErrTooBigSize},
      {16, 8193, kCapsOffscreenPlain, kErrTooBigSize},
      {0, 16, kCapsOffscreenPlain, kErrInvalidParams},
      {16, -1, kCapsOffscreenPlain, kErrInvalidParams},
      {8192, 1, kCapsOffscreenPlain, kOk},
      {16, 16, kCapsSystemMemory | kCapsVideoMemory, kErrInvalidCaps},
  };
  for (const Case& c : cases) {
    SurfaceDesc d;
    d.fields = kDescCaps | kDescWidth | kDescHeight;
    d.width = c.w;
    d.height = c.h;
    d.caps = c.caps;
    Surface* s = nullptr;
    EXPECT_EQ(CreateSurface(display_, d, &s), c.expected) << c.w << " x " << c.h;
    // A refused creation must leave the pointer null, not just return an error.
    EXPECT_EQ(s != nullptr, c.expected == kOk);
    // The refused rows pass null here, so the loop relies on Release accepting it.
    Release(s);
  }
}

TEST_F(EditorGfx, VideoMemoryRunsOutSystemMemoryDoesNot) {
  // 16384 bytes hold one 64 x 64 surface at four bytes a pixel. The descriptor names no format, so
  // the test also needs the default to be wider than two bytes a pixel, or both surfaces would
  // fit.
  hooks::SetVideoMemory(64 * 64 * 4);
  SurfaceDesc d;
  d.fields = kDescCaps | kDescWidth | kDescHeight;
  d.width = 64;
  d.height = 64;
  d.caps = kCapsOffscreenPlain | kCapsVideoMemory;
  Surface* a = nullptr;
  Surface* b = nullptr;
  ASSERT_EQ(CreateSurface(display_, d, &a), kOk);
  EXPECT_EQ(CreateSurface(display_, d, &b), kErrOutOfVideoMemory);
  // The same size now succeeds although the video memory is still taken by a, because system
  // memory is not charged against that limit.
  d.caps = kCapsOffscreenPlain | kCapsSystemMemory;
  EXPECT_EQ(CreateSurface(display_, d, &b), kOk);
  Release(a);
  Release(b);
}

TEST_F(EditorGfx, ThePrimaryNeedsALevelAndExistsOnce) {
  Display* other = nullptr;
  ASSERT_EQ(CreateDisplay(&other), kOk);
  SurfaceDesc d;
  // No size or format is given: the primary takes both from the screen, checked below as 1024 x
  // 768 xRGB.
  d.fields = kDescCaps;
  d.caps = kCapsPrimarySurface;
  Surface* p = nullptr;
  EXPECT_EQ(CreateSurface(other, d, &p), kErrNoCooperativeLevelSet);
  Release(other);
  ASSERT_EQ(CreateSurface(display_, d, &p), kOk);
  SurfaceDesc got;
  ASSERT_EQ(GetSurfaceDesc(p, &got), kOk);
  EXPECT_EQ(got.width, 1024);
  EXPECT_EQ(got.height, 768);
  EXPECT_EQ(got.format, FormatXrgb8888());
  Surface* again = nullptr;
  EXPECT_EQ(CreateSurface(display_, d, &again), kErrPrimarySurfaceAlreadyExists);
  Release(p);
}

TEST_F(EditorGfx, NoDisplayWhenUnavailable) {
  // The fixture's own display already exists, so this affects the new request alone; the reset in
  // TearDown undoes it.
  hooks::SetDisplayUnavailable(true);
  Display* d = nullptr;
  EXPECT_EQ(CreateDisplay(&d), kErrNoDirectDrawHw);
  EXPECT_EQ(d, nullptr);
}

TEST_F(EditorGfx, CopiesScaleMirrorAndKey) {
  Surface* src = Plain(4, 2, FormatXrgb8888());
  Surface* dst = Plain(8, 4, FormatR5G6B5());
  // Channels are either 0x00 or 0xFF, so the colours survive the trip into R5G6B5 exactly and can
  // be compared without a tolerance.
  const uint32_t c[2][4] = {{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu},
                            {0xFF000000u, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFF00u}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) Put(src, x, y, c[y][x]);
  // 2:1 in both directions, mirrored left-right.
  BltFx fx;
  fx.fx = kFxMirrorLeftRight;
  ASSERT_EQ(Blt(dst, nullptr, src, nullptr, kBltDdFx, &fx), kOk);
  // Two target pixels share one source pixel in each direction, and 3 - x / 2 undoes the mirror: x
  // = 0 and 1 show source column 3, x = 6 and 7 show column 0.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Get(dst, x, y), c[y / 2][3 - x / 2]) << x << "," << y;
  // Keyed: the source's white is left out.
  BltFx fill;
  // A default BltFx fills with black, so a pixel the keyed copy skips can be told from the white
  // it would have written.
  ASSERT_EQ(Blt(dst, nullptr, nullptr, nullptr, kBltColorFill, &fill), kOk);
  EXPECT_EQ(Blt(dst, nullptr, src, nullptr, kBltKeySrc, nullptr), kErrNoColorKey);
  // The key is white as xRGB stores it, with a zero top byte, not the 0xFFFFFFFF that Get returns.
  ASSERT_EQ(SetColorKey(src, 0x00FFFFFFu), kOk);
  // The same size as the source, so this copy is 1:1: column 3 is white and stays black in the
  // target, column 2 arrives as blue.
  Rect d{0, 0, 4, 2};
  ASSERT_EQ(Blt(dst, &d, src, nullptr, kBltKeySrc, nullptr), kOk);
  EXPECT_EQ(Get(dst, 3, 0), 0xFF000000u);
  EXPECT_EQ(Get(dst, 2, 0), 0xFF0000FFu);
  Release(src);
  Release(dst);
}

TEST_F(EditorGfx, BadRectanglesAndBusySurfacesAreRefused) {
  Surface* a = Plain(8, 8, FormatXrgb8888());
  Surface* b = Plain(8, 8, FormatXrgb8888());
  struct Case {
    Rect d, s;
    Result expected;
  } cases[] = {
      {{0, 0, 8, 8}, {0, 0, 8, 8}, kOk},
      {{-1, 0, 7, 8}, {0, 0, 8, 8}, kErrInvalidRect},
      {{0, 0, 8, 8}, {0, 0, 9, 8}, kErrInvalidRect},
      {{4, 0, 4, 8}, {0, 0, 8, 8}, kErrInvalidRect},
      {{0, 0, 8, 8}, {3, 3, 3, 5}, kErrInvalidRect},
  };
  // Right and bottom are exclusive, so 0..8 is the full surface. A rectangle that reaches outside
  // or has no width is refused, not trimmed.
  for (const Case& c : cases) EXPECT_EQ(Blt(a, &c.d, b, &c.s, 0, nullptr), c.expected);
  SurfaceDesc d;
  ASSERT_EQ(Lock(b, &d), kOk);
  EXPECT_EQ(Blt(a, nullptr, b, nullptr, 0, nullptr), kErrSurfaceBusy);
  // Locks do not nest. The refused second Lock must not count either, as the one Unlock below
  // frees the surface and the next reports kErrNotLocked.
  EXPECT_EQ(Lock(b, &d), kErrSurfaceBusy);
  ASSERT_EQ(Unlock(b), kOk);
  EXPECT_EQ(Unlock(b), kErrNotLocked);
  Release(a);
  Release(b);
}

TEST_F(EditorGfx, ABlitOntoThePrimaryLandsInTheWindowImage) {
  SurfaceDesc pd;
  pd.fields = kDescCaps;
  pd.caps = kCapsPrimarySurface;
  Surface* primary = nullptr;
  ASSERT_EQ(CreateSurface(display_, pd, &primary), kOk);
  Clipper* clipper = nullptr;
  ASSERT_EQ(CreateClipper(display_, &clipper), kOk);
  ASSERT_EQ(SetClipperWindow(clipper, window_), kOk);
  ASSERT_EQ(SetClipper(primary, clipper), kOk);
  Surface* src = Plain(16, 16, FormatXrgb8888());
  Pattern(src);
  // The window's client area is (100, 50) .. (164, 82) on the screen; the copy
  // reaches over its left and bottom edges.
  Rect screen{90, 70, 106, 86};
  ASSERT_EQ(Blt(primary, &screen, src, nullptr, 0, nullptr), kOk);
  std::vector<uint32_t> image;
  int w = 0, h = 0;
  EXPECT_EQ(CopyWindowImage(window_, &image, &w, &h), 1u);
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // From window to screen to source: window pixel (0, 20) is screen (100, 70) and source (10,
      // 0). Columns 0..5 and rows 20..31 of the window receive the copy.
      int sx = x + 100 - 90, sy = y + 50 - 70;
      // The window image holds raw xRGB values, so the expected colours carry no 0xFF alpha, and
      // untouched pixels are 0.
      uint32_t want = (sx >= 0 && sx < 16 && sy >= 0 && sy < 16) ? ((sx << 16) | (sy << 8) | 0x5A) : 0;
      ASSERT_EQ(image[y * w + x], want) << x << "," << y;
    }
  // Outside the window nothing is copied, not even onto the screen.
  EXPECT_EQ(Get(primary, 95, 75), 0xFF000000u);
  Release(src);
  Release(clipper);
  Release(primary);
}

TEST_F(EditorGfx, LinesLeaveOutTheirEndPoint) {
  Surface* s = Plain(8, 8, FormatXrgb8888());
  DeviceContext* dc = nullptr;
  ASSERT_EQ(GetDC(s, &dc), kOk);
  SurfaceDesc d;
  // A DC holds the surface as a lock does, which is also why it is released before Get reads the
  // result.
  EXPECT_EQ(Lock(s, &d), kErrSurfaceBusy);
  SelectPen(dc, 0x0000FFFFu);  // yellow as 0x00BBGGRR
  MoveTo(dc, 1, 2);
  LineTo(dc, 5, 2);  // (1..4, 2)
  // Starts where the last line ended. The corner (5, 2) belongs to this line, since the first one
  // left it out.
  LineTo(dc, 5, 6);  // (5, 2..5)
  // The position is already (5, 6), so start and end coincide and that pixel must stay black.
  LineTo(dc, 5, 6);  // nothing
  MoveTo(dc, -3, 7);
  LineTo(dc, 20, 7);  // clipped: (0..7, 7)
  ASSERT_EQ(ReleaseDC(s, dc), kOk);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool on = (y == 2 && x >= 1 && x <= 4) || (x == 5 && y >= 2 && y <= 5) || y == 7;
      EXPECT_EQ(Get(s, x, y), on ? 0xFFFFFF00u : 0xFF000000u) << x << "," << y;
    }
  Release(s);
}

TEST_F(EditorGfx, LostSurfacesRefuseUntilRestoredAndComeBackEmpty) {
  Surface* s = Plain(4, 4, FormatXrgb8888());
  Put(s, 1, 1, 0xFF123456u);
  hooks::LoseSurfaces();
  // IsLost answers with a result code, not a truth value: kOk means the surface is still there.
  EXPECT_EQ(IsLost(s), kErrSurfaceLost);
  SurfaceDesc d;
  EXPECT_EQ(Lock(s, &d), kErrSurfaceLost);
  BltFx fx;
  EXPECT_EQ(Blt(s, nullptr, nullptr, nullptr, kBltColorFill, &fx), kErrSurfaceLost);
  ASSERT_EQ(Restore(s), kOk);
  EXPECT_EQ(IsLost(s), kOk);
  // Restore gives back the memory but not the picture, so whoever owns a surface has to draw it
  // again.
  EXPECT_EQ(Get(s, 1, 1), 0xFF000000u);
  Release(s);
}

TEST_F(EditorGfx, NamedCallsFailAsAsked) {
  // Arms one failure: the first Blt returns kErrGeneric and the second works. The failed call
  // still counts, hence a count of 2.
  hooks::FailCall("Blt", kErrGeneric, 1);
  Surface* s = Plain(4, 4, FormatXrgb8888());
  BltFx fx;
  EXPECT_EQ(Blt(s, nullptr, nullptr, nullptr, kBltColorFill, &fx), kErrGeneric);
  EXPECT_EQ(Blt(s, nullptr, nullptr, nullptr, kBltColorFill, &fx), kOk);
  EXPECT_EQ(hooks::CallCount("Blt"), 2);
  Release(s);
}

// ---- 3D ----

class Scene3D : public EditorGfx {
 protected:
  void SetUp() override {
    EditorGfx::SetUp();
    // The 3D capability is required; without it CreateDevice answers kErrInvalidCaps.
    target_ = Plain(16, 16, FormatXrgb8888(), kCapsOffscreenPlain | kCaps3DDevice);
    ASSERT_EQ(QueryEngine3D(display_, &engine_), kOk);
    ASSERT_EQ(CreateDevice(engine_, 0x474C3344u, target_, &device_), kOk);
  }
  void TearDown() override {
    // The 3D objects must go before the base class runs its check for live objects.
    Release(device_);
    Release(engine_);
    Release(target_);
    EditorGfx::TearDown();
  }
  // A quad over (x0, y0) .. (x1, y1) with UVs 0..1.
  void Quad(float x0, float y0, float x1, float y1, uint32_t diffuse) {
    TransformedVertex v[4] = {
        {x0, y0, 0, 1, diffuse, 0, 0, 0, 0, 0}, {x1, y0, 0, 1, diffuse, 0, 1, 0, 0, 0},
        {x0, y1, 0, 1, diffuse, 0, 0, 1, 0, 0}, {x1, y1, 0, 1, diffuse, 0, 1, 1, 0, 0}};
    // The triangles share the edge between vertices 1 and 2 and turn the same way, so culling
    // would treat both alike.
    const uint16_t idx[6] = {0, 1, 2, 3, 2, 1};
    ASSERT_EQ(DrawIndexedPrimitive(device_, Primitive::TriangleList, kFvfTransformedTex2, v, 4, idx, 6, 0),
              kOk);
  }
  Surface* target_ = nullptr;
  Engine3D* engine_ = nullptr;
  Device3D* device_ = nullptr;
};

TEST_F(Scene3D, ASceneStartsFromTheTargetAndIsReadBack) {
  // Written by the CPU before the scene opens. It must survive, which shows that the scene begins
  // with the target's pixels and not with an empty image.
  Put(target_, 0, 0, 0xFF336699u);
  ASSERT_EQ(BeginScene(device_), kOk);
  Quad(4, 4, 8, 8, 0xFFFF0000u);
  ASSERT_EQ(EndScene(device_), kOk);
  EXPECT_EQ(Get(target_, 0, 0), 0xFF336699u);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (x == 0 && y == 0) continue;
      // Left and top edges are covered, right and bottom are not: a quad from 4 to 8 fills pixels
      // 4..7.
      bool in = x >= 4 && x < 8 && y >= 4 && y < 8;
      EXPECT_EQ(Get(target_, x, y), in ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
    }
}

TEST_F(Scene3D, DrawingOutsideItsSceneOrThreadIsRefused) {
  TransformedVertex v[3] = {};
  const uint16_t idx[3] = {0, 1, 2};
  EXPECT_EQ(DrawIndexedPrimitive(device_, Primitive::TriangleList, kFvfTransformedTex2, v, 3, idx, 3, 0),
            kErr3DNoSceneOpen);
  EXPECT_EQ(EndScene(device_), kErr3DNoSceneOpen);
  ASSERT_EQ(BeginScene(device_), kOk);
  EXPECT_EQ(BeginScene(device_), kErr3DSceneInUse);
  Result fromOther = kOk;
  // A scene belongs to the thread that opened it, so another thread is told that none is open.
  // fromOther starts as kOk so that it has to be overwritten, and join makes reading it free of a
  // race.
  std::thread t([&] { fromOther = EndScene(device_); });
  t.join();
  EXPECT_EQ(fromOther, kErr3DNoSceneOpen);
  const uint16_t bad[3] = {0, 1, 3};
  EXPECT_EQ(DrawIndexedPrimitive(device_, Primitive::TriangleList, kFvfTransformedTex2, v, 3, bad, 3, 0),
            kErrInvalidParams);
  // Still succeeds, so neither the bad index nor the other thread's call has closed the scene.
  EXPECT_EQ(EndScene(device_), kOk);
}

TEST_F(Scene3D, ATargetThatIsNot3DCapableIsRefused) {
  Surface* flat = Plain(8, 8, FormatXrgb8888());
  Device3D* d = nullptr;
  EXPECT_EQ(CreateDevice(engine_, 0x474C3344u, flat, &d), kErrInvalidCaps);
  EXPECT_EQ(SetRenderTarget(device_, flat), kErrInvalidCaps);
  EXPECT_EQ(CreateDevice(engine_, 0x1234u, target_, &d), kErrNotFound);
  Release(flat);
}

TEST_F(Scene3D, ASixteenBitTextureIsSampledPointExact) {
  Surface* tex = Plain(2, 2, FormatA4R4G4B4(), kCapsTexture);
  const uint32_t c[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  for (int i = 0; i < 4; ++i) Put(tex, i % 2, i / 2, c[i]);
  ASSERT_EQ(SetTexture(device_, 0, tex), kOk);
  ASSERT_EQ(BeginScene(device_), kOk);
  // Pixel centres lie on whole numbers: half a pixel up and left puts texel
  // centres on them.
  Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFFu);
  ASSERT_EQ(EndScene(device_), kOk);
  // Pixel 7 samples u = 7.5 / 16, inside texel 0, and pixel 8 samples 8.5 / 16, inside texel 1. A
  // quad from 0 to 16 would put pixel 8 at exactly 0.5, on the border between them.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(Get(target_, x, y), c[(y / 8) * 2 + x / 8]) << x << "," << y;
  Release(tex);
}

}  // namespace
