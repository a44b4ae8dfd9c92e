/*
 * Advances and draws one frame of a story scene from the state the script player sets.
 * DrawStoryScene runs the timed effect first, then steps the camera and draws the talk bands,
 * backgrounds, portraits and message. StartStoryEffect turns the effect's id and P values into a
 * frame count; RunStoryEffect uses it up and writes shake, alpha and overlay values into
 * StoryScene, which the drawing functions read later in the same frame. StorySpeakerWindow ties
 * the parts together: -1 hides the window band, -2 keeps it without a speaker, and 0 or more is
 * the window that speaks.
 */
#include "scenes/StoryDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Dxtools/AppUtil.h"
#include "Dxtools/Effects.h"
#include "Dxtools/GrpManager.h"
#include "Dxtools/GrpSprite.h"
#include "_SrcOld/soundproc.h"
#include "app/TextureFiles.h"
#include "battle/BattleCamera.h"
#include "battle/BattleState.h"
#include "battle/OverlaySprite.h"
#include "battle/Stage.h"
#include "battle/StageDraw.h"
#include "scenes/SceneManager.h"
#include "scenes/StoryPlayer.h"
#include "scenes/WinQuotes.h"

StorySceneState StoryScene = {};

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kCameraMoveUnits = 47552;
constexpr float kZoomDepth = 0.16010499f;
constexpr float kQuakeStep = 0.8f;
constexpr int kVerticalShakeFrames = 30;
constexpr int kLayerOverlay = 726;
constexpr int kLayerBand = 716;
constexpr int kLayerGlyphShadow = 717;
constexpr int kLayerGlyph = 718;
constexpr int kLayerPortrait = 460;
constexpr int kLayerEnding = 257;
constexpr int kLayerCaptureFade = 271;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGlyphShadow = 0xFF404040u;
constexpr int kBandY = 32, kBandH = 204, kFadeBandY = 324;
constexpr int kTextureRows = 256;  // the ruby rows of a message texture start here

float Sin(float degrees) { return std::sin(degrees * kPi / 180.0f); }

uint32_t Grey(int level, int alpha = 255) {
  const uint32_t g = static_cast<uint32_t>(std::clamp(level, 0, 255));
  return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | g << 16 | g << 8 | g;
}

int UsedWidth(TextureHandle t) { return HandleWrapper(t) ? HandleWrapper(t)->usedWidth : 0; }
int UsedHeight(TextureHandle t) { return HandleWrapper(t) ? HandleWrapper(t)->usedHeight : 0; }

void FreePicture(TextureHandle* t) {
  if (*t) FreeTexture(*t);
  *t = nullptr;
}

bool FadeEffectRunning() {
  return StoryEffect.framesLeft > 0 && (StoryEffect.id == 50000 || StoryEffect.id == 50001);
}

// A full-screen picture, or a black rectangle without one.
void DrawFullScreen(TextureHandle picture, uint32_t colour, int layer, bool overlay) {
  const int x = StoryScene.shakeX, y = StoryScene.shakeY;
  if (!picture) {
    // Keeps only the alpha of the colour, so a missing picture fades as black over the same
    // frames.
    const uint32_t black = colour & 0xFF000000u;
    if (overlay) DrawOverlayRect(x, y, 640, 480, black, layer);
    else SubmitColourRect(nullptr, x, y, 640, 480, black, black, black, black, layer);
    return;
  }
  const int w = UsedWidth(picture), h = UsedHeight(picture);
  if (overlay) DrawOverlaySprite(picture, x, y, 640, 480, 0, 0, w, h, colour, 0, layer);
  else SubmitSprite(nullptr, picture, x, y, 640, 480, 0, 0, w, h, colour, 0, layer);
}

// Shared end of the window fade and the band fade: -1 stops the window band and the cleared flag
// stops the fade band.
void EndWindowFade() {
  StorySpeakerWindow = -1;
  StoryScene.windowsShown = 0;
}

void BloomPiece(int mode, int x, int y, int width, int height, float value, TextureHandle source, int sourceX,
                int sourceWidth) {
  BloomPassParams p = {};
  p.mode = mode;
  p.x = x;
  p.y = y;
  p.width = width;
  p.height = height;
  p.shift = 1.0f;
  p.value = value;
  p.source = source;
  p.sourceX = sourceX;
  p.sourceY = 0;
  p.sourceWidth = sourceWidth;
  p.sourceHeight = source ? kBandH : 0;
  p.argb = kWhite;
  p.list = nullptr;
  p.layer = kLayerBand;
  DrawBloomPass(&p);
}

