#pragma once
// Control identifiers of the main dialog (resource 101) and the attack dialog
// (resource 114). The dialog logic addresses every control by these numbers.

namespace editor {

constexpr int kMainDialogResource = 101;
constexpr int kCellSelectDialogResource = 105;
constexpr int kFlagEditorDialogResource = 109;
constexpr int kNameEditDialogResource = 112;
constexpr int kAttackDialogResource = 114;

// Commands every dialog knows.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;  // Esc or the close box

// Notification codes: a list or drop-down selection change made by the user, a
// double-click on a list entry, an edit's text changed by the user.
constexpr int kNotifySelectionChange = 1;
constexpr int kNotifyDoubleClick = 2;
constexpr int kNotifyEditChange = 0x300;

namespace main101 {
// Pattern and frame choice; pattern fields.
constexpr int kPatternList = 1048;
constexpr int kFrameList = 1006;
constexpr int kMoveClassList = 1101;
constexpr int kMoveLevel = 1100;
constexpr int kExcludeFromRelease = 1278;
// Animation record.
constexpr int kOffsetX = 1000;
constexpr int kOffsetY = 1001;
constexpr int kWait = 1002;
constexpr int kSpinOffsetX = 1096;
constexpr int kSpinOffsetY = 1098;
constexpr int kSpinWait = 1099;
constexpr int kInterpolate = 1177;
constexpr int kAnimeFlagList = 1047;
constexpr int kTransformList = 1080;
constexpr int kRotation = 1252;
constexpr int kJump = 1013;
constexpr int kLandingJump = 1036;
constexpr int kLoopEndJump = 1172;
constexpr int kLoopCount = 1171;
constexpr int kBlendList = 1052;
constexpr int kBlendDepth = 1014;
constexpr int kPriorityList = 1071;
constexpr int kZoomX = 1117;
constexpr int kZoomY = 1243;
constexpr int kWaitSum = 1193;          // read-only
constexpr int kWaitSinceAttack = 1261;  // read-only
// Status record.
constexpr int kVelX = 1015;
constexpr int kAccelX = 1016;
constexpr int kVelY = 1017;
constexpr int kAccelY = 1018;
constexpr int kMaxVelX = 1073;
constexpr int kSetX = 1034;
constexpr int kClearX = 1019;
constexpr int kSetY = 1033;
constexpr int kClearY = 1020;
constexpr int kStanceList = 1044;
constexpr int kNormalCancelList = 1045;
constexpr int kSpecialCancelList = 1046;
constexpr int kAttackAppear = 1043;
constexpr int kCanAct = 1041;
constexpr int kHurtStateList = 1180;
constexpr int kCounterList = 1070;
// Movement flag checks for bits 0, 1, 2, 4, 5, 31; action flag checks for bits 0, 1, 2, 31.
constexpr int kMovementFlagChecks[6] = {1040, 2074, 1196, 1212, 1213, 1072};
constexpr int kMovementFlagBits[6] = {0, 1, 2, 4, 5, 31};
constexpr int kActionFlagChecks[4] = {1169, 1175, 1176, 1164};
constexpr int kActionFlagBits[4] = {0, 1, 2, 31};
// Conditions 1-4: type list and five parameter edits each.
constexpr int kConditionTypeLists[4] = {1049, 1050, 1051, 1063};
constexpr int kConditionParams[4][5] = {{1003, 1004, 1005, 1007, 1060},
                                        {1008, 1009, 1010, 1011, 1061},
                                        {1037, 1038, 1039, 1042, 1062},
                                        {1064, 1067, 1068, 1074, 1075}};
// Boxes.
constexpr int kBoxList = 1053;
constexpr int kBoxCorners[4] = {1024, 1028, 1029, 1030};
constexpr int kAttackBoxList = 1055;
constexpr int kAttackBoxCorners[4] = {1012, 1021, 1022, 1023};
constexpr int kClearBox = 1146;
constexpr int kClearAttackBox = 1147;
constexpr int kShowBoxes = 1058;
constexpr int kEditBoxes = 1059;
constexpr int kShowAttackBoxes = 1057;
constexpr int kEditAttackBoxes = 1054;
// Effects and attack.
constexpr int kEffectText = 1211;
constexpr int kAttackDetails = 1056;
// Reference frame.
constexpr int kReferenceNone = 1253;
constexpr int kReferenceNormal = 1254;
constexpr int kReferenceThrow = 1255;
constexpr int kReferencePattern = 1221;
constexpr int kReferenceFrame = 1242;
constexpr int kReferenceTransformList = 1220;
constexpr int kReferencePosition = 1216;  // read-only
constexpr int kReferenceClear = 1215;
constexpr int kReferenceGet = 1226;
constexpr int kReferencePaste = 1227;
// Preview settings.
constexpr int kZoom1 = 1184;
constexpr int kZoomHalf = 1185;
constexpr int kZoom2 = 1091;
constexpr int kZoom3 = 1187;
constexpr int kZoomText = 1266;
constexpr int kZoomApply = 1267;
constexpr int kCenter = 1186;
constexpr int kSpinBackground = 1181;
constexpr int kShowTransparent = 1173;
constexpr int kRedrawOff = 1145;
constexpr int kRedraw = 1094;
constexpr int kPaletteNumber = 1264;
constexpr int kPaletteChange = 1265;
constexpr int kMouseX = 1031;  // read-only
constexpr int kMouseY = 1032;  // read-only
constexpr int kDrawCounter = 1244;  // read-only
// Copy and paste.
constexpr int kAniCopy = 1105;
constexpr int kAniPaste = 1106;
constexpr int kAniCopy2 = 1250;
constexpr int kAniPaste2 = 1118;
constexpr int kPatPaste = 1251;
constexpr int kCopy = 1083;
constexpr int kAllPaste = 1084;
constexpr int kKelvotPaste = 1085;
constexpr int kStatusPaste = 1086;
constexpr int kFlagPaste = 1087;
constexpr int kEffectPaste = 1088;
constexpr int kIfPaste = 1116;
constexpr int kAttackPaste = 1166;
constexpr int kCut = 1066;
constexpr int kParts = 1065;
constexpr int kCg = 1190;
// Playback.
constexpr int kAnime = 1089;
constexpr int kStop = 1090;
// Files and tools.
constexpr int kSaveData = 1025;
constexpr int kRelease = 1279;
constexpr int kSaveNoCg = 1165;
constexpr int kLoadData = 1026;
constexpr int kLoadDof = 1257;
constexpr int kLoadPt = 1027;
constexpr int kLoadCg = 1069;
constexpr int kSaveAni = 1208;
constexpr int kLoadAni = 1209;
constexpr int kOutputData = 1035;
constexpr int kBulkEdit = 1151;
constexpr int kNameEdit = 1152;
constexpr int kBitConvert = 1144;
constexpr int kExit = 1150;
// Handlers without a control in the resource.
constexpr int kUnreachedShowStore = 1148;
constexpr int kUnreachedStoreShow = 1149;
}  // namespace main101

namespace attack114 {
constexpr int kSpinner = 1262;
constexpr int kFrameShown = 1263;
constexpr int kPower = 1073;
constexpr int kGaugeGain = 1074;
constexpr int kGuardReduction = 1077;
constexpr int kStun = 1075;
constexpr int kSound = 1071;
constexpr int kStopTime = 1081;
constexpr int kBreakTime = 1078;
constexpr int kRecoveryLock = 1241;
constexpr int kCorrectionValue = 1095;
constexpr int kCorrectionModeList = 1070;
constexpr int kThrow = 1207;
// Hit flag checks: guard attribute bits 0-2, whiff bits 8-10, bits 11-13.
constexpr int kHitFlagChecks[9] = {1199, 1200, 1201, 1202, 1203, 1204, 1205, 1206, 1208};
constexpr int kHitFlagBits[9] = {0, 1, 2, 8, 9, 10, 11, 12, 13};
// Attack flag checks for bits 0-10, 12 and 15.
constexpr int kAttackFlagChecks[13] = {1076, 1079, 1197, 1083, 1086, 1168, 1174,
                                       1080, 1087, 1088, 1249, 1097, 1100};
constexpr int kAttackFlagBits[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15};
// Vector rows (standing, airborne, crouching): list, mirror-X check, no-X check.
constexpr int kHitVectorLists[3] = {1089, 1090, 1091};
constexpr int kHitVectorChecks[3][2] = {{1229, 1230}, {1231, 1232}, {1233, 1234}};
constexpr int kGuardVectorLists[3] = {1092, 1093, 1094};
constexpr int kGuardVectorChecks[3][2] = {{1235, 1236}, {1237, 1238}, {1239, 1240}};
constexpr int kHitStopList = 1068;
constexpr int kHitEffectList = 1069;
constexpr int kExtraEffectList = 1072;
constexpr int kNoShield = 1082;       // bound to no field
constexpr int kNoCritical = 1096;     // bound to no field
constexpr int kPaste = 1098;
constexpr int kCopyForward = 1099;    // "一括設定"
// The whiff checks (stand, air, crouch) that disable their vector lists.
constexpr int kWhiffChecks[3] = {1202, 1203, 1204};
}  // namespace attack114

namespace cell105 {
constexpr int kNumber = 1108;
constexpr int kList = 1066;
constexpr int kPreviewInfo = 1109;  // read-only
constexpr int kPageInfo = 1111;     // read-only
constexpr int kCount = 1110;
constexpr int kAdd = 1187;
constexpr int kInsert = 1188;
constexpr int kChange = 1189;
constexpr int kClear = 3;
constexpr int kPreviewX = 160, kPreviewY = 32;
}  // namespace cell105

namespace flag109 {
constexpr int kValue = 1109;       // read-only
constexpr int kFirstBit = 1110;    // bits 0-31: 1110-1141
constexpr int kDecimal = 1142;
constexpr int kHex = 1143;
constexpr int kBinary = 1144;
constexpr int kTimer = 1;
constexpr int kTimerMs = 200;
}  // namespace flag109

namespace name112 {
constexpr int kName = 1109;
constexpr int kDefault = 1162;
}  // namespace name112

}  // namespace editor
