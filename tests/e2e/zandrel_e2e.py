"""End-to-end run of the real game binary: window, keys, screens and sound.

Drives `zandrel` under the current X display (or an Xvfb of its own) with
xdotool, saves screenshots under the build folder and checks what they show,
then checks the sound OpenAL Soft wrote to a wave file and the exit status.
"""
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image

GAME = pathlib.Path(sys.argv[1]).resolve()
SOURCE_DIR = pathlib.Path(sys.argv[2]).resolve()
OUT_DIR = pathlib.Path(sys.argv[3]).resolve()
OUT_DIR.mkdir(parents=True, exist_ok=True)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def own_display():
    """Starts an Xvfb on a free display number when none is set."""
    if os.environ.get("DISPLAY"):
        return None
    for number in range(140, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            # -noreset: the game, xdotool and the screenshots connect side by side.
            xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                                     "-noreset"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.environ["DISPLAY"] = f":{number}"
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    return xvfb
                time.sleep(0.05)
            return xvfb
    fail("no free display number for Xvfb")


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=30)
    if check and result.returncode != 0:
        fail(f"xdotool {' '.join(args)}: {result.stderr.strip()}")
    return result.stdout.strip()


def screenshot(name):
    path = OUT_DIR / f"{name}.png"
    subprocess.run(["import", "-window", "root", str(path)], check=True, timeout=30)
    return Image.open(path).convert("RGB")


def window_area(image, geometry):
    x, y, w, h = geometry
    return image.crop((x, y, x + w, y + h))


# How long the game may take to show what a step waits for: generous, since
# a busy machine draws late; a step that holds ends as soon as it holds.
DEADLINE = 60


def wait_for_screen(name, area, holds, what):
    """Screenshots the window until `holds(image)`; fails after the deadline."""
    end = time.monotonic() + DEADLINE
    while True:
        image = window_area(screenshot(name), area)
        if holds(image):
            return image
        if time.monotonic() > end:
            fail(what)
        time.sleep(0.1)


def wait_for_log(path, line, count=1):
    """Waits until the game's log holds `line` `count` times."""
    end = time.monotonic() + DEADLINE
    while path.read_text(errors="replace").count(line) < count:
        if time.monotonic() > end:
            fail(f"the log never showed {line!r} {count} times")
        time.sleep(0.05)


def colourful_fraction(image):
    """Share of pixels that are clearly coloured (not grey or black)."""
    pixels = image.resize((160, 88)).getdata()
    coloured = sum(1 for r, g, b in pixels if max(r, g, b) - min(r, g, b) > 40)
    return coloured / len(pixels)


def difference(a, b):
    small_a, small_b = a.resize((160, 88)), b.resize((160, 88))
    total = 0
    for (r1, g1, b1), (r2, g2, b2) in zip(small_a.getdata(), small_b.getdata()):
        total += abs(r1 - r2) + abs(g1 - g2) + abs(b1 - b2)
    return total / (160 * 88 * 3 * 255)


# The body colours of the player's mouse picture in the sprite sheet; sprites
# are drawn untinted, so the screen shows them as they stand.
PLAYER_COLOURS = ((228, 180, 124), (192, 136, 84))
# The game's base size in pixels; the window shows it upscaled.
BASE_WIDTH = 480
TILE = 24


def player_position(image, scale):
    """Middle (median) of the player-coloured pixels, None when too few show."""
    pixels = numpy.asarray(image, dtype=numpy.int16)
    mask = numpy.zeros(pixels.shape[:2], dtype=bool)
    for colour in PLAYER_COLOURS:
        mask |= (numpy.abs(pixels - numpy.array(colour, dtype=numpy.int16)) <= 4).all(axis=2)
    ys, xs = numpy.nonzero(mask)
    # The body shows some 200 base pixels in every heading.
    if len(xs) < 50 * scale * scale:
        return None
    return float(numpy.median(xs)), float(numpy.median(ys))