// The portrait of window E and its name plate.
void DrawPortrait(int e, float step) {
  StoryWindow& w = StoryWindows[e];
  const int speaker = StorySpeakerWindow;
  const bool speakerValid = speaker >= 0 && speaker < kStoryWindows;
  int layer = kLayerPortrait, bright = 255;
  // The dim level moves by an eighth per frame. It is stepped before the early returns, so it
  // keeps up while the portrait is not drawn. If the speaking window has style 2, no portrait is
  // dimmed. The step of 128 on a fast frame finishes the move at once.
  if (e == speaker || (speakerValid && StoryWindows[speaker].style == 2)) {
    w.dim = std::max(0.0f, w.dim - step / 8.0f);
    layer = kLayerPortrait + 1;
  } else {
    w.dim = std::min(1.0f, w.dim + step / 8.0f);
    bright = 100 + static_cast<int>(155.0f * (1.0f - w.dim));
    // Windows 0 and 1 never show a second portrait of one side.
    if (speakerValid && e == speaker % 2) return;
  }
  // StoryLastSpeaker holds one window per side, so of the windows that share a side only the last
  // speaker is drawn.
  if (!w.faceShown || w.faceSlot < 0 || w.faceSlot >= kStoryFaces || speaker == -1 || StoryLastSpeaker[e % 2] != e)
    return;
  const int slot = w.faceSlot;
  TextureHandle picture = StoryFacePictures[slot];
  // The delay runs out first. Then the count grows by one per period, even counts showing the
  // alternate picture and odd counts the normal one. With period 4 and 2 repeats the count reaches
  // 4 after 16 frames and the animation ends; repeats of 0 go on without end. Nothing advances
  // while the portrait is not drawn.
  if (e < kStoryFaceAnims && StoryFaceAnims[e].active) {
    StoryFaceAnim& a = StoryFaceAnims[e];
    if (a.delayLeft > 0) {
      --a.delayLeft;
    } else {
      if (++a.step >= a.period) {
        a.step = 0;
        ++a.count;
      }
      if (a.repeats > 0 && a.count >= 2 * a.repeats) a.active = 0;
      if (a.active && a.count % 2 == 0 && a.alternate) picture = a.alternate;
    }
  }
  const bool even = slot % 2 == 0;
  // A dimmed portrait stands up to 16 pixels further out and lower; window 4 does not slide.
  const int slide = e == 4 ? 0 : static_cast<int>(w.dim * 16.0f);
  const uint32_t colour = Grey(bright);
  const int sx = StoryScene.shakeX, sy = StoryScene.shakeY;
  if (picture) {
    const int p = UsedWidth(picture), q = UsedHeight(picture);
    int centre = even ? 96 - slide : 544 + slide;
    int bottom = (e == 4 ? 324 : 480) + slide;
    if (e == 4) {
      centre += 24;
      bottom += 8;
    }
    const int x = centre - p / 2 + sx, y = bottom - q + sy;
    // Odd slots are mirrored: the source starts at the right edge and has a negative width.
    const int srcX = even ? 0 : p, srcW = even ? p : -p;
    if (w.faceStyle) {
      // Both parts use the same split row, so they meet without a gap: a picture of 400 rows
      // splits at 320.
      const int top = q * 4 / 5;
      DrawOverlaySprite(picture, x, y, p, top, srcX, 0, srcW, top, 0xFF000000u, 0, layer);
      DrawOverlayShadedSprite(picture, x, y + top, p, q - top, srcX, top, srcW, q - top, colour, colour, layer);
    } else {
      DrawOverlaySprite(picture, x, y, p, q, srcX, 0, srcW, q, colour, 0, layer);
    }
  }
  TextureHandle plate = StoryNamePlates[slot];
  if (!plate) return;
  const int pw = UsedWidth(plate), ph = UsedHeight(plate);
  const int plateTop = (e == 4 ? 332 : 464) - ph + sy;
  DrawOverlaySprite(plate, (even ? 160 : 480) - pw / 2 + sx, plateTop, pw, ph, 0, 0, pw, ph, colour, 0, layer + 1);
  // The strip lies in the band picture from row 204, just below the 204 rows the talk band uses,
  // and is mirrored for odd slots.
  if (e < 4)
    DrawOverlaySprite(StoryBandPicture, even ? 0 : 384, plateTop + 26, 256, 32, even ? 0 : 128, 204, even ? 128 : -128,
                      32, colour, 0, layer + 1);
}

