#!/usr/bin/env python3
"""Writes EditorTexts.cpp: the editor's Japanese texts as Shift-JIS (code page 932)
bytes, each with its readable form in a comment. Run from this folder:
    python3 make_editor_texts.py > ../EditorTexts.cpp
"""

def c_literal(text):
    # Three-digit octal escapes end by themselves, whatever character follows.
    out = ['"']
    for b in text.encode('cp932'):
        ch = chr(b)
        if b >= 0x80 or b < 0x20 or ch in '"\\?':
            out.append('\\%03o' % b)
        else:
            out.append(ch)
    out.append('"')
    return ''.join(out)


def table(name, entries, size=None):
    size = size or len(entries)
    lines = ['const char* const %s[%d] = {' % (name, size)]
    for i in range(size):
        t = entries.get(i, '') if isinstance(entries, dict) else entries[i]
        lines.append('    %s,  // %d %s' % (c_literal(t), i, t))
    lines.append('};')
    return '\n'.join(lines)


def readable(text):
    # Line ends and tabs shown as escapes, so the comment stays on its line.
    return text.replace('\r', '\\r').replace('\n', '\\n').replace('\t', '\\t')


def scalar(name, text):
    return 'const char %s[] = %s;  // %s' % (name, c_literal(text), readable(text))


