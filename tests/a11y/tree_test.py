#!/usr/bin/env python3
"""Every view of the running program, walked as a screen reader walks it: each control in
view has a role and a name in the user's language, and its accessible actions do what a
click does (the stored configuration changes, the break view steps aside)."""

import sys

import pyatspi

from a11y_support import (Checks, Failure, Program, T, describe, do_action, dump, find,
                          has_state, main, retrying, role, role_name, unnamed_controls,
                          wait_for, walk)

CONFIG = {"language": "en", "soundEnabled": False, "focusSeconds": 3600,
          "reminderStyle": "headsUp"}


def named(node, wanted_role, name):
    found = find(node, wanted_role, name)
    if found is None:
        raise Failure(f"no {role_name(wanted_role)} {name!r} in {describe(node)}")
    return found


def group_choice(window, group_name, checked):
    """A radio button of the group named `group_name`, checked or not."""
    group = find(window, pyatspi.ROLE_PANEL, group_name)
    if group is None:
        return None
    for n in walk(group, only_showing=False):
        if role(n) == pyatspi.ROLE_RADIO_BUTTON and \
                has_state(n, pyatspi.STATE_CHECKED) == checked:
            return n
    return None


def changed(program, key, before):
    """(value,) once the stored value of `key` differs from `before`."""
    value = program.config().get(key)
    return (value,) if value != before else None


def open_section(program, title):
    window = program.open_settings()
    tab = retrying(lambda: named(window, pyatspi.ROLE_PAGE_TAB, title), f"the tab {title}")
    if not retrying(lambda: has_state(tab, pyatspi.STATE_SELECTED), f"the tab {title}"):
        do_action(tab, "Press")
        wait_for(lambda: has_state(named(program.settings_window(), pyatspi.ROLE_PAGE_TAB,
                                         title), pyatspi.STATE_SELECTED),
                 5, f"section {title}")
    return program.settings_window()


# Activated through the accessibility interface: (section, how the control is found,
# action, configuration key, what the key holds afterwards given what it held before,
# whether the control then reads as checked; None where it has no such state).
def cases():
    return [
        ("通用", lambda w: named(w, pyatspi.ROLE_CHECK_BOX, T("同时显示图标")), "Toggle",
         "showIconInMenuBar", lambda before, after: after is (not before), False),
        ("通用", lambda w: named(w, pyatspi.ROLE_CHECK_BOX, T("%@分", 2)), "Toggle",
         "customBreakMinutes", lambda before, after: 2 in after and 2 not in before, True),
        ("通用", lambda w: group_choice(w, T("显示方式"), checked=False), "Press",
         "menuBarStyle", lambda before, after: after != before, True),
        ("休息行为", lambda w: group_choice(w, T("难度"), checked=False), "Press",
         "skipDifficulty", lambda before, after: after != before, True),
        ("节奏", lambda w: named(w, pyatspi.ROLE_SPIN_BUTTON, T("每几次短休息后")),
         "Increase", "longBreaksEvery", lambda before, after: after == before + 1, None),
    ]


def break_dialog(program):
    """The shown break view that has its buttons (the one under the pointer)."""
    for f in program.frames():
        d = find(f, pyatspi.ROLE_DIALOG)
        if d is not None and any(role(n) == pyatspi.ROLE_PUSH_BUTTON for n in walk(d)):
            return d
    return None


def heads_up_card(program):
    for f in program.frames():
        for n in walk(f):
            if role(n) == pyatspi.ROLE_NOTIFICATION and \
                    find(n, pyatspi.ROLE_PUSH_BUTTON, T("现在开始")) is not None:
                return n
    return None