// A glyph cell with its shadow.
void DrawGlyphCell(TextureHandle texture, int x, int y, int width, int height, int u, int v, int cellW, int cellH) {
  SubmitSprite(nullptr, texture, x + 1, y + 1, width, height, u, v, cellW, cellH, kGlyphShadow, 0, kLayerGlyphShadow);
  SubmitSprite(nullptr, texture, x, y, width, height, u, v, cellW, cellH, kWhite, 0, kLayerGlyph);
}

// Draws the revealed part of the speaking window's text, read as two-byte cells with j as the
// column and k as the row. Glyphs are taken from the texture RenderStoryText made, so both
// functions must agree on the left margin of 32 and on the ruby rows starting at 256.
void DrawMessage() {
  const int speaker = StorySpeakerWindow;
  if (speaker < 0 || speaker >= kStoryWindows) return;
  const StoryWindow& w = StoryWindows[speaker];
  if (!w.shown || !w.text) return;
  const FontMetrics& m = LargeFontMetrics;
  const int left = w.x + StoryScene.shakeX, top = w.y + StoryScene.shakeY;
  const int rowStep = m.lineHeight + 12;
  const int count = std::min(w.revealed, w.total);
  // Set after the early returns, so a path that changes the filter also reaches the last line,
  // which sets it to 1.
  CurrentTextureFilter = 2;
  int j = 0, k = 0;
  // The row in progress is cut at the width typed so far, so its ruby does not run ahead of the
  // text; a finished row is drawn at full width.
  auto ruby = [&](int width) {
    if (w.texture && width > 0)
      SubmitSprite(nullptr, w.texture, left - 32, top + k * rowStep - 8, width, m.lineHeight, 0,
                   kTextureRows + k * m.glyphHeight, width, m.glyphHeight, kWhite, 0, kLayerGlyph);
  };
  for (int i = 0; i < count; ++i) {
    const unsigned char a = static_cast<unsigned char>(w.text[2 * i]), b = static_cast<unsigned char>(w.text[2 * i + 1]);
    // A line break uses up one cell of the count, and so typing time, but draws nothing.
    if (a == '\r' && b == '\n') {
      ruby(1024);
      ++k;
      j = 0;
      continue;
    }
    const int x = left + j * m.advance, y = top + k * rowStep;
    if (a == 0x81 && b == 0xDD) {
      if (FontExTexture) DrawGlyphCell(FontExTexture, x, y, m.advance, m.lineHeight, 64, 32, 32, 32);
    } else if (w.texture) {
      DrawGlyphCell(w.texture, x, y, m.advance, m.lineHeight, 32 + j * m.glyphWidth, k * m.glyphHeight, m.glyphWidth,
                    m.glyphHeight);
    }
    ++j;
  }
  ruby(32 + j * m.advance);
  // The page cursor shows once the text is complete and the window still waits to be closed. The
  // modulus makes a number raised by kStoryMsWindowBase match as well. Three pictures of 8 counts
  // each repeat every 24 counts.
  if (w.revealed >= w.total && StoryMessageWindow >= 0 && StoryMessageWindow % kStoryMsWindowBase == speaker) {
    const int frame = (StoryFrameCounter / 8) % 3;
    SubmitSprite(nullptr, StoryWindowPicture, left + j * m.advance, top + k * rowStep, 24, 24, 440 + 24 * frame, 488,
                 24, 24, kWhite, 0, kLayerGlyph);
  }
  CurrentTextureFilter = 1;
}

void StepStage() {
  // A toggle above 1 means that no stage has been set for the scene yet.
  if (StoryScene.backgroundToggle > 1 || !StoryStageShown || !StageBuilt) return;
  StepAndDrawStage();
}

