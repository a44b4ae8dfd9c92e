// The default drawing of sprite tasks, looked at on the DefaultDrawList.
#include <gtest/gtest.h>

#include "Dxtools/GrpSprite.h"
#include "app/SpriteTask.h"
#include "support/gfx_test_graphics.h"

namespace {

class TaskDrawing : public ::testing::Test {
 protected:
  // DestroySpriteTasks takes its list from PauseTaskList, so a list installed by a test is
  // destroyed here, and the pointer is cleared afterwards because the call leaves it set.
  void TearDown() override {
    if (PauseTaskList) DestroySpriteTasks();
    PauseTaskList = nullptr;
    FreeTexture(texture);
  }
  // The link right behind the bucket's header is the latest submission, so no walk is needed; a
  // bucket without commands gives null.
  DrawCommand* Last(int layer) {
    DrawLink* l = DefaultDrawList.table[layer].next;
    return l && l->kind != kDrawKindHeader ? static_cast<DrawCommand*>(l) : nullptr;
  }
  int CountOn(int layer) {
    int n = 0;
    for (DrawLink* l = DefaultDrawList.table[layer].next; l && l != kDrawListEnd && l->kind != kDrawKindHeader;
         l = l->next)
      ++n;
    return n;
  }
  // Declared before texture, so it is constructed first and already exists when CreateTexture
  // runs.
  testsupport::GfxRecordingGraphics g;
  TextureHandle texture = CreateTexture(512, 256, gfx::Format::A8R8G8B8);
};

TEST_F(TaskDrawing, ScaledAroundThePivot) {
  SpriteTask t;
  t.visible = 1;
  t.x = 100;
  t.y = 50;
  t.pivotX = 10;
  t.pivotY = 5;
  t.width = 40;
  t.height = 20;
  t.scaleX = 1.5f;
  t.scaleY = 0.75f;
  t.colour = 0x80FFEEDDu;
  t.layer = 12;
  t.blend = 2;
  t.texture = texture;
  ASSERT_EQ(DrawSpriteTaskDefault(&t), 1);
  DrawCommand* c = Last(12);
  ASSERT_NE(c, nullptr);
  // Left 100 - trunc(15), top 50 - trunc(3.75); size trunc(60) x trunc(15).
  EXPECT_EQ(c->vertices[0].x, 85.0f);
  EXPECT_EQ(c->vertices[0].y, 47.0f);
  EXPECT_EQ(c->vertices[3].x, 145.0f);
  EXPECT_EQ(c->vertices[3].y, 62.0f);
  // The left edge samples half a texel in, while the right edge stays on the source width of 40.
  // Scaling changes the size on screen, not the texels read.
  EXPECT_FLOAT_EQ(c->vertices[0].u, 0.5f / 512);
  EXPECT_FLOAT_EQ(c->vertices[3].u, 40.0f / 512);
  EXPECT_FLOAT_EQ(c->vertices[3].v, 20.0f / 256);
  EXPECT_EQ(c->vertices[0].diffuse, 0x80FFEEDDu);
  EXPECT_EQ(c->vertices[0].specular, 0u);
  EXPECT_EQ(c->state.blendMode, 2);
  EXPECT_EQ(c->state.textureFilter, 2);
  EXPECT_EQ(CurrentTextureFilter, 1);  // put back
  EXPECT_EQ(CurrentBlendMode, 2);      // kept
}

// Flipping starts at texel 256 and runs left by the width, so the right-hand vertex reads 256 - 64
// = 192.
TEST_F(TaskDrawing, FlippedTasksDrawFromSourceX256Mirrored) {
  SpriteTask t;
  t.visible = 1;
  t.width = 64;
  t.height = 32;
  t.flip = 1;
  t.texture = texture;
  ASSERT_EQ(DrawSpriteTaskDefault(&t), 1);
  DrawCommand* c = Last(0);
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->vertices[0].u, 256.5f / 512);
  EXPECT_FLOAT_EQ(c->vertices[1].u, 192.0f / 512);
  EXPECT_EQ(c->vertices[1].x, 64.0f);  // the on-screen size stays positive
}

TEST_F(TaskDrawing, InvisibleTasksDrawNothing) {
  SpriteTask t;
  t.width = t.height = 8;
  t.layer = 3;
  EXPECT_EQ(DrawSpriteTaskDefault(&t), 0);
  EXPECT_EQ(CountOn(3), 0);
}

int drawCalls = 0;
int CountingDraw(SpriteTask*) {
  ++drawCalls;
  return 1;
}

// The middle one of three tasks has a draw callback, which counts its call and submits nothing.
// One call and two quads therefore show that a callback replaces the default drawing.
TEST_F(TaskDrawing, ListDrawsCallbacksElseTheDefault) {
  PauseTaskList = CreateSpriteTaskList();
  for (int i = 0; i < 3; ++i) {
    SpriteTask* t = new SpriteTask;
    t->visible = 1;
    t->width = t->height = 4;
    t->layer = 5;
    if (i == 1) t->draw = CountingDraw;
    AddSpriteTask(PauseTaskList, t);
  }
  drawCalls = 0;
  DrawSpriteTasks();
  EXPECT_EQ(drawCalls, 1);
  EXPECT_EQ(CountOn(5), 2);
}

}  // namespace
