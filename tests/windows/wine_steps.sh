# The whole Windows program under wine; sourced by scripts/test-windows.sh, which has set up the
# prefix, the wine server, the X server ($DISPLAY) and these variables:
#   APP              the deployed portable folder (zavro-downloader.exe, its DLLs, zavro-screenshots.exe)
#   BUILD_DIR        the Windows test build folder (work folders go below it)
#   LINUX_BUILD_DIR  the Linux build (the demo store and the Linux program)
#   FFMPEG_ZIP       the Windows ffmpeg archive the demo store serves
#   WINE_TIMEOUT     the most seconds any wine run may take
# Each step is a function that returns non-zero on failure and leaves what it saw in its folder.

WORK=$BUILD_DIR/wine-steps
CHECKS=tests/windows/wine_checks.py

fail() { echo "FAIL: $*" >&2; return 1; }

# A Linux path as the Windows program takes it (wine maps / to drive Z:).
winpath() { printf 'Z:%s' "$1"; }

# wine_run SECONDS program.exe args...: a console run, bounded in time.
wine_run() {
    local seconds=$1
    shift
    timeout -k 10 "$seconds" wine "$@"
}

# What Qt Quick needs under wine, where Linux's environment does not reach Qt: the prefix's
# user environment (HKCU\Environment), which every program started in the prefix gets.
wine_gui_environment() {
    local kv
    for kv in QSG_RHI_BACKEND=opengl QSG_RENDER_LOOP=basic QT_FORCE_STDERR_LOGGING=1; do
        wine_run 60 reg add 'HKCU\Environment' /v "${kv%%=*}" /d "${kv#*=}" /f >/dev/null 2>&1 ||
            fail "cannot set ${kv%%=*} in the prefix" || return 1
    done
}

# Starts the demo store with the ffmpeg archive; sets STORE_URL, FFMPEG_URL.
start_demo_store() {
    local out=$WORK/demo-store.out
    mkdir -p "$WORK"
    : >"$out"
    "$LINUX_BUILD_DIR/tools/demo-store/zavro-demo-store" --port 0 --cache-dir "$WORK/demo-store-cache" \
        --ffmpeg-archive "$FFMPEG_ZIP" >"$out" 2>"$WORK/demo-store.log" &
    PIDS+=($!)
    local pid=$!
    for _ in $(seq 1 600); do
        grep -q '^FFMPEG_ARCHIVE_URL ' "$out" && break
        kill -0 "$pid" 2>/dev/null || { cat "$WORK/demo-store.log" >&2; return 1; }
        sleep 0.1
    done
    STORE_URL=$(sed -n 's/^BASE_URL //p' "$out")
    FFMPEG_URL=$(sed -n 's/^FFMPEG_ARCHIVE_URL //p' "$out")
    [ -n "$STORE_URL" ] && [ -n "$FFMPEG_URL" ] || fail "the demo store did not start"
}

# The addresses of a run: everything on the demo store, nothing leaves the machine.
store_args() { # data folder (Linux or Windows form)
    echo --data-dir "$1" --store-url "$STORE_URL" --update-url "${STORE_URL%/v4}/updates.json" \
        --ffmpeg-archive-url "$FFMPEG_URL" --analytics-url "${STORE_URL%/v4}/analytics"
}

# A crash (wine's "Unhandled page fault" report) or a hang of a wine run, as opposed to the
# program's own failure.
wine_broke() { # status log
    [ "$1" = 124 ] || [ "$1" = 137 ] || grep -q 'wine: Unhandled' "$2"
}

