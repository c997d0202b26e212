# What every model recipe shares: a clean scene, flat-coloured parts built from primitives with
# bmesh, an armature whose bones all share the figure's x axis, clips keyed on pose bones, and
# the binary glTF export. Nothing here reads a file; the same script writes the same bytes.
import math

import bmesh
import bpy
from mathutils import Matrix, Quaternion, Vector

FPS = 30

# The small colour set every model draws from (linear RGB).
PALETTE = {
    "denim": (0.08, 0.12, 0.22),
    "shirt": (0.28, 0.12, 0.08),
    "skin": (0.42, 0.33, 0.27),
    "boot": (0.07, 0.045, 0.03),
    "straw": (0.5, 0.4, 0.18),
    "hollow": (0.01, 0.01, 0.01),
    "pale": (0.62, 0.6, 0.55),
    "rag": (0.2, 0.19, 0.17),
    "wood": (0.3, 0.18, 0.08),
    "bark": (0.16, 0.1, 0.05),
    "brass": (0.6, 0.45, 0.12),
    "iron": (0.18, 0.18, 0.19),
    "black": (0.03, 0.03, 0.03),
    "plastic": (0.25, 0.22, 0.2),
    "label": (0.7, 0.66, 0.55),
    "red": (0.55, 0.05, 0.03),
    "green": (0.05, 0.35, 0.08),
    "leather": (0.22, 0.11, 0.05),
    "glass": (0.85, 0.75, 0.45),
    "silver": (0.55, 0.55, 0.56),
}


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0


class Part:
    """Flat-shaded triangles in one colour, bound whole to one bone (or to none)."""

    def __init__(self, colour, bone=None):
        self.colour = colour
        self.bone = bone
        self.verts = []
        self.faces = []


def box(centre, size, colour, bone=None):
    p = Part(colour, bone)
    cx, cy, cz = centre
    sx, sy, sz = (s / 2 for s in size)
    for z in (-sz, sz):
        for y in (-sy, sy):
            for x in (-sx, sx):
                p.verts.append((cx + x, cy + y, cz + z))
    # Corners indexed by bits x, y, z; each face listed counter-clockwise from outside.
    p.faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2),
               (1, 3, 7, 5)]
    return p


def cylinder_between(a, b, radius, colour, segments=6, radius_end=None, pad=0.0, bone=None):
    """A prism of `segments` sides from a to b (lengthened by `pad` at both ends), capped."""
    a, b = Vector(a), Vector(b)
    axis = b - a
    length = axis.length
    direction = axis.normalized()
    a = a - direction * pad
    length += 2 * pad
    r1 = radius_end if radius_end is not None else radius
    rot = direction.to_track_quat("Z", "Y")
    p = Part(colour, bone)
    for ring, (z, r) in enumerate(((0.0, radius), (length, r1))):
        for s in range(segments):
            t = 2 * math.pi * (s + 0.5) / segments
            local = Vector((r * math.cos(t), r * math.sin(t), z))
            p.verts.append(tuple(a + rot @ local))
    n = segments
    for s in range(n):
        s1 = (s + 1) % n
        p.faces.append((s, s1, n + s1, n + s))
    p.faces.append(tuple(reversed(range(n))))
    p.faces.append(tuple(range(n, 2 * n)))
    return p


def _material(name):
    mat = bpy.data.materials.get(name)
    if mat:
        return mat
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    r, g, b = PALETTE[name]
    bsdf.inputs["Base Color"].default_value = (r, g, b, 1)
    bsdf.inputs["Roughness"].default_value = 0.9
    bsdf.inputs["Specular"].default_value = 0.1
    return mat


def _colour_name(colour):
    for name, value in PALETTE.items():
        if value == colour:
            return name
    raise ValueError("colour not in the palette: %r" % (colour,))


