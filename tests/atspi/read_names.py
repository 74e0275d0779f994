"""Starts the editor and reads the names of its main window's boxes over AT-SPI."""

import os
import subprocess
import sys
import time

import pyatspi

EXPECTED_BOXES = {"料理名", "備考１", "備考２", "材料・分量", "作り方", "栄養素"}
EXPECTED_KIND_LABEL = "料理の種類"


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def find_app(editor, deadline):
    pid = editor.pid
    while time.monotonic() < deadline and editor.poll() is None:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.3)
    return None


def main_window_controls(app, deadline):
    """The boxes and the kind box of the main window, once it is up."""
    while time.monotonic() < deadline:
        boxes, combos = [], []
        for node in walk(app):
            try:
                role = node.getRole()
            except Exception:
                continue
            if role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and node.parent.getRole() != pyatspi.ROLE_COMBO_BOX:
                boxes.append(node)
            elif role == pyatspi.ROLE_COMBO_BOX:
                combos.append(node)
        if len(boxes) >= len(EXPECTED_BOXES) and combos:
            return boxes, combos
        time.sleep(0.3)
    return [], []


def labels_of(node):
    return [
        rel.getTarget(i).name
        for rel in node.getRelationSet()
        if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY
        for i in range(rel.getNTargets())
    ]


def main():
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    editor = subprocess.Popen([sys.argv[1]], env=env)
    failures = []
    try:
        deadline = time.monotonic() + 60
        app = find_app(editor, deadline)
        if app is None:
            if editor.poll() is not None:
                print("FAIL: the editor ended with code %d before it appeared on the accessibility bus" % editor.returncode)
            else:
                print("FAIL: the editor did not appear on the accessibility bus")
            return 1
        boxes, combos = main_window_controls(app, deadline)
        names = sorted(b.name for b in boxes)
        print("text boxes:", names)
        if set(names) != EXPECTED_BOXES or len(names) != len(EXPECTED_BOXES):
            failures.append("text boxes are named %s, not %s" % (names, sorted(EXPECTED_BOXES)))
        for box in boxes:
            if box.name and labels_of(box) != [box.name]:
                failures.append("%s is not labelled by its label: %s" % (box.name, labels_of(box)))
        kind_labels = [labels_of(c) for c in combos]
        print("kind box labelled by:", kind_labels)
        if kind_labels != [[EXPECTED_KIND_LABEL]]:
            failures.append("the kind box is labelled by %s" % kind_labels)
    finally:
        editor.terminate()
        try:
            editor.wait(10)
        except subprocess.TimeoutExpired:
            editor.kill()
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
