"""The program under test and its accessibility tree, as a screen reader sees it.

Started on the display and session bus that run-a11y-test set up (with the accessibility
bus), with a private configuration folder; every wait is for a state, with a deadline
stretched by DAVEZOR_TEST_TIME_SCALE like the other suites."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

SCALE = float(os.environ.get("DAVEZOR_TEST_TIME_SCALE", "4") or "4")
SOURCE = Path(__file__).resolve().parents[2]

# Roles a user acts on; such a node must say what it is and what it does.
ACTIONABLE_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_SLIDER, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_SCROLL_BAR,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
}
# Every focusable Qt Quick item offers this one; it alone does not make a control.
PASSIVE_ACTIONS = {"SetFocus"}


class Failure(Exception):
    pass


def english():
    with open(SOURCE / "Localization" / "en.json", encoding="utf-8") as f:
        table = json.load(f)
    return lambda key, *args: _fill(table.get(key, key), args)


def _fill(text, args):
    for a in args:
        text = text.replace("%@", str(a), 1)
    return text


T = english()


def wait_for(predicate, seconds, what):
    """The first truthy value of predicate() within the scaled deadline."""
    deadline = time.monotonic() + seconds * SCALE
    last_error = None
    while True:
        try:
            value = predicate()
            if value:
                return value
        except Exception as e:  # the tree changes under the walk: look again
            last_error = e
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}" +
                          (f" (last error: {last_error})" if last_error else ""))
        time.sleep(0.1)


def retrying(fn, what, seconds=10):
    """fn() once it gets through: a walk can meet a node the view has just dropped (a
    section being replaced, a window closing), which the bus reports as an error."""
    return wait_for(lambda: [fn()], seconds, what)[0]


# --- the tree ---

def role(node):
    return node.getRole()


def actions(node):
    try:
        a = node.queryAction()
    except NotImplementedError:
        return []
    return [a.getName(i) for i in range(a.nActions)]


def showing(node):
    """Shown and not scrolled out of its window's view."""
    return node.getState().contains(pyatspi.STATE_SHOWING)


def has_state(node, state):
    return node.getState().contains(state)


def children(node):
    for i in range(node.childCount):
        c = node.getChildAtIndex(i)
        if c is not None:
            yield c


def walk(node, only_showing=True):
    """Depth first, the node itself included; hidden subtrees left out."""
    if only_showing and not showing(node):
        return
    yield node
    for c in children(node):
        yield from walk(c, only_showing)


def find(root, wanted_role, name=None, only_showing=False):
    for n in walk(root, only_showing):
        if role(n) == wanted_role and (name is None or n.name == name):
            return n
    return None


def do_action(node, name):
    a = node.queryAction()
    for i in range(a.nActions):
        if a.getName(i) == name:
            if not a.doAction(i):
                raise Failure(f"{name} on {describe(node)} was refused")
            return
    raise Failure(f"{describe(node)} has no {name} action (has {actions(node)})")


def describe(node):
    return f"[{node.getRoleName()}] {node.name!r}"


def role_name(wanted_role):
    return wanted_role.value_nick if hasattr(wanted_role, "value_nick") else str(wanted_role)


def dump(root, depth=0, out=None):
    """The tree as a screen reader would walk it: role, name, description, states. Nodes
    out of view (scrolled away, or on a part of the view not shown now) are marked."""
    out = [] if out is None else out
    states = [s for s, flag in (("checked", pyatspi.STATE_CHECKED),
                                ("selected", pyatspi.STATE_SELECTED),
                                ("focused", pyatspi.STATE_FOCUSED))
              if has_state(root, flag)]
    if not has_state(root, pyatspi.STATE_SENSITIVE) and role(root) in ACTIONABLE_ROLES:
        states.append("disabled")
    if not showing(root):
        states.append("out of view")
    line = "  " * depth + describe(root)
    if root.description:
        line += f" — {root.description}"
    if states:
        line += f" ({', '.join(states)})"
    out.append(line)
    for c in children(root):
        dump(c, depth + 1, out)
    return out


