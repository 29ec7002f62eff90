#!/usr/bin/env bash
# Lists every include of ours that points upward or sideways between the floors of src/ and
# fails when there is one. The floors, lowest first: platform, core, platform/widgets and
# engine; then shell, layout and viewer side by side. Only the program's entry,
# src/quillane.cpp, sees the three parts.
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/../src" && pwd)}
cd "$src"

# What the files of each folder may include, as path prefixes.
allowed() {
    case $1 in
    platform/widgets/*) echo "platform/" ;;
    platform/*) echo "platform/ !platform/widgets/" ;;
    core/*) echo "platform/ core/ !platform/widgets/" ;;
    engine/*) echo "platform/ core/ engine/ !platform/widgets/" ;;
    layout/*) echo "platform/ core/ engine/ layout/" ;;
    shell/*) echo "platform/ core/ shell/" ;;
    viewer/*) echo "platform/ core/ viewer/" ;;
    *) echo "*" ;;
    esac
}

status=0
while IFS= read -r file; do
    rules=$(allowed "$file")
    [[ $rules == "*" ]] && continue
    while IFS= read -r target; do
        ok=0
        for rule in $rules; do
            if [[ $rule == !* ]]; then
                [[ $target == "${rule#!}"* ]] && { ok=0; break; }
            elif [[ $target == "$rule"* ]]; then
                ok=1
            fi
        done
        if [[ $ok == 0 ]]; then
            echo "$file includes $target"
            status=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | LC_ALL=C sort)
exit $status
