#!/usr/bin/env python3
"""scripts/check-tasks over a small source tree: what it must name and what it must leave."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-tasks"

HEADER = """
#pragma once
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>
QCoro::Task<void> fetch(int n);
class Controller : public QObject {
public:
    QCoro::Task<void> runTest();
    QCoro::Task<int> start();
};
class Screen : public QObject {
public:
    void runTest();
    void go();
private:
    QCoro::Task<void> browse(bool on);
    QPointer<Controller> m_controller;
    QTimer m_timer;
};
"""

# (what, the body of Screen::go, what the checker must say of its last line, or None)
CASES = [
    ("a bare free call", "fetch(1);", "drops the task of fetch()"),
    ("a member's task through a QPointer", "if (m_controller) m_controller->runTest();",
     "drops the task of runTest()"),
    ("the class's own task", "browse(true);", "drops the task of browse()"),
    ("a lambda's task", "auto later = [](int n) -> QCoro::Task<void> { co_return; };\n    later(2);",
     "drops the task of later()"),
    ("a cast to void", "(void)fetch(1);", "casts the task of fetch() to void"),
    ("a handle only marked unused", "auto running = fetch(1);\n    Q_UNUSED(running);",
     "keeps the task 'running'"),
    ("a detached start", 'startDetached(fetch(1), QStringLiteral("Screen: fetch"));', None),
    ("a kept task", "auto task = fetch(1);\n    keep(std::move(task));", None),
    ("the class's own function of the same name", "runTest();", None),
    ("a Qt type's function of the same name", "m_timer.start();", None),
    ("a call inside an expression", "const bool ok = check(fetch(1));", None),
]


def run(body):
    with tempfile.TemporaryDirectory() as tmp:
        src = pathlib.Path(tmp)
        (src / "screen.h").write_text(HEADER)
        (src / "screen.cpp").write_text(f'#include "screen.h"\nvoid Screen::go()\n{{\n    {body}\n}}\n')
        return subprocess.run([sys.executable, str(SCRIPT), str(src)], capture_output=True, text=True)


class CheckTasksTest(unittest.TestCase):
    def test_cases(self):
        for what, body, expected in CASES:
            with self.subTest(what):
                result = run(body)
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    line = 4 + body.count("\n")
                    self.assertIn(f"screen.cpp:{line}: {expected}", result.stderr)


if __name__ == "__main__":
    unittest.main()
