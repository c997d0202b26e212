# The props: static models of the things the player finds, carries and uses. Each stands on its
# origin (the stick's origin is its grip). Blender's axes: z up, the front faces -y.
import common

P = common.PALETTE


def stick():
    # A rough branch 0.8 m long, a little crooked, with a knot; bound to one bone, "grip",
    # whose clips are the hands' states: it rests, swings two ways and comes back up.
    return [
        common.cylinder_between((0, 0, -0.08), (0.01, 0, 0.35), 0.022, P["bark"], 6,
                                radius_end=0.02, bone="grip"),
        common.cylinder_between((0.01, 0, 0.35), (-0.005, -0.01, 0.72), 0.02, P["bark"], 6,
                                radius_end=0.016, bone="grip"),
        common.box((0.018, 0, 0.42), (0.02, 0.02, 0.04), P["bark"], bone="grip"),
        common.cylinder_between((0, 0, -0.06), (0, 0, 0.08), 0.026, P["rag"], 6, bone="grip"),
    ]


STICK_CLIPS = {
    "Rest": [(0, {"grip": (0, 0, 0)}, 0), (1.0, {"grip": (4, 0, 2)}, 0),
             (2.0, {"grip": (0, 0, 0)}, 0)],
    # Over the shoulder and down across the front.
    "Swing1": [(0, {"grip": (0, 0, 0)}, 0), (0.1, {"grip": (-35, 0, 25)}, 0),
               (0.25, {"grip": (80, 0, -30)}, 0), (0.4, {"grip": (0, 0, 0)}, 0)],
    # A sweep from the right to the left.
    "Swing2": [(0, {"grip": (0, 0, 0)}, 0), (0.1, {"grip": (20, 0, -60)}, 0),
               (0.25, {"grip": (45, 0, 70)}, 0), (0.4, {"grip": (0, 0, 0)}, 0)],
    "ExitHand": [(0, {"grip": (60, 0, 0)}, 0), (0.3, {"grip": (0, 0, 0)}, 0)],
    # The other hand carries something: the stick is held lower.
    "Player_Left_Idle": [(0, {"grip": (25, 0, -10)}, 0), (1.0, {"grip": (25, 0, -10)}, 0)],
}


def key():
    # An old iron key lying flat: a ring, a shaft and a bit.
    parts = [
        common.box((0, 0.02, 0.005), (0.036, 0.006, 0.01), P["iron"]),
        common.box((0, -0.012, 0.005), (0.036, 0.006, 0.01), P["iron"]),
        common.box((0.015, 0.004, 0.005), (0.006, 0.032, 0.01), P["iron"]),
        common.box((-0.015, 0.004, 0.005), (0.006, 0.032, 0.01), P["iron"]),
        common.box((0, -0.055, 0.005), (0.008, 0.08, 0.008), P["iron"]),
        common.box((0.01, -0.085, 0.005), (0.014, 0.016, 0.006), P["iron"]),
    ]
    return parts


def radio():
    return [
        common.box((0, 0, 0.1), (0.3, 0.1, 0.2), P["plastic"]),
        common.box((-0.06, -0.051, 0.1), (0.14, 0.004, 0.14), P["black"]),
        common.box((0.085, -0.051, 0.14), (0.09, 0.004, 0.04), P["label"]),
        common.cylinder_between((0.085, -0.05, 0.07), (0.085, -0.065, 0.07), 0.02,
                                P["silver"], 8),
        common.cylinder_between((0.12, 0.03, 0.2), (0.17, 0.03, 0.45), 0.004, P["silver"], 4),
        common.box((0, 0, 0.215), (0.2, 0.02, 0.03), P["black"]),
    ]


def cassette():
    return [
        common.box((0, 0, 0.006), (0.1, 0.064, 0.012), P["black"]),
        common.box((0, -0.006, 0.0125), (0.08, 0.03, 0.001), P["label"]),
        common.cylinder_between((-0.021, 0.012, 0.012), (-0.021, 0.012, 0.0135), 0.007,
                                P["silver"], 6),
        common.cylinder_between((0.021, 0.012, 0.012), (0.021, 0.012, 0.0135), 0.007,
                                P["silver"], 6),
    ]


