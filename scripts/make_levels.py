#!/usr/bin/env python3
"""Authoring tool: writes assets/scenes/level_01.json ... level_25.json from the plans below.

The JSON files are what the game reads and what a designer may touch up by hand; this script
only saves laying out 25 tracks by hand. Run it from anywhere:  python3 scripts/make_levels.py
then check the result with  build/app/crowdrun --check-levels

A plan is the list of things the crowd meets, in order; the script spaces them evenly from
z = 40 to just before the finish line. Tokens:
  add|mul          a gate pair (kinds add, sub, mul, div, rnd), left side first
  block@X[,X...]   low blocks, 2 wide, one row (several X: a row with lanes between)
  half@X           a half-track wall (X = -2.5 or 2.5)
  spin@X           a spinning bar from a post at the edge (X = -5 or 5)
  wall@X[/P]       a sliding wall, P seconds a round trip (default 2.5; less is faster)
  enemy:N@X/C      an enemy crowd of N red runners, C side by side (12 spans the track)
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "assets", "scenes")

RUN_SPEED = 17.0  # ForwardMovement::kRunSpeed


def track_length(level):
    # 14.2 s of track for the tutorial up to 38.6 s for the last level; the win panel adds ~1 s.
    seconds = 14.2 + 24.4 * (level - 1) / 24.0
    return int(round(seconds * RUN_SPEED / 5.0)) * 5


# The 25 plans. Tutorial (1-5): one good gate in every pair, obstacles at the sides. From 6:
# enemy crowds, pairs where both sides cost, obstacles in the middle. From 11: random gates,
# faster walls, narrow lanes. From 16: subtract pairs, bigger enemy crowds.
PLANS = {
    1: "add|mul block@3.5 mul|add block@-3.5 add|sub",
    2: "add|sub block@-3.5 mul|add half@2.5 sub|add block@3.5",
    3: "add|mul block@3.5 sub|mul spin@-5 add|sub block@-3.5 mul|div",
    4: "add|mul half@-2.5 mul|sub block@3.5 div|add wall@3.5 add|sub half@2.5",
    5: "add|mul block@0 sub|mul half@2.5 add|div spin@5 mul|sub block@-3.5 sub|add",
    6: "add|mul block@0 sub|mul enemy:8@0/6 add|sub half@-2.5 sub|div block@0 mul|sub enemy:10@0/8",
    7: "add|mul half@2.5 sub|mul enemy:10@0/8 div|add block@0 sub|div spin@-5 mul|sub enemy:12@-2/6 add|sub",
    8: "add|mul block@0 div|mul enemy:12@0/12 sub|add half@-2.5 sub|div block@-3.5,3.5 mul|sub enemy:14@2/6 sub|div block@0",
    9: "add|mul block@0 sub|mul enemy:12@0/12 div|sub half@2.5 add|sub block@-3.5,3.5 mul|div enemy:15@-2/6 sub|div spin@5 add|sub",
    10: "add|mul half@-2.5 sub|mul enemy:14@0/12 sub|div block@0 div|mul wall@3.5/2.0 sub|add enemy:16@0/8 div|sub block@-3.5,3.5 mul|sub",
    11: "add|mul block@0 sub|mul enemy:14@0/12 rnd|add half@2.5 sub|div block@-3.5,3.5 mul|rnd enemy:18@0/12 div|sub wall@-3.5/1.8 add|sub enemy:16@2/6",
    12: "add|mul block@0 mul|sub enemy:16@0/12 div|sub half@-2.5 rnd|mul block@-3.5,3.5 sub|div enemy:18@0/8 add|rnd wall@3.5/1.8 sub|div enemy:18@0/12 mul|sub",
    13: "add|mul half@2.5 sub|mul enemy:16@0/12 sub|div block@0 add|rnd wall@-3.5/1.7 div|sub enemy:20@0/12 rnd|mul block@-3.5,3.5 sub|div spin@-5 add|sub enemy:20@0/8",
    14: "add|mul block@0 mul|sub enemy:18@0/12 rnd|add block@-3.5,3.5 div|sub half@-2.5 add|rnd enemy:20@0/12 mul|div wall@3.5/1.6 sub|div enemy:22@0/12 add|sub spin@5",
    15: "add|mul block@0 sub|mul enemy:18@0/12 div|sub half@2.5 add|rnd block@-3.5,3.5 sub|div enemy:22@0/12 rnd|mul wall@-3.5/1.6 div|sub spin@-5 mul|sub enemy:20@0/12 add|div",
    16: "add|mul block@0 mul|sub enemy:20@0/12 sub|div half@-2.5 rnd|add block@-3.5,3.5 sub|sub enemy:26@0/12 mul|rnd wall@3.5/1.5 div|sub spin@5 add|sub enemy:28@0/12 div|div",
    17: "add|mul half@2.5 sub|mul enemy:22@0/12 div|sub block@0 add|rnd wall@-3.5/1.5 sub|sub enemy:28@0/12 rnd|mul block@-3.5,3.5 sub|div spin@-5 mul|sub enemy:30@0/12 div|sub block@0",
    18: "add|mul block@0 mul|sub enemy:20@0/12 sub|div half@-2.5 rnd|add block@-3.5,3.5 sub|sub enemy:24@0/12 mul|rnd wall@3.5/1.4 div|div spin@5 add|sub enemy:28@0/12 sub|div half@2.5",
    19: "add|mul block@0 sub|mul enemy:24@0/12 div|sub half@2.5 add|rnd block@-3.5,3.5 sub|sub enemy:26@0/12 rnd|mul wall@-3.5/1.4 sub|div spin@-5 mul|sub enemy:28@0/12 div|div block@0 rnd|add",
    20: "add|mul half@-2.5 mul|sub enemy:24@0/12 sub|div block@0 rnd|add wall@3.5/1.4 sub|sub enemy:26@0/12 mul|rnd block@-3.5,3.5 div|sub spin@5 add|sub enemy:30@0/12 div|div half@2.5 rnd|rnd",
    21: "add|mul block@0 sub|mul enemy:26@0/12 div|sub half@2.5 add|rnd block@-3.5,3.5 sub|sub enemy:24@0/12 rnd|mul wall@-3.5/1.3 sub|div spin@-5 mul|sub enemy:26@0/12 div|div block@0 rnd|add block@0",
    22: "add|mul block@0 mul|sub enemy:26@0/12 sub|div half@-2.5 rnd|add block@-3.5,3.5 sub|sub enemy:30@0/12 mul|rnd wall@3.5/1.3 div|sub spin@5 add|sub enemy:30@0/12 div|div half@2.5 add|rnd block@0",
    23: "add|mul half@2.5 sub|mul enemy:28@0/12 div|sub block@0 add|rnd wall@-3.5/1.3 sub|sub enemy:30@0/12 rnd|mul block@-3.5,3.5 sub|div spin@-5 mul|sub enemy:32@0/12 div|div block@0 rnd|add enemy:26@0/12 sub|rnd",
    24: "add|mul block@0 mul|sub enemy:28@0/12 sub|div half@-2.5 rnd|add block@-3.5,3.5 sub|sub enemy:32@0/12 mul|rnd wall@3.5/1.2 div|sub spin@5 add|sub enemy:34@0/12 div|div half@2.5 add|rnd enemy:24@0/12 add|sub block@0",
    25: "add|mul block@0 sub|mul enemy:30@0/12 div|sub half@2.5 add|rnd block@-3.5,3.5 sub|sub enemy:30@0/12 rnd|mul wall@-3.5/1.2 sub|div spin@-5 mul|sub enemy:36@0/12 div|div block@0 rnd|add enemy:30@0/12 sub|add spin@5 sub|sub",
}

HEADER = [
    {"prefab": "crowd", "name": "Crowd", "overrides": {".": {"components": {"Player_increas_dec": {"winPanel": "/Canvas/WinPanel", "lossScrene": "/Canvas/LossPanel"}}}}},
    {"prefab": "camera", "name": "Main Camera", "overrides": {".": {"components": {"CsmeraFollow": {"target": "/Crowd"}}}}},
    {"prefab": "level_hud", "name": "Canvas"},
    {"prefab": "meta_extras", "name": "Extras"},
    {"prefab": "shell_level_ui"},
]


def num(x):
    return int(float(x)) if float(x).is_integer() else float(x)


def things(token, index, z):
    """The scene objects of one token at track position z."""
    if "|" in token:
        left, right = token.split("|")
        return [{"prefab": f"pair_{left}_{right}", "name": f"Gates{index}", "position": [0, 0, z]}]
    kind, _, where = token.partition("@") if not token.startswith("enemy:") else ("enemy", "", token[6:])
    if kind == "enemy":
        size, _, rest = where.partition("@")
        x, _, cols = rest.partition("/")
        fields = {"size": int(size), "columns": int(cols or 6)}
        return [{"prefab": "enemy_crowd", "name": f"Enemies{index}", "position": [num(x), 0, z],
                 "overrides": {".": {"components": {"EnemyCrowd": fields}}}}]
    if kind == "wall":
        x, _, period = where.partition("/")
        obj = {"prefab": "obstacle_wall", "name": f"Wall{index}", "position": [num(x), 0, z]}
        if period:
            obj["overrides"] = {".": {"components": {"PingPongMove": {"period": num(period)}}}}
        return [obj]
    prefab, name = {"block": ("obstacle_block", "Block"), "half": ("obstacle_half_wall", "HalfWall"),
                    "spin": ("obstacle_spinner", "Spinner")}[kind]
    xs = [num(x) for x in where.split(",")]
    suffix = "abcdefgh"
    return [{"prefab": prefab, "name": f"{name}{index}" + (suffix[i] if len(xs) > 1 else ""),
             "position": [x, 0, z]} for i, x in enumerate(xs)]


def level(n):
    length = track_length(n)
    tokens = PLANS[n].split()
    first, last = 40.0, length - 22.0
    gap = (last - first) / (len(tokens) - 1)
    assert gap >= 20, f"level {n}: {gap:.1f} between things, keep 20 or more"
    objects = [{"prefab": "track", "name": "Track", "position": [0, 0, -20],
                "overrides": {"Body": {"scale": [1, 1, length + 60]}}}]
    objects += HEADER
    if n == 1:
        objects.append({"name": "MainMenuStart", "components": [{"type": "MainMenuStart"}]})
    objects.append({"prefab": "start_hint", "name": "StartHint", "position": [0, 0, 7]})
    for i, token in enumerate(tokens):
        objects += things(token, i + 1, num(round(first + i * gap)))
    objects.append({"prefab": "finish_line", "name": "FinishLine", "position": [0, 0, length]})
    return objects


def write(n):
    lines = ",\n".join("    " + json.dumps(o, ensure_ascii=False) for o in level(n))
    with open(os.path.join(SCENES, f"level_{n:02d}.json"), "w", encoding="utf-8") as f:
        f.write('{\n  "objects": [\n' + lines + "\n  ]\n}\n")


if __name__ == "__main__":
    for n in sorted(PLANS):
        write(n)
    print(f"wrote {len(PLANS)} levels to {os.path.normpath(SCENES)}")
