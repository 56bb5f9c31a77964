# Sourced by ./run and ./test.
# CMake 3.25 with Ninja runs moc again only when a file it parsed before
# changes, not when a target gains a new source file (each folder adds its
# windows to roru_windows), and the build then fails to link the new class.
# CMake rewrites a target's AutogenInfo.json exactly when its sources change,
# so a settings file newer than the moc stamp means moc must run again.
roru_refresh_moc() {
    local build="$1" info dir target stamp
    [ -d "$build" ] || return 0
    while IFS= read -r info; do
        dir="$(dirname "$(dirname "$(dirname "$info")")")"
        target="$(basename "$(dirname "$info")")"
        target="${target%_autogen.dir}"
        stamp="$dir/${target}_autogen/timestamp"
        if [ -f "$stamp" ] && [ "$info" -nt "$stamp" ]; then
            rm -f "$stamp"
        fi
    done < <(find "$build" -path '*/CMakeFiles/*_autogen.dir/AutogenInfo.json')
}
