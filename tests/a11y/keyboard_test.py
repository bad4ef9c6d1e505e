#!/usr/bin/env python3
"""The settings window and the panel driven from the keyboard alone (keys pressed through
XTEST into the focused window): Tab reaches the controls, Space, the arrows and Esc do
what they do for the pointer, and the stored configuration follows."""

import subprocess
import sys

import pyatspi

from a11y_support import (Checks, Failure, Program, T, describe, do_action, find,
                          has_state, main, retrying, role, showing, wait_for, walk)

# Skipping stays locked for the whole run: the break view's Tab stops are the postpone
# buttons alone until it unlocks.
CONFIG = {"language": "en", "soundEnabled": False, "focusSeconds": 3600,
          "reminderStyle": "headsUp", "skipDifficulty": "balanced", "skipDelaySeconds": 60}


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def activate(title_pattern):
    """Gives the window the keyboard, once the window manager shows it."""
    wait_for(lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", title_pattern,
         "windowactivate", "--sync"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0,
        10, f"a window titled {title_pattern} to activate")


def focused(window):
    for n in walk(window, only_showing=False):
        if has_state(n, pyatspi.STATE_FOCUSED) and n is not window:
            return n
    return None


def is_(wanted_role, name=None, checked=None):
    def matches(n):
        return (n is not None and role(n) == wanted_role and
                (name is None or n.name == name) and
                (checked is None or has_state(n, pyatspi.STATE_CHECKED) == checked))
    matches.what = f"{wanted_role.value_nick if hasattr(wanted_role, 'value_nick') else wanted_role} {name or ''}"
    return matches


def break_view(program):
    for f in program.frames():
        d = find(f, pyatspi.ROLE_DIALOG)
        if d is not None and showing(d):
            return d
    return None


def tab_to(window_of, wanted, backwards=False, limit=60):
    """Tab (or Shift+Tab) until the focused control is `wanted`; each press waits for the
    focus to move."""
    for _ in range(limit):
        now = retrying(lambda: focused(window_of()), "the focused control")
        if wanted(now):
            return now
        before = describe(now) if now is not None else None
        key("shift+Tab" if backwards else "Tab")
        wait_for(lambda: (lambda f: f is not None and describe(f) != before)(
            focused(window_of())), 5, "the focus to move")
    raise Failure(f"Tab did not reach {wanted.what} in {limit} presses")


def stored(program, key_name, holds, what):
    return wait_for(lambda: holds(program.config().get(key_name)), 5, what)


