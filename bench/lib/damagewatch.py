#!/usr/bin/python3
"""Counts what a program repaints: for SECONDS, the X DAMAGE events of every mapped window of
PID at least MIN_WIDTH wide (its break windows), grouped into frames (the rectangles one
server timestamp reports). Prints one line per window and a total:
    WINDOW <id> <w>x<h> frames=<n> fps=<f> area_per_frame=<fraction of the window>
    TOTAL fps=<f> screens_per_second=<whole windows' worth of pixels repainted per second>
usage: damagewatch.py SECONDS PID [MIN_WIDTH]  (DISPLAY from the environment)"""
import select
import sys
import time

from Xlib import X, display, error
from Xlib.ext import damage

seconds = float(sys.argv[1])
pid = int(sys.argv[2])
min_width = int(sys.argv[3]) if len(sys.argv) > 3 else 1000

d = display.Display()
d.damage_query_version()
d.set_error_handler(lambda *a, **k: None)
NET_WM_PID = d.intern_atom("_NET_WM_PID")


def windows_of(w, depth=0):
    found = []
    try:
        children = w.query_tree().children
    except error.XError:
        return found
    for c in children:
        try:
            p = c.get_full_property(NET_WM_PID, X.AnyPropertyType)
            attrs = c.get_attributes()
            g = c.get_geometry()
        except error.XError:
            continue
        if p and p.value and int(p.value[0]) == pid and attrs.map_state == X.IsViewable \
                and g.width >= min_width:
            found.append((c, g.width, g.height))
        elif depth < 2:
            found.extend(windows_of(c, depth + 1))
    return found


targets = windows_of(d.screen().root)
if not targets:
    print("no window of pid %d at least %d px wide" % (pid, min_width))
    sys.exit(1)
state = {}
for w, width, height in targets:
    w.damage_create(damage.DamageReportRawRectangles)
    state[w.id] = {"size": (width, height), "stamps": set(), "area": 0}
d.sync()
end = time.monotonic() + seconds
while time.monotonic() < end:
    readable, _, _ = select.select([d], [], [], max(0.0, end - time.monotonic()))
    if not readable:
        continue
    for _ in range(d.pending_events()):
        e = d.next_event()
        if e.type == d.extension_event.DamageNotify:
            s = state.get(e.drawable.id)
            if s is None:
                continue
            s["stamps"].add(e.timestamp)
            s["area"] += e.area.width * e.area.height

total_frames = 0
total_screens = 0.0
for wid, s in state.items():
    width, height = s["size"]
    frames = len(s["stamps"])
    total_frames += frames
    pixels = width * height
    total_screens += s["area"] / pixels
    print("WINDOW %#x %dx%d frames=%d fps=%.1f area_per_frame=%.3f" % (
        wid, width, height, frames, frames / seconds,
        (s["area"] / pixels / frames) if frames else 0))
print("TOTAL fps=%.1f screens_per_second=%.2f" % (total_frames / seconds, total_screens / seconds))
