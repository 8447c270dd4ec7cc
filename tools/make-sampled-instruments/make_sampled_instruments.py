#!/usr/bin/env python3
"""Cuts the app's sampled piano (MIDI 21 to 108) and nylon guitar (MIDI 40 to 83) out of a
General MIDI soundfont and writes Veltrane/Resources/SampledInstruments: one mono Ogg Vorbis
file per note and the manifest that lists them.

Each note is played from the soundfont's nearest recording (its loop and volume envelope
honoured) at 32000 Hz and ends in a short fade; the piano rings from 4 s in the bass down
to 2 s at the top, the guitar from 3 s to 2 s. One gain per instrument keeps the
soundfont's balance between notes; the piano peaks lower, as the player lifts it by 2.2.

Run once by hand; the results are committed, so neither the build nor the tests need the
soundfont. Default input: Debian's fluid-soundfont-gm (MIT licence). Encoding uses the
system's libsndfile.

Each manifest entry may carry "cents": the correction the app applies when it plays the
note, so that its fundamental partial sounds at its equal-tempered pitch. They are measured
on the spectrum of each file by tools/tune-sampled-instruments (run it after this tool when
the recordings change); this tool keeps the corrections of the manifest it replaces.

    tools/make-sampled-instruments/make_sampled_instruments.py [--sf2 PATH] [--out PATH]
"""

import argparse
import ctypes
import ctypes.util
import json
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "soundfont"))
from soundfont import DEFAULT_SF2, SoundFont, signed  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DEFAULT_OUT = os.path.join(ROOT, "Veltrane", "Resources", "SampledInstruments")
RATE = 32000
VELOCITY = 100
QUALITY = 0.2  # libsndfile's Vorbis quality, 0 … 1

# instrument, GM program, lowest and highest note, seconds at the lowest and highest note, peak
INSTRUMENTS = [
    ("piano", 0, 21, 108, 4.0, 2.0, 0.4),
    ("nylon", 24, 40, 83, 3.0, 2.0, 0.8),
]
FADE_SECONDS = 0.25
# Silence after each note: a Vorbis decoder may hand back a block less than was written, so
# the manifest's frame count (the note itself) always lies inside what decodes.
PAD_FRAMES = 2048


def timecents(value, default):
    return 2 ** (signed(value) / 1200.0) if value is not None else default


def render_note(sf, program, key, seconds):
    gens, sh = sf.drum_zone(0, program, key, VELOCITY)
    _, start, end, loop_start, loop_end, rate, root, correction, _, _ = sh
    start += signed(gens.get(0, 0)) + 32768 * signed(gens.get(4, 0))
    end += signed(gens.get(1, 0)) + 32768 * signed(gens.get(12, 0))
    loop_start += signed(gens.get(2, 0)) + 32768 * signed(gens.get(45, 0))
    loop_end += signed(gens.get(3, 0)) + 32768 * signed(gens.get(50, 0))
    raw = struct.unpack_from("<%dh" % (end - start), sf.data, sf.smpl[0] + 2 * start)
    loop_start -= start
    loop_end -= start
    looping = gens.get(54, 0) in (1, 3) and 0 <= loop_start < loop_end <= len(raw)

    semitones = (key - gens.get(58, root)) + signed(gens.get(51, 0)) + (signed(gens.get(52, 0)) + correction) / 100.0
    step = 2 ** (semitones / 12.0) * rate / RATE
    attack = timecents(gens.get(34), 0.001)
    hold = timecents(gens.get(35), 0.001)
    decay = timecents(gens.get(36), 0.001)
    sustain_db = min(max(signed(gens.get(37, 0)), 0), 1440) / 10.0

    frames = int(seconds * RATE)
    out = []
    p = 0.0
    for j in range(frames):
        if p >= len(raw) - 1:
            if not looping:
                break
        if looping and p >= loop_end:
            p -= (loop_end - loop_start) * math.ceil((p - loop_end + 1e-9) / (loop_end - loop_start))
        i0 = int(p)
        i1 = i0 + 1
        if looping and i1 >= loop_end:
            i1 = loop_start
        i1 = min(i1, len(raw) - 1)
        f = p - i0
        v = (raw[i0] * (1 - f) + raw[i1] * f) / 32768.0
        t = j / RATE
        if t < attack:
            level = t / attack
        elif t < attack + hold:
            level = 1.0
        else:
            # The decay falls at 100 dB per decay time, down to the sustain level.
            db = min(100.0 * (t - attack - hold) / decay, sustain_db)
            level = 10 ** (-db / 20.0)
        out.append(v * level)
        p += step
    fade = min(len(out) // 2, int(FADE_SECONDS * RATE))
    for k in range(fade):
        out[len(out) - fade + k] *= 0.5 + 0.5 * math.cos(math.pi * (k + 1) / fade)
    return out


class SF_INFO(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def write_vorbis(path, samples):
    lib = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SF_INFO)]
    lib.sf_command.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    lib.sf_writef_float.restype = ctypes.c_int64
    lib.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    info = SF_INFO(0, RATE, 1, 0x200000 | 0x0060, 0, 0)  # Ogg container, Vorbis codec
    handle = lib.sf_open(path.encode(), 0x20, ctypes.byref(info))
    if not handle:
        raise SystemExit("cannot write " + path)
    quality = ctypes.c_double(QUALITY)
    lib.sf_command(handle, 0x1300, ctypes.byref(quality), ctypes.sizeof(quality))  # VBR quality
    data = (ctypes.c_float * len(samples))(*samples)
    written = lib.sf_writef_float(handle, data, len(samples))
    lib.sf_close(handle)
    if written != len(samples):
        raise SystemExit("short write " + path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sf2", default=DEFAULT_SF2)
    parser.add_argument("--out", default=DEFAULT_OUT)
    args = parser.parse_args()

    sf = SoundFont(args.sf2)
    os.makedirs(args.out, exist_ok=True)
    entries = []
    kept = {}
    manifest_path = os.path.join(args.out, "manifest.json")
    if os.path.exists(manifest_path):
        with open(manifest_path, encoding="utf-8") as f:
            kept = {e["file"]: e["cents"] for e in json.load(f)["entries"] if "cents" in e}
    for name, program, low, high, longest, shortest, peak in INSTRUMENTS:
        notes = {}
        for key in range(low, high + 1):
            seconds = longest + (shortest - longest) * (key - low) / (high - low)
            notes[key] = render_note(sf, program, key, seconds)
        gain = peak / max(max(abs(s) for s in n) for n in notes.values())
        for key, samples in notes.items():
            file = "%s-%03d.ogg" % (name, key)
            write_vorbis(os.path.join(args.out, file), [s * gain for s in samples] + [0.0] * PAD_FRAMES)
            entry = {"file": file, "frames": len(samples), "instrument": name, "midi": key, "sampleRate": RATE}
            if file in kept:
                entry["cents"] = kept[file]
            entries.append(entry)
        print(name, "gain", round(gain, 3))
    with open(manifest_path, "w", encoding="utf-8") as f:
        json.dump({"entries": entries, "version": 1}, f, sort_keys=True, indent=1)
        f.write("\n")
    total = sum(os.path.getsize(os.path.join(args.out, e["file"])) for e in entries)
    print("notes:", len(entries), "bytes:", total)


if __name__ == "__main__":
    sys.exit(main())
