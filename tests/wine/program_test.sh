#!/usr/bin/env bash
# The Windows program under Wine, as a user and a screen-saver host meet it: /S (full screen,
# topmost, off the task bar, the banner and its end, the panorama drawn, keys, the help
# picture, the ways it ends, a second /S, another program taking the foreground), /C, /P in
# a host window of another process, /A without the password services.
#   program_test.sh <Windows build folder> [other .scr files whose resources to check]
# Runs on the X server and in the Wine prefix that tools/test-wine.sh sets up. Windows state
# is read through the probe (tavolin_wine_probe.exe), the screen through X tools; keys go in
# with xdotool. Every wait has a generous limit: a loaded machine can take seconds to show
# a window. Exit status 1 when any check fails.
set -uo pipefail

build=$(cd "$1" && pwd)
shift
more_artefacts=("$@")
program=$build/shell/tavolin.scr
probe_program=$build/tests/wine/tavolin_wine_probe.exe
host_program=$build/tests/wine/tavolin_wine_host.exe
no_mpr=$build/tests/wine/no_mpr/mpr.dll
caption="Tavolin Ekran Koruyucusu"
title="Tavolin"
work=$(mktemp -d "${TMPDIR:-/tmp}/tavolin-wine.XXXXXX")
failures=0
started=()  # pids of the wine processes this script started

cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# --- helpers ---

probe() { wine "$probe_program" "$@" 2>/dev/null | tr -d '\r'; }
# The value of a "name value" line of the probe's answer on stdin.
field() { awk -v name="$1" '$1 == name { sub(/^[^ ]+ /, ""); print; exit }'; }
# eventually <seconds> <command...>: true once the command succeeds within the time.
eventually() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.3
  done
}
check() {
  local what=$1
  shift
  if "$@"; then
    echo "  ok    $what"
  else
    echo "  FAIL  $what"
    failures=$((failures + 1))
  fi
}
equal() { [ "$1" = "$2" ] || { echo "        got [$1], expected [$2]"; return 1; }; }

# start <name> <program> <arguments...>: runs a Windows program in the background; its
# pid is left in the variable <name>.
start() {
  local -n pid_of=$1
  shift
  started_at=$(date +%s.%N)
  wine "$@" >"$work/$(basename "$1").out" 2>/dev/null &
  pid_of=$!
  started+=("$pid_of")
}
running() { kill -0 "$1" 2>/dev/null; }
# ends_within <seconds> <pid>: the process ends within the time; its exit status is left
# in $exit_status.
ends_within() {
  local deadline=$((SECONDS + $1))
  exit_status=""
  while running "$2"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
  wait "$2"
  exit_status=$?
}

# The visible top-level window with the program's caption, waited for: its handle in
# $window, the probe's answer about it in $window_info.
# $first_sight holds the window's tree at the moment it showed, $shown_after the seconds from
# the last start to then.
window_shows() {
  first_sight=$(probe wait "$caption" 60)
  shown_after=$(awk -v start="$started_at" -v now="$(date +%s.%N)" 'BEGIN { printf "%.1f", now - start }')
  window=$(field hwnd <<<"$first_sight")
  [ -n "$window" ] && window_info=$(probe window "$window")
}
# The viewer's window, once shown over the whole screen.
viewer_shows() {
  window_shows || return 1
  covers_screen() { window_info=$(probe window "$window") && [ "$(field rect <<<"$window_info")" = "0 0 1024 768" ]; }
  eventually 20 covers_screen
}
# The child windows of a window (hwnd class visible x y w h).
children() { probe children "$1" | awk '$1 == "child" { $1 = ""; print substr($0, 2) }'; }
# The places of the visible windows at one depth below a window (0: its children).
visible_at_depth() { probe tree "$1" | awk -v depth="$2" '$1 == depth && $5 == 1 { print $6, $7, $8, $9 }'; }
visible_children_of() { visible_at_depth "$1" 0; }
help_picture() { children "$window" | awk '$6 == 650 { print $3, $4, $5, $6, $7; exit }'; }