def hold_until(window, key, done, what, resend=1.0):
    """Holds a key until `done()` holds; fails after the deadline.

    The key goes down again now and then while held, so that a game that
    lost it (or saw nothing yet) gets it again; it is let go either way.
    """
    end = time.monotonic() + DEADLINE
    xdotool("keydown", "--window", window, key)
    sent = time.monotonic()
    try:
        while not done():
            if time.monotonic() > end:
                fail(what)
            if time.monotonic() - sent >= resend:
                xdotool("keydown", "--window", window, key, check=False)
                sent = time.monotonic()
            time.sleep(0.05)
    finally:
        # A key that quits the game may close the window before it is let go.
        xdotool("keyup", "--window", window, key, check=False)


def hold_until_player_moves(window, area, scale, key, step, name):
    """Holds an arrow key until the player shows most of a tile further its way.

    `step` is the key's direction on the screen; the way is measured from
    where the player was seen as the key went down. Returns the screenshot
    that shows the move.
    """
    start = wait_for_screen(name, area, lambda image: player_position(image, scale),
                            "the player is not seen on the field")
    x0, y0 = player_position(start, scale)
    last = {}

    def moved():
        image = window_area(screenshot(name), area)
        position = player_position(image, scale)
        last["image"], last["position"] = image, position
        return position is not None and \
            (position[0] - x0) * step[0] + (position[1] - y0) * step[1] >= 0.75 * TILE * scale

    hold_until(window, key, moved,
               f"the player did not move {key.lower()} from ({x0:.0f}, {y0:.0f}) while {key} was held")
    x1, y1 = last["position"]
    print(f"{key}: the player moved from ({x0:.0f}, {y0:.0f}) to ({x1:.0f}, {y1:.0f})")
    return last["image"]


# Where the world select draws its eight digits, in base pixels: cells 16
# wide from x 280 and 32 tall from y 96, the highest place leftmost.
DIGITS_X, DIGITS_Y, DIGIT_WIDTH, DIGIT_HEIGHT = 280, 96, 16, 32
ONES, TENS = 7, 6


def world_digits(image, scale):
    """The world select's digit cells: the shape of each digit's fill (white,
    or red when selected) and the cell drawn red, None while the selection
    blinks white. Only this region counts: the marquee moves every tick."""
    x0, y0 = round(DIGITS_X * scale), round(DIGITS_Y * scale)
    w, h = round(DIGIT_WIDTH * scale), round(DIGIT_HEIGHT * scale)
    region = numpy.asarray(image, dtype=numpy.int16)[y0:y0 + h, x0:x0 + 8 * w]
    r, g, b = region[..., 0], region[..., 1], region[..., 2]
    red = (r >= 220) & (g <= 40) & (b <= 40)
    fill = red | ((r >= 220) & (g >= 220) & (b >= 220))
    shapes = [fill[:, k * w:(k + 1) * w] for k in range(8)]
    reds = [int(red[:, k * w:(k + 1) * w].sum()) for k in range(8)]
    selected = max(range(8), key=reds.__getitem__)
    return shapes, (selected if reds[selected] >= 20 * scale * scale else None)


def same_shape(a, b):
    return (a != b).sum() <= 0.02 * a.size


def changed_cells(before, after):
    return [k for k in range(8) if not same_shape(before[k], after[k])]


def press_in_world_select(window, area, scale, key, name):
    """Holds a key until the world select shows its effect, then lets it go.

    The title counts a key once, as it goes down, however long it is held;
    holding until the digits or the selection change makes sure the game
    saw it, however late it runs. Returns the digit shapes and the selected
    cell from before and after the press.
    """
    start = wait_for_screen(name, area, lambda image: world_digits(image, scale)[1] is not None,
                            "the world select shows no selected digit")
    before = world_digits(start, scale)
    last = {}

    def answered():
        last["state"] = world_digits(window_area(screenshot(name), area), scale)
        shapes, selected = last["state"]
        return selected is not None and (selected != before[1] or changed_cells(before[0], shapes))

    hold_until(window, key, answered, f"{key} changed nothing in the world select")
    wait_for_ticks(area, name)
    return before, last["state"]