def check_heads_up(executable, checks):
    """The card before a break: a notice with named buttons; its start button, pressed
    through the accessibility interface, starts the break."""
    program = Program(executable, dict(CONFIG, focusSeconds=30, headsUpLeadSeconds=25,
                                       headsUpDurationSeconds=25))
    try:
        program.wait_until_ready()
        card = wait_for(lambda: heads_up_card(program), 30, "the heads-up card")
        tree, bad = retrying(lambda: (dump(card), unnamed_controls(card)), "the card's tree")
        print("== heads-up card\n" + "\n".join(tree))
        checks.expect(card.name.strip() != "", "heads-up card: no name")
        checks.expect(not bad, f"heads-up card: controls without role or name: {bad}")
        do_action(retrying(lambda: named(card, pyatspi.ROLE_PUSH_BUTTON, T("现在开始")),
                           "the start button"), "Press")
        try:
            wait_for(lambda: break_dialog(program), 20, "the break after start now")
        except Failure as e:
            checks.expect(False, f"heads-up start: {e}")
    finally:
        program.stop()


def run(executable):
    checks = Checks()
    check_heads_up(executable, checks)
    program = Program(executable, CONFIG)
    try:
        program.wait_until_ready()
        # The panel.
        panel = program.open_panel()
        tree, bad = retrying(lambda: (dump(panel), unnamed_controls(panel)), "the panel's tree")
        print("== panel\n" + "\n".join(tree))
        checks.expect(not bad, f"panel: controls without role or name: {bad}")

        # Every section of the settings window.
        window = program.open_settings()
        titles = retrying(lambda: [n.name for n in walk(window)
                                   if role(n) == pyatspi.ROLE_PAGE_TAB], "the sidebar")
        checks.expect(len(titles) >= 10, f"settings: {len(titles)} sections in the sidebar")
        for title in titles:
            window = open_section(program, title)
            tree, bad = retrying(lambda: (dump(window), unnamed_controls(window)),
                                 f"the tree of {title}")
            print(f"== settings: {title}\n" + "\n".join(tree))
            checks.expect(not bad, f"settings {title}: controls without role or name: {bad}")

        # Actions change the stored configuration as clicks do.
        for section, control, action, key, holds, checked_after in cases():
            window = open_section(program, T(section))
            node = retrying(lambda: control(program.settings_window()), f"{section}/{key}")
            if not checks.expect(node is not None, f"{section}/{key}: no control"):
                continue
            before = program.config().get(key)
            print(f"-- {action} on {describe(node)}: {key} was {before!r}")
            do_action(node, action)
            try:
                after = wait_for(lambda: changed(program, key, before), 5, f"{key} to change")[0]
            except Failure as e:
                checks.expect(False, f"{section}/{key}: {e}")
                continue
            checks.expect(holds(before, after), f"{key}: {before!r} became {after!r}")
            if checked_after is not None:
                try:
                    wait_for(lambda: has_state(node, pyatspi.STATE_CHECKED) == checked_after,
                             5, f"{describe(node)} to read as checked={checked_after}")
                except Failure as e:
                    checks.expect(False, str(e))

        # The break view announces itself and its buttons work without the pointer.
        panel = program.open_panel()
        do_action(retrying(lambda: named(panel, pyatspi.ROLE_PUSH_BUTTON, T("立即休息")),
                           "the break button"), "Press")

        dialog = wait_for(lambda: break_dialog(program), 20, "the break view")
        tree, bad = retrying(lambda: (dump(dialog), unnamed_controls(dialog)), "the break view")
        print("== break view\n" + "\n".join(tree))
        checks.expect(dialog.name.strip() != "", "break view: no name")
        checks.expect(not bad, f"break view: controls without role or name: {bad}")
        postpone = retrying(lambda: next(n for n in walk(dialog)
                                         if role(n) == pyatspi.ROLE_PUSH_BUTTON), "postpone")
        do_action(postpone, "Press")
        try:
            wait_for(lambda: break_dialog(program) is None, 10, "the break view to close")
        except Failure as e:
            checks.expect(False, f"postpone: {e}")
    finally:
        program.stop()
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main(run))
