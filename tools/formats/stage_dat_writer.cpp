/*
 * Assembles a stage data file in one growing buffer. WriteStageDat appends each present layer as a
 * head, frames, conditions and actions, and notes its start in a StageDatLayout. When the layers
 * are placed it fills the header table from those notes, then appends the optional blocks and
 * points the header at them. The Put helpers overwrite existing bytes, so a resize must make room
 * before a record is written.
 */
#include "formats/stage_dat_writer.h"

#include <cstring>

namespace testsupport {

namespace {
// Stores the low 16 bits, which serves signed and unsigned fields alike: -1 and 65535 both give FF
// FF.
void Put16(std::vector<uint8_t>* v, size_t at, int32_t x) {
  (*v)[at] = static_cast<uint8_t>(x);
  (*v)[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Put32(std::vector<uint8_t>* v, size_t at, int32_t x) {
  for (int i = 0; i < 4; ++i) (*v)[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i));
}

// Bytes not set here, such as 8 and 13-19, keep the zeros of the caller's resize.
void WriteFrame(std::vector<uint8_t>* v, size_t at, const StageFramePlan& f) {
  Put16(v, at + 0, f.graphic);
  Put16(v, at + 2, f.x);
  Put16(v, at + 4, f.y);
  Put16(v, at + 6, f.duration);
  (*v)[at + 9] = f.blending;
  (*v)[at + 10] = f.alpha;
  (*v)[at + 11] = f.endMode;
  (*v)[at + 12] = f.jump;
  (*v)[at + 20] = f.blendNext;
  (*v)[at + 21] = f.loopExit;
  (*v)[at + 22] = f.loopCount;
  (*v)[at + 44] = f.clearX;
  (*v)[at + 45] = f.clearY;
  (*v)[at + 46] = f.setX;
  (*v)[at + 47] = f.setY;
  Put16(v, at + 52, f.vx);
  Put16(v, at + 54, f.vy);
  Put16(v, at + 60, f.ax);
  Put16(v, at + 62, f.ay);
  // The two arrays fill the frame to its end: 100 + 16 = 116, and 116 + 16 = 132.
  for (int i = 0; i < 8; ++i) {
    Put16(v, at + 100 + 2 * i, f.conditions[i]);
    Put16(v, at + 116 + 2 * i, f.actions[i]);
  }
}
}  // namespace

std::vector<uint8_t> WriteStageDat(const StageDatPlan& plan, StageDatLayout* layout) {
  std::vector<uint8_t> out(kStageDatHeaderSize, 0);
  StageDatLayout local;
  // Absent layers are marked -1; the array's own default of 0 would look like an offset.
  local.layerOffsets.fill(-1);
  for (size_t d = 0; d < plan.layers.size() && d < 256; ++d) {
    const StageLayerPlan& layer = plan.layers[d];
    if (!layer.present) continue;
    const size_t at = out.size();
    const size_t framesBytes = layer.frames.size() * kStageFrameSize;
    // Both offsets count from the layer's head, not from the file. With two frames the conditions
    // start at 60 + 2 x 132 = 324, and one condition puts the actions at 376.
    const size_t conditionsAt = kStageLayerHeadSize + framesBytes;
    const size_t actionsAt = conditionsAt + layer.conditions.size() * kStageRecordSize;
    out.resize(at + actionsAt + layer.actions.size() * kStageRecordSize, 0);
    local.layerOffsets[d] = static_cast<int32_t>(at);
    Put32(&out, at + 0, static_cast<int32_t>(layer.frames.size()));
    Put16(&out, at + 4, layer.parallax);
    Put32(&out, at + 8, layer.drawSlot);
    Put32(&out, at + 12, static_cast<int32_t>(conditionsAt));
    Put32(&out, at + 16, static_cast<int32_t>(actionsAt));
    out[at + 20] = layer.switchedOff ? 1 : 0;
    out[at + 21] = layer.foreground ? 1 : 0;
    out[at + 22] = layer.linearFilter ? 1 : 0;
    for (size_t f = 0; f < layer.frames.size(); ++f) WriteFrame(&out, at + kStageLayerHeadSize + f * kStageFrameSize, layer.frames[f]);
    for (size_t c = 0; c < layer.conditions.size(); ++c) {
      const StageConditionPlan& r = layer.conditions[c];
      size_t p = at + conditionsAt + c * kStageRecordSize;
      Put16(&out, p, r.kind);
      Put32(&out, p + 4, r.target);
      Put32(&out, p + 8, r.value);
      Put32(&out, p + 12, r.axis);
      Put32(&out, p + 16, r.test);
    }
    for (size_t a = 0; a < layer.actions.size(); ++a) {
      const StageActionPlan& r = layer.actions[a];
      size_t p = at + actionsAt + a * kStageRecordSize;
      Put16(&out, p, r.kind);
      Put16(&out, p + 2, r.definition);
      Put32(&out, p + 4, r.a);
      Put32(&out, p + 8, r.b);
      Put32(&out, p + 12, r.c);
      Put32(&out, p + 16, r.d);
      Put32(&out, p + 20, r.e);
    }
  }
  // Covers 256 entries however many layers the plan has, so the table ends exactly at the header
  // size, 84 + 1024 = 1108.
  for (int d = 0; d < 256; ++d) Put32(&out, 84 + 4 * static_cast<size_t>(d), local.layerOffsets[d]);
  // Without a block, its offset and size stay 0 in the header.
  if (!plan.spriteCut.empty()) {
    local.spriteCutOffset = out.size();
    out.insert(out.end(), plan.spriteCut.begin(), plan.spriteCut.end());
    Put32(&out, 28, static_cast<int32_t>(local.spriteCutOffset));
    Put32(&out, 32, static_cast<int32_t>(plan.spriteCut.size()));
  }
  if (!plan.parts.empty()) {
    local.partsOffset = out.size();
    out.insert(out.end(), plan.parts.begin(), plan.parts.end());
    Put32(&out, 20, static_cast<int32_t>(local.partsOffset));
    Put32(&out, 24, static_cast<int32_t>(plan.parts.size()));
  }
  if (layout) *layout = local;
  return out;
}

}  // namespace testsupport
