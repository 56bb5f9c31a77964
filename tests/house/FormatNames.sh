#!/usr/bin/env bash
# Runs scripts/check-format.sh on a scratch tree holding two well formatted and
# many badly formatted files, so that its clang-format processes report at the
# same time: it must fail naming exactly the bad ones, and pass once --fix has
# formatted them.
#   FormatNames.sh <this source tree> <scratch folder>
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/scripts" "$work/src/a" "$work/tests"
cp "$source_dir/scripts/check-format.sh" "$work/scripts/"
cp "$source_dir/.clang-format" "$work/"
printf 'int good();\n' >"$work/src/a/Good.h"
printf 'int good()\n{\n    return 0;\n}\n' >"$work/src/a/Good.cpp"
printf 'int  bad();\n' >"$work/src/a/Bad.h"
printf 'int bad() { if (true) return 1; return 0; }\n' >"$work/tests/tst_Bad.cpp"
# Enough files, each with several differences, for every process to be
# reporting while the others do.
mkdir -p "$work/src/many"
expected="src/a/Bad.h"$'\n'"tests/tst_Bad.cpp"
for i in $(seq 1 300); do
    printf 'int  bad%d();\nint  more%d( int a,int b ){return a+b;}\n' "$i" "$i" >"$work/src/many/Bad$i.cpp"
    expected+=$'\n'"src/many/Bad$i.cpp"
done
expected=$(printf '%s\n' "$expected" | sort | tr '\n' ' ')
# The scratch tree is a repository of its own, as the check lists files with git.
git -C "$work" init -q

fail() {
    echo "$1" >&2
    exit 1
}
if "$work/scripts/check-format.sh" >"$work/out" 2>&1; then
    fail "The check passed badly formatted files."
fi
named=$(sed -n 's/^  //p' "$work/out" | sort | tr '\n' ' ')
[ "$named" = "$expected" ] ||
    fail "The check named \"$named\" instead of the badly formatted files: $(cat "$work/out")"
"$work/scripts/check-format.sh" --fix
"$work/scripts/check-format.sh" >"$work/out" 2>&1 ||
    fail "The check still fails after --fix: $(cat "$work/out")"
grep -q "All 304 C++ files match" "$work/out" || fail "Unexpected report: $(cat "$work/out")"