def run(executable):
    checks = Checks()
    program = Program(executable, CONFIG)
    try:
        program.wait_until_ready()
        program.open_settings()
        activate("^Davezor .")
        window = program.settings_window

        def step(what, body):
            try:
                body()
                print(f"ok: {what}", flush=True)
            except Failure as e:
                checks.expect(False, f"{what}: {e}")

        def space_toggles_switch():
            tab_to(window, is_(pyatspi.ROLE_CHECK_BOX, T("同时显示图标"), checked=True))
            key("space")
            stored(program, "showIconInMenuBar", lambda v: v is False, "the switch off")

        def arrow_moves_choice():
            tab_to(window, is_(pyatspi.ROLE_RADIO_BUTTON, T("完整"), checked=True))
            key("Right")
            stored(program, "menuBarStyle", lambda v: v not in (None, "full"), "the next style")
            wait_for(lambda: is_(pyatspi.ROLE_RADIO_BUTTON, T("简约"), checked=True)(
                focused(window())), 5, "the focus on the new choice")

        def space_toggles_chip():
            tab_to(window, is_(pyatspi.ROLE_CHECK_BOX, T("%@分", 2)))
            key("space")
            stored(program, "customBreakMinutes", lambda v: v is not None and 2 in v,
                   "2 minutes offered")

        def sidebar_arrows_change_section():
            tab_to(window, is_(pyatspi.ROLE_PAGE_TAB), backwards=True)
            key("Down")
            wait_for(lambda: is_(pyatspi.ROLE_PAGE_TAB, T("节奏"))(focused(window())), 5,
                     "the rhythm section")

        def arrows_step_count():
            tab_to(window, is_(pyatspi.ROLE_SPIN_BUTTON, T("每几次短休息后")))
            before = program.config().get("longBreaksEvery")
            key("Up")
            stored(program, "longBreaksEvery", lambda v: v == before + 1, "one more")
            key("Left")
            stored(program, "longBreaksEvery", lambda v: v == before, "one less again")

        def escape_closes():
            key("Escape")
            wait_for(lambda: program.settings_window() is None, 5, "the window to close")

        def unlocked_skip_from_keyboard():
            # Casual skipping unlocks at once (chosen through the accessibility actions).
            window = program.open_settings()
            do_action(retrying(lambda: find(window, pyatspi.ROLE_PAGE_TAB, T("休息行为")),
                               "the break behaviour tab"), "Press")
            choice = wait_for(lambda: find(program.settings_window(), pyatspi.ROLE_RADIO_BUTTON,
                                           T("随意")), 5, "the casual choice")
            do_action(choice, "Press")
            stored(program, "skipDifficulty", lambda v: v == "casual", "casual skipping")
            panel = program.open_panel()
            do_action(retrying(lambda: find(panel, pyatspi.ROLE_PUSH_BUTTON, T("立即休息")),
                               "the break button"), "Press")
            def dialog():
                return break_view(program)
            wait_for(dialog, 20, "the break view")
            tab_to(dialog, is_(pyatspi.ROLE_PUSH_BUTTON, T("跳过休息")), limit=6)
            key("space")
            wait_for(lambda: dialog() is None, 10, "the break view to close")

        def panel_switch_from_keyboard():
            program.open_panel()
            activate("^Davezor$")
            panel = lambda: program.frame_with(pyatspi.ROLE_PUSH_BUTTON, T("设置"))  # noqa
            tab_to(panel, is_(pyatspi.ROLE_CHECK_BOX, T("启用 Davezor"), checked=True))
            key("space")
            stored(program, "isEnabled", lambda v: v is False, "the program off")

        def break_buttons_from_keyboard():
            panel = program.open_panel()
            do_action(retrying(lambda: find(panel, pyatspi.ROLE_PUSH_BUTTON, T("立即休息")),
                               "the break button"), "Press")
            def dialog():
                return break_view(program)
            # The break view takes the focus itself, not onto a button.
            wait_for(dialog, 20, "the break view")
            wait_for(lambda: has_state(dialog(), pyatspi.STATE_FOCUSED), 10,
                     "the break view to hold the focus")
            postpone = tab_to(dialog, is_(pyatspi.ROLE_PUSH_BUTTON), limit=3)
            checks.expect(postpone.name.startswith(T("推迟")),
                          f"first Tab stop of the break view is {describe(postpone)}")
            stops = [postpone.name]
            for _ in range(3):
                before = describe(focused(dialog()))
                key("Tab")
                wait_for(lambda: describe(focused(dialog())) != before, 5, "the focus to move")
                stops.append(focused(dialog()).name)
            checks.expect(all(n.startswith(T("推迟")) for n in stops) and stops[3] == stops[0],
                          f"the locked skip button is no Tab stop: {stops}")
            key("space")
            wait_for(lambda: dialog() is None, 10, "the break view to close")

        for what, body in [
            ("Space on a switch", space_toggles_switch),
            ("Right on a segmented choice", arrow_moves_choice),
            ("Space on a chip", space_toggles_chip),
            ("Down in the sidebar", sidebar_arrows_change_section),
            ("Up and Left on a count", arrows_step_count),
            ("Esc closes the settings window", escape_closes),
            ("Tab and Space on the break view's postpone", break_buttons_from_keyboard),
            ("Tab and Space on the unlocked skip", unlocked_skip_from_keyboard),
            ("Space on the panel's switch", panel_switch_from_keyboard),
        ]:
            step(what, body)
    finally:
        program.stop()
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main(run))
