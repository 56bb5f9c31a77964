#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what .clang-format makes
# of it, naming each file, so formatting cannot drift between submissions.
# Run with --fix to format them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format || true)
if [ -z "$format" ]; then
    echo "clang-format is not installed (Debian package clang-format)." >&2
    exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h')
fi
if [ "${1:-}" = "--fix" ]; then
    "$format" -i "${files[@]}"
    exit 0
fi
drift=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    "$format" --dry-run -Werror "$f" >/dev/null 2>&1 || drift+=("$f")
done
if [ ${#drift[@]} -ne 0 ]; then
    echo "These files differ from .clang-format (scripts/check-format.sh --fix formats them):" >&2
    printf '  %s\n' "${drift[@]}" >&2
    exit 1
fi
echo "All ${#files[@]} C++ files match .clang-format."
