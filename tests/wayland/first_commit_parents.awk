# Reads a Wayland client's protocol log (WAYLAND_DEBUG=client) and prints, for each toplevel
# window, its title and whether it named its parent before its first frame was committed: the
# compositor places a window when it is first shown, so a parent named later is too late.
# Output lines: "TITLE<TAB>parented" or "TITLE<TAB>unparented".
/ -> xdg_wm_base@[0-9]+\.get_xdg_surface\(/ {
    match($0, /new id xdg_surface@[0-9]+/); xs = substr($0, RSTART + 7, RLENGTH - 7)
    match($0, /wl_surface@[0-9]+\)/); surf[xs] = substr($0, RSTART, RLENGTH - 1)
}
/ -> xdg_surface@[0-9]+\.get_toplevel\(/ {
    match($0, /xdg_surface@[0-9]+/); xs = substr($0, RSTART, RLENGTH)
    match($0, /new id xdg_toplevel@[0-9]+/); tl = substr($0, RSTART + 7, RLENGTH - 7)
    s = surf[xs]; toplevelOf[s] = tl; parented[tl] = 0; committed[s] = 0; title[tl] = ""
}
/ -> xdg_toplevel@[0-9]+\.set_parent\(xdg_toplevel@/ {
    match($0, /xdg_toplevel@[0-9]+/); parented[substr($0, RSTART, RLENGTH)] = 1
}
/ -> xdg_toplevel@[0-9]+\.set_title\(/ {
    match($0, /xdg_toplevel@[0-9]+/); tl = substr($0, RSTART, RLENGTH)
    match($0, /"[^"]*"/); title[tl] = substr($0, RSTART + 1, RLENGTH - 2)
}
/ -> wl_surface@[0-9]+\.commit\(\)/ {
    match($0, /wl_surface@[0-9]+/); s = substr($0, RSTART, RLENGTH)
    if ((s in toplevelOf) && !committed[s]) {
        committed[s] = 1; tl = toplevelOf[s]
        printf "%s\t%s\n", title[tl], parented[tl] ? "parented" : "unparented"
    }
}
