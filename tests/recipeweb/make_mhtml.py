#!/usr/bin/env python3
"""Makes the MHTML fixtures of this folder the way the browser's "save as one file" writes them:
real saved pages from the recipe-scrapers test data are served on localhost and saved by
headless Chromium (Page.captureSnapshot over the DevTools protocol on a pipe). Run once by
hand (needs chromium and the mirror); the tests read the files it leaves.

The browser leaves every script out of MHTML, JSON-LD among them, so the pages saved here
carry their recipe as microdata: yamasa's page has its own; the Shift_JIS page (cookpad's,
converted with its declaration taken out) gets itemscope/itemprop marks on its title,
ingredient rows and steps before it is served. cookpad's own page, JSON-LD only, is saved
as it is, to show what such a file gives.
Usage: make_mhtml.py [MIRROR_GIT_DIR]"""
import base64, email, email.policy, http.server, json, os, re, subprocess, sys, tempfile, threading

HERE = os.path.dirname(os.path.abspath(__file__))
MIRROR = "/work/.mirror/hhursev+recipe-scrapers/repo"


def mirror_page(git_dir, path):
    return subprocess.run(["git", "-C", git_dir, "show", "HEAD:tests/test_data/" + path],
                          check=True, capture_output=True).stdout


def capture(pairs):
    """Saves each (url, path) pair as MHTML with headless Chromium."""
    to_browser_r, to_browser_w = os.pipe()
    from_browser_r, from_browser_w = os.pipe()
    profile = tempfile.mkdtemp()
    # The browser reads commands on its fd 3 and writes replies on its fd 4.
    os.dup2(to_browser_r, 100)
    os.dup2(from_browser_w, 101)
    proc = subprocess.Popen(
        ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--remote-debugging-pipe",
         "--user-data-dir=" + profile, "about:blank"],
        pass_fds=(3, 4, 100, 101),
        preexec_fn=lambda: (os.dup2(100, 3), os.dup2(101, 4)),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for fd in (to_browser_r, from_browser_w, 100, 101):
        os.close(fd)
    out = os.fdopen(to_browser_w, "wb", buffering=0)
    inp = os.fdopen(from_browser_r, "rb", buffering=0)
    buf = b""
    ids = iter(range(1, 10**6))

    def call(method, session=None, **params):
        nonlocal buf
        mid = next(ids)
        msg = {"id": mid, "method": method, "params": params}
        if session:
            msg["sessionId"] = session
        out.write(json.dumps(msg).encode() + b"\0")
        while True:
            while b"\0" not in buf:
                chunk = inp.read(1 << 16)
                if not chunk:
                    raise SystemExit("browser closed the pipe")
                buf += chunk
            raw, buf = buf.split(b"\0", 1)
            reply = json.loads(raw)
            if reply.get("method") == "Page.loadEventFired" and session and reply.get("sessionId") == session:
                loaded.add(session)
            if reply.get("id") == mid:
                if "error" in reply:
                    raise SystemExit(f"{method}: {reply['error']}")
                return reply["result"]

    loaded = set()
    for url, path in pairs:
        target = call("Target.createTarget", url="about:blank")["targetId"]
        session = call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        call("Page.enable", session)
        call("Page.navigate", session, url=url)
        while session not in loaded:
            call("Runtime.evaluate", session, expression="1")
        data = call("Page.captureSnapshot", session, format="mhtml")["data"]
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(data)
        call("Target.closeTarget", targetId=target)
    call("Browser.close")
    proc.wait(timeout=30)



def shift_jis_recipe_page(git_dir):
    page = mirror_page(git_dir, "cookpad.com/cookpad.testhtml").decode("utf-8")
    page = page.replace("<meta charset='utf-8'>", "")
    page = page.replace("<body class=", '<body itemscope itemtype="https://schema.org/Recipe" class=', 1)
    page = page.replace("<h1 class='recipe-title'>", "<h1 class='recipe-title' itemprop='name'>", 1)
    page = page.replace("<div class='ingredient_row'>", "<div class='ingredient_row' itemprop='recipeIngredient'>")
    page = page.replace("<p class='step_text'", "<p itemprop='recipeInstructions' class='step_text'")
    return page.encode("cp932", errors="ignore")


def with_base64_page(mhtml):
    """The same file with its page part in base64, as other programs write it."""
    message = email.message_from_string(mhtml, policy=email.policy.compat32)
    page = message.get_payload()[0]
    html = page.get_payload(decode=True)
    del page["Content-Transfer-Encoding"]
    page["Content-Transfer-Encoding"] = "base64"
    page.set_payload(base64.encodebytes(html).decode("ascii"))
    return re.sub(r"\r?\n", "\r\n", message.as_string())


def main(args):
    git_dir = args[0] if args else MIRROR
    served = tempfile.mkdtemp()
    with open(os.path.join(served, "yamasa.html"), "wb") as f:
        f.write(mirror_page(git_dir, "recipe.yamasa.com/yamasa_1.testhtml"))
    with open(os.path.join(served, "cookpad.html"), "wb") as f:
        f.write(mirror_page(git_dir, "cookpad.com/cookpad.testhtml"))
    with open(os.path.join(served, "cookpad-sjis.html"), "wb") as f:
        f.write(shift_jis_recipe_page(git_dir))
    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a):
            super().__init__(*a, directory=served)

        def log_message(self, *a):
            pass

    handler = Handler
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    capture([(base + "yamasa.html", os.path.join(HERE, "yamasa.mhtml")),
             (base + "cookpad-sjis.html", os.path.join(HERE, "cookpad-sjis.mhtml")),
             (base + "cookpad.html", os.path.join(HERE, "cookpad.mhtml"))])
    server.shutdown()
    with open(os.path.join(HERE, "yamasa.mhtml"), encoding="utf-8", newline="") as f:
        mhtml = f.read()
    with open(os.path.join(HERE, "yamasa-base64.mhtml"), "w", encoding="utf-8", newline="") as f:
        f.write(with_base64_page(mhtml))
    # Cut off inside its page, as an interrupted copy leaves it.
    with open(os.path.join(HERE, "cut-off.mhtml"), "w", encoding="utf-8", newline="") as f:
        f.write(mhtml[: len(mhtml) // 3])


if __name__ == "__main__":
    main(sys.argv[1:])
