#!/usr/bin/env python3
"""Synthesises every music loop and sound effect of Laundry Day.

Output: mono, 22050 Hz Ogg Vorbis: each sound is rendered, written as WAV to a
temporary folder and encoded with oggenc (music at -q 2, effects at -q 4); the
one clip whose WAV is smaller than any Vorbis stream (the button tap) stays a
16-bit WAV. Everything is deterministic: each sound draws its randomness from
its own random.Random seeded with a name (seed_name), and the Ogg streams get
fixed serial numbers, so a rerun reproduces the files byte for byte (for one
oggenc build).

Loops are rendered on a circular buffer: a note or echo that rings past the
loop end wraps around to its start, and every filter runs over the loop twice
with the second pass kept, so the last sample leads into the first without a
click.

Levels: effects peak at -3 dBFS; music sits near -14 dBFS RMS with its peaks
held at or below -3 dBFS by a smooth look-ahead limiter.

Usage: python3 tools/soundgen/soundgen.py --out content/sounds [--only NAME ...] [--compare]
Needs Python 3 (standard library only) and oggenc/oggdec (vorbis-tools).
"""

import argparse
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave
from array import array
from collections import deque

from compare import compare

SR = 22050
TWO_PI = 2.0 * math.pi

EFFECT_PEAK_DB = -3.0
# Vorbis decoding overshoots the source peaks by up to ~0.8 dB, so the music and
# the machine's loop are levelled a little lower to decode near -3 dBFS. The
# effects keep the -3 dBFS they had as WAV files (the level a scene's volumes
# were set against); decoded, they stay below -2 dBFS.
OGG_PEAK_DB = -3.7
MUSIC_RMS_DB = -14.0
MUSIC_PEAK_DB = OGG_PEAK_DB

# Vorbis quality (oggenc -q). The music and the machine's 10 s loop are long,
# busy mixes that hide the codec at 2. Effects are heard alone, and they are
# short, so a higher quality costs little beside the stream's headers (about
# 3.4 kB in every file): see EFFECT_QUALITY's figures in the README.
MUSIC_QUALITY = 2
EFFECT_QUALITY = 4

# Nothing above this reaches the output: children's ears and small speakers
# both prefer a rounded top end.
TOP_CUT_HZ = 7000.0


def db_to_amp(db):
    return 10.0 ** (db / 20.0)


def amp_to_db(a):
    return 20.0 * math.log10(a) if a > 0 else -float("inf")


def zeros(n):
    return array("d", bytes(8 * n))


def secs(t):
    return int(round(t * SR))


# ---------------------------------------------------------------- pitches

_NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'C4' -> 60, 'F#3' -> 54, 'Bb5' -> 82."""
    letter = name[0].upper()
    rest = name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + _NOTE_INDEX[letter] + shift


def hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


# ---------------------------------------------------------------- envelopes


def apply_fades(x, fade_in, fade_out):
    """Raised-cosine fades (seconds) at both ends; the last sample ends at zero."""
    n = len(x)
    a = min(secs(fade_in), n)
    for i in range(a):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    b = min(secs(fade_out), n)
    for i in range(b):
        x[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / b)
    return x


# ---------------------------------------------------------------- instruments
#
# Each instrument returns a fresh array of samples of one note at unit
# velocity. Renders are cached per (instrument, pitch, length): the music
# reuses the same notes many times.

_cache = {}


def cached(fn):
    def wrapper(*args):
        key = (fn.__name__,) + args
        if key not in _cache:
            _cache[key] = fn(*args)
        return _cache[key]

    wrapper.__name__ = fn.__name__
    return wrapper


def partial_note(f, partials, length, attack=0.003, release=0.0, hold=None):
    """Sum of decaying sines. partials: (ratio, amplitude, decay tau in s).
    Partials above TOP_CUT_HZ are dropped. `hold` (s) starts a release ramp of
    `release` seconds so sustained notes stop when the score says."""
    n = secs(length)
    out = zeros(n)
    na = max(1, secs(attack))
    for ratio, amp, tau in partials:
        fr = f * ratio
        if fr >= TOP_CUT_HZ:
            continue
        inc = TWO_PI * fr / SR
        k = math.exp(-1.0 / (tau * SR))
        e = amp
        ph = 0.0
        sin = math.sin
        for i in range(n):
            out[i] += e * sin(ph)
            ph += inc
            e *= k
    for i in range(min(na, n)):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / na)
    if hold is not None:
        h = secs(hold)
        r = max(1, secs(release))
        for i in range(h, n):
            j = i - h
            out[i] *= 0.5 + 0.5 * math.cos(math.pi * j / r) if j < r else 0.0
    # Settle the tail to zero over the last 10 ms.
    apply_fades(out, 0.0, 0.01)
    return out


@cached
def marimba(m):
    f = hz(m)
    tau = min(1.1, max(0.18, 0.75 * (262.0 / f) ** 0.6))
    return partial_note(
        f,
        [(1.0, 1.0, tau), (3.93, 0.16, tau * 0.12), (9.2, 0.04, tau * 0.05), (2.0, 0.05, tau * 0.3)],
        min(2.5, 5.0 * tau),
        attack=0.004,
    )


@cached
def bell(m):
    """Celesta/music-box: harmonic with a faint inharmonic shimmer."""
    f = hz(m)
    tau = min(1.2, max(0.3, 0.9 * (523.0 / f) ** 0.5))
    return partial_note(
        f,
        [(1.0, 1.0, tau), (1.0035, 0.35, tau * 0.8), (2.0, 0.22, tau * 0.35),
         (3.0, 0.07, tau * 0.2), (4.16, 0.05, tau * 0.08)],
        min(2.8, 4.5 * tau),
        attack=0.002,
    )


@cached
def kalimba(m):
    f = hz(m)
    tau = min(0.9, max(0.25, 0.6 * (440.0 / f) ** 0.5))
    return partial_note(
        f,
        [(1.0, 1.0, tau), (2.0, 0.08, tau * 0.25), (5.95, 0.12, 0.025), (3.01, 0.04, 0.05)],
        min(2.2, 4.5 * tau),
        attack=0.002,
    )


@cached
def soft_bass(m, beats_len):
    """Round bass with a short downward pitch settle that makes it bounce."""
    f = hz(m)
    hold = beats_len
    length = hold + 0.09
    n = secs(length)
    out = zeros(n)
    ph = 0.0
    for i in range(n):
        t = i / SR
        fi = f * (1.0 + 0.025 * math.exp(-t / 0.018))
        ph += TWO_PI * fi / SR
        env = math.exp(-t / 0.45)
        out[i] = env * (math.sin(ph) + 0.28 * math.sin(2 * ph) + 0.07 * math.sin(3 * ph))
    na = secs(0.006)
    for i in range(na):
        out[i] *= i / na
    h = secs(hold)
    r = n - h
    for i in range(h, n):
        out[i] *= 0.5 + 0.5 * math.cos(math.pi * (i - h) / r)
    return out


@cached
def pluck(m, seed_tag):
    """Karplus-Strong string, used for the light pizzicato bass."""
    rnd = random.Random("pluck-%s-%s" % (m, seed_tag))
    f = hz(m)
    p = max(2, int(round(SR / f)))
    line = [rnd.uniform(-1, 1) for _ in range(p)]
    # Pre-soften the excitation so the pluck is round, not twangy.
    for _ in range(3):
        line = [0.5 * (line[i] + line[i - 1]) for i in range(p)]
    length = 1.6
    n = secs(length)
    out = zeros(n)
    decay = 0.996
    idx = 0
    prev = line[-1]
    for i in range(n):
        cur = line[idx]
        out[i] = cur
        line[idx] = decay * 0.5 * (cur + prev)
        prev = cur
        idx += 1
        if idx == p:
            idx = 0
    peak = max(abs(v) for v in out) or 1.0
    for i in range(n):
        out[i] /= peak
    apply_fades(out, 0.003, 0.3)
    return out


@cached
def soft_kick():
    n = secs(0.22)
    out = zeros(n)
    ph = 0.0
    for i in range(n):
        t = i / SR
        f = 48.0 + 70.0 * math.exp(-t / 0.03)
        ph += TWO_PI * f / SR
        out[i] = math.exp(-t / 0.07) * math.sin(ph)
    apply_fades(out, 0.002, 0.03)
    return out


@cached
def shaker(variant):
    rnd = random.Random("shaker-%d" % variant)
    n = secs(0.07)
    noise = array("d", (rnd.uniform(-1, 1) for _ in range(n)))
    out = svf(noise, 3800.0, 0.9, "band")
    for i in range(n):
        t = i / SR
        out[i] *= (1 - math.exp(-t / 0.004)) * math.exp(-t / 0.018)
    apply_fades(out, 0.001, 0.01)
    return out


@cached
def woodblock(f, tau):
    return partial_note(f, [(1.0, 1.0, tau), (2.7, 0.25, tau * 0.4), (0.5, 0.3, tau * 1.5)],
                        tau * 6 + 0.01, attack=0.0008)


# ---------------------------------------------------------------- filters


def svf(x, fc, q, mode, fc_of=None, step=16):
    """Zero-delay state-variable filter. fc in Hz (or fc_of(i) -> Hz, read every
    `step` samples); mode 'low', 'band' (unit peak gain) or 'high'."""
    n = len(x)
    out = zeros(n)
    k = 1.0 / q
    ic1 = ic2 = 0.0
    a1 = a2 = a3 = 0.0

    def coeffs(f):
        f = min(max(f, 10.0), SR * 0.45)
        g = math.tan(math.pi * f / SR)
        b1 = 1.0 / (1.0 + g * (g + k))
        return b1, g * b1, g * g * b1

    a1, a2, a3 = coeffs(fc)
    for i in range(n):
        if fc_of is not None and i % step == 0:
            a1, a2, a3 = coeffs(fc_of(i))
        v0 = x[i]
        v3 = v0 - ic2
        v1 = a1 * ic1 + a2 * v3
        v2 = ic2 + a2 * ic1 + a3 * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        if mode == "low":
            out[i] = v2
        elif mode == "band":
            out[i] = k * v1
        else:
            out[i] = v0 - k * v1 - v2
    return out


def lowpass(x, fc, q=0.707):
    return svf(x, fc, q, "low")


def lowpass4(x, fc):
    """Fourth-order Butterworth low-pass (24 dB/octave): the final top cut,
    steep enough to keep broadband noise from sounding hissy."""
    return svf(svf(x, fc, 0.5412, "low"), fc, 1.3066, "low")


def highpass(x, fc, q=0.707):
    return svf(x, fc, q, "high")


def reverb(x, room=0.8, damp=0.35):
    """Small mono Schroeder/Freeverb-style room; returns the wet signal only."""
    combs = [558, 594, 638, 678, 711, 754]
    allpasses = [278, 220, 169]
    n = len(x)
    wet = zeros(n)
    for d in combs:
        buf = [0.0] * d
        idx = 0
        store = 0.0
        for i in range(n):
            o = buf[idx]
            store = o * (1.0 - damp) + store * damp
            buf[idx] = x[i] + store * room
            wet[i] += o
            idx += 1
            if idx == d:
                idx = 0
    scale = 1.0 / len(combs)
    for i in range(n):
        wet[i] *= scale
    for d in allpasses:
        buf = [0.0] * d
        idx = 0
        for i in range(n):
            b = buf[idx]
            v = wet[i]
            buf[idx] = v + b * 0.5
            wet[i] = b - v
            idx += 1
            if idx == d:
                idx = 0
    return wet


def echo(x, delay_s, feedback, tone_hz=3000.0):
    """Feedback delay line with a low-pass in the loop; returns the wet signal."""
    d = secs(delay_s)
    n = len(x)
    buf = [0.0] * d
    idx = 0
    a = math.exp(-TWO_PI * tone_hz / SR)
    lp = 0.0
    out = zeros(n)
    for i in range(n):
        o = buf[idx]
        lp = (1 - a) * o + a * lp
        buf[idx] = x[i] + lp * feedback
        out[i] = o
        idx += 1
        if idx == d:
            idx = 0
    return out


def circular(process, x):
    """Runs a stateful process over a loop twice and keeps the second pass, so
    its state at the loop end is the state it carries into the loop start."""
    n = len(x)
    doubled = array("d", x)
    doubled.extend(x)
    y = process(doubled)
    return array("d", y[n:])


def mix(dst, src, start, gain=1.0, wrap=False):
    n = len(dst)
    if wrap:
        j = start % n
        for v in src:
            dst[j] += v * gain
            j += 1
            if j == n:
                j = 0
    else:
        end = min(n, start + len(src))
        for j in range(max(0, start), end):
            dst[j] += src[j - start] * gain


def add(a, b, gb=1.0):
    for i in range(len(a)):
        a[i] += gb * b[i]
    return a


def scale(x, g):
    for i in range(len(x)):
        x[i] *= g
    return x


def peak(x):
    return max(abs(v) for v in x) if len(x) else 0.0


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x)) if len(x) else 0.0


def remove_dc(x):
    m = sum(x) / len(x)
    for i in range(len(x)):
        x[i] -= m
    return x


def limiter(x, ceiling, lookahead_s=0.004, release_s=0.08):
    """Smooth look-ahead peak limiter: gain dips before a peak and recovers
    slowly, so the waveform is scaled, never clipped."""
    n = len(x)
    need = [1.0] * n
    for i in range(n):
        a = abs(x[i])
        if a > ceiling:
            need[i] = ceiling / a
    w = max(1, secs(lookahead_s))
    # Sliding minimum over [i - w, i + w].
    g = [1.0] * n
    dq = deque()
    for i in range(n + w):
        if i < n:
            while dq and need[dq[-1]] >= need[i]:
                dq.pop()
            dq.append(i)
        c = i - w
        if c >= 0:
            while dq[0] < c - w:
                dq.popleft()
            g[c] = need[dq[0]]
    # Release: gain climbs back with a one-pole; attack already handled by the
    # window, so a backward pass smooths the dip's leading edge.
    ar = math.exp(-1.0 / (release_s * SR))
    aa = math.exp(-1.0 / (lookahead_s * 0.5 * SR))
    y = 1.0
    for i in range(n):
        y = g[i] if g[i] < y else ar * y + (1 - ar) * g[i]
        g[i] = y
    y = 1.0
    for i in range(n - 1, -1, -1):
        y = g[i] if g[i] < y else aa * y + (1 - aa) * g[i]
        g[i] = y
    out = zeros(n)
    for i in range(n):
        v = x[i] * g[i]
        out[i] = max(-ceiling, min(ceiling, v))
    return out


# ---------------------------------------------------------------- finishing


def finish_effect(x, fade_in=0.002, fade_out=0.02, top=TOP_CUT_HZ, low=35.0):
    x = highpass(x, low)
    x = lowpass4(x, top)
    remove_dc(x)
    apply_fades(x, fade_in, fade_out)
    p = peak(x)
    if p > 0:
        scale(x, db_to_amp(EFFECT_PEAK_DB) / p)
    return x


def finish_loop(x, rms_db=None, peak_db=EFFECT_PEAK_DB, top=TOP_CUT_HZ, low=35.0):
    """Filters circularly and levels a loop. With rms_db the loop is set to that
    RMS and limited at peak_db; without it the peak is normalised to peak_db."""
    x = circular(lambda s: lowpass4(highpass(s, low), top), x)
    remove_dc(x)
    if rms_db is not None:
        # The limiter takes a little off the RMS; a second pass makes it up.
        gain = db_to_amp(rms_db) / rms(x)
        for _ in range(2):
            src = scale(array("d", x), gain)
            y = circular(lambda s: limiter(s, db_to_amp(peak_db)), src)
            gain *= db_to_amp(rms_db) / rms(y)
        x = y
    else:
        scale(x, db_to_amp(peak_db) / peak(x))
    return x


# ---------------------------------------------------------------- scores


def parse_bar(text):
    """'E5:1 r:0.5 G5:0.5' -> [(offset_beats, dur_beats, midi or None)]."""
    out = []
    pos = 0.0
    for tok in text.split():
        name, dur = tok.split(":")
        d = float(dur)
        out.append((pos, d, None if name == "r" else midi(name)))
        pos += d
    return out, pos


def chord_notes(symbol, octave):
    """Triad (or seventh with '7') on the root named in symbol, root in octave."""
    root = symbol.rstrip("m7")
    minor = symbol[len(root):].startswith("m")
    seventh = symbol.endswith("7")
    r = midi(root + str(octave))
    notes = [r, r + (3 if minor else 4), r + 7]
    if seventh:
        notes.append(r + 10)
    return notes


def music_home():
    """16 bars of 4/4 at 100 bpm in C major: marimba melody, bouncy bass,
    off-beat marimba chords, a celesta counter-line in the second half and a
    whisper of shaker and soft kick."""
    bpm = 100.0
    beat = 60.0 / bpm
    bars = 16
    n = secs(bars * 4 * beat)
    rnd = random.Random("music-home")
    chords = ["C", "Am", "F", "G", "C", "Am", "F", "G",
              "F", "G", "Em", "Am", "Dm", "G", "C", "G7"]
    melody = [
        "G4:0.5 C5:0.5 E5:1 E5:0.5 D5:0.5 C5:1",
        "A4:0.5 C5:0.5 E5:1 D5:1 C5:1",
        "A4:0.5 C5:0.5 F5:1 E5:0.5 D5:0.5 C5:1",
        "B4:0.5 D5:0.5 G5:1 F5:0.5 E5:0.5 D5:1",
        "E5:0.5 G5:0.5 C6:1 B5:0.5 A5:0.5 G5:1",
        "A5:0.5 G5:0.5 E5:1 C5:1 E5:1",
        "F5:1 A5:1 G5:0.5 F5:0.5 E5:0.5 D5:0.5",
        "D5:2 r:1 G4:1",
        "A4:1 C5:0.5 F5:1.5 E5:1",
        "D5:1 B4:0.5 D5:1.5 G5:1",
        "G5:1 E5:0.5 B4:0.5 E5:1 G5:1",
        "A5:1.5 G5:0.5 E5:2",
        "F5:1 E5:0.5 D5:0.5 A4:1 D5:1",
        "B4:1 D5:0.5 G5:0.5 F5:1 D5:1",
        "E5:1 C5:0.5 E5:0.5 G5:1 E5:1",
        "D5:1.5 r:0.5 F5:0.5 E5:0.5 D5:1",
    ]
    lead = zeros(n)
    accomp = zeros(n)
    bass = zeros(n)
    perc = zeros(n)
    for b in range(bars):
        t0 = b * 4 * beat
        notes, total = parse_bar(melody[b])
        assert abs(total - 4.0) < 1e-9, (b, total)
        for off, d, m in notes:
            if m is None:
                continue
            accent = 1.0 if off in (0.0, 2.0) else 0.85
            vel = accent * rnd.uniform(0.92, 1.0)
            mix(lead, marimba(m), secs(t0 + off * beat), 0.5 * vel, wrap=True)
        sym = chords[b]
        root = chord_notes(sym, 2)[0]
        if root < midi("F2"):
            root += 12
        fifth = root + 7
        for off, m, d, g in [(0.0, root, 0.8, 1.0), (1.0, fifth, 0.4, 0.6),
                             (2.0, root, 0.8, 0.9), (3.0, root + 12, 0.35, 0.6),
                             (3.5, fifth, 0.35, 0.55)]:
            mix(bass, soft_bass(m, round(d * beat, 3)), secs(t0 + off * beat), 0.55 * g, wrap=True)
        voicing = [v if v >= midi("E4") else v + 12 for v in chord_notes(sym, 4)[:3]]
        for off in (1.0, 3.0):
            for k, v in enumerate(sorted(voicing)):
                mix(accomp, marimba(v), secs(t0 + off * beat + 0.008 * k), 0.14, wrap=True)
        if b >= 8:
            # Celesta counter-line: chord tones a sixth/third above the bass,
            # half notes, quiet.
            top = sorted(voicing)
            for off, v in ((0.0, top[-1] + 12), (2.0, top[1] + 12)):
                mix(accomp, bell(v), secs(t0 + off * beat), 0.12, wrap=True)
        for k in range(8):
            g = 0.05 if k % 2 else 0.03
            mix(perc, shaker(k % 4), secs(t0 + k * 0.5 * beat), g, wrap=True)
        for off in (0.0, 2.0):
            mix(perc, soft_kick(), secs(t0 + off * beat), 0.35, wrap=True)
    dry = zeros(n)
    add(dry, lead, 1.0)
    add(dry, accomp, 1.0)
    add(dry, bass, 1.0)
    add(dry, perc, 1.0)
    send = array("d", lead)
    add(send, accomp, 1.2)
    wet = circular(reverb, send)
    add(dry, wet, 0.35)
    # A soft dotted-eighth echo on the melody only.
    ech = circular(lambda s: echo(s, beat * 0.75, 0.3, 2500.0), lead)
    add(dry, ech, 0.16)
    return finish_loop(dry, rms_db=MUSIC_RMS_DB, peak_db=MUSIC_PEAK_DB)


def music_play():
    """20 bars of 3/4 at 120 bpm in F major: kalimba tune, pizzicato bass on
    the downbeat, celesta plinks on beats two and three."""
    bpm = 120.0
    beat = 60.0 / bpm
    bars = 20
    n = secs(bars * 3 * beat)
    rnd = random.Random("music-play")
    chords = ["F", "C", "Dm", "Bb", "F", "Gm", "C", "C", "Bb", "F",
              "Gm", "C", "Dm", "Bb", "Gm", "C", "F", "Dm", "Gm", "C7"]
    melody = [
        "C5:1 F5:1 A5:1",
        "G5:2 E5:1",
        "F5:1 A5:1 D6:1",
        "D6:1.5 C6:0.5 Bb5:1",
        "A5:1 C6:1 A5:1",
        "G5:1 Bb5:1 D6:1",
        "C6:1.5 Bb5:0.5 G5:1",
        "E5:2 r:1",
        "D5:1 F5:1 Bb5:1",
        "A5:2 F5:1",
        "G5:1 Bb5:0.5 A5:0.5 G5:1",
        "E5:1 G5:1 C6:1",
        "D6:1 C6:0.5 A5:0.5 F5:1",
        "Bb5:1.5 A5:0.5 F5:1",
        "G5:1 A5:1 Bb5:1",
        "C6:2 r:1",
        "A5:1 C6:1 F6:1",
        "D6:1.5 C6:0.5 A5:1",
        "Bb5:1 A5:0.5 G5:0.5 D5:1",
        "E5:1 G5:1 r:1",
    ]
    lead = zeros(n)
    accomp = zeros(n)
    bass = zeros(n)
    perc = zeros(n)
    for b in range(bars):
        t0 = b * 3 * beat
        notes, total = parse_bar(melody[b])
        assert abs(total - 3.0) < 1e-9, (b, total)
        for off, d, m in notes:
            if m is None:
                continue
            vel = (1.0 if off == 0.0 else 0.82) * rnd.uniform(0.9, 1.0)
            mix(lead, kalimba(m), secs(t0 + off * beat), 0.5 * vel, wrap=True)
        sym = chords[b]
        root = chord_notes(sym, 2)[0]
        if root < midi("E2"):
            root += 12
        mix(bass, pluck(root, b % 3), secs(t0), 0.55, wrap=True)
        if b % 2 == 1:
            mix(bass, pluck(root + 7, b % 3), secs(t0 + 2 * beat), 0.3, wrap=True)
        voicing = sorted(v if v >= midi("F4") else v + 12 for v in chord_notes(sym, 4)[:3])
        for off in (1.0, 2.0):
            for k, v in enumerate(voicing):
                mix(accomp, bell(v), secs(t0 + off * beat + 0.006 * k), 0.075, wrap=True)
        for k in range(3):
            mix(perc, shaker((b + k) % 4), secs(t0 + k * beat), 0.045 if k else 0.03, wrap=True)
            mix(perc, shaker((b + k + 1) % 4), secs(t0 + (k + 0.5) * beat), 0.02, wrap=True)
    dry = zeros(n)
    add(dry, lead)
    add(dry, accomp)
    add(dry, bass)
    add(dry, perc)
    send = array("d", lead)
    add(send, accomp, 1.0)
    wet = circular(reverb, send)
    add(dry, wet, 0.3)
    ech = circular(lambda s: echo(s, beat * 0.5, 0.28, 2500.0), lead)
    add(dry, ech, 0.14)
    return finish_loop(dry, rms_db=MUSIC_RMS_DB - 1.0, peak_db=MUSIC_PEAK_DB)


def intro():
    """A three-second rising jingle ending on a ringing C major chord."""
    n = secs(3.0)
    x = zeros(n)
    rnd = random.Random("intro")
    run = [(0.00, "C5"), (0.14, "E5"), (0.28, "G5"), (0.42, "C6"),
           (0.70, "A5"), (0.84, "B5")]
    for t, name in run:
        mix(x, marimba(midi(name)), secs(t), 0.5)
    mix(x, soft_bass(midi("C3"), 0.3), 0, 0.4)
    mix(x, soft_bass(midi("G2"), 0.25), secs(0.42), 0.35)
    final = secs(1.0)
    for k, name in enumerate(["C4", "E4", "G4", "C5"]):
        mix(x, marimba(midi(name)), final + secs(0.02 * k), 0.28)
    for name in ("C6", "E6", "G5"):
        mix(x, bell(midi(name)), final, 0.3)
    mix(x, soft_bass(midi("C3"), 1.2), final, 0.5)
    for _ in range(14):
        t = rnd.uniform(1.05, 2.0)
        m = rnd.choice([midi(s) for s in ("C7", "D7", "E7", "G7", "A6", "G6")])
        mix(x, ping(hz(m), 0.07), secs(t), rnd.uniform(0.04, 0.09))
    wet = reverb(x)
    add(x, wet, 0.35)
    add(x, echo(x, 0.21, 0.25, 2500.0), 0.15)
    x = highpass(x, 35.0)
    x = lowpass4(x, TOP_CUT_HZ)
    remove_dc(x)
    apply_fades(x, 0.002, 0.6)
    r = rms(x)
    scale(x, db_to_amp(MUSIC_RMS_DB + 1.0) / r)
    if peak(x) > db_to_amp(MUSIC_PEAK_DB):
        x = limiter(x, db_to_amp(MUSIC_PEAK_DB))
    return x


# ---------------------------------------------------------------- effects


def ping(f, tau):
    return partial_note(f, [(1.0, 1.0, tau), (2.0, 0.1, tau * 0.4)], tau * 6, attack=0.0015)


def noise(rnd, n):
    return array("d", (rnd.uniform(-1.0, 1.0) for _ in range(n)))


def chirp(f_of_t, env_of_t, length, harmonics=((1, 1.0),)):
    n = secs(length)
    out = zeros(n)
    ph = 0.0
    for i in range(n):
        t = i / SR
        ph += TWO_PI * f_of_t(t) / SR
        s = 0.0
        for h, a in harmonics:
            s += a * math.sin(h * ph)
        out[i] = env_of_t(t) * s
    return out


def fx_pop(rnd):
    x = chirp(lambda t: 330.0 + 600.0 * (1 - math.exp(-t / 0.025)),
              lambda t: (1 - math.exp(-t / 0.002)) * math.exp(-t / 0.04),
              0.16, ((1, 1.0), (2, 0.15)))
    return finish_effect(x, fade_out=0.03)


def fx_drop(rnd):
    x = chirp(lambda t: 55.0 + 110.0 * math.exp(-t / 0.035),
              lambda t: (1 - math.exp(-t / 0.003)) * math.exp(-t / 0.08),
              0.32, ((1, 1.0), (2, 0.25), (3.1, 0.08)))
    thud = lowpass(noise(rnd, secs(0.32)), 380.0)
    for i in range(len(thud)):
        t = i / SR
        thud[i] *= 3.0 * (1 - math.exp(-t / 0.002)) * math.exp(-t / 0.025)
    add(x, thud, 0.5)
    return finish_effect(x, fade_out=0.08, top=3000.0)


def fx_whoosh(rnd):
    length = 0.6
    n = secs(length)
    src = noise(rnd, n)

    def fc(i):
        u = i / n
        return 350.0 + 1500.0 * math.sin(math.pi * min(1.0, u * 1.1)) ** 1.5

    x = svf(src, 800.0, 1.3, "band", fc_of=fc)
    y = svf(noise(rnd, n), 500.0, 0.8, "band", fc_of=lambda i: 0.6 * fc(i))
    add(x, y, 0.5)
    for i in range(n):
        u = i / n
        x[i] *= math.sin(math.pi * u ** 0.8) ** 2
    return finish_effect(x, fade_out=0.05, top=5000.0)


def fx_snap(rnd):
    n = secs(0.2)
    x = zeros(n)
    click = svf(noise(rnd, secs(0.006)), 2400.0, 1.5, "band")
    apply_fades(click, 0.0005, 0.004)
    mix(x, click, 0, 0.5)
    mix(x, woodblock(880.0, 0.022), secs(0.018), 1.0)
    mix(x, woodblock(440.0, 0.03), secs(0.018), 0.5)
    return finish_effect(x, fade_in=0.0005, fade_out=0.04)


def fx_ding(rnd):
    x = zeros(secs(1.4))
    f = hz(midi("C6"))
    note = partial_note(f, [(1.0, 1.0, 0.45), (1.003, 0.5, 0.4), (2.0, 0.2, 0.18),
                            (3.0, 0.06, 0.09), (5.4, 0.03, 0.03)], 1.3, attack=0.002)
    mix(x, note, 0)
    mix(x, partial_note(f * 1.5, [(1.0, 1.0, 0.35)], 1.2, attack=0.002), 0, 0.18)
    add(x, reverb(x), 0.25)
    return finish_effect(x, fade_out=0.3)


def fx_cheer(rnd):
    x = zeros(secs(2.2))
    arp = ["C5", "E5", "G5", "C6", "E6", "G6"]
    for k, name in enumerate(arp):
        mix(x, marimba(midi(name)), secs(0.075 * k), 0.5)
        mix(x, bell(midi(name)), secs(0.075 * k), 0.18)
    t_final = secs(0.075 * len(arp) + 0.04)
    for name in ("C6", "E6", "G6", "C5"):
        mix(x, bell(midi(name)), t_final, 0.25)
    sparkle_notes = [midi(s) for s in ("C7", "D7", "E7", "G7", "A6", "G6", "E6")]
    for _ in range(26):
        t = rnd.uniform(0.3, 1.5)
        f = hz(rnd.choice(sparkle_notes))
        mix(x, ping(f, rnd.uniform(0.04, 0.09)), secs(t), rnd.uniform(0.05, 0.12))
    add(x, echo(x, 0.16, 0.3, 3000.0), 0.2)
    add(x, reverb(x), 0.3)
    return finish_effect(x, fade_out=0.5)


def fx_click(rnd):
    n = secs(0.06)
    x = zeros(n)
    mix(x, partial_note(1000.0, [(1.0, 1.0, 0.008), (2.2, 0.2, 0.003)], 0.05, attack=0.0006), 0)
    tap = lowpass(noise(rnd, secs(0.004)), 2500.0)
    apply_fades(tap, 0.0003, 0.003)
    mix(x, tap, 0, 0.3)
    return finish_effect(x, fade_in=0.0005, fade_out=0.015)


def fx_tick(rnd):
    n = secs(0.1)
    x = zeros(n)
    mix(x, woodblock(1250.0, 0.014), 0, 1.0)
    mix(x, woodblock(620.0, 0.012), 0, 0.35)
    return finish_effect(x, fade_in=0.0005, fade_out=0.02)


def fx_pour(rnd):
    length = 2.5
    n = secs(length)
    x = zeros(n)

    def density(t):
        # grains per second: swells in, steady stream, thins out as the cup empties
        rise = min(1.0, t / 0.25)
        fall = min(1.0, max(0.0, (length - t) / 0.6))
        return 900.0 * rise * fall ** 1.3

    t = 0.0
    while t < length:
        d = density(t)
        t += rnd.expovariate(max(d, 40.0))
        if d < 40.0 and rnd.random() > d / 40.0:
            continue
        f = rnd.uniform(1600.0, 4200.0)
        tau = rnd.uniform(0.0012, 0.004)
        g = partial_note(f, [(1.0, 1.0, tau)], tau * 5, attack=0.0004)
        mix(x, g, secs(t), rnd.uniform(0.15, 1.0))
    bed = svf(noise(rnd, n), 2500.0, 0.7, "band")
    for i in range(n):
        tt = i / SR
        bed[i] *= min(1.0, tt / 0.25) * min(1.0, max(0.0, (length - tt) / 0.6)) ** 1.3
    add(x, bed, 0.12)
    return finish_effect(x, fade_in=0.05, fade_out=0.2, top=5500.0, low=300.0)


def fx_water(rnd):
    """Seamless 2.5 s loop of running water."""
    length = 2.5
    n = secs(length)
    src = noise(rnd, n)

    def lfo(i, cycles, phase=0.0):
        return math.sin(TWO_PI * (cycles * (i % n) / n + phase))

    def fc(i):
        return 1100.0 + 300.0 * lfo(i, 3) + 180.0 * lfo(i, 7, 0.3)

    rush = circular(lambda s: svf(s, 1000.0, 1.1, "band", fc_of=fc), src)
    low = circular(lambda s: lowpass(s, 450.0), noise(rnd, n))
    x = zeros(n)
    add(x, rush, 1.0)
    add(x, low, 0.5)
    # Burbles: small rising blips scattered around the loop, wrapping at the end.
    for _ in range(70):
        t0 = rnd.uniform(0.0, length)
        f0 = rnd.uniform(500.0, 1500.0)
        tau = rnd.uniform(0.008, 0.02)
        b = chirp(lambda t, f0=f0: f0 * (1.0 + 8.0 * t),
                  lambda t, tau=tau: (1 - math.exp(-t / 0.0015)) * math.exp(-t / tau),
                  tau * 6)
        mix(x, b, secs(t0), rnd.uniform(0.05, 0.18), wrap=True)
    for i in range(n):
        x[i] *= 1.0 + 0.12 * lfo(i, 2, 0.1)
    return finish_loop(x, top=5000.0, low=80.0)


def beep(f, length, vol):
    n = secs(length)
    out = zeros(n)
    inc = TWO_PI * f / SR
    for i in range(n):
        ph = inc * i
        out[i] = vol * (math.sin(ph) + 0.12 * math.sin(3 * ph) + 0.04 * math.sin(5 * ph))
    apply_fades(out, 0.008, 0.025)
    return out


def fx_machine_start(rnd):
    x = zeros(secs(0.7))
    mix(x, beep(784.0, 0.13, 1.0), 0)
    mix(x, beep(1046.5, 0.18, 1.0), secs(0.2))
    add(x, echo(x, 0.09, 0.2, 2500.0), 0.12)
    return finish_effect(x, fade_out=0.1)


def fx_machine_run(rnd):
    """Seamless 10 s loop: a soft motor hum, the drum turning, water sloshing."""
    length = 10.0
    n = secs(length)
    x = zeros(n)
    # Motor: harmonics of 55 Hz (whole cycles per loop) with a slow wobble that
    # repeats five times a loop (the drum turns every two seconds).
    for i in range(n):
        t = i / SR
        w = 1.0 + 0.15 * math.sin(TWO_PI * 0.5 * t)
        x[i] = w * (0.5 * math.sin(TWO_PI * 55.0 * t) + 0.3 * math.sin(TWO_PI * 110.0 * t)
                    + 0.12 * math.sin(TWO_PI * 165.0 * t + 0.7)
                    + 0.05 * math.sin(TWO_PI * 220.0 * t + 1.3))
    scale(x, 0.35)
    # Sloshes: one per 1.25 s, each a swell of low-passed noise.
    slosh_src = noise(rnd, n)
    period = n // 8

    def slosh_fc(i):
        u = (i % period) / period
        return 500.0 + 700.0 * math.sin(math.pi * u)

    slosh = circular(lambda s: svf(s, 700.0, 1.2, "band", fc_of=slosh_fc), slosh_src)
    for i in range(n):
        u = (i % period) / period
        k = (i // period) % 8
        amp = 0.8 + 0.2 * math.sin(TWO_PI * k / 8)
        env = (u / 0.3) if u < 0.3 else math.exp(-(u - 0.3) / 0.22)
        slosh[i] *= amp * env
    add(x, slosh, 1.1)
    # Clothes tumbling: a soft thump every half turn.
    for k in range(5):
        th = chirp(lambda t: 70.0 + 40.0 * math.exp(-t / 0.03),
                   lambda t: (1 - math.exp(-t / 0.004)) * math.exp(-t / 0.07), 0.4)
        mix(x, th, secs(k * 2.0 + 0.9), 0.35, wrap=True)
    for _ in range(30):
        t0 = rnd.uniform(0.0, length)
        f0 = rnd.uniform(350.0, 900.0)
        b = chirp(lambda t, f0=f0: f0 * (1.0 + 6.0 * t),
                  lambda t: (1 - math.exp(-t / 0.002)) * math.exp(-t / 0.015), 0.09)
        mix(x, b, secs(t0), rnd.uniform(0.03, 0.08), wrap=True)
    wet = circular(lambda s: reverb(s, 0.7, 0.5), x)
    add(x, wet, 0.2)
    return finish_loop(x, top=3500.0, low=40.0, peak_db=OGG_PEAK_DB)


def fx_bubble(rnd):
    x = zeros(secs(0.4))
    for t0, f0, g, tau in ((0.0, 520.0, 1.0, 0.03), (0.08, 760.0, 0.55, 0.02),
                           (0.15, 980.0, 0.4, 0.018)):
        b = chirp(lambda t, f0=f0: f0 * (1.0 + 9.0 * t),
                  lambda t, tau=tau: (1 - math.exp(-t / 0.002)) * math.exp(-t / tau),
                  tau * 7, ((1, 1.0), (2, 0.08)))
        mix(x, b, secs(t0), g)
    add(x, reverb(x), 0.15)
    return finish_effect(x, fade_out=0.08)


def fx_steam(rnd):
    length = 0.9
    n = secs(length)
    src = noise(rnd, n)
    hiss = svf(src, 1600.0, 0.6, "band", fc_of=lambda i: 2200.0 - 900.0 * i / n)
    puff = lowpass(noise(rnd, n), 350.0)
    x = zeros(n)
    for i in range(n):
        t = i / SR
        a = (1 - math.exp(-t / 0.03)) * math.exp(-t / 0.22)
        b = (1 - math.exp(-t / 0.01)) * math.exp(-t / 0.06)
        x[i] = a * hiss[i] + 1.5 * b * puff[i]
    return finish_effect(x, fade_in=0.01, fade_out=0.2, top=4500.0, low=60.0)


def fx_sparkle(rnd):
    x = zeros(secs(1.8))
    run = [midi(s) for s in ("C6", "D6", "E6", "G6", "A6", "C7", "D7", "E7")]
    for k, m in enumerate(run):
        mix(x, partial_note(hz(m), [(1.0, 1.0, 0.22), (1.004, 0.5, 0.2), (2.0, 0.12, 0.08)],
                            1.0, attack=0.002), secs(0.055 * k), 0.5 * (1.0 - 0.04 * k))
    for _ in range(20):
        t = rnd.uniform(0.1, 1.1)
        m = rnd.choice(run[3:])
        mix(x, ping(hz(m), rnd.uniform(0.03, 0.07)), secs(t), rnd.uniform(0.08, 0.2))
    shimmer = svf(noise(rnd, len(x)), 3000.0, 2.0, "band")
    for i in range(len(shimmer)):
        u = i / len(shimmer)
        shimmer[i] *= math.sin(math.pi * min(1.0, u * 1.6)) ** 2
    add(x, shimmer, 0.04)
    add(x, echo(x, 0.12, 0.35, 3000.0), 0.25)
    add(x, reverb(x), 0.3)
    return finish_effect(x, fade_out=0.4, top=6500.0)


def fx_boing(rnd):
    def f(t):
        return 190.0 + 90.0 * (1 - math.exp(-t / 0.05)) + \
            60.0 * math.exp(-t / 0.15) * math.sin(TWO_PI * 13.0 * t)

    x = chirp(f, lambda t: (1 - math.exp(-t / 0.004)) * math.exp(-t / 0.16), 0.6,
              ((1, 1.0), (2, 0.3), (3, 0.1)))
    return finish_effect(x, fade_out=0.1)


def fx_swipe(rnd):
    n = secs(0.34)
    x = svf(noise(rnd, n), 1500.0, 1.4, "band",
            fc_of=lambda i: 2200.0 * (1.0 - i / n) + 500.0 * (i / n))
    rub = lowpass(noise(rnd, n), 900.0)
    for i in range(n):
        t = i / SR
        env = (1 - math.exp(-t / 0.02)) * math.exp(-t / 0.09)
        x[i] = env * (x[i] + 0.4 * rub[i] * (1.0 + 0.5 * math.sin(TWO_PI * 38.0 * t)))
    return finish_effect(x, fade_out=0.06, top=5000.0)


def clunk(rnd, body_hz, tau, bright):
    n = secs(0.5)
    x = zeros(n)
    mix(x, partial_note(body_hz, [(1.0, 1.0, tau), (2.3, 0.4, tau * 0.6), (3.9, 0.15, tau * 0.3)],
                        0.45, attack=0.001), 0)
    thump = lowpass(noise(rnd, secs(0.08)), 600.0 * bright)
    for i in range(len(thump)):
        t = i / SR
        thump[i] *= 3.0 * math.exp(-t / 0.015)
    mix(x, thump, 0, 0.4)
    return x


def fx_door_open(rnd):
    x = zeros(secs(0.5))
    mix(x, woodblock(1400.0, 0.006), 0, 0.45)
    mix(x, clunk(rnd, 190.0, 0.05, 1.3), secs(0.05), 0.8)
    air = svf(noise(rnd, secs(0.3)), 700.0, 0.8, "band")
    for i in range(len(air)):
        u = i / len(air)
        air[i] *= math.sin(math.pi * u) ** 2
    mix(x, air, secs(0.08), 0.15)
    return finish_effect(x, fade_out=0.08, top=4000.0)


def fx_door_close(rnd):
    x = zeros(secs(0.5))
    mix(x, clunk(rnd, 120.0, 0.07, 1.0), 0, 1.0)
    mix(x, woodblock(1200.0, 0.006), secs(0.035), 0.4)
    return finish_effect(x, fade_out=0.08, top=3500.0)


def fx_paper(rnd):
    length = 0.7
    n = secs(length)
    x = zeros(n)

    def activity(t):
        # two movements of the sheet
        return math.exp(-((t - 0.18) / 0.09) ** 2) + 0.7 * math.exp(-((t - 0.45) / 0.1) ** 2)

    t = 0.0
    while t < length:
        a = activity(t)
        t += rnd.expovariate(40.0 + 500.0 * a)
        d = rnd.uniform(0.002, 0.014)
        burst = svf(noise(rnd, secs(d)), rnd.uniform(1500.0, 3500.0), 1.0, "band")
        apply_fades(burst, 0.0005, d * 0.6)
        mix(x, burst, secs(t), rnd.uniform(0.2, 1.0) * (0.15 + a))
    bed = svf(noise(rnd, n), 1800.0, 0.7, "band")
    for i in range(n):
        bed[i] *= activity(i / SR)
    add(x, bed, 0.15)
    return finish_effect(x, fade_in=0.005, fade_out=0.08, top=5500.0, low=200.0)


# ---------------------------------------------------------------- output


def write_wav(path, x, bits=16):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(bits // 8)
        w.setframerate(SR)
        if bits == 16:
            data = array("h", (max(-32767, min(32767, int(round(v * 32767.0)))) for v in x))
            if sys.byteorder != "little":
                data.byteswap()
            w.writeframes(data.tobytes())
        else:
            data = bytes(max(0, min(255, int(round(v * 127.0)) + 128)) for v in x)
            w.writeframes(data)


# (name, generator, loops, Vorbis quality, description). The format follows the
# name: .ogg is encoded at that quality, .wav (quality None) written as it is.
# Generators take their own seeded Random. The descriptions go into INDEX.md.
SOUNDS = [
    ("music-home.ogg", lambda rnd: music_home(), True, MUSIC_QUALITY,
     "Home background music: marimba tune over a bouncy bass, C major, 100 bpm, 16 bars."),
    ("music-play.ogg", lambda rnd: music_play(), True, MUSIC_QUALITY,
     "Activity background music: light kalimba waltz, F major, 120 bpm 3/4, 20 bars."),
    ("intro.ogg", lambda rnd: intro(), False, MUSIC_QUALITY,
     "Opening jingle: rising marimba run onto a ringing C major chord with sparkles."),
    ("machine-run.ogg", fx_machine_run, True, MUSIC_QUALITY,
     "Washing machine running: soft motor hum, drum tumbling, water sloshing."),
    ("pop.ogg", fx_pop, False, EFFECT_QUALITY, "Pick up: a short rising bloop."),
    ("drop.ogg", fx_drop, False, EFFECT_QUALITY, "Put down: a soft low thud."),
    ("whoosh.ogg", fx_whoosh, False, EFFECT_QUALITY, "Glide: an airy swell."),
    ("snap.ogg", fx_snap, False, EFFECT_QUALITY,
     "A piece snaps into place: click and wooden tock."),
    ("ding.ogg", fx_ding, False, EFFECT_QUALITY, "Success: one soft bell note (C6)."),
    ("cheer.ogg", fx_cheer, False, EFFECT_QUALITY,
     "Celebration: bright marimba/bell arpeggio up to a chord, with sparkles."),
    # 2.6 kB as WAV, more than a Vorbis stream's headers.
    ("click.wav", fx_click, False, None, "Button press: a short soft tap."),
    ("tick.ogg", fx_tick, False, EFFECT_QUALITY, "Countdown tick: a small woodblock."),
    ("pour.ogg", fx_pour, False, EFFECT_QUALITY,
     "Detergent pouring: granular sand-like stream that swells in and thins out."),
    ("water.ogg", fx_water, True, EFFECT_QUALITY, "Running water: filtered noise with burbles."),
    ("machine-start.ogg", fx_machine_start, False, EFFECT_QUALITY,
     "Machine starts: a friendly rising beep-beep."),
    ("bubble.ogg", fx_bubble, False, EFFECT_QUALITY, "Bubbly pop: three rising blips."),
    ("steam.ogg", fx_steam, False, EFFECT_QUALITY, "Iron steam: a soft puff of air."),
    ("sparkle.ogg", fx_sparkle, False, EFFECT_QUALITY,
     "Magic twinkle for a dress-up arrival: rising bell run with shimmer."),
    ("boing.ogg", fx_boing, False, EFFECT_QUALITY, "Page turn: a bouncy spring wobble."),
    ("swipe.ogg", fx_swipe, False, EFFECT_QUALITY, "Shelf slides: a quick falling swish."),
    ("door-open.ogg", fx_door_open, False, EFFECT_QUALITY,
     "Door opens: latch click, light clunk, a breath of air."),
    ("door-close.ogg", fx_door_close, False, EFFECT_QUALITY,
     "Door closes: soft deep clunk and latch."),
    ("paper.ogg", fx_paper, False, EFFECT_QUALITY, "Paper rustle: two movements of a sheet."),
]


# Each sound draws its randomness from a Random seeded with a name: the file name
# it was first made under. The effects were WAV files then, and keep ".wav" in
# their seed, so that their change to Ogg left their samples as they were.
FIRST_MADE_AS_OGG = ("music-home.ogg", "music-play.ogg", "intro.ogg", "machine-run.ogg")


def seed_name(name):
    return name if name in FIRST_MADE_AS_OGG else os.path.splitext(name)[0] + ".wav"


def encode_ogg(wav_path, ogg_path, serial, quality):
    subprocess.run(["oggenc", "-Q", "-q", str(quality), "--serial", str(serial), "-o", ogg_path,
                    wav_path], check=True)


def decode_ogg(ogg_path, tmp):
    """The stream's samples as 16-bit values."""
    wav_path = os.path.join(tmp, "decoded.wav")
    subprocess.run(["oggdec", "-Q", "-o", wav_path, ogg_path], check=True)
    return read_wav16(wav_path)


