# The guard and the wanderer: low-poly figures built from primitives, each part bound whole to
# one bone of an 18-bone armature, with the clips the enemies' animators name: "Idle", "Walk",
# "Chase", "Seen", "Attack", "Death", and "Look" and "Hit" for the guard's patrol points and
# blows. Blender's axes: z up, the figure faces -y, its left is +x.
import math

import bpy

import common

# Bones as (name, parent, head, tail), in metres for a figure 1.8 m tall.
GUARD_BONES = [
    ("root", None, (0, 0, 0), (0, 0, 0.2)),
    ("hips", "root", (0, 0, 0.95), (0, 0, 1.1)),
    ("spine", "hips", (0, 0, 1.1), (0, 0, 1.33)),
    ("chest", "spine", (0, 0, 1.33), (0, 0, 1.52)),
    ("neck", "chest", (0, 0, 1.52), (0, 0, 1.6)),
    ("head", "neck", (0, 0, 1.6), (0, 0, 1.8)),
    ("upperarm.L", "chest", (0.2, 0, 1.48), (0.22, 0, 1.18)),
    ("forearm.L", "upperarm.L", (0.22, 0, 1.18), (0.23, 0, 0.92)),
    ("hand.L", "forearm.L", (0.23, 0, 0.92), (0.23, 0, 0.8)),
    ("upperarm.R", "chest", (-0.2, 0, 1.48), (-0.22, 0, 1.18)),
    ("forearm.R", "upperarm.R", (-0.22, 0, 1.18), (-0.23, 0, 0.92)),
    ("hand.R", "forearm.R", (-0.23, 0, 0.92), (-0.23, 0, 0.8)),
    ("thigh.L", "hips", (0.1, 0, 0.95), (0.1, 0, 0.52)),
    ("shin.L", "thigh.L", (0.1, 0, 0.52), (0.1, 0, 0.09)),
    ("foot.L", "shin.L", (0.1, 0, 0.09), (0.1, -0.16, 0.04)),
    ("thigh.R", "hips", (-0.1, 0, 0.95), (-0.1, 0, 0.52)),
    ("shin.R", "thigh.R", (-0.1, 0, 0.52), (-0.1, 0, 0.09)),
    ("foot.R", "shin.R", (-0.1, 0, 0.09), (-0.1, -0.16, 0.04)),
]

# The wanderer: thinner, its head lower and forward, its arms reaching past the knees.
WANDERER_BONES = [
    ("root", None, (0, 0, 0), (0, 0, 0.2)),
    ("hips", "root", (0, 0, 0.92), (0, 0, 1.06)),
    ("spine", "hips", (0, 0, 1.06), (0, -0.06, 1.27)),
    ("chest", "spine", (0, -0.06, 1.27), (0, -0.16, 1.44)),
    ("neck", "chest", (0, -0.16, 1.44), (0, -0.24, 1.5)),
    ("head", "neck", (0, -0.24, 1.5), (0, -0.3, 1.66)),
    ("upperarm.L", "chest", (0.17, -0.13, 1.4), (0.2, -0.14, 1.05)),
    ("forearm.L", "upperarm.L", (0.2, -0.14, 1.05), (0.22, -0.16, 0.68)),
    ("hand.L", "forearm.L", (0.22, -0.16, 0.68), (0.22, -0.17, 0.5)),
    ("upperarm.R", "chest", (-0.17, -0.13, 1.4), (-0.2, -0.14, 1.05)),
    ("forearm.R", "upperarm.R", (-0.2, -0.14, 1.05), (-0.22, -0.16, 0.68)),
    ("hand.R", "forearm.R", (-0.22, -0.16, 0.68), (-0.22, -0.17, 0.5)),
    ("thigh.L", "hips", (0.09, 0, 0.92), (0.09, -0.02, 0.5)),
    ("shin.L", "thigh.L", (0.09, -0.02, 0.5), (0.09, 0, 0.08)),
    ("foot.L", "shin.L", (0.09, 0, 0.08), (0.09, -0.15, 0.03)),
    ("thigh.R", "hips", (-0.09, 0, 0.92), (-0.09, -0.02, 0.5)),
    ("shin.R", "thigh.R", (-0.09, -0.02, 0.5), (-0.09, 0, 0.08)),
    ("foot.R", "shin.R", (-0.09, 0, 0.08), (-0.09, -0.15, 0.03)),
]