MESSAGES = [
    ('kCaptionError', 'だめ'),
    ('kCaptionConfirm', '確認'),
    ('kMsgCannotOpenFile', 'ファイルが開けない'),
    ('kMsgNotDataFile', 'データファイルじゃない'),
    ('kMsgNoGraphics', 'グラフィックデータが読み込まれていません'),
    ('kMsgNoGraphicsMemory', 'グラフィックデータ用のメモリが確保できない'),
    ('kMsgNoMemory', 'メモリが確保できない'),
    ('kEditorTitle', 'KelvotQZ ver.4.85'),
    ('kFilterAllFilesJa', 'すべてのファイル (*.*)'),
    ('kMsgConfirmExit', '終了していいですか？'),
    ('kMsgPasteAttack', 'ATTACK DATA をクリップボードから貼り付けます'),
    ('kMsgAttackCopyForward', '以降の攻撃設定に同じ値を入れます'),
    ('kAttackDialogTitle', '攻撃設定'),
    ('kDialogFontName', 'ＭＳ Ｐゴシック'),
    ('kPatternStar', '＊'),
    ('kMsgPasteAll', 'DATA をクリップボードから貼り付けます'),
    ('kMsgPasteBoxes', '判定 DATA をクリップボードから貼り付けます'),
    ('kMsgPasteStatus', 'STATUS DATA をクリップボードから貼り付けます'),
    ('kMsgPasteFlags', 'FLAG DATA をクリップボードから貼り付けます'),
    ('kMsgPasteEffects', 'EFFECT DATA をクリップボードから貼り付けます'),
    ('kMsgPasteConditions', '条件 DATA をクリップボードから貼り付けます'),
    ('kMsgPastePattern', 'PATTERN DATA をクリップボードから貼り付けます'),
    ('kMsgPasteAnime', 'ANIME DATA をクリップボードから貼り付けます'),
    ('kMsgPasteTooMany', '貼り付ける量が多すぎます'),
    ('kMsgClearGraphics', 'グラフィックデータをクリアします、よろしいですか？'),
    ('kCellSelectTitle', 'パターンセレクト'),
    ('kNameEditTitle', 'NameEdit'),
    ('kCellCountLabel', '登録数'),
    ('kFlagDisplayGroup', '表示'),
    ('kGroupExFlag', 'EX FLAG'),
    ('kGroupStatus', 'STATUS'),
    ('kGroupGuardAttribute', 'ガード属性'),
    ('kGroupWhiff', '空振り条件'),
    ('kGroupHitVector', 'HITベクトル'),
    ('kGroupGuardVector', 'ガードベクトル'),
    ('kMsgNotGraphicsData', 'グラフィックデータじゃない'),
    ('kMsgWrongVersion', 'バージョン違い'),
    ('kBulkEditTitle', '手抜き'),
    ('kToolsTitle', 'データツール'),
    ('kCompareTitle', 'ファイル比較'),
    ('kGroupBulkOffset', 'Offset値一括変更'),
    # The compare report; each piece begins its own line.
    ('kCmpHeaderFile1', '\r\n比較ファイル1：%s'),
    ('kCmpHeaderFile2', '\r\n比較ファイル2：%s'),
    ('kCmpPatternNames', '\r\n■Pattern%03d： %s <-> %s'),
    ('kCmpPatternName', '\r\n■Pattern%03d： %s'),
    ('kCmpPatternAdded', '\r\n\t※パターンが新規に追加されています'),
    ('kCmpPatternDeleted', '\r\n\t※パターンが削除されています'),
    ('kCmpFrameCount', '\r\n\tフレーム枚数に違いがあります  %d <-> %d'),
    ('kCmpGraphic', '\r\n\t >Frame_%03d グラフィックに違いがあります  %s <-> %s'),
    ('kCmpWait', '\r\n\t >Frame_%03d フレームウェイトに違いがあります  %d <-> %d'),
    ('kCmpVectors', '\r\n\t >Frame_%03d ベクトル設定に違いがあります'),
    ('kCmpVectorValues', '\r\n\t\t VX:%d VY:%d AddX:%d AddY:%d <-> VX:%d VY:%d AddX:%d AddY:%d'),
    ('kCmpStance', '\r\n\t >Frame_%03d 状態に違いがあります  %s <-> %s'),
    ('kCmpNormalCancel', '\r\n\t >Frame_%03d 通常キャンセルに違いがあります  %s <-> %s'),
    ('kCmpSpecialCancel', '\r\n\t >Frame_%03d 必殺技キャンセルに違いがあります  %s <-> %s'),
    ('kCmpCanAct', '\r\n\t >Frame_%03d 行動可能状態に違いがあります  %d <-> %d'),
    ('kCmpFlags', '\r\n\t >Frame_%03d 特殊フラグに違いがあります'),
    ('kCmpOverlapAdded', '\r\n\t >Frame_%03d 重なり判定が新規追加されています'),
    ('kCmpOverlapGone', '\r\n\t >Frame_%03d 重なり判定が消滅しています'),
    ('kCmpOverlapChanged', '\r\n\t >Frame_%03d 重なり判定に変化がありました'),
    ('kCmpHurtAdded', '\r\n\t >Frame_%03d 喰らい判定が新規追加されています'),
    ('kCmpHurtGone', '\r\n\t >Frame_%03d 喰らい判定が消滅しています'),
    ('kCmpHurtChanged', '\r\n\t >Frame_%03d 喰らい判定に変化がありました'),
    ('kCmpClashAdded', '\r\n\t >Frame_%03d 相殺判定が新規追加されています'),
    ('kCmpClashGone', '\r\n\t >Frame_%03d 相殺判定が消滅しています'),
    ('kCmpClashChanged', '\r\n\t >Frame_%03d 相殺判定に変化がありました'),
    ('kCmpAttackAdded', '\r\n\t >Frame_%03d 攻撃判定が新規追加されています'),
    ('kCmpAttackGone', '\r\n\t >Frame_%03d 攻撃判定が消滅しています'),
    ('kCmpAttackChanged', '\r\n\t >Frame_%03d 攻撃判定に変化がありました'),
    ('kCmpPower', '\r\n\t >Frame_%03d 攻撃力に違いがあります  %d <-> %d'),
    ('kCmpGuardReduction', '\r\n\t >Frame_%03d VS攻撃力に違いがあります  %d <-> %d'),
    ('kCmpHitFlags', '\r\n\t >Frame_%03d ヒット属性フラグに違いがあります'),
    ('kCmpCorrection', '\r\n\t >Frame_%03d 補整値に違いがあります  %s%d%% <-> %s%d%%'),
    ('kCmpSame', '\r\n\t---同じでした---'),
]

