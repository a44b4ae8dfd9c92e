#pragma once
// The bulk edit dialog (110, "手抜き"): one value into one field of many frames,
// from the current frame to slot 99 of the current pattern, or into every frame
// slot of every pattern; box and condition pastes from the frame copy buffer;
// pattern defaults and the move information reset.
#include "editor/CharacterStore.h"
#include "editor/ControlLayer.h"
#include "editor/EditorState.h"

namespace editor {

constexpr int kBulkEditDialogResource = 110;

namespace bulk110 {
constexpr int kAllPatterns = 1161;
// Lists.
constexpr int kStanceList = 1044;
constexpr int kHurtStateList = 1045;
constexpr int kAnimeFlagList = 1047;
constexpr int kBlendList = 1048;
constexpr int kPriorityList = 1071;
constexpr int kTransformList = 1178;
// Number edits.
constexpr int kOffsetXPlus = 1153;
constexpr int kOffsetYPlus = 1110;
constexpr int kWaitPlus = 1111;
constexpr int kLandingJump = 1112;
constexpr int kBlendDepth = 1113;
constexpr int kBlendDecay = 1114;
constexpr int kZoomX = 1115;
constexpr int kZoomXDecay = 1116;
constexpr int kZoomY = 1117;
constexpr int kZoomYDecay = 1118;
constexpr int kRotation = 1254;
// Check boxes.
constexpr int kInterpolate = 1191;
constexpr int kCanAct = 1192;
// The "GO" buttons and the other commands.
constexpr int kGoOffsets = 1155;
constexpr int kGoStance = 1156;
constexpr int kGoHurtState = 1172;
constexpr int kGoAnimeFlag = 1157;
constexpr int kGoLandingJump = 1158;
constexpr int kGoBlend = 1159;
constexpr int kGoPriority = 1160;
constexpr int kGoTransform = 1164;
constexpr int kGoZoomX = 1163;
constexpr int kGoZoomY = 1167;
constexpr int kGoInterpolate = 1165;
constexpr int kGoCanAct = 1162;
constexpr int kPasteBoxes = 1166;
constexpr int kPasteOverlapBox = 1169;
constexpr int kPasteHurtBoxes = 1170;
constexpr int kPasteAttackBoxes = 1171;
constexpr int kPasteConditions = 1168;
constexpr int kPatternDefaults = 1152;
constexpr int kMoveInfoDefaults = 1260;
}  // namespace bulk110

class BulkEditDialog : public DialogProc {
 public:
  BulkEditDialog(CharacterStore& store, EditorState& state) : store_(store), state_(state) {}
  void OnInit(DialogControls& dialog) override;
  void OnCommand(DialogControls& dialog, int id, int code) override;

 private:
  CharacterStore& store_;
  EditorState& state_;
};

}  // namespace editor
