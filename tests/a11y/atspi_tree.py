"""Walks the window's accessible tree over AT-SPI, page by page, and fails on any control a
user can focus or press that has no name, and on any drawn figure without its text.

Run by atspi_tree.sh inside a private session bus and X server: python3 atspi_tree.py BINARY
"""
import os
import subprocess
import sys
import time

import pyatspi

# The home tiles whose pages are walked (by the tile's accessible name), and the page's title.
# The pages that browse, scan or serve are walked only inside a network namespace of the
# walk's own (NORVALIN_ATSPI_PRIVATE_NET=1), where nothing leaves the machine.
NETWORK_PAGES = [
    ("Test Speed", "Find a Server"),
    ("Start Server", "Server"),
    ("Devices", "Devices"),
]
PAGES = [
    ("Internet Speed", "Internet Speed"),
    ("Ping Monitor", "Ping Monitor"),
    ("Monitoring", "Monitoring"),
    ("History", "History"),
    ("Settings", "Settings"),
]
FIGURE_ROLES = {pyatspi.ROLE_IMAGE, pyatspi.ROLE_CHART, pyatspi.ROLE_CANVAS}


def wait_for(predicate, limit=30.0, what="the window"):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        found = predicate()
        if found:
            return found
        time.sleep(0.2)
    raise SystemExit(f"FAIL: timed out waiting for {what}")


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        except Exception:  # an application that went away while being listed
            continue
    return None


def nodes(node):
    """Every showing node under node, depth first."""
    try:
        states = node.getState()
    except Exception:
        return
    if not states.contains(pyatspi.STATE_SHOWING) and node.getRole() != pyatspi.ROLE_APPLICATION \
            and node.getRole() != pyatspi.ROLE_FRAME:
        return
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def problems(root):
    found = []
    for node in nodes(root):
        name = (node.name or "").strip()
        if name:
            continue
        role = node.getRole()
        states = node.getState()
        if role in FIGURE_ROLES:
            found.append(f"figure without text: {node.getRoleName()}")
        elif states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_ENABLED):
            found.append(f"focusable {node.getRoleName()} without a name (actions {actions(node)})")
        elif actions(node) and role in {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON,
                                         pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_BOX,
                                         pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_LINK}:
            found.append(f"{node.getRoleName()} without a name (actions {actions(node)})")
    return found


# What a user presses: buttons, and the cards, which Qt reports as list items.
PRESSABLE = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LIST_ITEM}


def find(root, role, name):
    roles = PRESSABLE if role == pyatspi.ROLE_PUSH_BUTTON else {role}
    for node in nodes(root):
        if node.getRole() in roles and node.name == name:
            return node
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click", "activate"):
            action.doAction(i)
            return
    action.doAction(0)


def main():
    binary = sys.argv[1]
    proc = subprocess.Popen([binary], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    failures = []
    try:
        # A sanitizer build on a busy machine takes a while to show its window.
        app = wait_for(lambda: application(proc.pid), limit=120, what="the application on the accessibility bus")
        frame = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, "Norvalin"), what="the Norvalin window")
        # The home page: its cards and tiles are there once the frame has children.
        wait_for(lambda: find(frame, pyatspi.ROLE_PUSH_BUTTON, "Test Speed"), what="the home page")
        failures += [f"home: {p}" for p in problems(frame)]
        # The other pages are reached by pressing their tiles, as a screen reader user would.
        pages = PAGES
        if os.environ.get("NORVALIN_ATSPI_PRIVATE_NET") == "1":
            pages = NETWORK_PAGES + PAGES
        else:
            print("not walked (no private network): " + ", ".join(t for _, t in NETWORK_PAGES))
        for tile, title in pages:
            button = find(frame, pyatspi.ROLE_PUSH_BUTTON, tile)
            if button is None or not any(a.lower() in ("press", "click", "activate") for a in actions(button)):
                failures.append(f"home: the {tile} tile cannot be pressed over AT-SPI (actions "
                                f"{actions(button) if button else 'none: not found'})")
                continue
            press(button)
            wait_for(lambda: find(frame, pyatspi.ROLE_PUSH_BUTTON, "Back"), what=f"the {title} page")
            time.sleep(0.5)  # the page's push transition
            failures += [f"{title}: {p}" for p in problems(frame)]
            press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Back"))
            wait_for(lambda: find(frame, pyatspi.ROLE_PUSH_BUTTON, "Test Speed") and
                     not find(frame, pyatspi.ROLE_PUSH_BUTTON, "Back"), what="the home page again")
            print(f"walked {title}")
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
    if proc.returncode not in (0, -15) and proc.stderr:
        err = proc.stderr.read()
        if "ERROR: AddressSanitizer" in err or "runtime error" in err:
            failures.append("the program reported a sanitizer error:\n" + err[-4000:])
    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print("every control and figure has a name")
    return 0


if __name__ == "__main__":
    sys.exit(main())