def tape_deck():
    parts = [
        common.box((0, 0, 0.06), (0.4, 0.25, 0.12), P["plastic"]),
        common.box((-0.07, -0.126, 0.065), (0.16, 0.004, 0.08), P["black"]),
        common.box((0.11, -0.126, 0.085), (0.12, 0.004, 0.03), P["label"]),
    ]
    for i, colour in enumerate(("silver", "silver", "red", "silver")):
        parts.append(common.box((0.065 + i * 0.03, -0.128, 0.04), (0.022, 0.012, 0.016),
                                P[colour]))
    return parts


def coin_purse():
    return [
        common.cylinder_between((0, 0, 0), (0, 0, 0.06), 0.05, P["leather"], 8,
                                radius_end=0.045),
        common.cylinder_between((0, 0, 0.06), (0, 0, 0.075), 0.045, P["leather"], 8,
                                radius_end=0.02),
        common.cylinder_between((-0.022, 0, 0.078), (0.022, 0, 0.078), 0.006, P["brass"], 6),
    ]


def lantern():
    parts = [
        common.cylinder_between((0, 0, 0), (0, 0, 0.04), 0.07, P["iron"], 8),
        common.cylinder_between((0, 0, 0.04), (0, 0, 0.2), 0.05, P["glass"], 8),
        common.cylinder_between((0, 0, 0.2), (0, 0, 0.24), 0.07, P["iron"], 8,
                                radius_end=0.03),
        common.cylinder_between((0, 0, 0.24), (0, 0, 0.27), 0.015, P["iron"], 6),
    ]
    for x, y in ((0.055, 0), (-0.055, 0), (0, 0.055), (0, -0.055)):
        parts.append(common.box((x, y, 0.12), (0.008, 0.008, 0.16), P["iron"]))
    # The handle's arch.
    parts.append(common.box((0, 0, 0.32), (0.1, 0.008, 0.008), P["iron"]))
    parts.append(common.box((0.05, 0, 0.295), (0.008, 0.008, 0.05), P["iron"]))
    parts.append(common.box((-0.05, 0, 0.295), (0.008, 0.008, 0.05), P["iron"]))
    return parts


def button_panel():
    # Screwed to a wall: its back at y = 0, its face towards -y; the origin is its bottom.
    return [
        common.box((0, -0.02, 0.125), (0.15, 0.04, 0.25), P["iron"]),
        common.box((0, -0.041, 0.2), (0.1, 0.002, 0.04), P["label"]),
        common.cylinder_between((0, -0.04, 0.1), (0, -0.065, 0.1), 0.03, P["red"], 10),
        common.cylinder_between((0, -0.04, 0.1), (0, -0.045, 0.1), 0.042, P["black"], 10),
    ]


def lever():
    return [
        common.box((0, 0, 0.04), (0.16, 0.12, 0.08), P["iron"]),
        common.box((0, -0.061, 0.04), (0.04, 0.002, 0.06), P["black"]),
        common.cylinder_between((0, 0, 0.06), (0, -0.12, 0.36), 0.012, P["iron"], 6),
        common.cylinder_between((0, -0.12, 0.36), (0, -0.14, 0.41), 0.025, P["red"], 8,
                                radius_end=0.022),
    ]


PROPS = {
    "stick": stick,
    "key": key,
    "radio": radio,
    "cassette": cassette,
    "tape-deck": tape_deck,
    "coin-purse": coin_purse,
    "lantern": lantern,
    "button-panel": button_panel,
    "lever": lever,
}


def build(name, make, out_path):
    common.reset()
    parts = make()
    if name == "stick":
        rig = common.armature("stick-rig", [("grip", None, (0, 0, 0), (0, 0, 0.3))])
        common.skinned_mesh(name, parts, rig)
        for clip, keys in STICK_CLIPS.items():
            common.pose_clip(rig, clip, keys)
        common.export(out_path, animations=True)
        return
    common.mesh_object(name, parts)
    common.export(out_path)
