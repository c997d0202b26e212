#!/usr/bin/env python3
"""Lays mono 16-bit sounds on a timeline and writes the sum.

    place.py OUT SECONDS RATE [--wrap] FILE@TIME[*GAIN] ...

With --wrap, whatever runs past the end comes back in at the start, so a loop of beats has no
seam. The sum is scaled to a peak of 0.7 of full scale (the recipe sets each file's level later).
"""
import array
import sys
import wave


def read(path, rate):
    with wave.open(path) as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getframerate() != rate:
            sys.exit(f"place.py: {path} is not mono 16-bit at {rate} Hz")
        samples = array.array("h")
        samples.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    return samples


def main(argv):
    args = argv[1:]
    wrap = "--wrap" in args
    args = [a for a in args if a != "--wrap"]
    out, seconds, rate = args[0], float(args[1]), int(args[2])
    total = int(round(seconds * rate))
    mix = [0.0] * total
    cache = {}
    for entry in args[3:]:
        path, _, rest = entry.partition("@")
        at, _, gain = rest.partition("*")
        gain = float(gain) if gain else 1.0
        if path not in cache:
            cache[path] = read(path, rate)
        start = int(round(float(at) * rate))
        for i, s in enumerate(cache[path]):
            j = start + i
            if j >= total:
                if not wrap:
                    break
                j %= total
            mix[j] += s * gain / 32768.0
    peak = max((abs(v) for v in mix), default=0.0)
    scale = 0.7 / peak if peak > 0 else 1.0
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
