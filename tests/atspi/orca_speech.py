"""Drives the editor with keys under Orca and checks what Orca speaks.

Orca runs without a speech server; it still writes each utterance to its debug file as
"SPEECH OUTPUT: '...'". One Orca session reads every window: the title window, the main
window and its boxes by Tab, and the windows and dialogs opened from the menus.
Usage: orca_speech.py ZELMORA ZLRTOOL (on an X display and a session bus of its own).
"""

import codecs
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty

# The first recipe fills every box; the editor shows it when the file opens.
RECIPES = [
    {"DishName": "肉じゃが", "DishKindName": "牛肉料理", "Note1": "甘め", "Note2": "圧力鍋",
     "Ingredients": "じゃがいも 3個", "Method": "煮込む", "Nutrients": "ビタミンC"},
    {"DishName": "ハンバーグ"},
    {"DishName": "カレー"},
    {"DishName": "親子丼"},
]


class Orca:
    def __init__(self, work):
        prefs = os.path.join(work, "orca-prefs")
        os.makedirs(prefs)
        # No speech server: the utterances go to the debug file only.
        with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
            json.dump({"general": {"enableSpeech": True, "speechServerFactory": "none",
                                   "speechFactoryModules": [], "enableBraille": False,
                                   "showMainWindow": False, "startingProfile": ["Default", "default"],
                                   "activeProfile": ["Default", "default"], "profile": ["Default", "default"]},
                       "profiles": {"default": {"profile": ["Default", "default"]}},
                       "pronunciations": {}, "keybindings": {}}, f)
        # Orca buffers its debug file unless it is a terminal: a pseudo-terminal gets each line
        # as it is written.
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.lock = threading.Lock()
        self.log = ""
        self.read = 0
        threading.Thread(target=self._drain, daemon=True).start()
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_DATA_HOME=os.path.join(work, "data"), LANG="ja_JP.UTF-8")
        self.process = subprocess.Popen(
            ["orca", "--replace", "--user-prefs", prefs, "--debug-file", os.ttyname(self.slave),
             "--disable", "main-window", "--disable", "splash-window"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _drain(self):
        decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.log += decoder.decode(data)

    def text(self):
        with self.lock:
            return self.log

    def wait_for(self, pattern, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if re.search(pattern, self.text()):
                return True
            time.sleep(0.2)
        return False

    def spoken_since_mark(self):
        """What Orca spoke since the last call."""
        text = self.text()
        end = text.rfind("\n") + 1
        new, self.read = text[self.read:end], max(self.read, end)
        return re.findall(r"SPEECH OUTPUT: '(.*?)'", new)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def keys(orca, *names):
    """Presses each key in turn, letting Orca speak before the next (a menu opens on Alt);
    returns what Orca said."""
    said = []
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        # Alt opens a menu, and Orca reads its first item: the next key is for the menu.
        said += listen(orca, ["(", ")"], 5) if name.startswith("alt+") else settle(orca, 0.4)
    return said


def focus_window(*search, wait=20):
    """Gives the X focus to the last window xdotool finds (the X server has no window manager
    to give it); False when none shows within wait seconds."""
    found = subprocess.run(["timeout", str(wait), "xdotool", "search", "--sync", "--onlyvisible", *search],
                           stdout=subprocess.PIPE, text=True)
    ids = found.stdout.split()
    if not ids:
        return False
    subprocess.run(["xdotool", "windowfocus", "--sync", ids[-1]], check=False)
    return True


# The windows opened from the main window: the keys that open it, its caption, the keys that close
# it, and what Orca must say as it opens.
WINDOWS = [
    ("検索", ["ctrl+s"], "検索", ["Tab", "space"], ["検索", "1:肉じゃが"]),
    ("ジャンプ", ["F4"], "ジャンプ", ["Tab", "Tab", "space"],
     ["ジャンプ", "ジャンプしたいレコード番号を入力して下さい。"]),
    ("削除", ["alt+z", "d"], "Form2", ["Tab", "space"],
     ["レコードの削除", "このレコードを削除してもいいですか？ 肉じゃが"]),
    ("バージョン情報", ["alt+h", "a"], "バージョン情報", ["space"], ["バージョン情報", "Zelmora ver1.26"]),
    # ゼルモラを開く and オプション share the mnemonic O: the second O reaches オプション.
    ("オプション", ["alt+f", "o", "o", "Return"], "Option", ["Tab", "space"],
     ["オプション", "バックアップをとりますか？"]),
]

# What Tab reads in the main window from 料理名 on, round to 料理名 again: each box's whole text.
TAB_STOPS = ["料理の種類", "牛肉料理", "備考１", "甘め", "備考２", "圧力鍋", "材料・分量", "じゃがいも 3個",
             "作り方", "煮込む", "栄養素", "ビタミンC", "前のレシピ", "次のレシピ", "登録・変更", "料理名", "肉じゃが"]


def in_order(said, expected):
    """The expected texts, each in an utterance after the one before; the first one missing."""
    at = 0
    for text in expected:
        while at < len(said) and text not in said[at]:
            at += 1
        if at == len(said):
            return text
    return None


def listen(orca, expected, timeout=20, before=()):
    """Collects what Orca says until it has said the expected texts in order (after what it
    said before), or timeout seconds pass, and then falls quiet."""
    said = []
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and in_order(list(before) + said, expected):
        said += orca.spoken_since_mark()
        time.sleep(0.2)
    return said + settle(orca, 0.5)


def settle(orca, seconds=1.5):
    """Waits until Orca has said nothing new for a moment; returns what it said."""
    said = []
    quiet_since = time.monotonic()
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        new = orca.spoken_since_mark()
        if new:
            said += new
            quiet_since = time.monotonic()
        elif time.monotonic() - quiet_since > seconds:
            break
        time.sleep(0.2)
    return said


def main():
    if shutil.which("orca") is None:
        print("SKIP: orca is not installed (tools/deps.sh)")
        return 77
    zelmora, zlrtool = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    recipes = os.path.join(work, "recipes.zlr")
    export = os.path.join(work, "recipes.json")
    with open(export, "w", encoding="utf-8") as f:
        json.dump({"recipes": RECIPES}, f, ensure_ascii=False)
    subprocess.run([zlrtool, "import", export, recipes], check=True, stdout=subprocess.DEVNULL)

    orca = Orca(work)
    editor = None
    heard = []  # (what was done, what Orca said, what it must have said in that order)
    try:
        if not orca.wait_for(r"ORCA: Starting ATSPI registry", 30):
            print(orca.text()[-3000:])
            print("FAIL: Orca did not start")
            return 1
        settle(orca, 1)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        editor = subprocess.Popen([zelmora, recipes], env=env)
        # The title window shows first, then gives way to the main window, focus in 料理名.
        focus_window("--pid", str(editor.pid))
        heard.append(("title window", listen(orca, ["タイトル画面"], 10), ["タイトル画面"]))
        focus_window("--name", "^Zelmora$")
        main_window = ["Zelmora", "料理名", "肉じゃが"]
        said = listen(orca, main_window)
        # Orca may take up the editor only after its main window was activated: the window is
        # then activated again, by opening and closing the about box, up to twice.
        for _ in range(2):
            if not in_order([" ".join(u.split()) for u in said], main_window):
                break
            keys(orca, "alt+h", "a")
            focus_window("--name", "^バージョン情報$", wait=8)
            settle(orca, 1)
            keys(orca, "Escape")
            focus_window("--name", "^Zelmora$")
            said = listen(orca, main_window)
        heard.append(("main window", said, main_window))
        said = []
        for _ in range(10):
            said += keys(orca, "Tab")
        said += listen(orca, TAB_STOPS, 10, said)
        heard.append(("Tab through the main window", said, TAB_STOPS))
        # Back to 登録・変更, a button: a letter meant for a menu that did not open types nothing.
        keys(orca, "shift+Tab")
        for name, opening, caption, closing, expected in WINDOWS:
            # On a busy machine a key may come too late for its menu, or the window open before
            # Orca follows it: the window is opened again from the main window, up to three times.
            for attempt in range(3):
                said = keys(orca, *opening)
                if not focus_window("--name", "^%s$" % caption, wait=8):
                    said += keys(orca, "Escape", "Escape", *opening)
                    focus_window("--name", "^%s$" % caption)
                said += listen(orca, expected, before=said)
                if not in_order([" ".join(u.split()) for u in said], expected) or attempt == 2:
                    break
                keys(orca, "Escape", "Escape", "Escape")
                focus_window("--name", "^Zelmora$")
                settle(orca, 1)
            heard.append((name, said, expected))
            keys(orca, *closing)
            focus_window("--name", "^Zelmora$")
            settle(orca, 0.8)
    finally:
        if editor:
            editor.terminate()
            try:
                editor.wait(10)
            except subprocess.TimeoutExpired:
                editor.kill()
        orca.stop()
        # ZELMORA_ORCA_LOG=path keeps Orca's whole debug output, to see why a check failed.
        if os.environ.get("ZELMORA_ORCA_LOG"):
            with open(os.environ["ZELMORA_ORCA_LOG"], "w", encoding="utf-8") as f:
                f.write(orca.text())
        shutil.rmtree(work, ignore_errors=True)
    failures = 0
    for what, said, expected in heard:
        said = [" ".join(u.split()) for u in said]  # the list pads its lines with blanks
        print("%s: %s" % (what, " | ".join(said)))
        missing = in_order(said, expected)
        if missing:
            print("FAIL: %s: Orca did not say %r (in order: %s)" % (what, missing, " / ".join(expected)))
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
