"""Models at a person's scale that the walking tests write and bake: OBJ files in metres, y up,
the front toward -x (the side the viewer starts on), every face given with both windings so
that it is seen from either side."""

import os
import subprocess

ROOM_HEIGHT = 3.4  # twice the eye's height: the start view of the room is level
DOOR = (0.6, 1.6, 2.2)  # z from, z to, height of the door in the room's front wall
STAIR_RISE, STAIR_TREAD, STAIR_STEPS = 0.2, 0.25, 12
UPPER_FLOOR = STAIR_RISE * STAIR_STEPS  # 2.4 m
EYE = 1.7
BAND = (UPPER_FLOOR + EYE - 0.1, UPPER_FLOOR + EYE + 0.1)  # on the far wall, at the eye upstairs
MATERIALS = {"front": (0.8, 0.08, 0.08), "wall": (0.7, 0.7, 0.7), "step": (0.75, 0.7, 0.3),
             "band": (0.05, 0.75, 0.1)}


class Obj:
    def __init__(self):
        self.vertices, self.faces = [], []

    def quad(self, material, corners):
        base = len(self.vertices)
        self.vertices += corners
        ids = [base + k + 1 for k in range(4)]
        self.faces.append((material, ids))
        self.faces.append((material, ids[::-1]))

    def box_x(self, material, x, z0, z1, y0, y1):
        """A rectangle in the plane x = x."""
        self.quad(material, [(x, y0, z0), (x, y0, z1), (x, y1, z1), (x, y1, z0)])

    def box_z(self, material, z, x0, x1, y0, y1):
        """A rectangle in the plane z = z."""
        self.quad(material, [(x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z)])

    def box_y(self, material, y, x0, x1, z0, z1):
        """A rectangle in the plane y = y."""
        self.quad(material, [(x0, y, z0), (x1, y, z0), (x1, y, z1), (x0, y, z1)])

    def write(self, folder, name):
        with open(os.path.join(folder, name + ".mtl"), "w") as f:
            for material, (r, g, b) in MATERIALS.items():
                f.write("newmtl %s\nKd %g %g %g\n" % (material, r, g, b))
        path = os.path.join(folder, name + ".obj")
        with open(path, "w") as f:
            f.write("mtllib %s.mtl\n" % name)
            f.writelines("v %.6f %.6f %.6f\n" % v for v in self.vertices)
            current = None
            for material, ids in self.faces:
                if material != current:
                    f.write("usemtl %s\n" % material)
                    current = material
                f.write("f " + " ".join(map(str, ids)) + "\n")
        return path


def room():
    """A box room 5 m deep and 6 m wide: a red front wall with a door 1 m wide right of the
    middle, a step up of 0.3 m over the back half of its floor."""
    m = Obj()
    z_door0, z_door1, door_top = DOOR
    m.box_x("front", 0, -3, z_door0, 0, ROOM_HEIGHT)
    m.box_x("front", 0, z_door1, 3, 0, ROOM_HEIGHT)
    m.box_x("front", 0, z_door0, z_door1, door_top, ROOM_HEIGHT)
    m.box_x("wall", 5, -3, 3, 0, ROOM_HEIGHT)
    m.box_z("wall", -3, 0, 5, 0, ROOM_HEIGHT)
    m.box_z("wall", 3, 0, 5, 0, ROOM_HEIGHT)
    m.box_y("step", 0.3, 2.5, 5, -3, 3)
    m.box_x("step", 2.5, -3, 3, 0, 0.3)
    return m


def stairs():
    """A flight of twelve steps of 0.2 m straight ahead up to a floor at 2.4 m, and a far wall
    beyond it with a green band at the height of the eye of a person on that floor."""
    m = Obj()
    for k in range(STAIR_STEPS):
        x = k * STAIR_TREAD
        m.box_x("step", x, -1, 1, k * STAIR_RISE, (k + 1) * STAIR_RISE)
        m.box_y("step", (k + 1) * STAIR_RISE, x, x + STAIR_TREAD, -1, 1)
    top = STAIR_STEPS * STAIR_TREAD
    m.box_y("step", UPPER_FLOOR, top, 9, -2, 2)
    m.box_x("wall", 9, -2, 2, 0, 6)
    m.box_x("band", 8.98, -2, 2, *BAND)
    return m


def cube(size=1.0):
    """A red cube: a model smaller than a person."""
    m = Obj()
    m.box_x("front", 0, -size / 2, size / 2, 0, size)
    m.box_x("front", size, -size / 2, size / 2, 0, size)
    m.box_z("front", -size / 2, 0, size, 0, size)
    m.box_z("front", size / 2, 0, size, 0, size)
    m.box_y("front", size, 0, size, -size / 2, size / 2)
    return m


def bake(model, name, work):
    """The model written into work and baked by the build machine's baker into work/NAME."""
    path = model.write(work, name)
    scene = os.path.join(work, name)
    run = subprocess.run([os.environ["QUOR_BAKE"], "--import", path, "--out", scene],
                         capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        raise AssertionError("quor-bake failed: " + run.stderr)
    return scene


def start_pitch(scene):
    """The start pitch that the baker wrote into the scene's Scene.txt."""
    with open(os.path.join(scene, "Scene.txt")) as f:
        for line in f:
            words = line.split()
            if words and words[0] == "start":
                return float(words[5])
    raise AssertionError("no start line in Scene.txt")