def wait_for_ticks(area, name):
    """Waits until a logic tick has surely run after now.

    The screen changes only when a tick runs. A first change shows a frame
    presented after now, so the loop iteration that shows a second change
    began after now: it read the events sent before now, then ran a tick.
    So a key let go is seen let go before it goes down again.
    """
    frame = numpy.asarray(window_area(screenshot(name), area))
    for _ in range(2):
        end = time.monotonic() + DEADLINE
        while True:
            image = numpy.asarray(window_area(screenshot(name), area))
            if not numpy.array_equal(image, frame):
                frame = image
                break
            if time.monotonic() > end:
                fail("the screen stopped changing: the game runs no ticks")
            time.sleep(0.02)


def select_world_42(window, area, scale):
    """Picks world 42 from 0: the ones digit up by two, then the tens by four.

    Checks each press changed just the digit or the selection it should.
    Digits 1 and 2 must look the same in the tens as in the ones, and the
    tens digit must show four shapes it never showed before.
    """
    name = "3-world-42"
    presses = ["Down", "Down", "Left"] + ["Down"] * 4
    ones, tens = [], []
    zero = None
    for number, key in enumerate(presses, start=1):
        (shapes0, selected0), (shapes1, selected1) = press_in_world_select(window, area, scale, key, name)
        if zero is None:
            if selected0 != ONES or changed_cells([shapes0[0]] * 8, shapes0):
                fail(f"the world select does not start at world 0 with the ones selected (cell {selected0})")
            zero = shapes0[0]
        cells = changed_cells(shapes0, shapes1)
        want_selected = TENS if number >= 3 else ONES
        want_cells = [] if key == "Left" else [want_selected]
        if selected1 != want_selected or cells != want_cells:
            fail(f"press {number} ({key}): cell {selected1} selected and cells {cells} changed, "
                 f"not cell {want_selected} and cells {want_cells}")
        if key == "Down":
            (ones if want_selected == ONES else tens).append(shapes1[want_selected])
    if not (same_shape(tens[0], ones[0]) and same_shape(tens[1], ones[1])):
        fail("the tens digit did not go through the same 1 and 2 as the ones digit")
    seen = [zero] + tens
    if any(same_shape(seen[i], seen[j]) for i in range(len(seen)) for j in range(i)):
        fail("the tens digit showed a shape twice on its way from 0 to 4")
    print("world select: the ones went 0, 1, 2 and the tens 0, 1, 2 and on to two new digits")


def wave_energy(path):
    """Root mean square of the 16-bit samples of a RIFF wave file, 0 to 1."""
    data = path.read_bytes()
    if len(data) < 44 or data[:4] != b"RIFF":
        fail(f"{path} is not a wave file ({len(data)} bytes)")
    offset = 12
    while offset + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, offset)
        if chunk == b"data":
            samples = data[offset + 8: offset + 8 + size]
            count = len(samples) // 2
            values = struct.unpack_from(f"<{count}h", samples)
            return (sum(v * v for v in values) / max(count, 1)) ** 0.5 / 32768, count
        offset += 8 + size + (size & 1)
    fail(f"{path} has no data chunk")


