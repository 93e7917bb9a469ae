"""Plays the main use of the program once by real X input and keeps screenshots.

Runs inside tools/with-wine-session.sh (a private X display and Wine prefix).
"""
import argparse
import subprocess
import sys
import time
from pathlib import Path

# The end-to-end tests' harness reads the probe's output; the demo uses it the same way.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
import harness  # noqa: E402
from harness import MAIN_CLASS, parse_tree  # noqa: E402

BUTTON_1, BUTTON_2, BUTTON_3 = 0x16010002, 0x16010004, 0x16010005


def run(*cmd, timeout=30):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)


def windows(probe):
    """The main window, then its controls by id."""
    r = run(harness.WINE, probe, "wait", MAIN_CLASS, "15000", timeout=40)
    if r.returncode != 0:
        sys.exit("the main window did not appear")
    tree = parse_tree(r.stdout)
    return tree[0], {w.id: w for w in tree[1:]}


def answer(probe, button, text):
    """Clicks the button, types the text into the input box it opens, and confirms."""
    x, y = button.centre
    run("xdotool", "mousemove", str(x), str(y), "click", "1")
    run(harness.WINE, probe, "wait", "MoyuanInputBox", "10000", timeout=40)
    run("xdotool", "type", "--delay", "20", text)
    run("xdotool", "key", "Return")
    run(harness.WINE, probe, "gone", "MoyuanInputBox", "10000", timeout=40)


def shot(out, name):
    path = out / name
    run("/usr/bin/import", "-window", "root", str(path))
    print(f"screenshot: {path}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wine", required=True, help="the Wine loader for the executable")
    ap.add_argument("--exe", required=True)
    ap.add_argument("--probe", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    harness.WINE = args.wine
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)

    program = subprocess.Popen([harness.WINE, args.exe], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window, controls = windows(args.probe)
        shot(out, "main-window.png")

        # "截图": the screen freezes; drag a rectangle from (100, 100) to (300, 200).
        bx, by = controls[BUTTON_1].centre
        run("xdotool", "mousemove", str(bx), str(by), "click", "1")
        time.sleep(0.5)
        run("xdotool", "mousemove", "100", "100", "mousedown", "1")
        for x, y in ((150, 130), (220, 170), (300, 200)):
            run("xdotool", "mousemove", str(x), str(y))
            time.sleep(0.1)
        shot(out, "selecting.png")
        run("xdotool", "mouseup", "1")
        time.sleep(0.5)
        shot(out, "captured.png")

        # "存储路径": the folder is build/run itself; a notice confirms it.
        folder = harness.windows_path(out.resolve()) + "\\"
        answer(args.probe, controls[BUTTON_2], folder)
        time.sleep(0.5)
        shot(out, "notice.png")

        # "保存": the picture goes to build/run/demo.jpg.
        answer(args.probe, controls[BUTTON_3], "demo")
        saved = out / "demo.jpg"
        for _ in range(100):
            if saved.exists():
                break
            time.sleep(0.05)
        shot(out, "screenshot.png")

        run("xdotool", "mousemove", str(window.left + 100), str(window.top + 10), "key", "Escape")
        program.wait(timeout=15)
        print(f"The program ran and ended with exit code {program.returncode}.")
        print(f"Screenshot of the screen at the end: {out / 'screenshot.png'}")
        if saved.exists():
            print(f"The saved picture: {saved} ({saved.stat().st_size} bytes)")
        else:
            print("No picture was saved.")
    finally:
        if program.poll() is None:
            program.kill()


if __name__ == "__main__":
    main()