def read_wav16(path):
    with wave.open(path, "rb") as w:
        data = array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    return data


def rotated(x, r):
    y = array("d", x[r:])
    y.extend(x[:r])
    return y


def encode_loop_ogg(x, dest, serial, quality, tmp):
    """Encodes a loop, choosing where the file starts.

    A Vorbis stream's first few milliseconds decode with an error burst (the
    encoder sees silence before the first sample); on a loud downbeat that is a
    tick at every repeat. The loop is therefore rotated to start at a quiet
    moment shortly before its musical start, picked among a few candidates by
    the decoded error. Returns the rotation in samples."""
    n = len(x)
    win, hop = 256, 32
    search = min(n // 2, secs(0.3))
    energies = []
    for r in range(n - search, n, hop):
        e = 0.0
        for i in range(win):
            v = x[(r + i) % n]
            e += v * v
        energies.append((e, r))
    energies.sort()
    candidates = [0]
    for _, r in energies:
        if all(abs(r - c) >= 512 for c in candidates[1:]):
            candidates.append(r)
        if len(candidates) == 7:
            break
    wav_path = os.path.join(tmp, "loop.wav")
    ogg_path = os.path.join(tmp, "loop.ogg")
    best = None
    for r in candidates:
        y = rotated(x, r)
        write_wav(wav_path, y)
        encode_ogg(wav_path, ogg_path, serial, quality)
        d = decode_ogg(ogg_path, tmp)
        head = min(512, n)
        err = max(abs(d[i] / 32767.0 - y[i]) for i in range(head))
        if best is None or err < best[0]:
            best = (err, r)
    r = best[1]
    write_wav(wav_path, rotated(x, r))
    encode_ogg(wav_path, dest, serial, quality)
    return r


def write_index(path, rows):
    total = sum(r[2] for r in rows)
    lines = [
        "# Sounds",
        "",
        "Generated by `tools/soundgen/soundgen.py`; do not edit these files by hand,",
        "change the generator and run `python3 tools/soundgen/soundgen.py --out content/sounds`.",
        "",
        "All mono, 22050 Hz Ogg Vorbis: music and the machine's loop at `oggenc -q %d`, effects at"
        % MUSIC_QUALITY,
        "`-q %d`; the button tap, smaller as a 16-bit PCM WAV than any Vorbis stream, stays one."
        % EFFECT_QUALITY,
        "Effects peak at -3 dBFS; the music sits near -14 dBFS RMS. Loops are seamless:",
        "play them with loop on. RMS is given so a scene can balance volumes.",
        "",
        "| file | length | loop | RMS | size | what it is |",
        "| --- | --- | --- | --- | --- | --- |",
    ]
    for name, length, size, loops, level, desc in rows:
        lines.append("| %s | %.2f s | %s | %.1f dBFS | %.1f KB | %s |"
                     % (name, length, "yes" if loops else "no", level, size / 1024.0, desc))
    lines += ["", "Total: %d files, %.1f KB." % (len(rows), total / 1024.0), ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", required=True, help="output folder, e.g. content/sounds")
    ap.add_argument("--only", nargs="+", metavar="NAME",
                    help="file names to regenerate (default: all, and INDEX.md)")
    ap.add_argument("--compare", action="store_true",
                    help="also print how far each decoded Ogg file is from its source (compare.py)")
    args = ap.parse_args(argv)

    wanted = set(args.only) if args.only else None
    if wanted:
        unknown = wanted - {s[0] for s in SOUNDS}
        if unknown:
            print("soundgen: unknown sound(s): %s" % ", ".join(sorted(unknown)), file=sys.stderr)
            return 2
    needs_ogg = any(quality is not None and (wanted is None or name in wanted)
                    for name, _, _, quality, _ in SOUNDS)
    if needs_ogg and (shutil.which("oggenc") is None or shutil.which("oggdec") is None):
        print("soundgen: oggenc/oggdec not found (install vorbis-tools)", file=sys.stderr)
        return 1

    os.makedirs(args.out, exist_ok=True)
    rows = []
    with tempfile.TemporaryDirectory(prefix="soundgen-") as tmp:
        for serial, (name, gen, loops, quality, desc) in enumerate(SOUNDS, start=1):
            if wanted is not None and name not in wanted:
                continue
            x = gen(random.Random(seed_name(name)))
            dest = os.path.join(args.out, name)
            note = ""
            r = 0
            if quality is not None and loops:
                r = encode_loop_ogg(x, dest, serial, quality, tmp)
                note = "  loop starts %.3f s early" % ((len(x) - r) / SR) if r else ""
            elif quality is not None:
                wav_path = os.path.join(tmp, os.path.splitext(name)[0] + ".wav")
                write_wav(wav_path, x)
                encode_ogg(wav_path, dest, serial, quality)
            else:
                write_wav(dest, x)
            if args.compare and quality is not None:
                decoded = [v / 32767.0 for v in decode_ogg(dest, tmp)]
                snr, mean, p95 = compare(rotated(x, r), decoded, SR)
                note += "  q%d: snr %.1f dB, bands %.2f dB mean, %.2f dB p95" % (quality, snr, mean, p95)
            size = os.path.getsize(dest)
            level = amp_to_db(rms(x))
            rows.append((name, len(x) / SR, size, loops, level, desc))
            print("%-18s %6.2f s  peak %6.1f dBFS  rms %6.1f dBFS  %7d bytes%s"
                  % (name, len(x) / SR, amp_to_db(peak(x)), level, size, note))
    if wanted is None:
        write_index(os.path.join(args.out, "INDEX.md"), rows)
        print("total %d bytes" % sum(r[2] for r in rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