DEFAULT_NAMES = {
    0: "立ち", 1: "立ち弱攻撃", 2: "立ち中攻撃", 3: "立ち強攻撃", 4: "しゃがみ弱攻撃",
    5: "しゃがみ中攻撃", 6: "しゃがみ強攻撃", 7: "ジャンプ弱攻撃", 8: "ジャンプ中攻撃",
    9: "ジャンプ強攻撃", 10: "前進", 11: "後退", 12: "しゃがみ移行", 13: "しゃがみ",
    14: "立ち上がり", 15: "立ち振り向き", 16: "しゃがみ振り向き", 17: "立ちガード",
    18: "しゃがみガード", 19: "空中ガード", 23: "頭やられ", 24: "腹やられ",
    25: "しゃがみやられ", 26: "ダウン", 27: "ダウン中やられ", 28: "受け身", 29: "前ダウン",
    30: "エアリアル用ダウン", 32: "うつ伏せ→起き上がり", 33: "あお向け→起き上がり",
    35: "前ジャンプ", 36: "垂直ジャンプ", 37: "後ろジャンプ", 38: "前ジャンプ二段目以降",
    39: "垂直ジャンプ二段目以降", 40: "後ろジャンプ二段目以降", 41: "エアリアル用ジャンプ",
    50: "登場", 51: "交代", 52: "勝ちモーション",
}

MOVE_CLASSES = ["移動", "通常技", "投げ", "必殺技", "必殺投げ", "その他", "超必殺技",
                "超必殺投げ", "超必殺技２", "超必殺投げ２", "超必殺技３", "超必殺投げ３"]
TRANSFORMS = ["通常", "左右反転", "上下反転", "90°回転", "180°回転", "270°回転",
              "左右+90°", "左右+270°", "任意回転", "任意回転R"]
BLENDS = ["なし", "乗算", "加算", "減算"]
ANIME_FLAGS = ["終了", "次へ", "ジャンプ", "次へ 着地終了", "ジャンプ 着地終了", "ループチェック"]
PRIORITIES = (["そのまま", "一番前へ", "一番後ろへ"] + ["手前 %d" % i for i in range(10)]
              + ["後ろ %d" % i for i in range(10)] + ["親 +1", "親 -1", "ＢＧ手前", "一番前+1"])
STANCES = ["地上", "空中", "しゃがみ"]
CANCELS = ["不可", "ＨＩＴ時", "いつでも", "DAMAGE時"]
HURT_STATES = ["通常", "上段避け", "下段避け", "打撃無敵", "投げ無敵"]
COUNTERS = ["設定なし", "HI発生", "LO発生", "消去"]
HIT_EFFECTS = ["弱パンチ", "中パンチ", "強パンチ", "弱キック", "中キック", "強キック",
               "特大パンチ", "特大キック", "斬り", "燃焼", "凍結", "感電", "発光 小", "発光 大",
               "なし", "光間引き", "斬り間引き"]
EXTRA_EFFECTS = ["なし", "燃焼", "凍結", "感電", "乱心"]
HIT_STOPS = ["弱", "中", "強", "なし", "特大", "超特大", "超弱"]
CORRECTIONS = ["上書き", "乗算", "減算"]
GUARD_KINDS = ["立ち", "空中", "しゃがみ"]
ATTACK_FLAGS = {0: "削り能力", 1: "KO不可", 2: "追撃不可", 3: "相殺されない", 4: "エアリアル始動",
                5: "コンボ数を加算しない", 6: "HIT時に画面を揺らす", 7: "空中受け身不可",
                8: "地上受け身不可", 9: "味方にもHIT", 10: "自分はストップしない",
                12: "バースト不可", 15: "カウンター時間が多くなる"}
MOVEMENT_FLAGS = {0: "別のアニメにベクトルの影響を与える", 1: "ベクトル強制クリア",
                  2: "歩きに移行不可", 4: "地上受け身可能", 5: "空中受け身可能",
                  31: "最初だけベクトル初期化"}
ACTION_FLAGS = {0: "EXキャンセル可能", 1: "投げ抜けされる", 2: "ジャンプキャンセルのみ可能",
                31: "ガード操作不可"}
HIT_FLAG_LABELS = {11: "のけぞり", 12: "ガードのけぞり", 13: "ダウン"}
SPECIAL_BOXES = (["特殊判定１", "特殊判定２", "相殺判定", "飛び道具判定"]
                 + ["特殊判定%s" % ''.join(chr(ord(d) - ord('0') + ord('０')) for d in str(i))
                    for i in range(5, 17)])
FULL = lambda i: ''.join(chr(ord(d) - ord('0') + ord('０')) for d in str(i))
BOX_LABELS = {0: "重なり判定"}
for i in range(1, 9):
    BOX_LABELS[i] = "食らい判定" + FULL(i)