def limb(bones, name, radius, colour, segments=6, radius_end=None, pad=0.03):
    """A cylinder along bone `name`, a little longer than the bone so the joints overlap."""
    head, tail = bones[name]
    return common.cylinder_between(head, tail, radius, colour, segments,
                                   radius_end=radius_end, pad=pad, bone=name)


def guard_parts(b):
    P = common.PALETTE
    parts = [
        # Overalls: the legs, the seat and the bib.
        limb(b, "thigh.L", 0.075, P["denim"], radius_end=0.065),
        limb(b, "thigh.R", 0.075, P["denim"], radius_end=0.065),
        limb(b, "shin.L", 0.062, P["denim"], radius_end=0.055),
        limb(b, "shin.R", 0.062, P["denim"], radius_end=0.055),
        common.box((0, 0, 1.0), (0.34, 0.2, 0.2), P["denim"], bone="hips"),
        common.box((0, 0, 1.2), (0.3, 0.18, 0.22), P["shirt"], bone="spine"),
        common.box((0, -0.02, 1.2), (0.26, 0.17, 0.2), P["denim"], bone="spine"),
        common.box((0, 0, 1.43), (0.38, 0.2, 0.2), P["shirt"], bone="chest"),
        common.box((0, -0.095, 1.4), (0.24, 0.02, 0.14), P["denim"], bone="chest"),
        # Straps over the shoulders.
        common.box((0.09, -0.1, 1.48), (0.04, 0.02, 0.1), P["denim"], bone="chest"),
        common.box((-0.09, -0.1, 1.48), (0.04, 0.02, 0.1), P["denim"], bone="chest"),
        # Boots.
        common.box((0.1, -0.05, 0.05), (0.11, 0.26, 0.1), P["boot"], bone="foot.L"),
        common.box((-0.1, -0.05, 0.05), (0.11, 0.26, 0.1), P["boot"], bone="foot.R"),
        # Sleeves and bare hands, long and bony.
        limb(b, "upperarm.L", 0.05, P["shirt"], radius_end=0.045),
        limb(b, "upperarm.R", 0.05, P["shirt"], radius_end=0.045),
        limb(b, "forearm.L", 0.04, P["skin"], radius_end=0.032),
        limb(b, "forearm.R", 0.04, P["skin"], radius_end=0.032),
        limb(b, "hand.L", 0.035, P["skin"], radius_end=0.025, segments=4),
        limb(b, "hand.R", 0.035, P["skin"], radius_end=0.025, segments=4),
        # A thin neck, a long face with dark hollows for eyes, a straw hat.
        limb(b, "neck", 0.045, P["skin"]),
        common.box((0, -0.01, 1.7), (0.16, 0.19, 0.24), P["skin"], bone="head"),
        common.box((0.04, -0.105, 1.72), (0.04, 0.01, 0.03), P["hollow"], bone="head"),
        common.box((-0.04, -0.105, 1.72), (0.04, 0.01, 0.03), P["hollow"], bone="head"),
        common.cylinder_between((0, 0, 1.8), (0, 0, 1.81), 0.19, P["straw"], 8, bone="head",
                                pad=0),
        common.cylinder_between((0, 0, 1.8), (0, 0, 1.9), 0.11, P["straw"], 8, bone="head",
                                radius_end=0.09, pad=0),
    ]
    return parts


