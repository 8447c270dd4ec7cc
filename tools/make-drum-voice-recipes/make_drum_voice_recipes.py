#!/usr/bin/env python3
"""Writes the app's drum-voice recipes (Veltrane/Resources/PWAFidelity/drum-voice-recipes.json):
one list of layers per built-in kit, drum voice and hit level.

The four kits the drum library also synthesises ("bt-studio", "bt-analog808", "bt-rhythm78",
"bt-earlyDigital") are read from the library's own recipe table in
BatterloCore/Audio/internal/DrumSynth.cpp, so both sound from one recipe; "dry", "warm" and
"synth" are the app's own. Each level gets its own list: soft hits are shorter and darker,
accents a little brighter, so levels differ in sound and not only in loudness.

Run by hand after changing a recipe; the output is committed.

    tools/make-drum-voice-recipes/make_drum_voice_recipes.py [--out PATH]
"""

import argparse
import json
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
LIBRARY_TABLE = os.path.join(ROOT, "BatterloCore", "Audio", "internal", "DrumSynth.cpp")
DEFAULT_OUT = os.path.join(ROOT, "Veltrane", "Resources", "PWAFidelity", "drum-voice-recipes.json")

VOICES = ["kick", "snare", "hat", "rack", "floor", "cross", "openHat", "ride", "crash"]
LIBRARY_ROLE = {"hat": "hatClosed", "openHat": "hatOpen"}
GAINS = [0.38, 0.55, 1.0, 1.18]
LIBRARY_KITS = {"bt-studio": "studio", "bt-analog808": "analog808", "bt-rhythm78": "rhythm78",
                "bt-earlyDigital": "earlyDigital"}
LIBRARY_Q = 0.7071  # the library's filters are Butterworth sections


def osc(wave, f0, f1, dur, level, hp=0, **extra):
    layer = {"kind": "osc", "from": f0, "to": f1, "dur": dur, "level": level}
    if wave != "sine":
        layer["type"] = wave
    if hp > 0:
        layer["hp"] = hp
    layer.update(extra)
    return layer


def noise(dur, level, hp=0, lp=0, quant=0, **extra):
    layer = {"kind": "noise", "dur": dur, "level": level}
    if hp > 0:
        layer["hp"] = hp
    if lp > 0:
        layer["lp"] = lp
    if quant > 1:
        layer["quant"] = quant
    layer.update(extra)
    return layer


# The app's own kits.
OWN = {
    "dry": {
        "kick": [osc("sine", 150, 52, 0.16, 0.62, frequencyDuration=0.05), noise(0.012, 0.12, hp=1800)],
        "snare": [noise(0.11, 0.3, hp=900, lp=9000), osc("triangle", 200, 180, 0.07, 0.2)],
        "hat": [noise(0.045, 0.16, hp=7500)],
        "rack": [osc("sine", 220, 170, 0.16, 0.4, frequencyDuration=0.08), noise(0.01, 0.05, hp=2500)],
        "floor": [osc("sine", 140, 105, 0.22, 0.42, frequencyDuration=0.1), noise(0.012, 0.05, hp=2000)],
        "cross": [noise(0.025, 0.22, bandpass=2200, q=3), osc("square", 1300, 1300, 0.02, 0.08)],
        "openHat": [noise(0.32, 0.14, hp=6500)],
        "ride": [noise(0.45, 0.07, hp=5200), osc("square", 3100, 3100, 0.3, 0.025, hp=2500)],
        "crash": [noise(0.9, 0.15, hp=3800, envelopeDuration=1.1)],
    },
    "warm": {
        "kick": [osc("sine", 110, 46, 0.3, 0.6, frequencyDuration=0.09), osc("sine", 46, 44, 0.28, 0.2)],
        "snare": [noise(0.18, 0.24, hp=500, lp=6000), osc("sine", 180, 165, 0.12, 0.24)],
        "hat": [noise(0.07, 0.12, hp=6000, lp=12000)],
        "rack": [osc("sine", 180, 140, 0.26, 0.42, frequencyDuration=0.15)],
        "floor": [osc("sine", 115, 84, 0.34, 0.45, frequencyDuration=0.2)],
        "cross": [noise(0.04, 0.2, bandpass=1600, q=2.5), osc("triangle", 900, 880, 0.03, 0.08)],
        "openHat": [noise(0.42, 0.1, hp=5200, lp=12000)],
        "ride": [noise(0.6, 0.06, hp=4000, lp=11000), osc("triangle", 2600, 2600, 0.5, 0.03)],
        "crash": [noise(1.1, 0.13, hp=3000, lp=13000, envelopeDuration=1.4)],
    },
    "synth": {
        "kick": [osc("sine", 190, 40, 0.36, 0.66, frequencyDuration=0.12), osc("square", 80, 40, 0.02, 0.1, lp=900)],
        "snare": [noise(0.16, 0.28, bandpass=1800, q=0.8), osc("triangle", 260, 200, 0.09, 0.2)],
        "hat": [noise(0.05, 0.15, hp=8000, quant=2)],
        "rack": [osc("triangle", 300, 160, 0.2, 0.42, frequencyDuration=0.12)],
        "floor": [osc("triangle", 190, 90, 0.28, 0.45, frequencyDuration=0.16)],
        "cross": [osc("square", 1600, 1600, 0.03, 0.14, lp=6000)],
        "openHat": [noise(0.3, 0.12, hp=7000, quant=2)],
        "ride": [osc("square", 540, 540, 0.35, 0.035, hp=4000), osc("square", 810, 810, 0.33, 0.03, hp=4000),
                 noise(0.3, 0.04, hp=6000)],
        "crash": [noise(0.8, 0.14, hp=4000, quant=3, envelopeDuration=1.0)],
    },
}

