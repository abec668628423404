#!/bin/sh
# Removes the files that `cmake --install` noted in its install manifest, and then those of the
# program's own folders (named mirevo) that this leaves empty; nothing else.
#   packaging/uninstall.sh BUILD/install_manifest.txt
set -e
manifest=$1
dirs=""
# (The manifest's last line has no newline.)
while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    if [ -e "$file" ] || [ -L "$file" ]; then
        rm -f "$file"
        echo "removed $file"
    fi
    dir=${file%/*}
    [ "${dir##*/}" = mirevo ] && case " $dirs " in *" $dir "*) ;; *) dirs="$dirs $dir" ;; esac
done <"$manifest"
for dir in $dirs; do
    rmdir "$dir" 2>/dev/null && echo "removed $dir/" || :
done