def wanderer_parts(b):
    P = common.PALETTE
    parts = [
        limb(b, "thigh.L", 0.05, P["pale"], radius_end=0.04),
        limb(b, "thigh.R", 0.05, P["pale"], radius_end=0.04),
        limb(b, "shin.L", 0.04, P["pale"], radius_end=0.03),
        limb(b, "shin.R", 0.04, P["pale"], radius_end=0.03),
        common.box((0.09, -0.06, 0.03), (0.07, 0.2, 0.06), P["pale"], bone="foot.L"),
        common.box((-0.09, -0.06, 0.03), (0.07, 0.2, 0.06), P["pale"], bone="foot.R"),
        # A rag about the hips, a narrow ribbed trunk.
        common.box((0, 0, 0.95), (0.26, 0.16, 0.16), P["rag"], bone="hips"),
        limb(b, "spine", 0.09, P["pale"], radius_end=0.1),
        limb(b, "chest", 0.11, P["pale"], radius_end=0.09),
        limb(b, "upperarm.L", 0.035, P["pale"], radius_end=0.03),
        limb(b, "upperarm.R", 0.035, P["pale"], radius_end=0.03),
        limb(b, "forearm.L", 0.03, P["pale"], radius_end=0.022),
        limb(b, "forearm.R", 0.03, P["pale"], radius_end=0.022),
        limb(b, "hand.L", 0.03, P["pale"], radius_end=0.01, segments=4, pad=0.06),
        limb(b, "hand.R", 0.03, P["pale"], radius_end=0.01, segments=4, pad=0.06),
        limb(b, "neck", 0.035, P["pale"]),
        # A bald, narrow head with a gaping mouth.
        common.box((0, -0.3, 1.6), (0.13, 0.15, 0.2), P["pale"], bone="head"),
        common.box((0.035, -0.38, 1.63), (0.035, 0.01, 0.025), P["hollow"], bone="head"),
        common.box((-0.035, -0.38, 1.63), (0.035, 0.01, 0.025), P["hollow"], bone="head"),
        common.box((0, -0.38, 1.54), (0.05, 0.01, 0.05), P["hollow"], bone="head"),
    ]
    return parts


# Poses: a bone's turn about the figure's x axis, in degrees (+ tips an upright bone forward,
# swings a hanging limb back), with optional turns about its own length ("yaw") and a lift of
# the root. Each clip is a list of (seconds, {bone: angle or (x, yaw)}, root lift).
def walk_keys(period, thigh, knee, arm, lean, lift=0.0):
    h = period / 2
    q = period / 4

    def stride(s):
        return {
            "thigh.L": -thigh * s, "thigh.R": thigh * s,
            "shin.L": knee * max(0.0, s), "shin.R": knee * max(0.0, -s),
            "upperarm.L": arm * s, "upperarm.R": -arm * s,
            "forearm.L": -arm * 0.5, "forearm.R": -arm * 0.5,
            "spine": lean, "chest": lean * 0.5,
        }

    return [(0, stride(1), 0), (q, stride(0), lift), (h, stride(-1), 0),
            (h + q, stride(0), lift), (period, stride(1), 0)]


