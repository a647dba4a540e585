"""How far a decoded clip is from the samples it was encoded from.

Two figures, because a perceptual codec keeps some sounds' waveform and others
only their spectrum:

- SNR: the source's energy over the energy of the difference, in dB. Meaningful
  for tonal clips (bells, beeps); for noise-like ones (water, steam, paper)
  Vorbis codes the noise's spectrum, not its samples, and the SNR says little.
- Band levels: each 1024-sample frame (46 ms at 22050 Hz, half-overlapped,
  Hann window) split into third-octave bands from 50 Hz up; the level of every
  band within BAND_RANGE_DB of the clip's loudest band, decoded against source,
  in dB. The mean and the 95th percentile of the absolute differences are
  given. About 1 dB is the smallest change of level a listener notices; what
  lies further below the loudest band is masked by it.

Standard library only, like the generator.
"""

import cmath
import math

FRAME = 1024
HOP = FRAME // 2
BAND_RANGE_DB = 30.0


def _fft(x):
    n = len(x)
    if n == 1:
        return list(x)
    even = _fft(x[0::2])
    odd = _fft(x[1::2])
    out = [0j] * n
    for k in range(n // 2):
        t = cmath.exp(-2j * math.pi * k / n) * odd[k]
        out[k] = even[k] + t
        out[k + n // 2] = even[k] - t
    return out


def _band_bins(rate):
    edges = []
    f = 50.0
    while f < rate / 2:
        edges.append(f)
        f *= 2.0 ** (1.0 / 3.0)
    bins = []
    for lo, hi in zip(edges, edges[1:]):
        a = int(lo * FRAME / rate)
        bins.append((a, max(a + 1, int(hi * FRAME / rate))))
    return bins


def _band_energies(x, bins):
    window = [0.5 - 0.5 * math.cos(2.0 * math.pi * i / FRAME) for i in range(FRAME)]
    frames = []
    for start in range(0, max(1, len(x) - FRAME + 1), HOP):
        chunk = list(x[start:start + FRAME])
        chunk += [0.0] * (FRAME - len(chunk))
        spectrum = _fft([a * w for a, w in zip(chunk, window)])
        power = [abs(v) ** 2 for v in spectrum[:FRAME // 2]]
        frames.append([sum(power[a:b]) + 1e-20 for a, b in bins])
    return frames


def compare(source, decoded, rate):
    """(SNR dB, mean band difference dB, 95th percentile band difference dB) of
    `decoded` against `source`, both sequences of floats in [-1, 1] at `rate`."""
    n = min(len(source), len(decoded))
    signal = sum(v * v for v in source[:n])
    error = sum((a - b) ** 2 for a, b in zip(source[:n], decoded[:n]))
    snr = 10.0 * math.log10(signal / error) if error > 0 else float("inf")
    bins = _band_bins(rate)
    src = _band_energies(source[:n], bins)
    dec = _band_energies(decoded[:n], bins)
    floor = max(max(row) for row in src) * 10.0 ** (-BAND_RANGE_DB / 10.0)
    diffs = sorted(abs(10.0 * math.log10(b / a))
                   for row_a, row_b in zip(src, dec)
                   for a, b in zip(row_a, row_b) if a >= floor)
    mean = sum(diffs) / len(diffs)
    p95 = diffs[int(0.95 * (len(diffs) - 1))]
    return snr, mean, p95
