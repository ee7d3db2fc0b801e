"""A menu set as the window's menu: a menu bar above the page, visible in a screenshot, whose
item reaches the page as a "menu-event" when clicked, when its accelerator is pressed and when
it is clicked in a pop-up menu. Menus that would draw too many items are refused, and many
pop-ups leave one open."""
import subprocess

from harness import PageServer, Program, check, check_equal, wait_until

PAGE_COLOUR = "srgb(32,80,160)"


def pixel(image, x, y):
    return subprocess.run(["convert", str(image), "-format", f"%[pixel:p{{{x},{y}}}]", "info:-"],
                          capture_output=True, text=True).stdout.strip()


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=10)


def menus_shown(app, window):
    """The program's visible windows besides `window`: its open menus (None: no answer yet)."""
    try:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.process.pid)],
                               capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired:
        return None
    return set(found.stdout.split()) - {window}


def run(program, artifacts):
    with PageServer("services_menu") as page, Program(program, artifacts) as app:
        ready = page.wait_step("menu-ready")
        check("error" not in ready, f"building the menu failed: {ready}")
        check_equal(ready["hello"]["id"], "say-hello", "the item's id")
        check_equal(ready["found"]["kind"], "Check", "menu|get finds the check item by id")
        scale = ready["scale"]
        bar = ready["position"]["y"] // scale
        check(ready["position"]["x"] == 0 and 10 < bar < 60, f"the page sits below a menu bar: {ready}")
        check_equal(ready["size"]["width"], 1400 * scale, "web view width")
        check_equal(ready["size"]["height"] + ready["position"]["y"], 900 * scale, "bar and web view fill the window")

        window = app.window_id()
        shot = app.artifacts / "services-menu.png"

        def page_drawn_below_bar():
            subprocess.run(["import", "-window", window, str(shot)], check=True, timeout=30)
            return pixel(shot, 5, bar + 20) == PAGE_COLOUR

        # The page repaints a moment after the bar made its view smaller.
        wait_until(page_drawn_below_bar, what="the page drawn below the menu bar")
        check(pixel(shot, 5, bar // 2) != PAGE_COLOUR, "the menu bar is not drawn above the page")

        xdotool("windowactivate", "--sync", window)
        xdotool("mousemove", "--window", window, "20", str(bar // 2), "click", "1")
        wait_until(lambda: menus_shown(app, window), what="the menu to drop down")
        xdotool("mousemove", "--window", window, "45", str(bar + 14), "click", "1")
        event = page.wait_step("menu-event")
        check_equal(event["payload"], "say-hello", "payload of the clicked item")
        check_equal(event["text"], "Said Hello", "the item's text after menu|set_text")
        wait_until(lambda: menus_shown(app, window) == set(), what="the menu to close")

        with page.condition:
            page.reports.clear()
        xdotool("windowactivate", "--sync", window, "key", "ctrl+shift+h")
        event = page.wait_step("menu-event")
        check_equal(event["payload"], "say-hello", "payload of the item's accelerator")

        page.wait_step("popped-up")
        with page.condition:
            page.reports.clear()
        wait_until(lambda: menus_shown(app, window), what="the pop-up menu")
        xdotool("mousemove", "--window", window, str(300 // scale + 30), str(300 // scale + 12), "click", "1")
        event = page.wait_step("menu-event")
        check_equal(event["payload"], "say-hello", "payload of the item in the pop-up menu")

        hostile = page.wait_step("popped-up-many")
        too_many = "menus cannot hold more than 10000 items"
        check_equal(hostile["refused"], {too_many: list(range(14, 41))},
                    "levels whose second copy of the submenu below was refused")
        check_equal(hostile["twice"], {"err": too_many}, "a Menu holding the top level twice")
        check_equal(hostile["flat"], {"err": too_many}, "100,000 copies of one item")
        check_equal(len(hostile["answering"].get("ok", [])), 2, f"the next call: {hostile['answering']}")
        # Each pop-up closes the one before. An open one is a window or two; pop-ups left open
        # made two for every call.
        shown = wait_until(lambda: menus_shown(app, window), what="the last pop-up menu")
        check(len(shown) <= 2, f"50 pop-ups leave {len(shown)} menu windows shown")
        xdotool("key", "Escape")
        wait_until(lambda: menus_shown(app, window) == set(), what="the pop-up menu to close on Escape")
        check_equal(app.close(), 0, "exit code")
        check("CRITICAL" not in app.stderr(), "GTK complained: " + app.stderr())
