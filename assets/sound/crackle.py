#!/usr/bin/env python3
"""Writes the crackle of an old radio or tape: sparse pops of random size, from a fixed seed so
the recipe makes the same file every time.

    crackle.py OUT SECONDS RATE SEED POPS_PER_SECOND
"""
import array
import random
import sys
import wave


def main(argv):
    out, seconds, rate, seed, density = argv[1], float(argv[2]), int(argv[3]), int(argv[4]), float(argv[5])
    rng = random.Random(seed)
    total = int(round(seconds * rate))
    mix = [0.0] * total
    t = rng.expovariate(density)
    while t < seconds:
        start = int(t * rate)
        amp = rng.uniform(0.15, 1.0) ** 2 * rng.choice((-1, 1))
        length = rng.randint(3, 40)
        for i in range(length):
            if start + i >= total:
                break
            # a pop is a short decaying jitter, so it clicks rather than thumps
            mix[start + i] += amp * (1 - i / length) * rng.uniform(-1, 1)
        t += rng.expovariate(density)
    peak = max((abs(v) for v in mix), default=0.0)
    scale = 0.9 / peak if peak > 0 else 1.0
    data = array.array("h", (int(round(v * scale * 32767)) for v in mix))
    if sys.byteorder == "big":
        data.byteswap()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


if __name__ == "__main__":
    main(sys.argv)