void DrawEndingBackground() {
  const int t = StoryScene.endingToggle;
  if (t > 1 || !StoryLayerShown[0] || !StoryScene.endingBackgrounds[t]) return;
  TextureHandle picture = StoryScene.endingBackgrounds[t];
  SubmitSprite(nullptr, picture, 0, StoryScene.shakeY, 640, 480, 0, 0, UsedWidth(picture), UsedHeight(picture),
               Grey(static_cast<int>(StoryScene.endingBrightness * 255.0f)), 0, kLayerEnding);
}

}  // namespace

void FreeStoryScenePictures() {
  for (TextureHandle& t : StoryScene.backgrounds) FreePicture(&t);
  for (TextureHandle& t : StoryScene.endingBackgrounds) FreePicture(&t);
  FreePicture(&StoryScene.capture);
}

// The pictures have to be freed before the struct is overwritten, or their handles would be lost.
// The toggles start at 30000, above both limits they are tested against, so neither a stage nor an
// ending picture is drawn until a first one is set.
void ResetStoryScene() {
  FreeStoryScenePictures();
  StoryScene = {};
  StoryScene.windowAlpha = 255;
  StoryScene.backgroundToggle = 30000;
  StoryScene.endingToggle = 30000;
  StoryScene.endingBrightness = 1.0f;
}

// The frame count set here also holds the script, because RunStoryScript reads no commands while
// frames are left.
void StartStoryEffect() {
  StoryEffectRecord& e = StoryEffect;
  int frames = 0;
  switch (e.id) {
    case 0:
      frames = e.p[1] == 0 ? 1 : e.p[1];
      break;
    case 1:
      frames = e.p[1];
      break;
    case 30000:
      frames = e.p[0] == 0 ? 60 : e.p[0];
      // P 1 picks the kind of cross-fade through the id: 0 gives 30002 for the stage and 10 gives
      // 30012 for ending pictures.
      e.id = 30002 + e.p[1];
      break;
    case 30001:
      frames = 30;
      break;
    case 30010:
      frames = 45;
      break;
    case 50000:
      frames = 20;
      // With -2 the band stays on screen during the fade, while the message, which needs a window
      // of 0 or more, is no longer drawn.
      StorySpeakerWindow = -2;
      break;
    case 50001:
      frames = e.p[1];
      break;
    case 60000:
      frames = 90;
      // Kept because the fade overwrites the volume, and the end of the effect has to put it back.
      StoryScene.savedBgmVolume = BgmVolume;
      break;
    default:  // nothing starts
      return;
  }
  // A count of 0 or below runs no frames.
  if (frames <= 0) {
    e.id = -1;
    e.framesLeft = e.framesTotal = 0;
    return;
  }
  e.framesLeft = e.framesTotal = frames;
}

