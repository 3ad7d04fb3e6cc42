"""The fourteen sound effects, synthesised and encoded as Ogg Vorbis.

Every sound is built from oscillators, filtered noise and envelopes at
44.1 kHz, brought to a common loudness (the loudest 100 ms of each sound, roughly
weighted as the ear hears) with
its peak kept below -1.5 dBFS, written as 16-bit PCM and encoded with oggenc
under a fixed stream serial number, so the files come out the same each run.
"""

import math
import os
import subprocess
import tempfile
import wave

import numpy as np

SR = 44100
TARGET_RMS_DB = -16.0
PEAK_LIMIT_DB = -1.5


# --- building blocks ------------------------------------------------------------

def times(dur):
    return np.arange(int(round(dur * SR))) / SR


def phase_of(freq):
    """Running phase (radians) of an oscillator whose frequency may vary per sample."""
    return 2 * np.pi * np.cumsum(np.broadcast_to(freq, freq.shape)) / SR


def sine(freq, dur=None, ph0=0.0):
    if np.isscalar(freq):
        return np.sin(2 * np.pi * freq * times(dur) + ph0)
    return np.sin(phase_of(freq) + ph0)


def additive(freq, dur, partials):
    """Sum of harmonics given as (multiple, amplitude); no partial above 18 kHz."""
    f = np.full(int(round(dur * SR)), float(freq)) if np.isscalar(freq) else freq
    ph = phase_of(f)
    out = np.zeros_like(ph)
    for k, a in partials:
        ok = (k * f) < 18000
        out += np.where(ok, a * np.sin(k * ph), 0.0)
    return out


def saw(freq, dur, n=24):
    return additive(freq, dur, [(k, 1.0 / k) for k in range(1, n + 1)])


def square(freq, dur, n=9):
    return additive(freq, dur, [(k, 1.0 / k) for k in range(1, n + 1, 2)])