def unnamed_controls(root):
    """Every actionable node of a window without a role or without a name, those out of
    view included (they are named before they are scrolled to)."""
    bad = []
    for n in walk(root, only_showing=False):
        acting = set(actions(n)) - PASSIVE_ACTIONS
        if role(n) not in ACTIONABLE_ROLES and not acting:
            continue
        if role(n) in (pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_INVALID) or not n.name.strip():
            bad.append(describe(n) + f" actions={actions(n)}")
    return bad


# --- the program ---

class Program:
    def __init__(self, executable, config):
        self.home = Path(tempfile.mkdtemp(prefix="davezor-a11y."))
        self.folder = self.home / "cfg" / "com.davezor.menubar"
        self.folder.mkdir(parents=True)
        self.config_path = self.folder / "com.davezor.config.v1"
        self.config_path.write_text(json.dumps(config))
        env = dict(os.environ)
        env.update({
            "HOME": str(self.home), "XDG_CONFIG_HOME": str(self.home / "cfg"),
            "XDG_DATA_HOME": str(self.home / "data"),
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1",
            "ASAN_OPTIONS": "detect_leaks=0",
        })
        self.log = open(self.home / "program.log", "w")
        self.process = subprocess.Popen([executable], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.app = None

    def wait_until_ready(self):
        """The program on the accessibility bus. Its views (and Qt's accessibility bridge
        with them) are loaded with the first window, so the panel is asked for until then."""
        def ready():
            app = self._application()
            if app is None:
                self.ask_for_panel()
            return app
        self.app = wait_for(ready, 30, "the program on the accessibility bus")

    def ask_for_panel(self):
        subprocess.run(["dbus-send", "--session", "--print-reply",
                        "--dest=com.davezor.menubar", "/com/davezor/menubar",
                        "com.davezor.Control1.OpenPanel"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def _application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            try:
                if app.get_process_id() == self.process.pid:
                    # No cache: states are read fresh, as they are after each action.
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            except Exception:
                continue
        if self.process.poll() is not None:
            raise Failure(f"the program ended with {self.process.returncode}")
        return None

    def config(self):
        try:
            return json.loads(self.config_path.read_text())
        except (OSError, ValueError):
            return {}

    def frames(self):
        return [f for f in children(self.app) if showing(f)]

    def frame_with(self, wanted_role, name):
        """The shown window that holds a control of that role and name."""
        for f in self.frames():
            if find(f, wanted_role, name) is not None:
                return f
        return None

    def open_panel(self):
        def opened():
            frame = self.frame_with(pyatspi.ROLE_CHECK_BOX, T("启用 Davezor"))
            if frame is None or find(frame, pyatspi.ROLE_PUSH_BUTTON, T("设置")) is None:
                self.ask_for_panel()
                return None
            return frame
        return wait_for(opened, 30, "the panel")

    def settings_window(self):
        return self.frame_with(pyatspi.ROLE_PAGE_TAB_LIST, T("设置"))

    def open_settings(self):
        def opened():
            window = self.settings_window()
            if window is not None:
                return window
            panel = self.open_panel()
            do_action(retrying(lambda: find(panel, pyatspi.ROLE_PUSH_BUTTON, T("设置")),
                               "the settings button"), "Press")
            return wait_for(self.settings_window, 5, "the settings window")
        return wait_for(opened, 40, "the settings window from the panel")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20 * SCALE)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        if os.environ.get("DAVEZOR_KEEP_A11Y_HOME"):
            print(f"kept {self.home}")
        else:
            shutil.rmtree(self.home, ignore_errors=True)


class Checks:
    """Collects failures so that one run reports all of them."""

    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
            print(f"FAIL: {what}", flush=True)
        return ok

    def finish(self):
        if self.failures:
            print(f"{len(self.failures)} failure(s)")
            return 1
        print("all passed")
        return 0


def main(run):
    """Runs `run(program_path)`; a Failure is a test failure (1) with its reason."""
    try:
        return run(sys.argv[1])
    except Failure as e:
        print(f"FAIL: {e}", flush=True)
        return 1