void RunStoryEffect() {
  StoryEffectRecord& e = StoryEffect;
  if (e.framesLeft <= 0 || e.framesTotal <= 0) return;
  // Fast cuts the count to 1 and then to 0, so the step with 0 frames left still runs. The window
  // and music fades do their final work there.
  if (StoryFast) e.framesLeft = e.framesLeft > 1 ? 1 : 0;
  else --e.framesLeft;
  const int left = e.framesLeft, total = e.framesTotal;
  // Falls to 0 over the effect: the first of 20 frames gives 19 x 255 / 20 = 242.
  const int a = left * 255 / total;
  switch (e.id) {
    case 0: {
      const int kind = e.p[0];
      // Kinds 1 and 3 build the colour up to full alpha, and it stays on screen after the effect;
      // the other kinds clear it away.
      const bool fadeIn = kind == 1 || kind == 3;
      const uint32_t rgb = kind == 0 || kind == 1 ? 0xFFFFFFu : 0u;
      const int alpha = fadeIn ? 255 - a : a;
      StoryScene.overlayColour = static_cast<uint32_t>(alpha) << 24 | rgb;
      break;
    }
    case 1: {
      static const int kOffsets[5][2] = {{8, 0}, {-8, 0}, {0, 8}, {0, -8}, {0, 0}};
      // Entry 4 is no offset. The last frame uses it, so the scene comes to rest in its place.
      int entry = 4;
      if (left > 0) {
        if (e.p[0] == 0) entry = 2 + left % 2;
        else if (e.p[0] == 1) entry = left % 2;
        else entry = NextRandom() % 4;
      }
      StoryScene.shakeX = kOffsets[entry][0];
      StoryScene.shakeY = kOffsets[entry][1];
      break;
    }
    case 30002: {
      // The toggle already names the new background, so the other slot is the one to fade out over
      // it.
      const int other = StoryScene.backgroundToggle == 0 ? 1 : 0;
      DrawFullScreen(StoryScene.backgrounds[other], Grey(255, a), 0, true);
      break;
    }
    case 30010:
      DrawFadePass(StoryScene.capture, 1.0f - static_cast<float>(left) / static_cast<float>(total), kLayerCaptureFade);
      break;
    case 30012: {
      const int other = StoryScene.endingToggle == 0 ? 1 : 0;
      DrawFullScreen(StoryScene.endingBackgrounds[other],
                     Grey(static_cast<int>(StoryScene.endingBrightness * 255.0f), a), kLayerEnding, false);
      break;
    }
    case 50000:
      if (e.p[0] == 0) {
        StoryScene.windowAlpha = a;
        if (left == 0) EndWindowFade();
      } else {
        StoryScene.windowsShown = 1;
        StoryScene.windowAlpha = 255 - a;
      }
      break;
    case 50001:
      if (e.p[0] == 0) {
        StoryScene.bandAlpha = a;
        if (left == 0) EndWindowFade();
      } else {
        StoryScene.windowsShown = 1;
        StoryScene.bandAlpha = (total - left) * 255 / total;
      }
      break;
    case 60000: {
      const int saved = StoryScene.savedBgmVolume;
      // Goes from the saved volume down to -3200: with 0 saved and 45 of 90 frames left, 45 x 3200
      // / 90 - 3200 = -1600. At the end the music is stopped before the volume is put back, so it
      // does not sound again at full level.
      SetBgmVolume(left * (saved + 3200) / total - 3200);
      if (left == 0) {
        StopBgm();
        SetBgmVolume(saved);
      }
      break;
    }
    default:
      break;
  }
  if (e.framesLeft <= 0) e.id = -1;
}

void StepStoryCamera(float step) {
  StorySceneState& s = StoryScene;
  // The camera move rises from 47552 units below back to the camera's place.
  if (s.cameraFrames != 0.0f) {
    // The angle does not grow evenly, as the step scales with the frame counter: at a count of 200
    // it is 90 / cameraFrames, and before that it is smaller.
    s.cameraProgress += (90.0f / s.cameraFrames) * step * static_cast<float>(StoryFrameCounter) * 0.005f;
    if (s.cameraProgress >= 90.0f) {
      s.cameraProgress = 90.0f;
      s.cameraFrames = 0.0f;
    }
    // 0 degrees gives -47552, 30 degrees about half of that, and 90 degrees 0, at which
    // DrawStoryScene returns to UpdateCamera.
    s.cameraOffset = static_cast<int32_t>(static_cast<float>(kCameraMoveUnits) * (Sin(s.cameraProgress) - 1.0f));
  }
  if (s.zoomAngle != 0.0f) {
    // A length of 0 jumps to the end. Once the angle is 0 this block no longer runs, so EventZoom
    // keeps its final value until ResetStoryState sets it to 1.
    s.zoomAngle = s.zoomFrames > 0.0f ? s.zoomAngle - step * 90.0f / s.zoomFrames : 0.0f;
    if (s.zoomAngle < 0.0f) s.zoomAngle = 0.0f;
    EventZoom = 1.0f - Sin(90.0f - s.zoomAngle) * kZoomDepth;
  }
  // The vertical shake comes first: the quake is not stepped while it runs. The sign flips on
  // every third count.
  if (s.verticalShakeOn) {
    if (++s.verticalShakeCounter > kVerticalShakeFrames) {
      s.verticalShakeOn = 0;
      StoryShake.offsetY = 0;
    } else {
      if (s.verticalShakeCounter % 3 == 0) s.quakeSign ^= 1;
      StoryShake.offsetY = s.quakeSign ? s.verticalShakeStrength : -s.verticalShakeStrength;
    }
  } else {
    if (s.quakeState == 1) {
      // At 0.8 degrees per frame the rise takes 113 frames. On the way the period falls to 0, so
      // the sign flips every fifth frame at first and every frame at the top, while the offset
      // grows to the full strength.
      s.quakeAngle = std::min(90.0f, s.quakeAngle + kQuakeStep);
    } else if (s.quakeState == 2) {
      s.quakeAngle -= kQuakeStep;
      if (s.quakeAngle <= 0.0f) {
        s.quakeAngle = 0.0f;
        s.quakeState = 0;
      }
    }
    if (s.quakeState != 0) {
      const float sine = Sin(s.quakeAngle);
      s.quakePeriod = static_cast<int32_t>(5.0f - 5.0f * sine);
      s.quakeValue = static_cast<int32_t>(sine * static_cast<float>(s.quakeStrength));
      if (++s.quakeCounter > s.quakePeriod) {
        s.quakeCounter = 0;
        s.quakeSign ^= 1;
      }
      StoryShake.offsetX = s.quakeSign ? s.quakeValue : -s.quakeValue;
    } else {
      StoryShake.offsetX = 0;
      s.quakeStrength = s.quakeValue = s.quakeCounter = s.quakePeriod = 0;
      s.quakeSign = 0;
    }
  }
  StoryShake.active = s.quakeState != 0 || s.verticalShakeOn ? 1 : 0;
}