def triangle(freq, dur, n=9):
    return additive(freq, dur, [(k, (1.0 / (k * k)) * (-1) ** ((k - 1) // 2))
                                for k in range(1, n + 1, 2)])


def decay(dur, tau, attack=0.002):
    t = times(dur)
    env = np.exp(-t / tau)
    if attack > 0:
        env *= np.clip(t / attack, 0.0, 1.0)
    return env


def adsr(dur, a, d, s, r):
    t = times(dur)
    env = np.where(t < a, t / a, np.where(t < a + d, 1 - (1 - s) * (t - a) / d, s))
    rel_start = dur - r
    env = np.where(t > rel_start, env * np.clip((dur - t) / r, 0, 1), env)
    return env


def pad_to(x, n):
    return np.concatenate([x, np.zeros(max(0, n - len(x)))])[:n]


def place(total, parts):
    """Mixes (start time, signal) pairs into one signal of the given duration."""
    out = np.zeros(int(round(total * SR)))
    for start, sig in parts:
        i = int(round(start * SR))
        n = min(len(sig), len(out) - i)
        out[i:i + n] += sig[:n]
    return out


def biquad_bandpass(x, f0, q):
    """RBJ band-pass (constant peak gain); f0 may be an array (a swept filter)."""
    f0 = np.broadcast_to(np.asarray(f0, dtype=np.float64), x.shape)
    y = np.zeros_like(x)
    x1 = x2 = y1 = y2 = 0.0
    for i in range(len(x)):
        w = 2 * math.pi * f0[i] / SR
        alpha = math.sin(w) / (2 * q)
        cw = math.cos(w)
        a0 = 1 + alpha
        b0, b2 = alpha / a0, -alpha / a0
        a1, a2 = -2 * cw / a0, (1 - alpha) / a0
        yi = b0 * x[i] + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, x[i]
        y2, y1 = y1, yi
        y[i] = yi
    return y


def lowpass(x, cutoff):
    """One-pole low-pass."""
    a = math.exp(-2 * math.pi * cutoff / SR)
    y = np.zeros_like(x)
    acc = 0.0
    for i in range(len(x)):
        acc = (1 - a) * x[i] + a * acc
        y[i] = acc
    return y


def noise(dur, seed):
    return np.random.default_rng(seed).standard_normal(int(round(dur * SR)))


def fade_out(x, secs=0.008):
    n = min(len(x), int(secs * SR))
    x = x.copy()
    x[len(x) - n:] *= np.linspace(1.0, 0.0, n)
    return x


def note(name):
    names = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
    semis = names[name[0]] + (1 if "#" in name else 0)
    octave = int(name[-1])
    return 440.0 * 2 ** ((semis - 9 + 12 * (octave - 4)) / 12)


# --- the sounds -----------------------------------------------------------------

def fruit_spawn():
    dur = 0.16
    t = times(dur)
    f = 420 + 980 * np.exp(-t / 0.018)
    body = sine(f) + 0.25 * sine(2 * f)
    click = biquad_bandpass(noise(dur, 11), 3000, 0.8) * decay(dur, 0.004, 0.0005)
    return lowpass(body * decay(dur, 0.038, 0.0015) + 0.3 * click, 5000)


def crunch(dur, seed, centre, q, hits, thump_from, thump_to):
    t = times(dur)
    parts = []
    for start, gain, tau in hits:
        n = noise(dur - start, seed + int(start * 1000))
        env = decay(dur - start, tau, 0.001)
        parts.append((start, gain * biquad_bandpass(n, centre, q) * env))
    grit = place(dur, parts)
    f = thump_to + (thump_from - thump_to) * np.exp(-t / 0.02)
    thump = sine(f) * decay(dur, 0.035, 0.002)
    return fade_out(grit * 1.6 + 0.8 * thump)


def eat_1():
    return crunch(0.17, 21, 2400, 1.1, [(0.0, 1.0, 0.018), (0.045, 0.8, 0.022)], 200, 90)


def eat_2():
    return crunch(0.19, 33, 1500, 0.9, [(0.0, 1.0, 0.03), (0.07, 0.55, 0.02)], 160, 70)


def eat_3():
    return crunch(0.16, 45, 3300, 1.3, [(0.0, 0.9, 0.012), (0.032, 0.8, 0.012),
                                        (0.068, 0.7, 0.016)], 240, 120)


def eat_odd_cherry():
    a = square(880, 0.05, 7) * decay(0.05, 0.05, 0.001)
    b = square(1320, 0.09, 7) * decay(0.09, 0.035, 0.001)
    return fade_out(lowpass(place(0.14, [(0.0, a), (0.045, b)]), 7000))


def eat_penalty():
    dur = 0.42
    t = times(dur)
    f = 150 - 55 * (t / dur)
    tone = saw(f, dur, 30) + 0.8 * saw(f * 1.018, dur, 30)
    trem = 0.75 + 0.25 * np.sin(2 * np.pi * 11 * t)
    env = adsr(dur, 0.008, 0.05, 0.8, 0.12)
    return lowpass(np.tanh(1.5 * tone) * trem * env, 2600)


def bell(freq, dur, tau=0.28):
    partials = [(1.0, 1.0, tau), (2.76, 0.45, tau * 0.5), (5.4, 0.25, tau * 0.25),
                (8.93, 0.12, tau * 0.15)]
    out = np.zeros(int(round(dur * SR)))
    for k, a, tk in partials:
        if k * freq < 18000:
            out += a * sine(k * freq, dur) * decay(dur, tk, 0.001)
    return out


def eat_bonus():
    return fade_out(place(0.75, [(0.0, bell(note("e6"), 0.75)),
                                 (0.085, 0.9 * bell(note("b6"), 0.66))]))


def combo():
    dur = 0.3
    tone = (sine(note("c6"), dur) + 0.3 * sine(2 * note("c6"), dur) +
            0.12 * sine(3 * note("c6"), dur))
    return fade_out(tone * decay(dur, 0.085, 0.001))


def pluck(freq, dur, tau):
    return triangle(freq, dur, 11) * decay(dur, tau, 0.002) + \
        0.25 * sine(2 * freq, dur) * decay(dur, tau * 0.5, 0.002)


def grape_bonus():
    notes = ["c5", "d5", "e5", "g5", "a5", "c6", "d6", "e6"]
    parts = [(i * 0.055, pluck(note(n), 0.3, 0.09)) for i, n in enumerate(notes)]
    parts.append((len(notes) * 0.055, pluck(note("g6"), 0.6, 0.22)))
    parts.append((len(notes) * 0.055, 0.5 * bell(note("g6"), 0.6, 0.3)))
    return fade_out(place(1.05, parts))


def new_layout():
    dur = 0.6
    t = times(dur)
    centre = 300 * (12 ** np.sin(np.pi * np.clip(t / dur, 0, 1)) )
    base = biquad_bandpass(noise(dur, 77), centre, 1.6)
    env = np.sin(np.pi * np.clip(t / dur, 0, 1)) ** 1.5
    mono = base * env
    pan = np.clip(t / dur, 0, 1)
    left = mono * np.cos(pan * np.pi / 2)
    right = mono * np.sin(pan * np.pi / 2)
    return np.stack([left, right], axis=1)


def new_base_layout():
    dur = 1.3
    chord = ["c4", "e4", "g4", "b4", "d5"]
    env = adsr(dur, 0.09, 0.3, 0.7, 0.5)
    left = np.zeros(int(round(dur * SR)))
    right = np.zeros_like(left)
    for i, n in enumerate(chord):
        f = note(n)
        partials = [(1, 1.0), (2, 0.35), (3, 0.15), (4, 0.06)]
        left += additive(f * 0.997, dur, partials)
        right += additive(f * 1.003, dur, partials)
    bass = 0.6 * sine(note("c3"), dur)
    left, right = (lowpass((s + bass) * env, 3500) for s in (left, right))
    return np.stack([left, right], axis=1)


def woodblock(f, dur, tau, seed):
    body = sine(f, dur) + 0.45 * sine(f * 1.48, dur) + 0.2 * sine(f * 2.3, dur)
    click = biquad_bandpass(noise(dur, seed), f * 2, 1.0) * decay(dur, 0.002, 0.0003)
    return fade_out(body * decay(dur, tau, 0.0005) + 0.5 * click, 0.01)


def tick():
    return woodblock(1900, 0.09, 0.013, 91)


def tock():
    return woodblock(1250, 0.1, 0.017, 92)


def end():
    lead_notes = [("g4", 0.0, 0.14), ("c5", 0.14, 0.14), ("e5", 0.28, 0.14), ("g5", 0.42, 0.26),
                  ("e5", 0.7, 0.13), ("g5", 0.84, 0.13), ("c6", 0.98, 0.75)]
    parts = []
    for n, start, length in lead_notes:
        f = note(n)
        sig = (0.6 * square(f, length + 0.1, 9) + 0.8 * triangle(f, length + 0.1, 11))
        sig *= adsr(length + 0.1, 0.005, 0.06, 0.6, 0.08)
        parts.append((start, sig))
    for n in ("c5", "e5", "g5"):
        parts.append((0.98, 0.35 * triangle(note(n), 0.8, 11) * adsr(0.8, 0.01, 0.2, 0.5, 0.4)))
    for n, start in (("c3", 0.0), ("g3", 0.42), ("c3", 0.98)):
        parts.append((start, 0.7 * triangle(note(n), 0.5, 7) * decay(0.5, 0.25, 0.005)))
    return fade_out(lowpass(place(1.85, parts), 6000), 0.05)


SOUNDS = [
    ("fruit_spawn.ogg", fruit_spawn),
    ("eat_1.ogg", eat_1),
    ("eat_2.ogg", eat_2),
    ("eat_3.ogg", eat_3),
    ("eat_odd_cherry.ogg", eat_odd_cherry),
    ("eat_penalty.ogg", eat_penalty),
    ("eat_bonus.ogg", eat_bonus),
    ("combo.ogg", combo),
    ("grape_bonus.ogg", grape_bonus),
    ("new_layout.ogg", new_layout),
    ("new_base_layout.ogg", new_base_layout),
    ("tick.ogg", tick),
    ("tock.ogg", tock),
    ("end.ogg", end),
]


# --- levels and files ------------------------------------------------------------

def weighted(x):
    """A rough ear weighting: low rumble counts less, the 2-5 kHz presence band more."""
    hp = x - lowpass(x, 150)
    presence = hp - lowpass(hp, 2000)
    return hp + 0.6 * presence


def loudness(x):
    """RMS of the loudest 100 ms of the ear-weighted sound, over all channels."""
    chans = [x] if x.ndim == 1 else [x[:, c] for c in range(x.shape[1])]
    mono = np.sqrt(np.mean([weighted(c) ** 2 for c in chans], axis=0))
    win = int(0.1 * SR)
    power = np.convolve(mono ** 2, np.ones(win) / win, mode="valid") if len(mono) > win \
        else np.array([np.mean(mono ** 2)])
    return math.sqrt(power.max())


def normalise(x):
    x = x - x.mean(axis=0)
    gain = min(10 ** (TARGET_RMS_DB / 20) / loudness(x),
               10 ** (PEAK_LIMIT_DB / 20) / np.abs(x).max())
    return x * gain


def write_wav(path, x):
    pcm = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1 if x.ndim == 1 else x.shape[1])
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        ch, n = w.getnchannels(), w.getnframes()
        data = np.frombuffer(w.readframes(n), dtype="<i2").reshape(-1, ch)
        return data, w.getframerate()


def write_all(folder):
    results = []
    with tempfile.TemporaryDirectory() as tmp:
        for serial, (name, make) in enumerate(SOUNDS, start=1):
            x = normalise(make())
            wav = os.path.join(tmp, name[:-4] + ".wav")
            write_wav(wav, x)
            out = os.path.join(folder, name)
            subprocess.run(["oggenc", "-Q", "-q", "5", "-s", str(1000 + serial), "-o", out, wav],
                           check=True)
            back = os.path.join(tmp, name[:-4] + ".dec.wav")
            subprocess.run(["oggdec", "-Q", "-o", back, out], check=True)
            data, rate = read_wav(back)
            peak = np.abs(data.astype(np.int32)).max() / 32768.0
            results.append((name, len(data) / rate, 20 * math.log10(max(peak, 1e-9)),
                            20 * math.log10(loudness(data / 32768.0))))
    return results