# Wine draws OpenGL of a child window offscreen: into an X window of the child's size inside
# a 1x1 window at -1,-1. The screen-sized one is the viewer's drawing surface.
gl_window() { xwininfo -root -tree | awk '/ 1024x768\+0\+0 +\+-1\+-1/ { print $1; exit }'; }
# As PPM, which is quick to write (PNG takes seconds on a loaded machine).
capture() { import -window "$(gl_window)" "$work/$1.ppm" 2>/dev/null; }
# Pixels that differ between two captures.
differing() { compare -metric AE "$work/$1.ppm" "$work/$2.ppm" null: 2>&1 | cut -d' ' -f1; }
not_blank() {
  local spread
  spread=$(convert "$work/$1.ppm" -colorspace gray -format '%[fx:standard_deviation]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || { echo "        spread $spread"; return 1; }
}
# Keys go to the X window with the focus, and without a window manager the focus stays
# where it is put: the viewer's window is focused and the pointer rests on it (at the centre,
# where mouse look leaves it).
focus_viewer() {
  xdotool windowfocus "$(field xwindow <<<"$window_info")" 2>/dev/null
  xdotool mousemove 512 384
  sleep 0.3
}
keys() { xdotool key --delay 30 "$@"; sleep 0.3; }

# A dialog box with the application title: its texts in $dialog_text.
dialog_shown() { dialog_text=$(probe dialog "$title") && [ -n "$dialog_text" ]; }

# A case begins with none of the earlier cases' programs left running.
case_header() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  started=()
  echo "- $*"
}

# --- the shipped files ---

for artefact in "$program" "${more_artefacts[@]}"; do
  case_header "$artefact: resources, no debug information"
  resources=$(probe resources "$artefact")
  check "version 1.0.0.3" equal "$(field version <<<"$resources") $(field file_version <<<"$resources")" \
    "1.0.0.3 1.0.0.3"
  check "product name" equal "$(field product <<<"$resources")" "$title"
  check "description" equal "$(field description <<<"$resources")" "$caption"
  check "string 1, the name Windows lists" equal "$(field string1 <<<"$resources")" "$caption"
  check "the 48x48 icon" equal "$(field icons <<<"$resources")" "48x48"
  check "no debug information" equal "$(x86_64-w64-mingw32-objdump -h "$artefact" | grep -c '\.debug')" 0
done

# --- /S ---

case_header "/S: the viewer over the whole screen, its banner, drawing, keys and help picture"
start viewer "$program" /S
if viewer_shows; then
  # The banner goes 5 s after the load, which begins after the process starts, and the load
  # takes seconds under Wine. The window may show before its first resize has centred the
  # banner, so the banner is looked for until 4.8 s after the start, when it cannot have gone
  # yet; a window that showed too late for that leaves the check skipped.
  banner_centred_before_it_can_go() {
    while awk -v start="$started_at" -v now="$(date +%s.%N)" 'BEGIN { exit !(now - start < 4.8) }'; do
      visible_at_depth "$window" 1 | grep -qx "207 344 610 80" && return 0
      sleep 0.1
    done
    return 1
  }
  if awk -v s="$shown_after" 'BEGIN { exit !(s < 4.0) }'; then
    check "the banner shows, centred (window seen after $shown_after s)" banner_centred_before_it_can_go
  else
    echo "  skip  the banner at the start: the window showed only after $shown_after s"
  fi
  check "window over the whole screen" true
  check "topmost" equal "$(field topmost <<<"$window_info")" 1
  check "not on the task bar (tool window)" equal \
    "$(field toolwindow <<<"$window_info") $(field appwindow <<<"$window_info")" "1 0"
  check "the drawing surface covers it" equal "$(visible_children_of "$window")" "0 0 1024 768"
  banner_gone() { [ -z "$(visible_at_depth "$window" 1)" ]; }
  check "the banner goes (after 5 s)" eventually 30 banner_gone
  check "the panorama is drawn" eventually 10 capture first
  check "the drawing is not blank" not_blank first
  focus_viewer
  # Each key sets the idle count back, so the script stays still for 250 ticks.
  still_view() {
    keys a
    capture still_1
    keys a
    capture still_2
    [ "$(differing still_1 still_2)" = 0 ]
  }
  check "keys without a command leave the view still" eventually 20 still_view
  keys Right Right Right Right Right Right Right Right Right Right
  # Looked at a few times, soon enough that the idle script cannot have moved yet.
  turned() {
    for _ in 1 2 3; do
      capture turned
      [ "$(differing still_2 turned)" -gt 1000 ] && return 0
    done
    return 1
  }
  check "the arrow keys turn the view" turned
  keys F1
  help_shown() { [ "$(help_picture)" = "1 187 239 650 290" ]; }
  check "F1 shows the help picture at 187,239 (650x290)" eventually 10 help_shown
  keys F9
  help_hidden() { [ "$(help_picture | cut -d' ' -f1)" = 0 ]; }
  check "F9 hides it" eventually 10 help_hidden
  keys Escape
  check "Esc shows it again" eventually 10 help_shown
  keys Escape
  check "Esc over the help picture ends the program" ends_within 20 "$viewer"
  check "  with exit status 0" equal "${exit_status:-}" 0
