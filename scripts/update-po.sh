#!/usr/bin/env bash
# Extracts the interface texts from src/ (tr_, tr, N_, QT_TR_NOOP) and merges them into the
# catalogues locale/<language>.po, keeping the translations that are there. New texts arrive
# untranslated; the statistics at the end show what is left to translate.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The version is written once, in the project's CMakeLists.txt.
version=$(sed -n 's/^project(Quillane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
template=$(mktemp --suffix=.pot)
trap 'rm -f "$template"' EXIT

find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
    xgettext --files-from=- --output="$template" --from-code=UTF-8 --language=C++ --qt \
        --keyword=tr_ --keyword=tr --keyword=N_ --keyword=QT_TR_NOOP \
        --add-comments=TRANSLATORS: --add-location=file --package-name=Quillane --package-version="$version" \
        --msgid-bugs-address=support@quillane.example.org

for language in de es; do
    catalogue=locale/$language.po
    if [[ -f $catalogue ]]; then
        msgmerge --quiet --update --backup=none --no-fuzzy-matching --previous \
            "$catalogue" "$template"
    else
        msginit --no-translator --locale="$language" --input="$template" --output-file="$catalogue"
    fi
    printf '%s: ' "$catalogue"
    msgfmt --check --statistics --output-file=/dev/null "$catalogue" 2>&1
done
