#!/bin/sh
# Removes the files that `cmake --install` noted in its install manifest (below DESTDIR, as they
# were installed), and then those of the program's own folders (named mirevo) that this leaves
# empty; nothing else.
#   [DESTDIR=dir] packaging/uninstall.sh BUILD/install_manifest.txt
set -e
manifest=$1
dirs=""
# (The manifest's last line has no newline.)
while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    file="${DESTDIR}$file"
    if [ -e "$file" ] || [ -L "$file" ]; then
        rm -f "$file"
        echo "removed $file"
    fi
    dir=${file%/*}
    if [ "${dir##*/}" = mirevo ]; then
        case " $dirs " in *" $dir "*) ;; *) dirs="$dirs $dir" ;; esac
    fi
done <"$manifest"
for dir in $dirs; do
    if rmdir "$dir" 2>/dev/null; then echo "removed $dir/"; fi
done