else
  check "the viewer shows within 60 s" false
fi

case_header "/S: a second /S ends at once; F10 ends the first"
start viewer "$program" /S
if viewer_shows; then
  start second "$program" /S
  check "the second ends at once" ends_within 30 "$second"
  check "the first keeps running" running "$viewer"
  still_shown() { [ "$(probe window "$window" | field visible)" = 1 ]; }
  check "  and showing" still_shown
  focus_viewer
  keys F10
  check "F10 ends the first" ends_within 20 "$viewer"
else
  check "the viewer shows within 60 s" false
fi

case_header "/S: another program taking the foreground ends the viewer"
start viewer "$program" /S
if viewer_shows; then
  foreground_is_viewer() { [ "$(probe foreground | field foreground)" = "$window" ]; }
  check "the viewer is the foreground window" eventually 10 foreground_is_viewer
  sleep 1  # a few ticks, so the watch has seen the viewer's window
  start other "$host_program" foreground
  check "the viewer ends within a few ticks" ends_within 15 "$viewer"
  check "  with exit status 0" equal "${exit_status:-}" 0
  kill "$other" 2>/dev/null
else
  check "the viewer shows within 60 s" false
fi

# --- /C ---

case_header "/C: the settings window"
start settings "$program" /C
if window_shows; then
  check "client area 650x241" equal "$(field client <<<"$window_info")" "650 241"
  probe close "$window" >/dev/null
  check "closing it ends the program" ends_within 20 "$settings"
  check "  with exit status 0" equal "${exit_status:-}" 0
else
  check "the settings window shows within 60 s" false
fi

# --- /P ---

# preview_case <host action> <what ends it>
preview_case() {
  case_header "/P: the preview in a host window of another process; $2 ends it"
  start host "$host_program" preview "$1"
  local host_window
  host_started() { host_window=$(field hwnd <"$work/$(basename "$host_program").out" | tr -d '\r'); [ -n "$host_window" ]; }
  if ! eventually 60 host_started; then
    check "the host window stands within 60 s" false
    return
  fi
  start preview "$program" /P "$host_window"
  box_fills_host() { [ "$(visible_children_of "$host_window")" = "0 0 152 112" ]; }
  check "the box fills the host's 152x112 client area" eventually 60 box_fills_host
  # Asked to close, the host acts: it sends WM_CLOSE to the box, or it goes.
  probe close "$host_window" >/dev/null
  check "$2 ends the preview" ends_within 20 "$preview"
  check "  with exit status 0" equal "${exit_status:-}" 0
  if [ "$1" = close ]; then
    closed() { field closed <"$work/$(basename "$host_program").out" | tr -d '\r'; }
    check "  WM_CLOSE answered 0, the box gone from the host" equal "$(closed)" "0 0"
    check "  the host stays" running "$host"
  fi
}
preview_case close "the host's WM_CLOSE"
preview_case destroy "the host's end"

# --- /A ---

# password_case <what> <dll overrides> <program> <expected text> <exit status>
password_case() {
  case_header "/A: $1"
  WINEDLLOVERRIDES="$2" start password "$3" /A 0
  if eventually 60 dialog_shown; then
    check "the run-time error box" equal "$(grep -c -F "$4" <<<"$dialog_text")" 1
    probe press-ok "$title" >/dev/null
    check "OK on the box ends the program" ends_within 20 "$password"
    check "  with the error's number as exit status" equal "${exit_status:-}" "$(($5 & 255))"
  else
    check "a message box shows within 60 s" false
  fi
}
password_case "mpr.dll unavailable" "$WINEDLLOVERRIDES;mpr=" "$program" \
  "Run-time error '48':" 48
mkdir -p "$work/no_mpr" && cp "$program" "$no_mpr" "$work/no_mpr/"
password_case "an mpr.dll without PwdChangePasswordA" "$WINEDLLOVERRIDES;mpr=n" \
  "$work/no_mpr/tavolin.scr" "Can't find DLL entry point PwdChangePasswordA in mpr.dll" 453

case_header "/A: Wine's own PwdChangePasswordA (which does nothing)"
start password "$program" /A 0
check "the program ends at once" ends_within 30 "$password"
check "  with exit status 0" equal "${exit_status:-}" 0

echo
if [ "$failures" -eq 0 ]; then
  echo "program under Wine: all checks passed"
else
  echo "program under Wine: $failures check(s) failed"
  exit 1
fi
