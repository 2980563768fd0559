#!/usr/bin/env bash
# Fails when the tag model, the editing core or the web layer reaches the
# windows: a GUI header or a src/app header included by src/tags, src/core,
# src/web or their include folders (src/web/ui and include/web/ui, the web
# look-ups' windows, excepted), a src/app header other than the listed widgets
# included by the file table, the panels or the web windows, or a GTK or
# wxWidgets GUI library loaded by a program of those layers
# (their test programs, the benchmarks). A GUI class reached through a base
# header cannot link either: the model links wxWidgets' base library only, the
# web layer its base, net and xml libraries.
# Usage: tools/check-layers.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0

# wxWidgets headers of the GUI libraries (core, adv, aui, propgrid, html, ...),
# by name; the base library's headers (strings, files, streams, configuration,
# regular expressions, timers, processes) stay allowed.
gui='wx/(aui|propgrid|html|richtext|xrc|stc|ribbon|gtk|gtk1|generic|persist|webview|media|gl|glcanvas'
gui+='|grid|animate|frame|dialog|window|toplevel|panel|button|bmpbuttn|menu|menuitem|toolbar|tbarbase'
gui+='|statusbr|control|ctrlsub|sizer|stattext|statbmp|statbox|statline|textctrl|combobox|choice|listbox'
gui+='|listctrl|treectrl|treelist|dataview|notebook|bookctrl|gauge|slider|spinctrl|spinbutt|checkbox'
gui+='|checklst|radiobox|radiobut|scrolbar|scrolwin|splitter|image|imag[a-z]*|bitmap|bmpbndl|icon|cursor'
gui+='|colour|brush|pen|font|gdicmn|gdiobj|dc|dc[a-z]+|graphics|region|palette|clipbrd|dnd|dataobj|msgdlg'
gui+='|filedlg|dirdlg|textdlg|choicdlg|progdlg|numdlg|fontdlg|colordlg|wizard|artprov|imaglist|settings'
gui+='|display|caret|accel|popupwin|tooltip|timectrl|datectrl|calctrl|hyperlink|collpane|infobar|srchctrl'
gui+='|richmsgdlg|aboutdlg|taskbar|uiaction|wx|minifram|mdi|layout|sashwin|laywin|headerctrl|renderer'
gui+='|nonownedwnd|containr|validate|valtext|valnum|valgen|help|cshelp|printdlg|print|prntbase|vlbox|vscroll'
gui+='|htmllbox|odcombo|bmpcbox|combo|editlbox|filectrl|filepicker|clrpicker|fontpicker|pickerbase|dirctrl'
gui+='|activityindicator|addremovectrl|appprogress|commandlinkbutton|creddlg|rearrangectrl|richtooltip'
gui+='|simplebook|tglbtn|anybutton|withimages|splash|joystick|sound|sysopt|overlay|rawbmp|mousemanager'
gui+='|weakref_gui|xpmdecod|quantize|fdrepdlg|listbook|choicebk|toolbook|treebook)(\.h|/)'

model_dirs=(src/tags src/core src/web include/tags include/core include/web)

# 1. The include lines themselves.
if hits=$(grep -rnE --exclude-dir=ui "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]${gui}" "${model_dirs[@]}"); then
    echo "check-layers: the model or the web layer includes GUI headers:" >&2
    echo "$hits" >&2
    status=1
fi

# 2. The windows that the main window holds (the file table, the tag panels,
# the web look-ups' windows) sit beside src/app, not below the main window:
# of src/app they include only the widgets and helpers named here.
app_allowed=(CollapsiblePane ColumnsDialog ConfigEx FileChooserFit GridLook Menu MenuIds PermanentScrollbars ProcessorPanes RatingCtrl ResourceImages
             WxImageDecoder)
allowed=$(IFS='|'; echo "${app_allowed[*]}")
window_dirs=(src/filetable src/panels src/web/ui include/filetable include/panels include/web/ui)
existing=()
for d in "${window_dirs[@]}"; do [ -d "$d" ] && existing+=("$d"); done
if hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]app/" "${existing[@]}" |
          grep -vE "[<\"]app/(${allowed})\.h[>\"]"); then
    echo "check-layers: the file table, the panels or the web windows include src/app headers not listed in tools/check-layers.sh:" >&2
    echo "$hits" >&2
    status=1
fi
# Nor does the model or the web layer include anything of src/app.
if hits=$(grep -rnE --exclude-dir=ui "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]app/" "${model_dirs[@]}"); then
    echo "check-layers: the model or the web layer includes src/app headers:" >&2
    echo "$hits" >&2
    status=1
fi

# 3. What the model's programs load: no GTK, no wxWidgets GUI library. The
# benchmarks of the windows are the windows' own programs.
window_benches=(FileTableBench StartupBench HeaderClickBench PatternPagesBench EditorApplyBench PicturePanelBench
                HostileAnswerBench)
programs=()
for p in "$build"/tests/{support,tags,core,settings,web}_tests "$build"/bench/*; do
    [[ " ${window_benches[*]} " == *" $(basename "$p") "* ]] && continue
    [ -f "$p" ] && [ -x "$p" ] && programs+=("$p")
done
if [ ${#programs[@]} -eq 0 ]; then
    echo "check-layers: no model program in $build; build first" >&2
    status=1
fi
for p in "${programs[@]}"; do
    if libs=$(ldd "$p" | grep -E 'libgtk|libgdk|libwx_gtk3u'); then
        echo "check-layers: $p loads GUI libraries:" >&2
        echo "$libs" >&2
        status=1
    fi
done

[ $status -eq 0 ] && echo "check-layers: the model and the web layer stay below the windows"
exit $status
