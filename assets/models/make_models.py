# Blender batch entry point: `blender -b --factory-startup --python make_models.py -- OUT_DIR`
# writes every model of the game into OUT_DIR (content/models) as binary glTF.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import figures  # noqa: E402
import props  # noqa: E402


def main():
    out = sys.argv[sys.argv.index("--") + 1]
    os.makedirs(out, exist_ok=True)
    only = sys.argv[sys.argv.index("--") + 2:]
    for kind in ("guard", "wanderer"):
        if not only or kind in only:
            figures.build(kind, os.path.join(out, kind + ".glb"))
    for name, make in props.PROPS.items():
        if not only or name in only:
            props.build(name, make, os.path.join(out, name + ".glb"))


main()
