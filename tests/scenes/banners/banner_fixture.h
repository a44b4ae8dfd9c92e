#pragma once
// The banners over a recording device: small blank pictures of the banners' folders written
// into a scratch folder, the banner resources loaded from it, and the quads each
// render pass drew, read back with the source rectangles they took.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Dxtools/AppUtil.h"
#include "Dxtools/GrpManager.h"
#include "_SrcOld/soundproc.h"
#include "battle/Stage.h"
#include "scenes/Banners.h"
#include "scenes/RoundCall.h"
#include "support/gfx_images.h"
#include "support/gfx_test_graphics.h"
#include "support/test_env.h"

namespace bannertest {

// One drawn quad: its texture, corners, source rectangle (from the texture
// coordinates) and the diffuse of its first corner.
struct Quad {
  gfx::Texture* texture = nullptr;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  uint32_t colour = 0;
  int layer = -1;  // for queued quads
  int x() const { return static_cast<int>(std::lround(x0)); }
  int y() const { return static_cast<int>(std::lround(y0)); }
  int w() const { return static_cast<int>(std::lround(x1 - x0)); }
  int h() const { return static_cast<int>(std::lround(y1 - y0)); }
  int alpha() const { return static_cast<int>(colour >> 24); }
};

inline Quad QuadOf(const gfx::TransformedVertex* v, gfx::Texture* texture) {
  Quad q;
  q.texture = texture;
  q.x0 = v[0].x, q.y0 = v[0].y, q.x1 = v[3].x, q.y1 = v[3].y;
  q.colour = v[0].diffuse;
  if (texture) {
    const float W = static_cast<float>(texture->desc().width), H = static_cast<float>(texture->desc().height);
    q.sx = static_cast<int>(std::lround(v[0].u * W - 0.5f));
    q.sy = static_cast<int>(std::lround(v[0].v * H - 0.5f));
    q.sw = static_cast<int>(std::lround((v[3].u - v[0].u) * W + 0.5f));
    q.sh = static_cast<int>(std::lround((v[3].v - v[0].v) * H + 0.5f));
  }
  return q;
}

// The commands queued on a list, by layer (within a layer in drawing order).
inline std::vector<Quad> Queued(const DrawList& list = DefaultDrawList) {
  std::vector<Quad> out;
  if (!list.table) return out;
  for (int b = 0; b < list.bucketCount; ++b) {
    for (DrawLink* l = list.table[b].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader; l = l->next) {
      auto* c = static_cast<DrawCommand*>(l);
      gfx::TransformedVertex v[4];
      for (int i = 0; i < 4; ++i) {
        const ScreenVertex& s = c->vertices[i];
        v[i] = {s.x, s.y, s.z, s.rhw, s.diffuse, s.specular, s.u, s.v};
      }
      Quad q = QuadOf(v, c->texture);
      q.layer = b;
      out.push_back(q);
    }
  }
  return out;
}

inline gfx::Texture* Tex(TextureHandle h) {
  TextureWrapper* w = HandleWrapper(h);
  return w ? w->texture : nullptr;
}

inline std::vector<Quad> With(const std::vector<Quad>& quads, gfx::Texture* texture) {
  std::vector<Quad> out;
  for (const Quad& q : quads)
    if (q.texture == texture) out.push_back(q);
  return out;
}

inline std::vector<Quad> OnLayer(const std::vector<Quad>& quads, int layer) {
  std::vector<Quad> out;
  for (const Quad& q : quads)
    if (q.layer == layer) out.push_back(q);
  return out;
}

class BannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cwd_.entered());
    SeedRandomStream(77, kGlobalRandomStream);
    const std::string round = "grp/RoundCall_OS/round/";
    Picture(round + "rd_font00_00");
    Picture(round + "rd_font00_01");
    for (int i = 0; i < 2; ++i) Picture(round + "rd_disk0" + std::to_string(i));
    Picture(round + "rd_noise00");
    Picture(round + "rd_Flare00");
    Picture(round + "rd_eff01");
    for (int i = 0; i < 2; ++i) Picture(round + "rd_program0" + std::to_string(i));
    Picture(round + "rd_black00");
    Picture(round + "rd_stage/rd_st03");
    const std::string ko = "grp/RoundCall_OS/Ko/";
    for (int f = 0; f < 8; ++f) Picture(ko + "ko_ef/ko_ef000" + std::to_string(f));  // set 01 has none
    for (int i = 0; i < 4; ++i) Picture(ko + "ko_logo0" + std::to_string(i));
    Picture(ko + "ko_name/ko_name07");
    Picture(ko + "ko_winf00");
    Picture(ko + "ko_winner00");
    Picture(ko + "Ko_player00");
    LoadBannerTargets();
    LoadKoTextures();
    BannerLayer = 756;
    RoundCallNumber = 0;
    CurrentStage = 3;
    ClearSoundRequests();
    ClearDrawList(&DefaultDrawList);
  }
  void TearDown() override {
    ClearDrawList(&DefaultDrawList);
    FreeBannerTargets();
    FreeKoTextures();
    CurrentStage = -1;
    RoundCallNumber = 0;
    RoundCallFirstFlag = 0;
    WinnerBannerInfo = {};
    WinnerBanner = {};
    ClearSoundRequests();
  }
  // A small white picture: the drawing's source rectangles are read back from the
  // texture coordinates, whatever the picture's size.
  void Picture(const std::string& name) {
    testsupport::MakeDirs(dir_ / name.substr(0, name.rfind('/')));
    ASSERT_TRUE(testsupport::WriteFile(dir_ / (name + ".png"),
                                       testsupport::GfxMakePng(16, 16, std::vector<uint32_t>(16 * 16, 0xFFFFFFFFu))));
  }
  // A round call of the number, as the spawner starts it.
  static void StartRound(int number, int roundsToWin = 2) {
    StartRoundCall();
    RoundCallNumber = number;
    RoundCallFirstFlag = number == 0;
    RoundCallRoundsToWin = roundsToWin;
  }
  // The quads of each render pass since the record was cleared: pass k holds the
  // draws after the k-th render-target switch (pass 1 the first private list).
  std::vector<std::vector<Quad>> Passes() const {
    std::vector<std::vector<Quad>> passes(1);
    size_t draw = 0;
    for (const testsupport::GfxRecordedCall& c : g_.device.calls) {
      if (c.kind == testsupport::GfxCallKind::RenderTarget) passes.emplace_back();
      if (c.kind != testsupport::GfxCallKind::Draw) continue;
      const testsupport::GfxRecordedDraw& d = g_.device.draws[draw++];
      for (size_t v = d.minIndex; v + 3 < d.vertices.size(); v += 4)
        passes.back().push_back(QuadOf(&d.vertices[v], d.texture));
    }
    return passes;
  }
  // Clears the record and the default list, then draws the round call once.
  void DrawRound() {
    g_.device.ClearRecord();
    ClearDrawList(&DefaultDrawList);
    DrawRoundCall();
  }

  testsupport::GfxRecordingGraphics g_;
  testsupport::TempDir dir_;
  testsupport::WorkingDir cwd_{dir_.path()};
};

}  // namespace bannertest