CALL = re.compile(r'(osc|noise)\(([^()]*)\)')
ENTRY = re.compile(r'\{"(\w+):(\w+)",\s*\{(.*?)\}\}', re.S)


def library_recipes():
    """The layers of the library's table, keyed "<kit>:<role>", as app layers."""
    text = open(LIBRARY_TABLE, encoding="utf-8").read()
    table = text[text.index("recipes() {"):text.index("return table;")]
    out = {}
    for kit, role, body in ENTRY.findall(table):
        layers = []
        for kind, args in CALL.findall(body):
            values = [a.strip() for a in args.split(",")]
            if kind == "osc":
                wave = values[0].strip('"')
                nums = [float(v) for v in values[1:]]
                layer = osc(wave, *nums[:4], hp=nums[4] if len(nums) > 4 else 0)
                if "hp" in layer:
                    layer["q"] = LIBRARY_Q
            else:
                nums = [float(v) for v in values]
                layer = noise(nums[0], nums[1], hp=nums[2], lp=nums[3], quant=int(nums[4]) if len(nums) > 4 else 0)
                if "hp" in layer or "lp" in layer:
                    layer["q"] = LIBRARY_Q
            layers.append(layer)
        out[kit + ":" + role] = layers
    # The library cuts the 808 kick at 0.34 s while its sub keeps decaying as if it lasted 0.5 s.
    for layer in out["analog808:kick"]:
        if layer["dur"] > 0.34:
            layer["envelopeDuration"] = layer["dur"]
            layer["frequencyDuration"] = layer["dur"]
            layer["dur"] = 0.34
    return out


def tidy(x):
    return float("%.6g" % x)


def at_level(layers, gain):
    """The layers of a hit at one level."""
    out = []
    for layer in layers:
        layer = dict(layer)
        layer["level"] = tidy(layer["level"] * gain)
        if gain < 1:
            # Softer hits ring a little shorter and lose some top.
            layer["dur"] = tidy(layer["dur"] * (0.8 + 0.2 * gain))
            if layer["kind"] == "noise":
                top = layer.get("lp", 16000)
                layer["lp"] = tidy(min(top, 16000 * (0.45 + 0.55 * gain)))
        elif gain > 1 and layer["kind"] == "noise" and "lp" in layer:
            layer["lp"] = tidy(layer["lp"] * gain)
        out.append({k: (tidy(v) if isinstance(v, float) else v) for k, v in layer.items()})
    return out


def gain_key(gain):
    return "%g" % gain


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=DEFAULT_OUT)
    args = parser.parse_args()

    library = library_recipes()
    recipes = {}
    for kit, voices in OWN.items():
        recipes[kit] = {v: {gain_key(g): at_level(voices[v], g) for g in GAINS} for v in VOICES}
    for kit, library_kit in LIBRARY_KITS.items():
        recipes[kit] = {}
        for v in VOICES:
            layers = library[library_kit + ":" + LIBRARY_ROLE.get(v, v)]
            recipes[kit][v] = {gain_key(g): at_level(layers, g) for g in GAINS}

    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump({"recipes": recipes, "version": 1}, f, sort_keys=True, indent=1)
        f.write("\n")
    print("wrote", args.out)


if __name__ == "__main__":
    sys.exit(main())