def main():
    xvfb = own_display()
    work = pathlib.Path(tempfile.mkdtemp(prefix="zandrel-e2e-"))
    try:
        wave = work / "sound.wav"
        conf = work / "alsoft.conf"
        conf.write_text(f"[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                        f"[wave]\nfile = {wave}\n")
        env = dict(os.environ, ALSOFT_CONF=str(conf))
        env.pop("ALSOFT_DRIVERS", None)
        log = open(OUT_DIR / "zandrel.log", "w")
        game = subprocess.Popen([str(GAME)], cwd=SOURCE_DIR, env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            window = xdotool("search", "--sync", "--onlyvisible", "--name", "^Zandrel$").split()[0]
            xdotool("windowfocus", "--sync", window, check=False)
            geometry = xdotool("getwindowgeometry", "--shell", window)
            g = dict(line.split("=") for line in geometry.splitlines())
            area = (int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"]))
            if (area[2], area[3]) != (960, 528):
                fail(f"window is {area[2]} x {area[3]}, not 960 x 528")
            log_path = OUT_DIR / "zandrel.log"
            wait_for_log(log_path, "TitleScene init")
            title = wait_for_screen("1-title", area, lambda image: colourful_fraction(image) >= 0.3,
                                    "the title screen shows no coloured background")

            # The world select is up when it shows eight equal digits (world 0),
            # one of them selected.
            scale = area[2] / BASE_WIDTH
            shown = {}

            def world_select_open():
                shown["image"] = window_area(screenshot("2-world-select"), area)
                shapes, selected = world_digits(shown["image"], scale)
                return selected is not None and shapes[0].any() and not changed_cells([shapes[0]] * 8, shapes)

            hold_until(window, "Return", world_select_open, "Return did not open the world select")
            select = shown["image"]
            select_world_42(window, area, scale)

            hold_until(window, "Return", lambda: "GameScene init" in log_path.read_text(errors="replace"),
                       "Return in the world select did not start the game")
            wait_for_screen("4-game-start", area, lambda image: difference(select, image) >= 0.02,
                            "Return in the world select did not start the game")

            # The player starts out running right by itself and stops at a
            # wall, so left comes first. World 42's first field is open inside
            # its ring of walls, and a player keeps going after its key is let
            # go, so every later turn has room.
            for number, (key, step) in enumerate(
                    (("Left", (-1, 0)), ("Up", (0, -1)), ("Right", (1, 0)), ("Down", (0, 1))), start=5):
                field = hold_until_player_moves(window, area, scale, key, step, f"{number}-{key.lower()}")

            hold_until(window, "Escape",
                       lambda: log_path.read_text(errors="replace").count("TitleScene init") >= 2,
                       "Escape did not start a new title scene")
            # A new title restarts its slow colour turn, so it looks like the
            # first one again, and far less like the field.
            wait_for_screen("9-back-to-title", area,
                            lambda image: difference(title, image) < 0.5 * difference(title, field),
                            "Escape did not bring back the title screen")

            hold_until(window, "Escape", lambda: game.poll() is not None,
                       "Escape on the title screen did not end the game")
            status = game.wait(timeout=DEADLINE)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
            log.close()
        print((OUT_DIR / "zandrel.log").read_text()[-3000:])
        if status != 0:
            fail(f"the game ended with status {status}")
        energy, count = wave_energy(wave)
        print(f"sound: {count} samples, rms {energy:.4f}")
        if energy < 0.001:
            fail("the captured sound is silent")
        print("screenshots in", OUT_DIR)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if xvfb:
            xvfb.terminate()


def check_help_and_missing_data():
    """--help prints the usage and exits 1; no "data" folder is a fatal load error.

    Both run without a display, so their message boxes fail at once.
    """
    env = dict(os.environ, ALSOFT_DRIVERS="null")
    env.pop("DISPLAY", None)
    result = subprocess.run([str(GAME), "--help"], env=env, capture_output=True, text=True, timeout=30)
    if result.returncode != 1 or "Commandline Parameters Help" not in result.stdout:
        fail(f"--help: status {result.returncode}, output {result.stdout[:400]!r}")
    empty = pathlib.Path(tempfile.mkdtemp(prefix="zandrel-nodata-"))
    try:
        result = subprocess.run([str(GAME)], cwd=empty, env=env, capture_output=True, text=True, timeout=60)
    finally:
        shutil.rmtree(empty, ignore_errors=True)
    if result.returncode != 1 or "Failed to load common/objects.png: " not in result.stdout:
        fail(f"no data folder: status {result.returncode}, output {result.stdout[-800:]!r}")


if __name__ == "__main__":
    check_help_and_missing_data()
    main()
    print("PASS")