for i, t in enumerate(SPECIAL_BOXES):
    BOX_LABELS[9 + i] = t
for i in range(8):
    BOX_LABELS[40 + i] = "攻撃判定" + FULL(i + 1)

CONDITIONS = {0: "なし", 1: "キー入力に対するジャンプ", 2: "消去条件(EFFECT)", 3: "ヒット分岐",
              4: "ベクトルチェック", 5: "ＫＯフラグチェック", 6: "レバー＆トリガチェック１",
              7: "レバー＆トリガチェック２", 8: "ランダムチェック", 9: "ループカウンタ設定",
              10: "ループカウンタチェック", 11: "追加コマンドチェック", 12: "相手との距離チェック",
              13: "画面端チェック", 14: "判定の接触チェック", 15: "判定の接触チェック（捕獲）",
              16: "スクロールの影響をうける", 17: "アニメ内ヒット数で分岐",
              18: "本体のアニメを見てジャンプ", 19: "飛び道具判定の接触チェック（反射）",
              20: "判定の接触チェック その２", 21: "相手キャラナンバーチェック",
              22: "ＢＧナンバーチェック", 23: "ＢＧタイプチェック", 24: "飛び道具フラグチェック",
              25: "変数チェック", 26: "レバーをみてベクトル代入", 27: "本体が投げられていたら分岐",
              28: "KOされていたらジャンプ", 29: "画面内のX位置を見てジャンプ", 30: "向きチェック",
              31: "コマンドが入ったら変数代入", 32: "ＣＰＵ戦のＣＰＵ側だったらジャンプ",
              33: "効果音が再生中か", 34: "ホーミング", 35: "追加コマンド入力チェック 複数",
              36: "ゲージモードチェック", 37: "選択カラーでジャンプ"}
# Captions of the main dialog's buttons, check boxes and radio buttons.
MAIN_CAPTIONS = [
    (1278, "without ReleaseSave"), (1177, "アニメ補間"), (1034, "SetX"), (1019, "ClearX"),
    (1033, "SetY"), (1020, "ClearY"), (1041, "行動可能"),
    (1040, MOVEMENT_FLAGS[0]), (2074, MOVEMENT_FLAGS[1]), (1196, MOVEMENT_FLAGS[2]),
    (1212, MOVEMENT_FLAGS[4]), (1213, MOVEMENT_FLAGS[5]), (1072, MOVEMENT_FLAGS[31]),
    (1169, ACTION_FLAGS[0]), (1175, ACTION_FLAGS[1]), (1176, ACTION_FLAGS[2]),
    (1164, ACTION_FLAGS[31]),
    (1146, "Clear"), (1147, "Clear"), (1058, "表示"), (1059, "判定の編集をする"), (1057, "表示"),
    (1054, "攻撃判定の編集をする"), (1056, "詳細編集"), (1253, "無し"), (1254, "通常"),
    (1255, "投げ"), (1215, "Clear"), (1226, "Get"), (1227, "Paste"), (1184, "1/1"),
    (1185, "1/2"), (1091, "x2"), (1187, "x3"), (1267, ""), (1186, "Center"),
    (1173, "透過色表示"), (1145, "画面更新ＯＦＦ"), (1094, "画面更新"), (1265, "PalChange"),
    (1105, "AniCopy"), (1106, "APaste"), (1250, "AniCopy2"), (1118, "APaste2"),
    (1251, "PatPaste"), (1083, "Copy"), (1084, "All Paste"), (1085, "Kelvot Paste"),
    (1086, "Status Paste"), (1087, "Flag Paste"), (1088, "Effect Paste"), (1116, "IF Paste"),
    (1166, "Attack Paste"), (1066, "Cut"), (1065, "PARTS"), (1190, "CG"), (1089, "Anime"),
    (1090, "Stop"), (1025, "SAVE DATA"), (1279, "Release"), (1165, "SAVE NOCG"),
    (1026, "LOAD DATA"), (1257, "LOAD DOF"), (1027, "LOAD PT"), (1069, "LOAD CG"),
    (1208, "SAVE ANI"), (1209, "LOAD ANI"), (1035, "Output Data"), (1151, "手抜き"),
    (1152, "NameEdit"), (1144, "BIT変換"), (1150, "終了"),
]
# Labels shown beside the main dialog's fields (by the field's identifier).
MAIN_LABELS = [
    (1048, "EDIT ANIME NO"), (1101, "技情報"), (1100, "技レベル"), (1000, "Off X"),
    (1001, "Off Y"), (1002, "WAIT"), (1047, "AniFlag"), (1080, "表示"), (1013, "JUMP"),
    (1036, "着地時JP"), (1172, "LOOP EDJP"), (1171, "COUNT SET"), (1052, "半透明"),
    (1014, "深度"), (1071, "優先度"), (1117, "拡大"), (1015, "X VEC"), (1016, "X ADD"),
    (1017, "Y VEC"), (1018, "Y ADD"), (1073, "X MAX"), (1044, "状態"), (1045, "通常C"),
    (1046, "必殺C"), (1043, "攻撃出現"), (1180, "喰らい判定状態"), (1070, "ｶｳﾝﾀｰ"),
    (1049, "条件１"), (1050, "条件２"), (1051, "条件３"), (1063, "条件４"),
    (1024, "SX:"), (1028, "SY:"), (1029, "EX:"), (1030, "EY:"),
    (1012, "SX:"), (1021, "SY:"), (1022, "EX:"), (1023, "EY:"),
    (1211, "Effect"), (1181, "BgColor:"), (1031, "X:"), (1032, "Y:"),
]
ROWS = ["立ち", "空中", "しゃがみ"]
ATTACK_CAPTIONS = (
    [(1207, "投げ")]
    + [(1199 + i, ROWS[i]) for i in range(3)] + [(1202 + i, ROWS[i]) for i in range(3)]
    + [(1205, "のけぞり"), (1206, "ガードのけぞり"), (1208, "ダウン")]
    + [(c, ATTACK_FLAGS[b]) for c, b in zip(
        [1076, 1079, 1197, 1083, 1086, 1168, 1174, 1080, 1087, 1088, 1249, 1097, 1100],
        [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15])]
    + [(c, t) for first in range(1229, 1241, 2) for c, t in ((first, "X反転"), (first + 1, "X無効"))]
    + [(1082, "シールド不可"), (1096, "クリティカルヒットしない"), (1098, "Paste"),
       (1099, "一括設定"), (1, "OK"), (2, "ｷｬﾝｾﾙ")])
