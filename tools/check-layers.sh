#!/usr/bin/env bash
# Checks the include rules of the source tree (docs/ARCHITECTURE.md, "Folders and their order"):
#
#   - the system folders, in their order, may include the platform and only the folders before them:
#       settings core bridge web pages shell services accounts commands app
#   - the platform folders include only the platform folders below them; gtk/ includes only the
#     platform and itself; nothing but tests and other testing/ folders includes a testing/ folder;
#   - GTK, GDK and WebKit headers only in src/gtk/ (and src/main.cpp);
#   - no GLib header in the system folders.
#
# usage: check-layers.sh [SRC_DIR]   (default: src/ beside this script's folder)
# Prints one line per broken rule and exits 1 when there is any.
set -euo pipefail
SRC=${1:-"$(cd "$(dirname "$0")/.." && pwd)/src"}
cd "$SRC"

mapfile -t files < <(find . -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sed 's|^\./||' | sort)
awk '
BEGIN {
    # The system folders in their order.
    n = split("settings core bridge web pages shell services accounts commands app", sys, " ")
    for (i = 1; i <= n; i++) rank[sys[i]] = i
    # The platform folders and what each may include besides itself.
    below["platform/foundation"] = ""
    below["platform/ui"] = "platform/foundation"
    below["platform/webview"] = "platform/foundation platform/ui"
    below["platform/net"] = "platform/foundation"
    below["platform/device"] = "platform/foundation platform/ui"
    below["platform/sdk"] = "platform/foundation platform/ui"
    below["gtk"] = "platform/foundation platform/ui platform/webview platform/net platform/device platform/sdk"
    for (p in below) known[p] = 1
    for (i = 1; i <= n; i++) known[sys[i]] = 1
    bad = 0
}

# The layer of a path below src/: the longest known folder it starts with.
function layerOf(path,    best, k) {
    best = ""
    for (k in known)
        if (index(path, k "/") == 1 && length(k) > length(best)) best = k
    return best
}

function report(message) {
    printf "%s:%d: %s\n", FILENAME, FNR, message
    bad = 1
}

function allowed(from, to,    list, m, j) {
    if (to == "" || from == to) return 1
    if (from in rank) return (to in rank) ? rank[to] <= rank[from] : (to in below)
    m = split(below[from], list, " ")
    for (j = 1; j <= m; j++) if (list[j] == to) return 1
    return 0
}

FNR == 1 {
    file = FILENAME
    layer = layerOf(file)
    testing = file ~ /(^|\/)testing\//
    gtkAllowed = file ~ /^gtk\// || file == "main.cpp"
    if (layer == "" && file != "main.cpp") report("is in no folder of the order (add the folder to it)")
}

/^[ \t]*#[ \t]*include[ \t]*"/ {
    target = $0
    sub(/^[^"]*"/, "", target)
    sub(/".*$/, "", target)
    if (target ~ /(^|\/)testing\// && !testing) report("includes the test fake " target)
    if (file == "main.cpp") next
    to = layerOf(target)
    if (!allowed(layer, to)) report(layer "/ may not include " target " (" to "/ is not below it)")
    next
}

/^[ \t]*#[ \t]*include[ \t]*</ {
    target = $0
    sub(/^[^<]*</, "", target)
    sub(/>.*$/, "", target)
    if (!gtkAllowed && target ~ /^(gtk|gdk|webkit|webkit2|jsc|libsoup)\//)
        report("includes <" target "> outside src/gtk/")
    if ((layer in rank) && target ~ /^(glib|gio|gobject|gmodule)[\/.-]|^glib\.h$|^glib-object\.h$/)
        report("the system folders use no GLib: <" target ">")
}

END { exit bad }
' "${files[@]}" || exit 1
