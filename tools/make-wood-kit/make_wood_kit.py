#!/usr/bin/env python3
"""Cuts the Wood Kit's drum samples out of a General MIDI soundfont (SF2) and writes the
library's resources: the kit file split into three pieces (wood-kit-0/1/2.ztopart) and the
tight factory kick (wood-kick-tight.wav).

Run once by hand; the results are committed, so neither the build nor the tests need the
soundfont. Default input: Debian's fluid-soundfont-gm (MIT licence).

    tools/make-wood-kit/make_wood_kit.py [--sf2 PATH] [--out BatterloCore/Resources]
"""

import argparse
import base64
import hashlib
import json
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "soundfont"))
from soundfont import DEFAULT_SF2, SoundFont, signed  # noqa: E402

OUT_RATE = 44100

# Role, GM percussion key, seconds kept, file name. The first kick is the earlier factory
# sample; the tight kick replaces it when the library builds the kit.
PIECES = [
    ("kick", 35, 0.45, "Wood-Kick.wav"),
    ("snare", 38, 0.30, "Wood-Snare.wav"),
    ("cross", 37, 0.12, "Wood-Cross.wav"),
    ("rack", 48, 0.40, "Wood-Rack.wav"),
    ("floor", 43, 0.50, "Wood-Floor.wav"),
    ("hatClosed", 42, 0.12, "Wood-Hat-Closed.wav"),
    ("hatOpen", 46, 0.45, "Wood-Hat-Open.wav"),
    ("ride", 51, 0.55, "Wood-Ride.wav"),
    ("crash", 49, 0.80, "Wood-Crash.wav"),
]
TIGHT_KICK = (36, 0.30)
EARLIER_KICK_SHAPE = {"length": 0.031, "tune": -0.1, "level": 0.63, "drive": 0, "tone": -1, "filter": -1, "reverb": 0}
CREATED_AT = 1767225600000  # fixed, so the pieces are reproducible


def render(sf, key, seconds, bank=128, program=0):
    gens, sh = sf.drum_zone(bank, program, key)
    _, start, end, _, _, rate, root, correction, _, _ = sh
    start += signed(gens.get(0, 0)) + 32768 * signed(gens.get(4, 0))
    end += signed(gens.get(1, 0)) + 32768 * signed(gens.get(12, 0))
    off = sf.smpl[0]
    raw = struct.unpack_from("<%dh" % (end - start), sf.data, off + 2 * start)
    root_key = gens.get(58, root)
    coarse = signed(gens.get(51, 0))
    fine = signed(gens.get(52, 0)) + correction
    semitones = (key - root_key) + coarse + fine / 100.0
    step = 2 ** (semitones / 12.0) * rate / OUT_RATE
    attenuation = 10 ** (-signed(gens.get(48, 0)) / 200.0)  # centibels
    frames = min(int(seconds * OUT_RATE), int(len(raw) / step))
    out = []
    for j in range(frames):
        p = j * step
        i0 = min(int(p), len(raw) - 1)
        i1 = min(i0 + 1, len(raw) - 1)
        f = p - i0
        out.append((raw[i0] * (1 - f) + raw[i1] * f) / 32768.0 * attenuation)
    # A short raised-cosine fade so a cut sample ends in silence.
    fade = min(len(out) // 4, int(0.02 * OUT_RATE))
    for k in range(fade):
        out[len(out) - fade + k] *= 0.5 + 0.5 * math.cos(math.pi * (k + 1) / fade)
    return out


def wav16(samples, gain):
    pcm = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * gain * 32767))))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, OUT_RATE, OUT_RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(pcm))
    return header + pcm


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sf2", default=DEFAULT_SF2)
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..", "BatterloCore", "Resources"))
    args = parser.parse_args()

    sf = SoundFont(args.sf2)
    rendered = [render(sf, key, seconds) for _, key, seconds, _ in PIECES]
    tight = render(sf, *TIGHT_KICK)
    loudest = max(max(abs(s) for s in r) for r in rendered + [tight])
    gain = 0.9 / loudest  # one gain for all, so the kit keeps the soundfont's balance

    assets, mapping = [], {}
    for position, ((role, _, _, name), samples) in enumerate(zip(PIECES, rendered)):
        assets.append({"data": base64.b64encode(wav16(samples, gain)).decode("ascii"), "name": name, "type": "audio/wav"})
        mapping[role] = [position]
    kit = {
        "assets": assets,
        "createdAt": CREATED_AT,
        "format": "zto-drum-kit-v3",
        "mapping": mapping,
        "name": "Wood Kit",
        "portable": True,
        "shapeEngine": "zto-kit-shape-v1",
        "shapes": {"kick": EARLIER_KICK_SHAPE},
        "source": "builtin:wood",
        "sourceFormat": "zto-drum-kit-v1",
        "variationMode": "no-immediate-repeat",
        "version": 3,
    }
    text = json.dumps(kit, sort_keys=True, separators=(",", ":")).replace("/", "\\/").encode("utf-8")
    os.makedirs(args.out, exist_ok=True)
    third = (len(text) + 2) // 3
    for n in range(3):
        with open(os.path.join(args.out, "wood-kit-%d.ztopart" % n), "wb") as f:
            f.write(text[n * third:(n + 1) * third])
    with open(os.path.join(args.out, "wood-kick-tight.wav"), "wb") as f:
        f.write(wav16(tight, gain))
    earlier = base64.b64decode(assets[0]["data"])
    print("earlier kick sha256:", hashlib.sha256(earlier).hexdigest())
    print("kit bytes:", len(text))


if __name__ == "__main__":
    sys.exit(main())
