#!/usr/bin/python3
"""The real window through the accessibility bus only, as a screen reader user meets it.

Starts the demo store and the program (German interface) on a display with an AT-SPI bus,
then, through AT-SPI alone: every control one can reach has a role and a name in the
interface language (never a message key), and the main journey is done by the controls'
own actions: choose a format, add to the queue, start, pause, open the settings, switch the
theme, close the window.

Usage: accessibility_journey.py PROGRAM DEMO_STORE I18N_DIR
Run it under a display and a session bus (xvfb-run ... dbus-run-session -- ...).
"""
import os
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

import pyatspi

LANGUAGE = "de"
# Every wait is for a condition, within this bound, so a slow machine only waits longer.
TIMEOUT = 60.0
INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_SCROLL_BAR, pyatspi.ROLE_LINK, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_LIST,
}


class Failure(Exception):
    pass


def catalog(i18n_dir, language):
    """Message id -> text of one language's file."""
    texts = {}
    for message in ET.parse(os.path.join(i18n_dir, f"zavro_{language}.ts")).iter("message"):
        translation = message.find("translation")
        if message.get("id") and translation is not None and translation.text:
            texts[message.get("id")] = translation.text
    return texts


def wait_for(what, condition, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = condition()
        except Failure:
            raise
        except Exception:  # objects come and go while the window changes
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


def walk(node):
    """Every showing node below node (a hidden node's subtree is skipped)."""
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
            if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
                continue
        except Exception:
            continue
        yield child
        yield from walk(child)


def controls(app):
    return [n for n in walk(app) if n.getRole() in INTERACTIVE]


def find(app, role, name):
    for node in walk(app):
        try:
            if node.getRole() == role and node.name == name:
                return node
        except Exception:
            pass
    return None


def press(node, action="Press"):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action:
            if not actions.doAction(i):
                raise Failure(f"the action {action} of '{node.name}' failed")
            return
    raise Failure(f"'{node.name}' ({node.getRoleName()}) has no action {action}")


UNAVAILABLE = None


def enabled(node):
    # This Qt reports every item as sensitive; a disabled button says so in its description,
    # read afresh rather than from the client's cache.
    try:
        node.clear_cache()
    except Exception:
        pass
    return node.getState().contains(pyatspi.STATE_SENSITIVE) and node.description != UNAVAILABLE


def describe(app):
    lines = []
    for node in walk(app):
        try:
            lines.append(f"  {node.getRoleName()} '{node.name}'")
        except Exception:
            pass
    return "\n".join(lines)


def check_names(app, texts, keys, where):
    """Every reachable control has a name, and it is a text of the interface, not a key."""
    problems = []
    for node in controls(app):
        name = node.name
        if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and not node.getState().contains(pyatspi.STATE_EDITABLE):
            continue  # read-only text is a label, not a control
        if not name.strip():
            problems.append(f"{node.getRoleName()} without a name")
        elif name in keys:
            problems.append(f"{node.getRoleName()} named by the key '{name}'")
    if problems:
        raise Failure(f"{where}: " + "; ".join(sorted(set(problems))))


def journey(app, texts):
    t = texts.get
    keys = set(texts)
    button = pyatspi.ROLE_PUSH_BUTTON

    # The awaiting panel: two albums, no format chosen yet, the add button disabled.
    add = wait_for("the add button", lambda: find(app, button, t("btn_add_to_queue")))
    formats = wait_for("two format choices", lambda: (lambda c: c if len(c) == 2 else None)(
        [n for n in walk(app) if n.getRole() == pyatspi.ROLE_COMBO_BOX and n.name == t("home_grid_format")]))
    if enabled(add):
        raise Failure("the add button is enabled before a format is chosen")
    check_names(app, texts, keys, "awaiting panel")

    # Choose a format: open the first album's list and press MP3 in it.
    press(formats[0])
    mp3 = wait_for("the MP3 line", lambda: find(app, pyatspi.ROLE_LIST_ITEM, t("format_mp3"))
                   or find(app, button, t("format_mp3")) or find(app, pyatspi.ROLE_MENU_ITEM, t("format_mp3")))
    check_names(app, texts, keys, "format list")
    press(mp3)
    wait_for("the add button to be enabled", lambda: enabled(add))

    # Add to the queue: the panel goes, the downloads list shows both albums.
    press(add)
    start = wait_for("the start button", lambda: find(app, button, t("btn_start_download")))
    wait_for("the panel to close", lambda: find(app, button, t("btn_add_to_queue")) is None)
    wait_for("two album rows", lambda: len([n for n in walk(app) if n.getRole() == pyatspi.ROLE_LIST_ITEM]) >= 2)
    check_names(app, texts, keys, "downloads page")

    # Start, then pause: the main button turns into pause, then resume.
    wait_for("the start button to be enabled", lambda: enabled(start))
    press(start)
    pause = wait_for("the pause button", lambda: find(app, button, t("btn_pause_download")))
    press(pause)
    wait_for("the resume button", lambda: find(app, button, t("btn_resume_download")))

    # Open the settings and switch to the dark theme.
    press(wait_for("the settings button", lambda: find(app, button, t("settings_title"))))
    dark = wait_for("the dark theme tile", lambda: find(app, pyatspi.ROLE_RADIO_BUTTON, t("settings_dark")))
    system = find(app, pyatspi.ROLE_RADIO_BUTTON, t("settings_system"))
    check_names(app, texts, keys, "settings page")
    # A first start follows the desktop.
    if dark.getState().contains(pyatspi.STATE_CHECKED) or not system.getState().contains(pyatspi.STATE_CHECKED):
        raise Failure("the system tile is not the chosen one at first")
    press(dark)
    wait_for("the dark tile to be chosen", lambda: dark.getState().contains(pyatspi.STATE_CHECKED)
             and not system.getState().contains(pyatspi.STATE_CHECKED))

    # The other sections, each brought into view by its menu entry, name their controls too.
    for key in ("settings_download", "settings_network", "about_us"):
        entry = wait_for(f"the menu entry {key}", lambda: next(
            (n for n in walk(app) if n.getRole() == button and n.name.lower() == t(key).lower()), None))
        press(entry)
        check_names(app, texts, keys, f"settings, {key}")

    press(find(app, button, t("a11y_close")))


def main():
    program, demo_store, i18n_dir = sys.argv[1:4]
    texts = catalog(i18n_dir, LANGUAGE)
    global UNAVAILABLE
    UNAVAILABLE = texts["a11y_unavailable"]
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_DOWNLOAD_DIR=os.path.join(home, "Downloads"), XDG_RUNTIME_DIR=home,
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   LANG="C.UTF-8", LC_ALL="", LC_MESSAGES=f"{LANGUAGE}_DE.UTF-8")
        os.makedirs(os.path.join(home, "Downloads"))
        # The registry first: a program that starts before it may never be listed by it.
        wait_for("the accessibility registry", lambda: pyatspi.Registry.getDesktop(0).childCount >= 0)
        program_log = os.path.join(home, "program.log")
        # Every track's first request fails, so the downloads still run when pause is pressed.
        store = subprocess.Popen([demo_store, "--port", "0", "--cache-dir", os.path.join(home, "store"),
                                  "--soak-albums", "2", "--soak-faults", "100"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        program_run = None
        try:
            base = None
            for line in store.stdout:
                if line.startswith("BASE_URL "):
                    base = line.split()[1]
                    break
            if not base:
                raise Failure("the demo store did not start")
            program_run = subprocess.Popen(
                [program, "--data-dir", os.path.join(home, "data"), "--store-url", base,
                 "--update-url", base.rsplit("/v4", 1)[0] + "/updates.json", "zvrdl://soak/"],
                env=env, stdout=open(program_log, "w"), stderr=subprocess.STDOUT)

            def application():
                if program_run.poll() is not None:
                    raise Failure(f"the program ended at start with status {program_run.returncode}")
                desktop = pyatspi.Registry.getDesktop(0)
                for i in range(desktop.childCount):
                    a = desktop.getChildAtIndex(i)
                    if a is not None and a.get_process_id() == program_run.pid and a.childCount > 0:
                        return a
                return None

            try:
                app = wait_for("the program on the accessibility bus", application)
            except Failure as failure:
                with open(program_log, encoding="utf-8", errors="replace") as log:
                    raise Failure(f"{failure}\nThe program's last words:\n" + "".join(log.readlines()[-30:]))
            try:
                journey(app, texts)
            except Failure as failure:
                raise Failure(f"{failure}\nWhat the bus shows:\n{describe(app)}")
            code = program_run.wait(timeout=TIMEOUT)
            if code != 0:
                raise Failure(f"the program ended with status {code}")
            # The theme chosen through the bus is the one stored.
            with open(os.path.join(home, "data", "downloader.gs"), encoding="utf-8") as stored:
                if "ThemeMode.dark" not in stored.read():
                    raise Failure("the dark theme was not stored")
        finally:
            for process in (program_run, store):
                if process and process.poll() is None:
                    process.terminate()
                    try:
                        process.wait(timeout=10)
                    except subprocess.TimeoutExpired:
                        process.kill()
    print("accessibility journey: every control named in German, journey done")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
