#!/usr/bin/python3
"""Prints the accessibility tree of the running tool as a screen reader sees it (AT-SPI).

Run inside the same D-Bus session as the tool, e.g. via scripts/check-accessibility.sh.
Each line: role, name, and the actions the object offers. Exit status 1 when a push button,
list, text or status panel has no name.
"""
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# The action calls used here are marked deprecated in newer AT-SPI releases but are what 2.46 offers.
warnings.filterwarnings("ignore", category=DeprecationWarning)

# Roles a screen-reader user must be able to tell apart by name. A label's name is its text, which
# may be empty (the file panel before any file is shown); list items are named by their text.
NAMED_ROLES = {"push button", "list", "text", "combo box", "check box", "page tab", "status bar", "menu item"}


def walk(node, depth, problems):
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
    except Exception:  # the object went away while we looked
        return
    actions = []
    action = node.get_action_iface()
    if action:
        actions = [action.get_action_name(i) for i in range(action.get_n_actions())]
    print("%s%s %r %s" % ("  " * depth, role, name, ",".join(actions)))
    if role in NAMED_ROLES and not name:
        problems.append("%s without a name" % role)
    if role == "list" and depth > 12:
        return
    for i in range(min(node.get_child_count(), 200)):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, problems)


def main():
    wanted = sys.argv[1] if len(sys.argv) > 1 else "quintrel"
    desktop = Atspi.get_desktop(0)
    for _ in range(50):
        apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
        apps = [a for a in apps if a is not None and wanted in (a.get_name() or "").lower()]
        if apps:
            break
        time.sleep(0.2)
    else:
        print("no application named %s on the accessibility bus" % wanted)
        return 2
    problems = []
    walk(apps[0], 0, problems)
    for p in problems:
        print("PROBLEM:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
