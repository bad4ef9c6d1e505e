// The focus probe for GNOME Shell 45 and later, which loads extensions as modules: what
// the shell shows no other client, as focus-probe@davezor/extension.js writes it for 43 and 44.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

let timer = 0;
let focusId = 0;

function describe(w) {
    if (!w) return 'none';
    const kind = w.get_client_type() === 1 ? 'x11' : 'wayland';
    return `${w.get_wm_class()}|${w.get_title()}|${kind}`;
}

function file(name) { return Gio.File.new_for_path(`${GLib.get_user_runtime_dir()}/${name}`); }

function focusMoved() {
    const line = `${Math.floor(GLib.get_monotonic_time() / 1000)} ${
        describe(global.display.focus_window)}\n`;
    const out = file('focus-log').append_to(Gio.FileCreateFlags.NONE, null);
    out.write_all(line, null);
    out.close(null);
}

function write() {
    let text =
        `focus ${describe(global.display.focus_window)}\noverview ${Main.overview.visible}\n`;
    for (const actor of global.get_window_actors())
        text += `window ${describe(actor.meta_window)}\n`;
    GLib.file_set_contents(`${GLib.get_user_runtime_dir()}/focus`, text);
    return GLib.SOURCE_CONTINUE;
}

function start() {
    focusId = global.display.connect('notify::focus-window', focusMoved);
    timer = GLib.timeout_add(GLib.PRIORITY_DEFAULT, 200, write);
}

function stop() {
    global.display.disconnect(focusId);
    GLib.source_remove(timer);
}

export default class FocusProbe extends Extension {
    enable() { start(); }
    disable() { stop(); }
}