ATTACK_LABELS = (
    [(1073, "攻撃力"), (1074, "ゲージ増加量"), (1077, "ガード減少値"), (1075, "気絶値"),
     (1071, "効果音"), (1081, "停止時間"), (1078, "ブレイクタイム"), (1241, "HIT時受け身不可時間"),
     (1095, "ダメージ補整値"), (1068, "ヒットストップ"), (1069, "ヒットエフェクト"),
     (1072, "付加効果")]
    + [(1089 + i, ROWS[i]) for i in range(3)] + [(1092 + i, ROWS[i]) for i in range(3)])


CELL_CAPTIONS = [(1187, "Add"), (1188, "Insert"), (1189, "Change"), (1, "OK"), (2, "ｷｬﾝｾﾙ"),
                 (3, "Clear")]
FLAG_CAPTIONS = [(1142, "10"), (1143, "16"), (1144, "2")]
NAME_CAPTIONS = [(1, "OK"), (2, "ｷｬﾝｾﾙ"), (1162, "Default")]
BULK_CAPTIONS = [
    (1161, "全てのアニメに対して処理"), (1155, "GO"), (1156, "GO"), (1172, "GO"), (1157, "GO"),
    (1158, "GO"), (1159, "GO"), (1160, "GO"), (1164, "GO"), (1163, "GO"), (1167, "GO"),
    (1165, "GO"), (1162, "GO"), (1191, "アニメ補間"), (1192, "行動可能"),
    (1166, "判定Paste"), (1169, "重なり判定Paste"), (1170, "喰らい判定Paste"),
    (1171, "攻撃判定Paste"), (1168, "IF Paste"), (1152, "パラメータ自動初期化"),
    (1260, "技情報初期化"), (1, "OK"), (2, "ｷｬﾝｾﾙ"),
]
BULK_LABELS = [
    (1153, "OffsetX Plus"), (1110, "OffsetY Plus"), (1111, "Wait Plus"), (1044, "状態"),
    (1045, "喰らい判定"), (1047, "アニメフラグ"), (1112, "着地時JP"), (1048, "半透明"),
    (1113, "深度"), (1114, "減衰値"), (1071, "優先度"), (1178, "表示変換"), (1254, "角度"),
    (1115, "拡大X"), (1116, "減衰値"), (1117, "拡大Y"), (1118, "減衰値"),
]
TOOLS_CAPTIONS = [
    (1255, "データの分解"), (1257, "dofまとめて履き出し"), (1258, "CGリストまとめて履き出し"),
    (1259, "ｘ"), (1260, "ファイル比較"), (1, "OK"), (2, "ｷｬﾝｾﾙ"),
]
COMPARE_CAPTIONS = [
    (1271, "File1: (old)"), (1272, "取得"), (1273, "File2: (new)"), (1274, "取得"),
    (1, "OK"), (2, "ｷｬﾝｾﾙ"),
]


