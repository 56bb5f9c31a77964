#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what .clang-format makes
# of it, naming each file, so formatting cannot drift between submissions.
# Run with --fix to format them in place.
#
# The files go to a few clang-format processes in large batches rather than one
# process each: starting a process per file is what made the check slow on a
# busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format || true)
if [ -z "$format" ]; then
    echo "clang-format is not installed (Debian package clang-format)." >&2
    exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t listed < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h')
else
    mapfile -t listed < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h')
fi
# A file deleted but not yet committed is still listed by git.
files=()
for f in "${listed[@]}"; do
    [ -f "$f" ] && files+=("$f")
done
if [ ${#files[@]} -eq 0 ]; then
    echo "No C++ files were found." >&2
    exit 1
fi

run_all() {
    printf '%s\0' "${files[@]}" | xargs -0 -P 4 -n 64 "$format" "$@"
}

if [ "${1:-}" = "--fix" ]; then
    run_all -i
    exit 0
fi
# Each process reports into a file of its own: processes sharing one stream
# write their reports piecemeal into each other's lines, which cuts file names
# apart.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
printf '%s\0' "${files[@]}" |
    xargs -0 -P 4 -n 64 sh -c 'format=$1; shift; exec "$format" --dry-run -Werror "$@" \
        >"$(mktemp "$0/report.XXXXXX")" 2>&1' "$scratch" "$format" || status=$?
# clang-format reports each difference as "<file>:<line>:<column>: error: ...".
report=$(cat "$scratch"/report.*)
if [ $status -ne 0 ]; then
    mapfile -t drift < <(printf '%s\n' "$report" |
        sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
    if [ ${#drift[@]} -eq 0 ]; then
        # Not a formatting difference (an unreadable file, a broken .clang-format).
        printf '%s\n' "$report" >&2
        echo "clang-format failed." >&2
        exit 1
    fi
    echo "These files differ from .clang-format (scripts/check-format.sh --fix formats them):" >&2
    printf '  %s\n' "${drift[@]}" >&2
    exit 1
fi
echo "All ${#files[@]} C++ files match .clang-format."