def mesh_object(name, parts):
    """One mesh of all `parts`, one material per colour, a vertex group per bone."""
    mesh = bpy.data.meshes.new(name)
    bm = bmesh.new()
    names = []
    groups = {}
    for part in parts:
        colour = _colour_name(part.colour)
        if colour not in names:
            names.append(colour)
        verts = [bm.verts.new(v) for v in part.verts]
        for f in part.faces:
            face = bm.faces.new([verts[i] for i in f])
            face.material_index = names.index(colour)
            face.smooth = False
        if part.bone:
            groups.setdefault(part.bone, []).extend(verts)
    bm.verts.index_update()
    bone_of = {}
    for bone, verts in groups.items():
        for v in verts:
            bone_of[v.index] = bone
    bm.to_mesh(mesh)
    bm.free()
    for colour in names:
        mesh.materials.append(_material(colour))
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    for bone in sorted(groups):
        group = obj.vertex_groups.new(name=bone)
        group.add([i for i, b in sorted(bone_of.items()) if b == bone], 1.0, "REPLACE")
    return obj


def armature(name, bones):
    """Bones (name, parent, head, tail); every bone's x axis is the figure's x axis, so a turn
    about x tips an upright bone forward (towards -y) and swings a hanging one back."""
    data = bpy.data.armatures.new(name)
    obj = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode="EDIT")
    made = {}
    for bone, parent, head, tail in bones:
        eb = data.edit_bones.new(bone)
        eb.head = head
        eb.tail = tail
        direction = (Vector(tail) - Vector(head)).normalized()
        eb.align_roll(Vector((1, 0, 0)).cross(direction))
        if parent:
            eb.parent = made[parent]
        made[bone] = eb
    bpy.ops.object.mode_set(mode="OBJECT")
    return obj


def skinned_mesh(name, parts, rig):
    obj = mesh_object(name, parts)
    obj.parent = rig
    mod = obj.modifiers.new("rig", "ARMATURE")
    mod.object = rig
    return obj


def _turn(value):
    """A pose entry: an angle about x, or (about x, about the bone's length, about its z)."""
    if isinstance(value, tuple):
        x, yaw, roll = (tuple(value) + (0.0, 0.0))[:3]
    else:
        x, yaw, roll = value, 0.0, 0.0
    return (Quaternion((0, 0, 1), math.radians(roll)) @ Quaternion((1, 0, 0), math.radians(x))
            @ Quaternion((0, 1, 0), math.radians(yaw)))


def pose_clip(rig, name, keys):
    """An action `name` keyed at each (seconds, {bone: turn}, root lift), stacked on its own
    track so the export writes one animation per clip. Bones a key leaves out rest there."""
    action = bpy.data.actions.new(name)
    rig.animation_data_create()
    rig.animation_data.action = action
    for seconds, pose, lift in keys:
        frame = round(seconds * FPS)
        for pb in rig.pose.bones:
            pb.rotation_mode = "QUATERNION"
            pb.rotation_quaternion = _turn(pose.get(pb.name, 0.0))
            pb.location = (0, lift, 0) if pb.name == "root" else (0, 0, 0)
            pb.keyframe_insert("rotation_quaternion", frame=frame)
            pb.keyframe_insert("location", frame=frame)
    for fc in action.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = "LINEAR"
    track = rig.animation_data.nla_tracks.new()
    track.name = name
    strip = track.strips.new(name, 0, action)
    strip.name = name
    rig.animation_data.action = None


def export(path, animations=False):
    for obj in bpy.context.scene.objects:
        obj.select_set(True)
    bpy.ops.export_scene.gltf(
        filepath=path,
        export_format="GLB",
        export_yup=True,
        export_apply=False,
        export_texcoords=False,
        export_normals=True,
        export_materials="EXPORT",
        export_colors=False,
        export_cameras=False,
        export_lights=False,
        export_extras=False,
        export_skins=animations,
        export_def_bones=False,
        export_animations=animations,
        export_nla_strips=animations,
        export_force_sampling=animations,
        export_frame_range=False,
        export_current_frame=False,
        export_morph=False,
        use_selection=False,
    )
