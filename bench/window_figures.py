"""The window's figures for bench/run: the whole process at start-up, and the
contacts page at scale. Both run on a private Xvfb display with a private
session bus, started once for all of them.

Whole process. build/kinloom (the shipped program, untouched) and
bench/bare_window each start with a throw-away HOME and XDG folders, so the
program opens on its setup screen. There are two floors, both bare_window:
the first screen as a static page (bench/first_screen.mjs takes the setup
card's markup and stylesheet from the program, without script or bridge, and
the fontconfig file the program gives its web view), against which the
targets hold, and an empty page, shown beside it without a target. bench/paint_probe watches each from outside, identically: it grabs the
screen every 4 ms and takes as first paint the moment the screen first showed
the picture it then kept (a blinking caret aside) for 2 s, counted from just
before exec. For the program that picture is the setup card as the document
renders it, not the bare HTML; for the floors it is the static card, or the
empty page replacing the window's grey. Memory is the peak of the summed PSS of the process and all
it started (WebKit's web and network processes), sampled every 20 ms: PSS
splits shared pages among their users, where summed RSS would count the
WebKit library once in each process. Other programs on the machine mapping
the same libraries take their share too, so the absolute PSS moves with them;
the two programs alternate run by run, so their ratio holds (--raw keeps
summed RSS and USS beside it). One discarded warm-up of each; the figures are
medians.

UI at scale. bench/ui_scale.mjs drives build/kinloom-e2e through
WebKitWebDriver on a copy of the 10,000-contact notebook and reads the page's
own measures. These have no floor program: the floor column holds the budget
(50 ms per render, 16 ms per keystroke, 100 ms to open a person's page with
10,000 interactions; 2 s to preview and 3 s to import a
10,000-card vCard file) and the target ratio is 1.00."""

import contextlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
E2E_DIR = os.path.join(ROOT, "tests", "e2e")
SCREEN = "1024x768x24"
RENDER_BUDGET_MS = 50.0
KEYSTROKE_BUDGET_MS = 16.0
START_TARGET = 1.10


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def missing_tools():
    return [t for t in ("Xvfb", "dbus-daemon", "WebKitWebDriver", "node") if not shutil.which(t)]


def build(build_dir):
    """Turns the window and the document on in the build directory and builds
    the programs these figures start."""
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DKINLOOM_BUILD_HOST=ON", "-DKINLOOM_BUILD_UI=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "kinloom", "kinloom-e2e", "bare_window", "paint_probe"],
                   check=True, stdout=subprocess.DEVNULL)
    if not os.path.exists(os.path.join(E2E_DIR, "node_modules", "selenium-webdriver", "package.json")):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=E2E_DIR, check=True,
                       stdout=subprocess.DEVNULL)


@contextlib.contextmanager
def display():
    """A private X display and session bus; yields the environment to run in."""
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", SCREEN, "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    bus = None
    try:
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
        address = bus.stdout.readline().strip()
        env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k != "WAYLAND_DISPLAY"}
        env.update(DISPLAY=":" + number, DBUS_SESSION_BUS_ADDRESS=address)
        yield env
    finally:
        for proc in (bus, xvfb):
            if proc:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()


@contextlib.contextmanager
def throwaway_home(env):
    """The same folders the end-to-end helper makes: nothing of anyone's is read or written."""
    root = tempfile.mkdtemp(prefix="kinloom-bench-")
    home = os.path.join(root, "home")
    dirs = dict(XDG_DATA_HOME=".local/share", XDG_CONFIG_HOME=".config", XDG_CACHE_HOME=".cache")
    run_env = dict(env, HOME=home, NO_AT_BRIDGE="1", LIBGL_ALWAYS_SOFTWARE="1", LANG="C.UTF-8")
    for key, rel in dirs.items():
        run_env[key] = os.path.join(home, rel)
        os.makedirs(run_env[key], mode=0o700)
    run_env["XDG_RUNTIME_DIR"] = os.path.join(root, "runtime")
    os.makedirs(run_env["XDG_RUNTIME_DIR"], mode=0o700)
    try:
        yield run_env
    finally:
        shutil.rmtree(root, ignore_errors=True)


