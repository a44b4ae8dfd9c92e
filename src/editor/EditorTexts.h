#pragma once
// The editor's own texts: message boxes, captions and the value lists the dialogs
// show. All are Shift-JIS bytes (see EditorTexts.cpp for the readable forms).

namespace editor {

extern const char kCaptionError[];         // "だめ"
extern const char kCaptionConfirm[];       // "確認"
extern const char kMsgCannotOpenFile[];    // "ファイルが開けない"
extern const char kMsgNotDataFile[];       // "データファイルじゃない"
extern const char kMsgNoGraphics[];        // "グラフィックデータが読み込まれていません"
extern const char kMsgNoGraphicsMemory[];  // "グラフィックデータ用のメモリが確保できない"
extern const char kMsgNoMemory[];          // "メモリが確保できない"
extern const char kEditorTitle[];          // "KelvotQZ ver.4.85"
extern const char kFilterAllFilesJa[];     // "すべてのファイル (*.*)"
extern const char kMsgConfirmExit[];       // "終了していいですか？"
extern const char kMsgPasteAttack[];       // "ATTACK DATA をクリップボードから貼り付けます"
extern const char kMsgAttackCopyForward[]; // "以降の攻撃設定に同じ値を入れます"
extern const char kAttackDialogTitle[];    // "攻撃設定"
extern const char kDialogFontName[];       // "ＭＳ Ｐゴシック"
extern const char kPatternStar[];          // "＊" (a pattern list entry with frames)
extern const char kMsgPasteAll[];          // "DATA をクリップボードから貼り付けます"
extern const char kMsgPasteBoxes[];        // "判定 DATA をクリップボードから貼り付けます"
extern const char kMsgPasteStatus[];       // "STATUS DATA をクリップボードから貼り付けます"
extern const char kMsgPasteFlags[];        // "FLAG DATA をクリップボードから貼り付けます"
extern const char kMsgPasteEffects[];      // "EFFECT DATA をクリップボードから貼り付けます"
extern const char kMsgPasteConditions[];   // "条件 DATA をクリップボードから貼り付けます"
extern const char kMsgPastePattern[];      // "PATTERN DATA をクリップボードから貼り付けます"
extern const char kMsgPasteAnime[];        // "ANIME DATA をクリップボードから貼り付けます"
extern const char kMsgPasteTooMany[];      // "貼り付ける量が多すぎます"
extern const char kMsgClearGraphics[];     // "グラフィックデータをクリアします、よろしいですか？"
extern const char kCellSelectTitle[];      // "パターンセレクト"
extern const char kNameEditTitle[];        // "NameEdit"
extern const char kCellCountLabel[];       // "登録数"
extern const char kFlagDisplayGroup[];     // "表示"
// Group captions of the dialogs.
extern const char kGroupExFlag[];          // "EX FLAG"
extern const char kGroupStatus[];          // "STATUS"
extern const char kGroupGuardAttribute[];  // "ガード属性"
extern const char kGroupWhiff[];           // "空振り条件"
extern const char kGroupHitVector[];       // "HITベクトル"
extern const char kGroupGuardVector[];     // "ガードベクトル"
// Graphics loading, the bulk edit, tools and compare dialogs, the compare
// report's line formats (readable forms in EditorTexts.cpp).
extern const char kMsgNotGraphicsData[];
extern const char kMsgWrongVersion[];
extern const char kBulkEditTitle[];
extern const char kToolsTitle[];
extern const char kCompareTitle[];
extern const char kGroupBulkOffset[];
extern const char kCmpHeaderFile1[];
extern const char kCmpHeaderFile2[];
extern const char kCmpPatternNames[];
extern const char kCmpPatternName[];
extern const char kCmpPatternAdded[];
extern const char kCmpPatternDeleted[];
extern const char kCmpFrameCount[];
extern const char kCmpGraphic[];
extern const char kCmpWait[];
extern const char kCmpVectors[];
extern const char kCmpVectorValues[];
extern const char kCmpStance[];
extern const char kCmpNormalCancel[];
extern const char kCmpSpecialCancel[];
extern const char kCmpCanAct[];
extern const char kCmpFlags[];
extern const char kCmpOverlapAdded[];
extern const char kCmpOverlapGone[];
extern const char kCmpOverlapChanged[];
extern const char kCmpHurtAdded[];
extern const char kCmpHurtGone[];
extern const char kCmpHurtChanged[];
extern const char kCmpClashAdded[];
extern const char kCmpClashGone[];
extern const char kCmpClashChanged[];
extern const char kCmpAttackAdded[];
extern const char kCmpAttackGone[];
extern const char kCmpAttackChanged[];
extern const char kCmpPower[];
extern const char kCmpGuardReduction[];
extern const char kCmpHitFlags[];
extern const char kCmpCorrection[];
extern const char kCmpSame[];

// Default names of the 256 patterns (40 named, the rest empty).
extern const char* const kDefaultPatternNames[256];

// Value lists: the list index is the stored value.
extern const char* const kMoveClassNames[12];
extern const char* const kDisplayTransformNames[10];
extern const char* const kBlendNames[4];
extern const char* const kAnimeFlagNames[6];
extern const char* const kPriorityNames[27];
extern const char* const kStanceNames[3];
extern const char* const kCancelNames[4];
extern const char* const kHurtBoxStateNames[5];
extern const char* const kCounterSettingNames[4];
extern const char* const kHitEffectNames[17];
extern const char* const kExtraEffectNames[5];
extern const char* const kHitStopNames[7];
extern const char* const kCorrectionModeNames[3];
// Guard attribute and whiff condition bits 0-2 (stand, air, crouch).
extern const char* const kGuardKindNames[3];
// Labels of the flag bits, empty for bits without one.
extern const char* const kAttackFlagNames[32];    // attack record offset 64
extern const char* const kMovementFlagNames[32];  // status record offset 36
extern const char* const kActionFlagNames[32];    // status record offset 40 (single bits)
extern const char* const kHitFlagNames[32];       // attack record offset 0, bits 11-13
// Box list labels of the 48 slots; slots 25-39 have none.
extern const char* const kBoxSlotNames[48];
// "000 : なし" ... ; the bare number for types without a name.
extern const char* const kConditionTypeNames[256];


// A control's caption (buttons, check boxes, radio buttons) or the label shown
// beside a field, by the control's identifier.
struct ControlText {
  int id;
  const char* text;
};
extern const ControlText kMainDialogCaptions[];
extern const int kMainDialogCaptionsCount;
extern const ControlText kMainDialogLabels[];
extern const int kMainDialogLabelsCount;
extern const ControlText kAttackDialogCaptions[];
extern const int kAttackDialogCaptionsCount;
extern const ControlText kAttackDialogLabels[];
extern const int kAttackDialogLabelsCount;
extern const ControlText kCellSelectCaptions[];
extern const int kCellSelectCaptionsCount;
extern const ControlText kFlagEditorCaptions[];
extern const int kFlagEditorCaptionsCount;
extern const ControlText kNameEditCaptions[];
extern const int kNameEditCaptionsCount;
extern const ControlText kBulkEditCaptions[];
extern const int kBulkEditCaptionsCount;
extern const ControlText kBulkEditLabels[];
extern const int kBulkEditLabelsCount;
extern const ControlText kToolsCaptions[];
extern const int kToolsCaptionsCount;
extern const ControlText kCompareCaptions[];
extern const int kCompareCaptionsCount;

}  // namespace editor