def clips(kind):
    hunched = kind == "wanderer"
    arms_out = -35 if hunched else 0  # the wanderer holds its long arms forward
    idle = [
        (0, {"spine": 2, "chest": 1, "head": (0, -6), "upperarm.L": arms_out,
             "upperarm.R": arms_out}, 0),
        (1.0, {"spine": 5, "chest": 3, "head": (4, 6), "upperarm.L": arms_out - 4,
               "upperarm.R": arms_out - 4}, 0),
        (2.0, {"spine": 2, "chest": 1, "head": (0, -6), "upperarm.L": arms_out,
               "upperarm.R": arms_out}, 0),
    ]
    walk = walk_keys(1.0, 24, 30, 20, 6 if not hunched else 10, 0.02)
    chase = walk_keys(0.6, 38, 55, 40 if not hunched else 25, 18, 0.04)
    if hunched:
        for _, pose, _ in chase:
            pose["upperarm.L"] = pose["upperarm.L"] - 60
            pose["upperarm.R"] = pose["upperarm.R"] - 60
    seen = [
        (0, {}, 0),
        (0.25, {"spine": -8, "chest": -6, "head": (-15, 0), "upperarm.L": -20,
                "upperarm.R": -20, "forearm.L": -30, "forearm.R": -30}, 0),
        (0.7, {"spine": 10, "chest": 6, "head": (-10, 0), "upperarm.L": -45,
               "upperarm.R": -45, "forearm.L": -20, "forearm.R": -20}, 0),
        (1.0, {"spine": 12, "chest": 6, "head": (-5, 0), "upperarm.L": -40,
               "upperarm.R": -40, "forearm.L": -20, "forearm.R": -20}, 0),
    ]
    attack = [
        (0, {"spine": 8}, 0),
        # Both arms up over the head, the body leaning back...
        (0.35, {"spine": -10, "chest": -8, "upperarm.L": -165, "upperarm.R": -165,
                "forearm.L": -30, "forearm.R": -30, "thigh.R": 15, "shin.R": 15}, 0),
        # ...then brought down in front with the whole body.
        (0.6, {"spine": 30, "chest": 15, "upperarm.L": -60, "upperarm.R": -60,
               "forearm.L": -10, "forearm.R": -10, "thigh.L": -20, "shin.L": 10,
               "thigh.R": 15}, -0.05),
        (1.0, {"spine": 12, "chest": 6, "upperarm.L": -35, "upperarm.R": -35,
               "forearm.L": -20, "forearm.R": -20}, 0),
    ]
    # Knees give, then the body topples backwards and lies on its back.
    death = [
        (0, {}, 0),
        (0.3, {"spine": 20, "chest": 10, "head": (20, 0), "thigh.L": -35, "thigh.R": -30,
               "shin.L": 60, "shin.R": 55, "upperarm.L": -20, "upperarm.R": -10}, -0.15),
        (0.8, {"root": -70, "spine": 5, "head": (-20, 15), "thigh.L": -40, "thigh.R": -25,
               "shin.L": 40, "shin.R": 30, "upperarm.L": -100, "upperarm.R": -60}, -0.05),
        # One arm flung out past the head, the other along the side, both on the floor.
        (1.2, {"root": -90, "spine": 0, "chest": 0, "head": (40, 25), "thigh.L": -12,
               "thigh.R": -4, "shin.L": 15, "shin.R": 4, "upperarm.L": -180,
               "upperarm.R": -8, "forearm.L": 0, "forearm.R": 0}, 0.1),
    ]
    # Standing at a patrol point, looking about.
    look = [
        (0, {"spine": 3, "head": (5, 0), "chest": (0, 0)}, 0),
        (0.6, {"spine": 3, "head": (10, 50), "chest": (0, 15)}, 0),
        (1.0, {"spine": 3, "head": (5, 0), "chest": (0, 0)}, 0),
        (1.6, {"spine": 3, "head": (10, -50), "chest": (0, -15)}, 0),
        (2.0, {"spine": 3, "head": (5, 0), "chest": (0, 0)}, 0),
    ]
    # A flinch from a blow to the front.
    hit = [
        (0, {}, 0),
        (0.1, {"spine": -14, "chest": -10, "head": (-25, 10), "upperarm.L": -30,
               "upperarm.R": -15, "forearm.L": -40, "forearm.R": -30}, 0),
        (0.3, {"spine": 4, "chest": 2, "head": (-5, 0)}, 0),
    ]
    if hunched:
        # Its stoop straightens on the floor, or its head would stay raised.
        death[-1][1].update({"spine": 0, "chest": -12, "neck": -25, "head": (-20, 25),
                              "upperarm.R": 25, "upperarm.L": -165})
        for _, pose, _ in idle + walk + seen + look:
            for arm in ("upperarm.L", "upperarm.R"):
                pose.setdefault(arm, arms_out)
    return {"Idle": idle, "Walk": walk, "Chase": chase, "Seen": seen, "Attack": attack,
            "Death": death, "Look": look, "Hit": hit}


def build(kind, out_path):
    common.reset()
    bone_list = GUARD_BONES if kind == "guard" else WANDERER_BONES
    arm = common.armature(kind + "-rig", bone_list)
    ends = {name: (head, tail) for name, _, head, tail in bone_list}
    parts = guard_parts(ends) if kind == "guard" else wanderer_parts(ends)
    common.skinned_mesh(kind, parts, arm)
    for name, keys in clips(kind).items():
        common.pose_clip(arm, name, keys)
    common.export(out_path, animations=True)