int DrawStoryScene() {
  // Runs even while drawing is switched off, because the script waits for the effect's frames to
  // run out.
  if (StoryEffect.framesLeft > 0) RunStoryEffect();
  if (!StorySceneDrawing) return 0;
  if (StorySkipState == 10) {
    const uint32_t black = static_cast<uint32_t>(StorySkipLevel * 255.0f) << 24;
    SubmitColourRect(nullptr, 0, 0, 640, 480, black, black, black, black, kLayerOverlay);
  }
  if (StoryScene.overlayColour >> 24) {
    const uint32_t c = StoryScene.overlayColour;
    SubmitColourRect(nullptr, 0, 0, 640, 480, c, c, c, c, kLayerOverlay);
  }
  const float step = StoryFast ? 128.0f : 1.0f;
  StepStoryCamera(step);
  DrawStoryWindowBand();
  DrawStoryFadeBand();
  if (StoryScene.cameraOffset != 0) {
    CameraY = StoryScene.cameraOffset;
    BuildViewMatrices();
    ResetSpriteViewMatrix();
    ResetSpriteProjMatrix();
  } else {
    UpdateCamera();
  }
  StepStage();
  DrawEndingBackground();
  for (int e = 0; e < 5; ++e) DrawPortrait(e, step);
  DrawMessage();
  return 0;
}

// Reads from StoryCursor without moving it, so it has to be called before the message block is
// skipped. Characters are stepped by one or two bytes, so a backslash value in the second byte of
// a Shift-JIS character does not end the message.
TextureHandle RenderStoryText(const BitmapFont* mainFont, const BitmapFont* rubyFont) {
  if (!mainFont || !StoryCursor) return nullptr;
  EnterDeviceLock();
  const bool sixteen = Adapter && FormatBitsPerPixel(Adapter->desktopFormat) == 16;
  TextureHandle t = CreateTexture(1024, 512, sixteen ? gfx::Format::A4R4G4B4 : gfx::Format::A8R8G8B8);
  LeaveDeviceLock();
  if (!t) return nullptr;
  const int advance = LargeFontMetrics.advance;
  const int glyphW = mainFont->glyphWidth, glyphH = mainFont->glyphHeight;
  auto bytesAt = [](const char* p) { return IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1; };
  int x = 32, y = 0, count = 0;
  for (const char* p = StoryCursor; *p && *p != '\\';) {
    if (*p == '\r') {
      y += glyphH;
      x = 32;
      count = 0;
      ++p;
      if (*p == '\n') ++p;
      continue;
    }
    if (*p == '\n') {
      ++p;
      continue;
    }
    if (*p == '<') {
      ++p;
      int length = 0;
      for (const char* r = p; *r && *r != '>' && *r != '\\' && length < 100; r += bytesAt(r)) ++length;
      const int rubyW = rubyFont ? rubyFont->glyphWidth : 0;
      // Centres the ruby over the character just drawn. With an advance of 24, 3 characters so far
      // and 2 ruby glyphs 10 wide this is 72 - 22 + 32 = 82, and the character's middle lies at
      // 92. The ruby does not move x or count, so it takes no cell.
      int rubyX = advance * count - (advance + rubyW * length) / 2 + 32;
      while (*p && *p != '>' && *p != '\\') {
        if (rubyFont) DrawFontGlyph(p, t, rubyFont, rubyX, y + kTextureRows, kWhite);
        rubyX += rubyW;
        p += bytesAt(p);
      }
      if (*p == '>') ++p;
      continue;
    }
    DrawFontGlyph(p, t, mainFont, x, y, kWhite);
    x += glyphW;
    ++count;
    p += bytesAt(p);
  }
  if (TextureWrapper* w = HandleWrapper(t); w && w->locked) UnlockTexture(w);
  return t;
}

