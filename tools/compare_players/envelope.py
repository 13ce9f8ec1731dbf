"""Loudness envelopes of two renders of one song, compared window by window.

The envelope is the level of the mono mix in 10 ms blocks, in dB (floor
-90 dB). Prismplay's envelope is cut into 5 s windows; each window is laid
over the other player's envelope at its own best lag (within +-1 s) and
stretch (0.97 to 1.03), so that a tempo drift or a late start does not hide
how alike the sound is. Per window it keeps the correlation of the two dB
curves and their median level difference. A change of sound (a louder
voice, a missing note, a wrong envelope) lowers the correlation of the
windows where it happens; a change of timing moves the lag.

Needs python3-numpy.
"""

import wave

import numpy as np

BLOCK_SECONDS = 0.010
WINDOW_BLOCKS = 500  # 5 s
MAX_LAG_BLOCKS = 100  # 1 s
STRETCHES = np.linspace(0.97, 1.03, 13)
FLOOR_DB = -90.0


def envelope(path):
    """10 ms levels in dB of a 16-bit WAV file, as a numpy array."""
    with wave.open(str(path)) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    mono = data.reshape(-1, channels).mean(axis=1) / 32768.0
    block = int(round(rate * BLOCK_SECONDS))
    blocks = len(mono) // block
    if blocks == 0:
        return np.zeros(0)
    power = (mono[: blocks * block].reshape(blocks, block) ** 2).mean(axis=1)
    return np.maximum(10 * np.log10(np.maximum(power, 1e-30)), FLOOR_DB)


def compare(ours, theirs):
    """Per 5 s window of `ours`: (start seconds, correlation, lag s, stretch, level difference dB)."""
    results = []
    if len(ours) < WINDOW_BLOCKS or len(theirs) < 2:
        return results
    k = np.arange(WINDOW_BLOCKS, dtype=np.float64)
    lags = np.arange(-MAX_LAG_BLOCKS, MAX_LAG_BLOCKS + 1, dtype=np.float64)
    grid = np.arange(len(theirs), dtype=np.float64)
    for start in range(0, len(ours) - WINDOW_BLOCKS + 1, WINDOW_BLOCKS):
        a = ours[start:start + WINDOW_BLOCKS]
        if a.std() < 1e-6:
            continue  # silence: nothing to align
        a0 = (a - a.mean()) / a.std()
        best = (-2.0, 0.0, 1.0, 0.0)
        for stretch in STRETCHES:
            # Positions in their envelope for every lag (rows) and block (columns).
            positions = start * stretch + lags[:, None] + stretch * k[None, :]
            inside = (positions[:, 0] >= 0) & (positions[:, -1] <= len(theirs) - 1)
            if not inside.any():
                continue
            b = np.interp(positions[inside], grid, theirs)
            b_std = b.std(axis=1)
            b0 = (b - b.mean(axis=1, keepdims=True)) / np.where(b_std > 1e-6, b_std, 1.0)[:, None]
            correlation = (b0 * a0[None, :]).mean(axis=1)
            i = int(np.argmax(correlation))
            if correlation[i] > best[0]:
                audible = (a > -60) & (b[i] > -60)
                level = float(np.median(a[audible] - b[i][audible])) if audible.any() else 0.0
                best = (float(correlation[i]), float(lags[inside][i]) * BLOCK_SECONDS, float(stretch), level)
        results.append((start * BLOCK_SECONDS,) + best)
    return results


def summary(results):
    """Median correlation, the lowest one and the median level difference."""
    if not results:
        return None
    correlations = np.array([r[1] for r in results])
    levels = np.array([r[4] for r in results])
    return float(np.median(correlations)), float(correlations.min()), float(np.median(levels))
