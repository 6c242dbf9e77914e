# Sourced by the benchmarks that run the program against the demo store.

# Stops with status 2 unless every tool is there; HINT says how to build what is missing.
require_tools() { # hint tool...
    local hint=$1 tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "missing: $tool ($hint)" >&2
            exit 2
        fi
    done
}

# Starts the demo store in the background with its output in DIR/store.out and DIR/store.log,
# and waits for its address: sets DEMO_STORE_PID and BASE_URL. The caller's EXIT trap stops it.
start_demo_store() { # store-program dir [store options...]
    local store=$1 dir=$2
    shift 2
    "$store" "$@" >"$dir/store.out" 2>"$dir/store.log" &
    DEMO_STORE_PID=$!
    BASE_URL=
    # A first start makes the audio it sells, which can take minutes for a soak's albums.
    for _ in $(seq 1200); do
        BASE_URL=$(sed -n 's/^BASE_URL //p' "$dir/store.out")
        [ -n "$BASE_URL" ] && return 0
        kill -0 "$DEMO_STORE_PID" 2>/dev/null || break
        sleep 0.25
    done
    cat "$dir/store.log" >&2
    echo "the demo store did not start" >&2
    exit 1
}