void DrawStoryWindowBand() {
  const int speaker = StorySpeakerWindow;
  if (StoryScene.bandAlpha != 0 || speaker == -1) return;
  const bool fading = FadeEffectRunning();
  if (fading && StoryScene.windowAlpha == 0) return;
  const float value = static_cast<float>(StoryScene.windowAlpha) / 255.0f;
  const bool valid = speaker >= 0 && speaker < kStoryWindows;
  // During a fade, or without a speaking window, the plain full-width band is used.
  const int style = valid && !fading ? StoryWindows[speaker].style : 0;
  const int side = valid ? speaker % 2 : 0;
  struct Piece {
    int x, width, sourceX, sourceWidth;
  };
  static const Piece kFull[] = {{0, 640, 0, 32}};
  // The pieces join up to 640 pixels without a gap. A source width of -96 from column 128 mirrors
  // the piece used at the left.
  static const Piece kBothEnds[] = {{0, 64, 0, 32}, {64, 96, 32, 96}, {160, 320, 0, 32}, {480, 96, 128, -96},
                                    {576, 64, 0, 32}};
  static const Piece kLeft[] = {{0, 64, 0, 32}, {64, 96, 32, 96}, {160, 480, 0, 32}};
  static const Piece kRight[] = {{0, 480, 0, 32}, {480, 96, 128, -96}, {576, 64, 0, 32}};
  const Piece* pieces = kFull;
  int n = 1;
  if (style == 2) {
    pieces = kBothEnds;
    n = 5;
  } else if (style != 0) {
    pieces = side == 0 ? kLeft : kRight;
    n = 3;
  }
  for (int i = 0; i < n; ++i)
    BloomPiece(2, pieces[i].x, kBandY, pieces[i].width, kBandH, value, StoryBandPicture, pieces[i].sourceX,
               pieces[i].sourceWidth);
  BloomPiece(1, 0, kBandY, 640, kBandH, value, nullptr, 0, 0);
}

void DrawStoryFadeBand() {
  if (!StoryScene.windowsShown || StoryScene.bandAlpha == 0) return;
  const float value = static_cast<float>(StoryScene.bandAlpha) / 255.0f;
  BloomPiece(2, 0, kFadeBandY, 640, kBandH, value, StoryBandPicture, 0, 32);
  BloomPiece(1, 0, kFadeBandY, 640, kBandH, value, nullptr, 0, 0);
}

void LoadEndingBackground(const char* text) {
  const long value = text ? std::strtol(text, nullptr, 10) : 0;
  const int n = static_cast<int>(std::clamp<long>(value, -1000000, 1000000));
  StorySceneState& s = StoryScene;
  // The first picture goes into slot 0 and later ones into the slot not in use, so the outgoing
  // picture stays loaded for the cross-fade.
  s.endingToggle = s.endingToggle >= 3 ? 0 : (s.endingToggle ^ 1);
  char path[96];
  // The hundreds give the picture and the rest a letter: 1203 tries ed_chaBG12_00 and, if that
  // does not load, ed_chaBG12d_00.
  std::snprintf(path, sizeof path, ".\\Grp\\Ending\\ed_bg\\ed_chaBG%02d_00", n / 100);
  TextureHandle picture = LoadTextureFile(0, 0, path);
  if (!picture) {
    const int letter = n % 100;
    std::snprintf(path, sizeof path, ".\\Grp\\Ending\\ed_bg\\ed_chaBG%02d%c_00", n / 100,
                  static_cast<char>('a' + (letter < 0 ? 0 : letter)));
    picture = LoadTextureFile(0, 0, path);
  }
  FreePicture(&s.endingBackgrounds[s.endingToggle]);
  s.endingBackgrounds[s.endingToggle] = picture;
  StoryLayerShown[0] = 1;
}
