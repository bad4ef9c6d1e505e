#!/usr/bin/python3
"""Prints one line per window that gets mapped, from the moment it listens:
    MAP <epoch_ns> <window-id> <pid|-> <width>x<height>
Follows every window created as a child of the root, wherever it is reparented later (a tray
reparents its icons), so an XEmbed tray icon counts when the tray maps it.
Prints "READY" once it listens. usage: mapwatch.py (DISPLAY from the environment)"""
import sys
import time

from Xlib import X, display, error

d = display.Display()
d.set_error_handler(lambda *a, **k: None)  # windows may be gone before we look at them
root = d.screen().root
NET_WM_PID = d.intern_atom("_NET_WM_PID")
root.change_attributes(event_mask=X.SubstructureNotifyMask)
d.sync()


def pid_of(w):
    try:
        p = w.get_full_property(NET_WM_PID, X.AnyPropertyType)
        return int(p.value[0]) if p and p.value else None
    except error.XError:
        return None


def report(w, ts):
    try:
        g = w.get_geometry()
        size = "%dx%d" % (g.width, g.height)
    except error.XError:
        size = "?"
    pid = pid_of(w)
    print("MAP %d 0x%x %s %s" % (ts, w.id, pid if pid else "-", size), flush=True)


print("READY", flush=True)
seen = set()
while True:
    ev = d.next_event()
    ts = time.time_ns()
    if ev.type == X.CreateNotify and ev.parent == root:
        try:
            ev.window.change_attributes(event_mask=X.StructureNotifyMask)
            d.sync()
            if ev.window.get_attributes().map_state != X.IsUnmapped and ev.window.id not in seen:
                seen.add(ev.window.id)
                report(ev.window, ts)
        except error.XError:
            pass
    elif ev.type == X.MapNotify and ev.window.id not in seen:
        seen.add(ev.window.id)
        report(ev.window, ts)
