#!/usr/bin/env bash
# Takes the pictures of the manual (doc/images/*.png) from the real window. The program runs
# under Xvfb with every folder of its data in a temporary folder; a few made-up slips are
# saved first with ksrapo-cli; xdotool clicks through the window and imagemagick's import takes
# each picture.  Needs xvfb, xdotool and imagemagick.
#   doc/screenshots.sh [BUILD_FOLDER]      (default build; the programs must be built there)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if [ -z "${KSRAPO_SCREENSHOTS_XVFB:-}" ]; then
  cmake --build "$build" --target ksrapo ksrapo-cli
  exec env KSRAPO_SCREENSHOTS_XVFB=1 xvfb-run -a -s "-screen 0 1280x960x24" "$0" "$@"
fi

programs="$build/ksrapo28"
images=doc/images
mkdir -p "$images"
tmp=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
export KSRAPO_APPDATA="$tmp/appdata" KSRAPO_DRIVE_ROOT="$tmp/home" KSRAPO_DESKTOP="$tmp/desktop"
export KSRAPO_NO_LAUNCH=1 LANG=ja_JP.UTF-8
unset QT_QPA_PLATFORM
slips="$KSRAPO_DRIVE_ROOT/ラポタ_Data/ファイル_Data"
mkdir -p "$KSRAPO_APPDATA" "$KSRAPO_DESKTOP" "$slips"

# Three slips of one customer in March and one of another, all made up.
customer='"Text1":["123-4567","東京都千代田区神田一丁目2-3","","山田商店","","ラポタ商会","大阪府大阪市北区梅田4-5-6","","","TEL 06-0000-0000",""]'
save() { QT_QPA_PLATFORM=offscreen "$programs/ksrapo-cli" save "$slips" >/dev/null; }
save <<JSON
{"TextDay":"2026/03/05","ComboDenpyou":"納品書","TextUserNo":"12",$customer,"TextMss":"毎度ありがとうございます",
 "lines":[{"TextHinmei":"りんご（青森産）","TextSuu":"10","TextTanka":"120"},
          {"TextHinmei":"牛乳 1L","CheckZei":1,"TextSuu":"6","TextTanka":"210"},
          {"TextHinmei":"配送料","TextSuu":"1","TextTanka":"500"}]}
JSON
save <<JSON
{"TextDay":"2026/03/12","ComboDenpyou":"納品書","TextUserNo":"15",$customer,
 "lines":[{"TextHinmei":"みかん 5kg","TextSuu":"2","TextTanka":"2400"},{"TextHinmei":"緑茶","CheckZei":1,"TextSuu":"12","TextTanka":"150"}]}
JSON
save <<JSON
{"TextDay":"2026/03/20","ComboDenpyou":"納品書","TextUserNo":"18",$customer,
 "lines":[{"TextHinmei":"包装箱","TextSuu":"20","TextTanka":"80"}]}
JSON
save <<JSON
{"TextDay":"2026/03/18","ComboDenpyou":"請求書","TextUserNo":"16",
 "Text1":["","","","鈴木工務店","","ラポタ商会","","","",""," "],"lines":[{"TextHinmei":"作業費","TextSuu":"1","TextTanka":"30000"}]}
JSON

# Starts the program and waits for its main window.
start() {
  "$programs/ksrapo" >"$tmp/ksrapo.log" 2>&1 &
  pid=$!
  main=
  for _ in $(seq 60); do
    main=$(xdotool search --onlyvisible --name 'Kobalu' 2>/dev/null | head -1) && [ -n "$main" ] && break
    sleep 0.5
  done
  [ -n "$main" ] || { echo "the window did not appear"; cat "$tmp/ksrapo.log"; exit 1; }
  sleep 2
}
# Ends it (a modal window cannot be closed by a script without a window manager).
stop() { kill "$pid"; wait "$pid" 2>/dev/null || true; pid=; }

# Clicks at a point of a window (pixels from its top-left corner).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 1.5; }
double_click() { xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 1; sleep 1.5; }
key() { xdotool key --window "$1" "$2"; sleep 1; }
shot() { import -window "$1" "$images/$2.png"; echo "$images/$2.png"; }
# The newest visible top-level window other than the main one (a dialog or a second window).
other_window() {
  local w
  for _ in $(seq 20); do
    w=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$main" | tail -1) && [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.5
  done
}

# The main window is 998 × 648 pixels; the points below are its buttons and list rows.
start
click "$main" 90 56                    # 開く
click "$main" 60 35                    # the first saved slip
shot "$main" open
click "$main" 220 605                  # 開く of the open panel: the slip opens
shot "$main" slip
click "$main" 671 56                   # 設定
shot "$main" settings
stop

start
click "$main" 90 56                    # 開く
click "$main" 60 35
click "$main" 280 605                  # 計算: the closing-period panel
shot "$main" closing
stop

start
click "$main" 90 56                    # 開く
click "$main" 60 35
click "$main" 280 605                  # 計算
click "$main" 340 500                  # 次へ: the consolidated-invoice window
shot "$(other_window)" invoice
stop

start
click "$main" 90 56                    # 開く
click "$main" 60 35
click "$main" 220 605                  # the slip opens
click "$main" 710 533                  # the receipt button beside the grand total
shot "$(other_window)" receipt
stop