wine_headless_end_to_end() {
    [ -n "${STORE_URL:-}" ] || start_demo_store || return 1
    local win=$WORK/headless/windows linux=$WORK/headless/linux
    rm -rf "$WORK/headless"
    mkdir -p "$linux"
    local link format rc attempt broke=0
    for link in demo-album:FLAC demo-multidisc:MP3; do
        format=${link#*:}
        link="zvrdl://${link%%:*}/"
        # shellcheck disable=SC2046
        QT_QPA_PLATFORM=offscreen timeout -k 10 "$WINE_TIMEOUT" "$LINUX_BUILD_DIR/src/zavro-downloader" --headless \
            $(store_args "$linux/data") --dest "$linux/Music" --format "$format" "$link" >>"$linux/run.log" 2>&1 &&
            rc=0 || rc=$?
        [ "$rc" = 0 ] || { tail -n 30 "$linux/run.log"; fail "the Linux program ended with $rc for $link"; return 1; }
    done
    # The Windows program's two runs, from a fresh data folder. A run whose work is done (its
    # summary says that everything finished and the store's final write is in its log) and whose
    # process then crashes or does not end fails the step: the program's own teardown is at fault
    # there, not wine. A run that broke before that starts the pair again, at most five times.
    local logs
    for attempt in 1 2 3 4 5; do
        rm -rf "$win"
        mkdir -p "$win"
        rc=0
        for link in demo-album:FLAC demo-multidisc:MP3; do
            format=${link#*:}
            link="zvrdl://${link%%:*}/"
            logs=$(grep -c 'LocalStore - Store file written' "$win/data/logs.txt" 2>/dev/null || true)
            # The first run finds no ffmpeg in the fresh data folder and installs it from the store.
            # shellcheck disable=SC2046
            wine_run 60 "$APP/zavro-downloader.exe" --headless $(store_args "$(winpath "$win/data")") \
                --dest "$(winpath "$win/Music")" --format "$format" "$link" >"$win/run-$format.log" 2>&1 &&
                rc=0 || rc=$?
            if [ "$rc" != 0 ] && wine_broke "$rc" "$win/run-$format.log" &&
                grep -q '^summary: [1-9][0-9]* finished, 0 failed, 0 not started' "$win/run-$format.log" &&
                [ "$(grep -c 'LocalStore - Store file written' "$win/data/logs.txt" || true)" -gt "${logs:-0}" ]; then
                grep -m2 'wine: Unhandled\|shared QObject' "$win/run-$format.log" || true
                cp "$win/run-$format.log" "$WORK/headless/ended-badly-$attempt-$format.log"
                fail "the Windows program's $format run finished its work, then its process crashed or" \
                    "did not end (status $rc)"
                return 1
            fi
            [ "$rc" = 0 ] || break
        done
        [ "$rc" = 0 ] && break
        if ! wine_broke "$rc" "$win/run-$format.log"; then
            tail -n 30 "$win/run-$format.log"
            fail "the Windows program ended with $rc for $link"
            return 1
        fi
        broke=$((broke + 1))
        echo "WINE: attempt $attempt: the Windows program's $format run crashed or hung before its end (status $rc):"
        grep -m3 'wine: Unhandled\|shared QObject' "$win/run-$format.log" || true
        cp "$win/run-$format.log" "$WORK/headless/broken-$attempt-$format.log"
    done
    echo "Windows runs that broke before their end: $broke"
    [ "$rc" = 0 ] || fail "no attempt of the Windows program's runs got through" || return 1
    grep -q 'FFMpegConfigurator - ffmpeg installed in' "$win/data/logs.txt" ||
        fail "the Windows program did not install ffmpeg itself" || return 1
    python3 "$CHECKS" headless "$win" "$linux" "$WORK/demo-store-cache/v1" "$FFMPEG_ZIP"
}

# The real program with its window: started in the background; sets GUI_PID.
start_window() { # data folder, log file
    # shellcheck disable=SC2046
    timeout -k 10 "$WINE_TIMEOUT" wine "$APP/zavro-downloader.exe" $(store_args "$(winpath "$1")") >"$2" 2>&1 &
    GUI_PID=$!
}

# Waits until the window shows its main screen; sets WIN_ID, WIN_X, WIN_Y, WIN_W, WIN_H.
wait_for_window() { # data folder
    local _
    WIN_ID=
    for _ in $(seq 1 300); do
        if grep -q 'SplashController - Ready after' "$1/logs.txt" 2>/dev/null; then
            WIN_ID=$(xdotool search --onlyvisible --name '^Zavro' 2>/dev/null | head -n1 || true)
            [ -n "$WIN_ID" ] && break
        fi
        kill -0 "$GUI_PID" 2>/dev/null || break
        sleep 0.2
    done
    [ -n "$WIN_ID" ] || fail "the window did not come up" || return 1
    eval "$(xdotool getwindowgeometry --shell "$WIN_ID" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/WIN_\1=/p')"
    WIN_W=$WIN_WIDTH
    WIN_H=$WIN_HEIGHT
    sleep 1 # the home screen's transition
}

click() { # x y, relative to the window
    xdotool mousemove $((WIN_X + $1)) $((WIN_Y + $2)) click 1
}

grab_window() { # file
    ffmpeg -v error -y -f x11grab -video_size "${WIN_W}x${WIN_H}" -i "$DISPLAY+$WIN_X,$WIN_Y" -frames:v 1 "$1"
}

close_window() { # data folder
    local ends
    ends=$(grep -c 'LocalStore - Longest store work' "$1/logs.txt" || true)
    # The window's own close button, top right.
    click $((WIN_W - 34)) 49
    local _
    for _ in $(seq 1 150); do
        kill -0 "$GUI_PID" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$GUI_PID" 2>/dev/null; then
        kill "$GUI_PID" 2>/dev/null
        wait "$GUI_PID" 2>/dev/null || true
        # The program's last line is written after its event loop ended and the store was flushed.
        if [ "$(grep -c 'LocalStore - Longest store work' "$1/logs.txt" || true)" -gt "$ends" ]; then
            echo "WINE ONLY: the program ended its work when closed but its process stayed; it was ended"
            return 0
        fi
        fail "the window did not end when closed"
        return 1
    fi
    wait "$GUI_PID" 2>/dev/null || true
}

reg_value() { # key value-name ("" for the default value): prints the data, or fails
    local out
    if [ -z "$2" ]; then
        out=$(wine_run 60 reg query "$1" /ve 2>/dev/null) || return 1
    else
        out=$(wine_run 60 reg query "$1" /v "$2" 2>/dev/null) || return 1
    fi
    printf '%s\n' "$out" | tr -d '\r' | sed -n 's/^ *\(.*\) \{4\}REG_[A-Z_]* \{4\}\(.*\)$/\2/p' | head -n1
}

set_apps_theme() { # 0 dark, 1 light
    wine_run 60 reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' \
        /v AppsUseLightTheme /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

wine_windows_integration() {
    [ -n "${STORE_URL:-}" ] || start_demo_store || return 1
    local dir=$WORK/integration data
    rm -rf "$dir"
    mkdir -p "$dir"
    data=$dir/data
    local exe_win scheme_key='HKCU\Software\Classes\zvrdl' run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
    exe_win=$(winpath "$APP/zavro-downloader.exe" | tr '/' '\\')
    # Whatever an earlier run left: an entry of another place, no start with Windows.
    wine_run 60 reg add "$scheme_key\\shell\\open\\command" /ve /d 'C:\elsewhere\old.exe "%1"' /f >/dev/null 2>&1
    wine_run 60 reg delete "$run_key" /v "Zavro Downloader" /f >/dev/null 2>&1 || true

    # ffmpeg as the headless step installed it: installing is tested there, and the window's
    # checks need not wait for a download and an extraction.
    if [ -d "$WORK/headless/windows/data/ffmpeg" ]; then
        mkdir -p "$data"
        cp -r "$WORK/headless/windows/data/ffmpeg" "$data/"
    fi
    # The system asks for dark apps; the program follows the system until told otherwise.
    set_apps_theme 0 || return 1
    start_window "$data" "$dir/window-1.log"
    wait_for_window "$data" || { cat "$dir/window-1.log"; return 1; }
    local ok=0
    grab_window "$dir/dark.png" && python3 "$CHECKS" picture "$dir/dark.png" dark || ok=1

    local command protocol
    command=$(reg_value "$scheme_key\\shell\\open\\command" "") || true
    protocol=$(wine_run 60 reg query "$scheme_key" /v "URL Protocol" 2>/dev/null | tr -d '\r' | grep -c 'URL Protocol' || true)
    echo "link scheme command: $command"
    [ "$(echo "$command" | tr '[:upper:]' '[:lower:]')" = "$(echo "\"$exe_win\" \"%1\"" | tr '[:upper:]' '[:lower:]')" ] ||
        fail "the link scheme's command is \"$command\", not this executable's" || ok=1
    [ "$protocol" = 1 ] || fail "the link scheme has no \"URL Protocol\" value" || ok=1

    # "Open automatically", the settings page's first switch (right-aligned), turned on.
    click 50 219
    sleep 1.5
    click $((WIN_W - 83)) 223
    local run="" _
    for _ in $(seq 1 50); do
        run=$(reg_value "$run_key" "Zavro Downloader" || true)
        [ -n "$run" ] && break
        sleep 0.2
    done
    grab_window "$dir/settings.png" || true
    echo "start with Windows: $run"
    [ "$(echo "$run" | tr '[:upper:]' '[:lower:]')" = "$(echo "\"$exe_win\"" | tr '[:upper:]' '[:lower:]')" ] ||
        fail "the start-with-Windows entry is \"$run\", not this executable" || ok=1

    # A second start hands its link to the first and ends; the first asks the store for it.
    local asked rc
    asked=$(grep -c 'Purchase data received' "$data/logs.txt" || true)
    # shellcheck disable=SC2046
    wine_run 120 "$APP/zavro-downloader.exe" $(store_args "$(winpath "$data")") zvrdl://demo-album/ \
        >"$dir/second.log" 2>&1 && rc=0 || rc=$?
    [ "$rc" = 0 ] || fail "the second start ended with $rc" || ok=1
    grep -q 'handed to the running' "$dir/second.log" || fail "the second start did not hand its link over" || ok=1
    kill -0 "$GUI_PID" 2>/dev/null || fail "the first program ended when the second started" || ok=1
    for _ in $(seq 1 100); do
        [ "$(grep -c 'Purchase data received' "$data/logs.txt" || true)" -gt "$asked" ] && break
        sleep 0.2
    done
    [ "$(grep -c 'Purchase data received' "$data/logs.txt" || true)" -gt "$asked" ] ||
        fail "the first program did not take in the link of the second start" || ok=1
    sleep 1
    grab_window "$dir/awaiting.png" || ok=1
    # The awaiting overlay's own close button, then the window's.
    click $((WIN_W - 95)) 94
    sleep 1.5
    close_window "$data" || ok=1

    # The same program, the system now asking for light apps.
    set_apps_theme 1 || return 1
    start_window "$data" "$dir/window-2.log"
    if wait_for_window "$data"; then
        grab_window "$dir/light.png" && python3 "$CHECKS" picture "$dir/light.png" light || ok=1
        close_window "$data" || ok=1
    else
        ok=1
    fi
    # The prefix is kept between test runs, and wineboot starts whatever this entry names: left
    # in place, the next run's boot would start the window beside the headless step.
    wine_run 60 reg delete "$run_key" /v "Zavro Downloader" /f >/dev/null 2>&1 || true
    return $ok
}

wine_window_pictures() {
    [ -n "${STORE_URL:-}" ] || start_demo_store || return 1
    local out=$WORK/pictures ok=0 name theme lang
    rm -rf "$out"
    mkdir -p "$out"
    # The pointer out of the way, or a button under it is drawn hovered.
    xdotool mousemove 1599 999 2>/dev/null || true
    for name in splash-light awaiting-light awaiting-dark downloads-light downloads-dark settings-light settings-dark; do
        for lang in "" -ja; do
            # One process per picture, tried up to three times: a crash costs one attempt.
            local attempt
            for attempt in 1 2 3; do
                timeout -k 10 120 wine "$APP/zavro-screenshots.exe" --store-url "$STORE_URL" --windows-set \
                    --only "windows-$name$lang" "$(winpath "$out")" >>"$out/render.log" 2>&1 || true
                [ -f "$out/windows-$name$lang.png" ] && break
                echo "windows-$name$lang: attempt $attempt ended without a picture"
            done
            theme=${name##*-}
            if [ -f "$out/windows-$name$lang.png" ]; then
                python3 "$CHECKS" picture "$out/windows-$name$lang.png" "$theme" || ok=1
            else
                fail "windows-$name$lang.png was not rendered"
                ok=1
            fi
        done
    done
    [ $ok = 0 ] || tail -n 40 "$out/render.log"
    if [ -n "${WINDOWS_SCREENSHOTS_OUT:-}" ]; then
        mkdir -p "$WINDOWS_SCREENSHOTS_OUT"
        cp "$out"/windows-*.png "$WINDOWS_SCREENSHOTS_OUT/"
    fi
    return $ok
}
