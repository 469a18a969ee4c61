#!/usr/bin/env python3
"""Writes the game's sound effects as small WAV files (16-bit PCM, mono, 22050 Hz)
beside this script: chop.wav, throw.wav, grunt.wav, death.wav.

The sounds follow the same recipes as the generators built into the game
("synth:chop" and friends), so a scene may use either. Run it again after
changing a recipe:  python3 assets/audio/make_sounds.py
Only the standard library is used; the output is the same on every run.
"""

import math
import struct
import wave
from pathlib import Path

RATE = 22050
PEAK = 0.8


class Noise:
    """White noise in [-1, 1] from a fixed seed (xorshift32)."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        s = self.state
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.state = s
        return s / 2147483648.0 - 1.0


class Filter:
    """A state-variable filter; band is a band-pass around the centre."""

    def __init__(self, damping):
        self.damping = damping
        self.low = 0.0
        self.band = 0.0

    def step(self, value, centre_hz):
        f = 2.0 * math.sin(math.pi * centre_hz / RATE)
        self.low += f * self.band
        high = value - self.low - self.damping * self.band
        self.band += f * high


def frames(seconds):
    return int(seconds * RATE)


def chop():
    modes = [(190, 1.0, 28), (420, 0.55, 40), (870, 0.3, 60)]
    noise, attack = Noise(0x1234567), Filter(0.8)
    out = []
    for i in range(frames(0.16)):
        t = i / RATE
        value = sum(level * math.exp(-decay * t) * math.sin(2 * math.pi * hz * t) for hz, level, decay in modes)
        attack.step(noise.next(), 2500)
        value += 1.5 * attack.low * math.exp(-t * 300)
        out.append(value)
    return out


def throw():
    count = frames(0.32)
    length = count / RATE
    noise, band = Noise(0x2468ACE), Filter(0.35)
    out = []
    for i in range(count):
        x = (i / RATE) / length
        band.step(noise.next(), 600 + 1600 * math.sin(math.pi * x))
        swell = math.sin(math.pi * x)
        out.append(band.band * swell * swell)
    return out


def voice(seconds, from_hz, to_hz, formant1, formant2_start, formant2_end, tremolo_hz, seed):
    noise, first, second = Noise(seed), Filter(0.25), Filter(0.3)
    phase = 0.0
    out = []
    for i in range(frames(seconds)):
        t = i / RATE
        x = t / seconds
        pitch = from_hz * (to_hz / from_hz) ** x * (1.0 + 0.02 * noise.next())
        phase += pitch / RATE
        phase -= math.floor(phase)
        source = (2.0 * phase - 1.0) + 0.15 * noise.next()
        first.step(source, formant1)
        second.step(source, formant2_start + (formant2_end - formant2_start) * x)
        envelope = min(1.0, t / 0.02) * min(1.0, (seconds - t) / 0.08)
        tremolo = 0.75 + 0.25 * math.sin(2 * math.pi * tremolo_hz * t) if tremolo_hz > 0 else 1.0
        out.append((first.band + 0.6 * second.band) * envelope * tremolo)
    return out


def grunt():
    return voice(0.28, 125, 95, 600, 1100, 1000, 0, 0x13579BD)


def death():
    return voice(0.7, 210, 70, 700, 1250, 750, 7, 0xFDB9753)


def write(path, samples):
    peak = max(abs(s) for s in samples) or 1.0
    data = b"".join(struct.pack("<h", int(round(s * PEAK / peak * 32767))) for s in samples)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(data)


def main():
    here = Path(__file__).resolve().parent
    for name, make in [("chop", chop), ("throw", throw), ("grunt", grunt), ("death", death)]:
        write(here / f"{name}.wav", make())
        print(f"wrote {name}.wav")


if __name__ == "__main__":
    main()
