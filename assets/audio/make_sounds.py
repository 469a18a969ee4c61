#!/usr/bin/env python3
"""Writes the game's sounds as small WAV files (16-bit PCM, mono, 22050 Hz) beside
this script: the effects (chop, throw, grunt, death, cry, howl, pickup, tap, dialog,
levelup, win, buy) and two seamless music loops (music_camp, music_mission).

The effects follow the same recipes as the generators built into the game
("synth:chop" and friends), so a scene may use either; the music exists only as
files. Run it again after changing a recipe:  python3 assets/audio/make_sounds.py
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


def cry():
    return voice(0.3, 330, 240, 900, 1900, 1500, 13, 0x2B4D6F8)


def howl():
    return voice(0.65, 300, 90, 800, 1600, 900, 6, 0x8F6D4B2)


def pickup():
    out = []
    for i in range(frames(0.18)):
        t = i / RATE
        second = t >= 0.07
        local = t - 0.07 if second else t
        hz = 1320 if second else 880
        envelope = min(1.0, local / 0.004) * math.exp(-local * (22 if second else 40))
        out.append(envelope * math.sin(2 * math.pi * hz * local))
    return out


def add_note(out, start, hz, length, level, decay, second=0.0, third=0.0, wrap=False):
    """A struck note: a sine and two harmonics, a 5 ms attack, an exponential decay.
    With wrap, what runs past the end of out sounds again from its start (a loop)."""
    first = int(start * RATE)
    for i in range(int(length * RATE)):
        at = first + i
        if at >= len(out):
            if not wrap:
                break
            at %= len(out)
        t = i / RATE
        envelope = min(1.0, t / 0.005) * math.exp(-decay * t)
        phase = 2 * math.pi * hz * t
        out[at] += level * envelope * (math.sin(phase) + second * math.sin(2 * phase) + third * math.sin(3 * phase))


def notes(seconds, listed):
    out = [0.0] * frames(seconds)
    for note in listed:
        add_note(out, *note)
    return out


def tap():
    return notes(0.06, [(0, 1050, 0.06, 1.0, 70, 0.3, 0.1), (0, 2300, 0.03, 0.3, 160)])


def dialog():
    return notes(0.26, [(0, 587.33, 0.2, 0.8, 18, 0.25), (0.06, 783.99, 0.2, 1.0, 14, 0.25)])


def levelup():
    return notes(0.77, [(0, 523.25, 0.35, 0.7, 9, 0.3, 0.1), (0.09, 659.25, 0.35, 0.75, 9, 0.3, 0.1),
                        (0.18, 783.99, 0.35, 0.8, 8, 0.3, 0.1), (0.27, 1046.5, 0.5, 1.0, 6, 0.3, 0.1)])


def win():
    return notes(1.32, [(0, 392.0, 0.2, 0.7, 6, 0.4, 0.2), (0.14, 523.25, 0.2, 0.75, 6, 0.4, 0.2),
                        (0.28, 659.25, 0.2, 0.8, 6, 0.4, 0.2), (0.42, 783.99, 0.9, 0.9, 3, 0.4, 0.2),
                        (0.42, 523.25, 0.9, 0.5, 3, 0.3, 0.1), (0.42, 1046.5, 0.9, 0.45, 3.5, 0.2)])


def buy():
    out = notes(0.34, [(0.02, 1318.5, 0.15, 0.6, 25, 0.2), (0.1, 1975.5, 0.22, 0.7, 16, 0.2)])
    phase = 0.0
    for i in range(len(out)):
        t = i / RATE
        phase += (55 + 75 * math.exp(-t * 30)) / RATE
        out[i] += 0.9 * math.exp(-t * 14) * math.sin(2 * math.pi * phase)
    return out


# ---------------------------------------------------------------------------
# Music: loops of whole bars. Every instrument writes around the loop (what rings
# past the end sounds at the start), so the file repeats without a seam.

def hz_of(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def add_kick(out, start, level, from_hz=110, to_hz=48):
    phase = 0.0
    first = int(start * RATE)
    for i in range(int(0.3 * RATE)):
        t = i / RATE
        phase += (to_hz + (from_hz - to_hz) * math.exp(-t * 35)) / RATE
        out[(first + i) % len(out)] += level * math.exp(-t * 13) * math.sin(2 * math.pi * phase)


def add_tom(out, start, level, hz):
    """A hand drum: a falling skin tone with a slap of band-passed noise."""
    noise, band = Noise(0x5A5A5A5 + int(hz)), Filter(0.6)
    first = int(start * RATE)
    phase = 0.0
    for i in range(int(0.25 * RATE)):
        t = i / RATE
        phase += hz * (1 + 0.5 * math.exp(-t * 40)) / RATE
        band.step(noise.next(), 1800)
        value = math.exp(-t * 16) * math.sin(2 * math.pi * phase) + 0.5 * band.band * math.exp(-t * 60)
        out[(first + i) % len(out)] += level * value


def add_shaker(out, start, level, seed):
    """Seeds and husks: noise with the low part taken out, a quick swell and fall."""
    noise, low = Noise(seed), Filter(0.7)
    first = int(start * RATE)
    for i in range(int(0.07 * RATE)):
        t = i / RATE
        value = noise.next()
        low.step(value, 3000)
        envelope = min(1.0, t / 0.01) * math.exp(-t * 55)
        out[(first + i) % len(out)] += level * envelope * (value - low.low)


def add_pluck(out, start, hz, length, level, seed, brightness=0.5):
    """A plucked string (Karplus-Strong): a burst of noise one period long, fed back
    through a delay of one period (read between samples, so every note is in tune)
    and softened a little on every pass."""
    noise = Noise(seed)
    # The softening averages two neighbours: half a sample of delay, taken off the line.
    period = RATE / hz - 0.5 * brightness
    first = int(start * RATE)
    count = int(length * RATE)
    keep = 0.996
    string = []

    def back(at):  # the string's value `at` samples ago, between samples
        position = len(string) - at
        whole = int(math.floor(position))
        part = position - whole
        if whole < 0:
            return 0.0
        later = string[whole + 1] if whole + 1 < len(string) else string[whole]
        return string[whole] * (1 - part) + later * part

    for i in range(count):
        if i < int(period):
            value = noise.next()
        else:
            now, before = back(period), back(period + 1)
            value = keep * ((1 - brightness) * now + brightness * 0.5 * (now + before))
        string.append(value)
        fade = min(1.0, (count - i) / (0.02 * RATE))  # no click where the note is cut
        out[(first + i) % len(out)] += level * value * fade


def add_bass(out, start, hz, length, level):
    first = int(start * RATE)
    count = int(length * RATE)
    for i in range(count):
        t = i / RATE
        envelope = min(1.0, t / 0.01) * min(1.0, (count - i) / (0.03 * RATE)) * math.exp(-t * 2.5)
        phase = 2 * math.pi * hz * t
        out[(first + i) % len(out)] += level * envelope * (math.sin(phase) + 0.3 * math.sin(2 * phase))


def add_pad(out, hz_list, level, tremolo_hz):
    """A soft drone of a few sines across the whole loop; its tremolo completes whole
    cycles within the loop so it joins without a seam."""
    seconds = len(out) / RATE
    cycles = max(1, round(tremolo_hz * seconds))
    for i in range(len(out)):
        t = i / RATE
        swell = 0.75 + 0.25 * math.sin(2 * math.pi * cycles * t / seconds)
        out[i] += level * swell * sum(math.sin(2 * math.pi * hz * t) for hz in hz_list) / len(hz_list)


def loop(bpm, bars):
    beat = 60.0 / bpm
    return [0.0] * int(round(bars * 4 * beat * RATE)), beat


def music_camp():
    """The camp at rest: a slow hand-drum groove, a warm drone and a plucked melody
    in A minor pentatonic, 4 bars at 96 beats a minute."""
    out, beat = loop(96, 4)
    # Pads on whole-cycle frequencies of the loop length keep the drone seamless.
    seconds = len(out) / RATE
    drone = [round(hz * seconds) / seconds for hz in (hz_of(45), hz_of(52), hz_of(57))]
    add_pad(out, drone, 0.12, 0.2)
    for bar in range(4):
        at = bar * 4 * beat
        add_kick(out, at, 0.55)
        add_tom(out, at + 1.5 * beat, 0.25, 190)
        add_kick(out, at + 2 * beat, 0.4)
        add_tom(out, at + 3 * beat, 0.3, 150)
        add_tom(out, at + 3.5 * beat, 0.2, 190)
        for eighth in range(8):
            add_shaker(out, at + eighth * beat / 2, 0.12 if eighth % 2 else 0.06, 0x777 + bar * 8 + eighth)
    roots = [45, 43, 41, 43]  # A, G, F, G
    for bar, root in enumerate(roots):
        add_bass(out, bar * 4 * beat, hz_of(root), 3.8 * beat, 0.35)
    melody = [  # (beat, midi note, beats long)
        (0, 69, 1), (1, 72, 0.5), (1.5, 74, 0.5), (2, 76, 1.5), (3.5, 74, 0.5),
        (4, 72, 1), (5, 69, 1), (6, 67, 2),
        (8, 69, 1), (9, 72, 0.5), (9.5, 76, 0.5), (10, 79, 1.5), (11.5, 76, 0.5),
        (12, 74, 1), (13, 72, 0.5), (13.5, 74, 0.5), (14, 69, 2),
    ]
    for index, (at, note, length) in enumerate(melody):
        add_pluck(out, at * beat, hz_of(note), length * beat + 0.3, 0.45, 0x1000 + index)
    return out


def music_mission():
    """Out on a mission: a driving drum pattern, a pulsing bass and a plucked riff in
    D minor pentatonic, 4 bars at 124 beats a minute."""
    out, beat = loop(124, 4)
    for bar in range(4):
        at = bar * 4 * beat
        for kick in (0, 1.5, 2, 3.5 if bar % 2 else 3):
            add_kick(out, at + kick * beat, 0.6, 120, 50)
        for hit, hz in ((1, 210), (3, 210), (2.75, 160)):
            add_tom(out, at + hit * beat, 0.3, hz)
        if bar == 3:
            for roll in (3.25, 3.5, 3.75):
                add_tom(out, at + roll * beat, 0.22, 240 - 20 * roll)
        for sixteenth in range(16):
            add_shaker(out, at + sixteenth * beat / 4, 0.1 if sixteenth % 4 == 2 else 0.05, 0x999 + bar * 16 + sixteenth)
    roots = [38, 38, 41, 36]  # D, D, F, C
    for bar, root in enumerate(roots):
        for eighth in range(8):
            add_bass(out, (bar * 4 + eighth / 2) * beat, hz_of(root + (12 if eighth in (3, 7) else 0)), 0.45 * beat, 0.3)
    riff = [(0, 62), (0.5, 65), (1, 67), (1.5, 69), (2.5, 67), (3, 65)]
    answers = [[], [(3.5, 72)], [(3.5, 69)], [(3, 74), (3.5, 72)]]
    index = 0
    for bar in range(4):
        shift = 3 if bar == 2 else (-2 if bar == 3 else 0)
        for at, note in riff + answers[bar]:
            add_pluck(out, (bar * 4 + at) * beat, hz_of(note + shift), 0.6 * beat + 0.15, 0.4, 0x2000 + index, 0.7)
            index += 1
    return out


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
    sounds = [("chop", chop), ("throw", throw), ("grunt", grunt), ("death", death), ("cry", cry), ("howl", howl),
              ("pickup", pickup), ("tap", tap), ("dialog", dialog), ("levelup", levelup), ("win", win), ("buy", buy),
              ("music_camp", music_camp), ("music_mission", music_mission)]
    for name, make in sounds:
        write(here / f"{name}.wav", make())
        print(f"wrote {name}.wav")


if __name__ == "__main__":
    main()