def id_table(name, entries):
    lines = ['const ControlText %s[] = {' % name]
    for i, t in entries:
        lines.append('    {%d, %s},  // %s' % (i, c_literal(t), t))
    lines.append('};')
    lines.append('const int %sCount = %d;' % (name, len(entries)))
    return '\n'.join(lines)


CONDITION_TYPES = {}
for i in range(256):
    if i in CONDITIONS:
        CONDITION_TYPES[i] = "%03d : %s" % (i, CONDITIONS[i])
    elif i == 50:
        CONDITION_TYPES[i] = "050 EFFECT反射判定:"
    else:
        CONDITION_TYPES[i] = "%03d :" % i

print('// Generated by gen/make_editor_texts.py: the editor\'s texts as Shift-JIS bytes.')
print('// Edit the script, not this file.')
print('#include "editor/EditorTexts.h"')
print()
print('namespace editor {')
print()
for name, text in MESSAGES:
    print(scalar(name, text))
print()
for name, entries, size in [
        ('kDefaultPatternNames', DEFAULT_NAMES, 256),
        ('kMoveClassNames', MOVE_CLASSES, None),
        ('kDisplayTransformNames', TRANSFORMS, None),
        ('kBlendNames', BLENDS, None),
        ('kAnimeFlagNames', ANIME_FLAGS, None),
        ('kPriorityNames', PRIORITIES, None),
        ('kStanceNames', STANCES, None),
        ('kCancelNames', CANCELS, None),
        ('kHurtBoxStateNames', HURT_STATES, None),
        ('kCounterSettingNames', COUNTERS, None),
        ('kHitEffectNames', HIT_EFFECTS, None),
        ('kExtraEffectNames', EXTRA_EFFECTS, None),
        ('kHitStopNames', HIT_STOPS, None),
        ('kCorrectionModeNames', CORRECTIONS, None),
        ('kGuardKindNames', GUARD_KINDS, None),
        ('kAttackFlagNames', ATTACK_FLAGS, 32),
        ('kMovementFlagNames', MOVEMENT_FLAGS, 32),
        ('kActionFlagNames', ACTION_FLAGS, 32),
        ('kHitFlagNames', HIT_FLAG_LABELS, 32),
        ('kBoxSlotNames', BOX_LABELS, 48),
        ('kConditionTypeNames', CONDITION_TYPES, 256)]:
    print(table(name, entries, size))
    print()
for name, entries in [('kMainDialogCaptions', MAIN_CAPTIONS),
                      ('kMainDialogLabels', MAIN_LABELS),
                      ('kAttackDialogCaptions', ATTACK_CAPTIONS),
                      ('kAttackDialogLabels', ATTACK_LABELS),
                      ('kCellSelectCaptions', CELL_CAPTIONS),
                      ('kFlagEditorCaptions', FLAG_CAPTIONS),
                      ('kNameEditCaptions', NAME_CAPTIONS),
                      ('kBulkEditCaptions', BULK_CAPTIONS),
                      ('kBulkEditLabels', BULK_LABELS),
                      ('kToolsCaptions', TOOLS_CAPTIONS),
                      ('kCompareCaptions', COMPARE_CAPTIONS)]:
    print(id_table(name, entries))
    print()
print('}  // namespace editor')