def probe(build_dir, env, program, extra_env=None):
    """program: an argv list."""
    with throwaway_home(env) as run_env:
        run_env.update(extra_env or {})
        out = subprocess.run([os.path.join(build_dir, "bench", "paint_probe"), "--"] + program, env=run_env,
                             capture_output=True, text=True, timeout=90)
    if out.returncode != 0:
        raise RuntimeError("paint_probe %s: %s" % (os.path.basename(program[0]), out.stderr.strip()[-2000:]))
    fields = dict(item.split("=") for item in out.stdout.split())
    pss, rss, uss = (float(fields[key]) / 1024.0 for key in ("peak_pss_kib", "peak_rss_kib", "peak_uss_kib"))
    return float(fields["first_paint_ms"]), pss, rss, uss


def first_screen(build_dir, env, page_dir):
    """Writes the static first screen and its fonts.conf into page_dir."""
    run_env = dict(env, KINLOOM_E2E_BINARY=os.path.join(build_dir, "kinloom-e2e"))
    out = subprocess.run(["node", os.path.join(ROOT, "bench", "first_screen.mjs"), "--out", page_dir], env=run_env,
                         capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        raise RuntimeError("first_screen.mjs: %s" % out.stderr.strip()[-3000:])
    return os.path.join(page_dir, "first_screen.html"), os.path.join(page_dir, "fonts.conf")


def startup_figures(build_dir, env, quick, raw_dir):
    reps = 3 if quick else 9
    bare = os.path.join(build_dir, "bench", "bare_window")
    page_dir = tempfile.mkdtemp(prefix="kinloom-first-screen-")
    try:
        page, fonts = first_screen(build_dir, env, page_dir)
        programs = {
            "kinloom": ([os.path.join(build_dir, "kinloom")], None),
            "static_page": ([bare, page], {"FONTCONFIG_FILE": fonts}),
            "empty_page": ([bare], None),
        }
        runs = {name: [] for name in programs}
        for argv, extra in programs.values():
            probe(build_dir, env, argv, extra)  # warm-ups: caches, fonts, the accessibility bus
        order = list(programs)
        for rep in range(reps):
            # Each program takes each place in the order in turn.
            for name in order[rep % 3:] + order[:rep % 3]:
                runs[name].append(probe(build_dir, env, *programs[name]))
    finally:
        shutil.rmtree(page_dir, ignore_errors=True)
    if raw_dir:
        with open(os.path.join(raw_dir, "startup.json"), "w") as f:
            json.dump(dict(columns=["first_paint_ms", "peak_pss_mib", "peak_rss_mib", "peak_uss_mib"], **runs), f)

    def med(name, column):
        return statistics.median([r[column] for r in runs[name]])

    return [
        ("start-up to first paint (setup screen)", med("kinloom", 0), "ms", med("static_page", 0), START_TARGET),
        ("peak memory, process tree PSS", med("kinloom", 1), "MiB", med("static_page", 1), START_TARGET),
        ("start-up to first paint, beside an empty page", med("kinloom", 0), "ms", med("empty_page", 0), None),
        ("peak memory, beside an empty page", med("kinloom", 1), "MiB", med("empty_page", 1), None),
    ]


def ui_scale_figures(build_dir, env, store, quick, raw_dir, pinyin_store=None):
    run_env = dict(env, KINLOOM_E2E_BINARY=os.path.join(build_dir, "kinloom-e2e"))
    argv = ["node", os.path.join(ROOT, "bench", "ui_scale.mjs"), "--store", store, "--visits", "4" if quick else "8"]
    if pinyin_store:
        argv += ["--pinyin-store", pinyin_store]
    out = subprocess.run(argv, env=run_env, capture_output=True, text=True, timeout=1200)
    if out.returncode != 0:
        raise RuntimeError("ui_scale.mjs: %s" % out.stderr.strip()[-3000:])
    result = json.loads(out.stdout.strip().splitlines()[-1])
    if raw_dir:
        with open(os.path.join(raw_dir, "ui_scale.json"), "w") as f:
            json.dump(result, f)
    if result["contacts"].replace(",", "") != "10000":
        raise RuntimeError("ui_scale.mjs saw %s contacts, not 10000" % result["contacts"])
    opens, keystrokes = result["opens"], result["keystrokes"]
    later = [r for visit in result["renders"][1:] for r in visit]
    return [
        # Opening the page: the render that puts it on screen with the 10,000
        # contacts the store holds. The first visit pays once for what the page
        # meets for the first time (fonts and styles, code not yet compiled).
        ("contacts page render, first visit", opens[0], "ms", RENDER_BUDGET_MS, 1.0),
        ("contacts page render, later visits (median of %d)" % (len(opens) - 1), statistics.median(opens[1:]), "ms",
         RENDER_BUDGET_MS, 1.0),
        # Every render of those visits, the list shown again as each load answers included.
        ("contacts list render, slowest of later visits", max(later), "ms", RENDER_BUDGET_MS, 1.0),
        ("contacts search keystroke (median of %d)" % len(keystrokes), statistics.median(keystrokes), "ms",
         KEYSTROKE_BUDGET_MS, 1.0),
        ("contacts search keystroke, slowest", max(keystrokes), "ms", KEYSTROKE_BUDGET_MS, 1.0),
        ("contacts pinyin search keystroke, slowest", max(result["pinyinKeystrokes"]), "ms", KEYSTROKE_BUDGET_MS,
         1.0),
        ("contacts pinyin order render, slowest", max(result["orderRenders"]), "ms", RENDER_BUDGET_MS, 1.0),
    ] + (person_figures(result["personRenders"]) + pinyin_figures(result) + save_figures(result) +
         chooser_figures(result["choosers"]) +
         import_figures(result["import"]) + graph_figures(result["graph"]))


# One contact saved in the editor until the list shows it: 50 ms, beside
# the whole-list read each change used to cost.
SAVE_BUDGET_MS = 50


def save_figures(result):
    out = []
    for key, count in (("save", "10,000"), ("bigSave", "100,000")):
        if key not in result:
            continue
        saves, reloads = result[key]["saves"], result[key]["reloads"]
        out.append(("contact save, click to list shown, %s contacts (median of %d)" % (count, len(saves)),
                    statistics.median(saves), "ms", SAVE_BUDGET_MS, 1.0))
        out.append(("whole contact list read it replaces, %s contacts (median of %d)" % (count, len(reloads)),
                    statistics.median(reloads), "ms", SAVE_BUDGET_MS, None))
    return out



# The pages with a contact chooser on 10,000 contacts, any chooser opened, and
# the relations page on 200,000 relations: its opening and how much the web
# process grows while it is shown and scrolled.
INTERACTIONS_PAGE_BUDGET_MS = 300
CHOOSER_BUDGET_MS = 50
RELATIONS_PAGE_BUDGET_MS = 300
RELATIONS_GROWTH_BUDGET_MIB = 100


def chooser_figures(c):
    relations = "{:,}".format(c["relations"])
    return [
        ("interactions page open, 10,000 contacts (median of %d)" % len(c["pageOpens"]),
         statistics.median(c["pageOpens"]), "ms", INTERACTIONS_PAGE_BUDGET_MS, 1.0),
        ("interactions page open, 10,000 contacts, slowest", max(c["pageOpens"]), "ms", INTERACTIONS_PAGE_BUDGET_MS,
         1.0),
        ("contact chooser open, 10,000 contacts, slowest of %d" % len(c["chooserOpens"]), max(c["chooserOpens"]), "ms",
         CHOOSER_BUDGET_MS, 1.0),
        ("relations page open, %s relations (median of %d)" % (relations, len(c["relationOpens"])),
         statistics.median(c["relationOpens"]), "ms", RELATIONS_PAGE_BUDGET_MS, 1.0),
        ("relations page open, %s relations, slowest" % relations, max(c["relationOpens"]), "ms",
         RELATIONS_PAGE_BUDGET_MS, 1.0),
        ("relations page web process growth, %s relations" % relations, c["relationGrowthMiB"], "MiB",
         RELATIONS_GROWTH_BUDGET_MIB, 1.0),
    ]


# Every name's pinyin computed and saved at the first unlock of a notebook
# that has none stored: 2 s for 100,000 contacts.
PINYIN_BUDGET_MS = 2000


def pinyin_figures(result):
    out = [("pinyin of every name at first unlock, 10,000 contacts", result["pinyinSync"], "ms", PINYIN_BUDGET_MS,
            1.0)]
    if "bigPinyinSync" in result:
        out.append(("pinyin of every name at first unlock, 100,000 contacts", result["bigPinyinSync"], "ms",
                    PINYIN_BUDGET_MS, 1.0))
    return out


# A 10,000-card vCard file in the import dialog: the preview (dry run counts
# shown) and the import (notice shown) against their budgets.
IMPORT_PREVIEW_BUDGET_MS = 2000
IMPORT_RUN_BUDGET_MS = 3000


def import_figures(result):
    cards = "{:,}".format(result["cards"])
    return [
        ("vCard import preview, %s cards (median of %d)" % (cards, len(result["previews"])),
         statistics.median(result["previews"]), "ms", IMPORT_PREVIEW_BUDGET_MS, 1.0),
        ("vCard import, %s cards" % cards, result["importMs"], "ms", IMPORT_RUN_BUDGET_MS, 1.0),
    ]


# A person's page, opened from the list, until its timeline shows: a contact
# with 10,000 interactions.
PERSON_RENDER_BUDGET_MS = 100


def person_figures(renders):
    return [
        ("person page render, 10,000 interactions, first visit", renders[0], "ms", PERSON_RENDER_BUDGET_MS, 1.0),
        ("person page render, 10,000 interactions, later visits (median of %d)" % (len(renders) - 1),
         statistics.median(renders[1:]), "ms", PERSON_RENDER_BUDGET_MS, 1.0),
    ]


# The relations graph's budgets: a centred view of a contact with 200
# relations, the whole map of 5,000 nodes and 10,000 relations laid out the
# first time and opened from stored positions, and 30 frames a second while
# panning it (the 95th percentile of the frame gaps).
GRAPH_CENTRE_BUDGET_MS = 300
GRAPH_LAYOUT_BUDGET_MS = 10_000
GRAPH_STORED_BUDGET_MS = 1_500
GRAPH_FRAME_BUDGET_MS = 1000 / 30


def graph_figures(graph):
    frames = sorted(graph["frames"])
    p95 = frames[min(len(frames) - 1, int(len(frames) * 0.95))]
    size = "%d nodes / %d relations" % (graph["nodes"], graph["edges"])
    return [
        ("graph centred view, 200 relations (median of %d)" % len(graph["centre"]), statistics.median(graph["centre"]),
         "ms", GRAPH_CENTRE_BUDGET_MS, 1.0),
        ("graph whole map first layout, %s" % size, graph["firstLayout"], "ms", GRAPH_LAYOUT_BUDGET_MS, 1.0),
        ("graph whole map from stored positions (median of %d)" % len(graph["stored"]),
         statistics.median(graph["stored"]), "ms", GRAPH_STORED_BUDGET_MS, 1.0),
        ("graph panning frame gap, 95th percentile", p95, "ms", GRAPH_FRAME_BUDGET_MS, 1.0),
    ]


def figures(build_dir, ui_store, quick, raw_dir, pinyin_store=None):
    """Both groups, or none (with a note) where the display tools are missing."""
    missing = missing_tools()
    if missing:
        log("window figures skipped: %s not found (scripts/install-deps.sh)" % ", ".join(missing))
        return []
    with display() as env:
        log("measuring start-up and memory of the window ...")
        result = startup_figures(build_dir, env, quick, raw_dir)
        log("measuring the contacts page on 10,000 contacts ...")
        result += ui_scale_figures(build_dir, env, ui_store, quick, raw_dir, pinyin_store)
    return result
