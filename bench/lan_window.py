"""Drives the real window through one LAN test over AT-SPI, as a screen-reader user would:
Test Speed, Enter IP manually, the address and port, Add, Start Test, then waits until the
window has stored its result. The result is read afterwards from the history the window stored.

Run by lan_window.sh inside Xvfb and a private session bus: python3 lan_window.py BINARY HOST PORT
"""
import subprocess
import sys
import time

import pyatspi

PRESSABLE = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LIST_ITEM}


def wait_for(predicate, limit=60.0, what="the window"):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        found = predicate()
        if found:
            return found
        time.sleep(0.2)
    raise SystemExit(f"FAIL: timed out waiting for {what}")


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        except Exception:
            continue
    return None


def nodes(node):
    """Every showing node under node; one that goes away while it is walked (the live page
    redraws) is left out."""
    try:
        states = node.getState()
        role = node.getRole()
        count = node.childCount
    except Exception:
        return
    if not states.contains(pyatspi.STATE_SHOWING) and role not in (pyatspi.ROLE_APPLICATION, pyatspi.ROLE_FRAME):
        return
    yield node
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from nodes(child)


def find(root, roles, name):
    for node in nodes(root):
        try:
            if node.getRole() in roles and node.name == name:
                return node
        except Exception:
            continue
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click", "activate"):
            action.doAction(i)
            return
    action.doAction(0)


def type_into(frame, name, text):
    """Focuses the field and types into it, as a keyboard does (Qt's fields take no text over
    AT-SPI's editable-text interface)."""
    field = wait_for(lambda: find(frame, {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}, name), what=f"the {name} field")
    field.queryComponent().grabFocus()
    time.sleep(0.3)
    try:
        current = field.queryText().characterCount
    except NotImplementedError:
        current = 0
    for _ in range(max(current, 32)):
        pyatspi.Registry.generateKeyboardEvent(0xFF08, None, pyatspi.KEY_SYM)  # BackSpace
    pyatspi.Registry.generateKeyboardEvent(0xFFFF, None, pyatspi.KEY_SYM)  # Delete
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
    time.sleep(0.3)


def main():
    binary, host, port = sys.argv[1], sys.argv[2], sys.argv[3]
    proc = subprocess.Popen([binary], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        app = wait_for(lambda: application(proc.pid), limit=120, what="the application on the accessibility bus")
        frame = wait_for(lambda: find(app, {pyatspi.ROLE_FRAME}, "Norvalin"), what="the Norvalin window")
        press(wait_for(lambda: find(frame, PRESSABLE, "Test Speed"), what="the home page"))
        press(wait_for(lambda: find(frame, PRESSABLE, "Enter IP manually"), what="the discovery page"))
        type_into(frame, "Host or IP", host)
        type_into(frame, "Port", port)
        press(wait_for(lambda: find(frame, PRESSABLE, "Add"), what="the Add button"))
        start = wait_for(lambda: find(frame, PRESSABLE, "Start Test"), what="the Start Test button")
        time.sleep(1.0)  # the added server is checked and selected
        press(start)
        print("window: test started", flush=True)
        # The result is there once the window has stored it: asked of the history every 2 s
        # (walking the accessible tree would cost the window time, and the result page's
        # buttons may sit below the fold).
        end = time.monotonic() + 120
        while '"dl_mbps"' not in subprocess.run([binary, "history", "--json"], capture_output=True,
                                                      text=True).stdout:
            if time.monotonic() > end:
                raise SystemExit("FAIL: timed out waiting for the window's result")
            time.sleep(2.0)
        print("window: result shown", flush=True)
        time.sleep(1.0)  # the result is stored as the page opens
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
    return 0


if __name__ == "__main__":
    sys.exit(main())
