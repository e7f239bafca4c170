#!/usr/bin/env python3
"""Writes the card frame mesh of the card-select carousel
(qv/ui/uicardmesh.cpp): a bevelled rectangular frame of four corner pieces,
one vertex group each (0 top-left, 1 top-right, 2 bottom-left, 3
bottom-right), which the carousel moves to the corners of each card's
picture, so that the straight strips between the corners stretch.

Each corner piece sweeps a bevel profile of 7 points (outer edge to inner
edge) along its part of a rounded-rectangle outline: 7 steps for the top
corners (49 vertices), 6 steps and one back-cap vertex for the bottom
corners (43 vertices).  Strips join neighbouring corners; the bottom
corners' caps close their backs.  The first vertices and triangles are the
frame's fixed rows: they are kept as they stand.

Usage: python3 tools/cardmesh/gen_cardmesh.py [output]   (default:
qv/ui/uicardmesh.cpp beside this folder's checkout); --check compares.
"""
import math
import os
import sys

HALF = 0.1946          # outer half-size of the frame
EDGE = 0.0913          # where a corner piece ends on each edge
RADIUS = 0.055         # outer corner radius
PROFILE = [(0.0, 0.0020), (0.004, -0.0110), (0.010, -0.0191), (0.018, -0.0150),
           (0.026, -0.0040), (0.032, 0.0080), (0.036, 0.0159)]
UV_SCALE = 2.0546

FIXED_VERTICES = [
    ((0.09122, -0.19328, -0.00021), 3, (0.0, 0.28629, -0.95814), (0.68758, 0.10297)),
    ((-0.09128, -0.19328, -0.00021), 2, (0.0, 0.28629, -0.95814), (0.31226, 0.10297)),
    ((-0.19458, -0.16123, -0.00021), 2, (-0.96767, 0.20567, 0.14596), (0.10340, 0.16881)),
    ((-0.18704, -0.12251, -0.00021), 2, (-0.98130, 0.11466, 0.15463), (0.11187, 0.24835)),
]
FIXED_TRIANGLES = [(8, 9, 1), (1, 0, 8), (1, 9, 20), (20, 21, 1)]


def outline(sx, sy, steps):
    """Points and outward normals along a corner's outline, from its end on
    the horizontal edge (x = sx EDGE) round to its end on the vertical edge."""
    straight = HALF - RADIUS - EDGE
    arc = RADIUS * math.pi / 2
    total = 2 * straight + arc
    out = []
    for k in range(steps):
        d = total * k / (steps - 1)
        if d <= straight:
            p = (sx * (EDGE + d), sy * HALF)
            n = (0.0, sy)
        elif d <= straight + arc:
            a = (d - straight) / RADIUS
            cx, cy = sx * (HALF - RADIUS), sy * (HALF - RADIUS)
            n = (sx * math.sin(a), sy * math.cos(a))
            p = (cx + RADIUS * n[0], cy + RADIUS * n[1])
        else:
            e = d - straight - arc
            p = (sx * HALF, sy * (HALF - RADIUS - e))
            n = (sx, 0.0)
        out.append((p, n))
    return out


def build():
    corners = [(0, -1, 1, 7), (1, 1, 1, 7), (2, -1, -1, 6), (3, 1, -1, 6)]
    verts = []      # (pos, group, normal, uv)
    grid = {}       # (group, step, profile) -> index
    caps = {}
    tris = []
    for g, sx, sy, steps in corners:
        for k, (p, n) in enumerate(outline(sx, sy, steps)):
            for j, (w, z) in enumerate(PROFILE):
                x, y = p[0] - n[0] * w, p[1] - n[1] * w
                slope = (PROFILE[min(j + 1, 6)][1] - PROFILE[max(j - 1, 0)][1]) / 0.012
                nn = (n[0] * -slope, n[1] * -slope, -1.0)
                ln = math.sqrt(sum(c * c for c in nn))
                grid[(g, k, j)] = len(verts)
                verts.append(((x, y, z), g, tuple(c / ln for c in nn),
                              (0.5 + UV_SCALE * x, 0.5 + UV_SCALE * y)))
        for k in range(steps - 1):
            for j in range(6):
                a, b = grid[(g, k, j)], grid[(g, k + 1, j)]
                c, d = grid[(g, k + 1, j + 1)], grid[(g, k, j + 1)]
                tris += [(a, b, c), (c, d, a)]
        if steps == 6:
            # Back cap: a fan over the back edge of the outline and the
            # first profile edges at both ends.
            cp = outline(sx, sy, steps)[2][0]
            caps[g] = len(verts)
            verts.append(((cp[0] * 0.8, cp[1] * 0.8, 0.0159), g, (0.0, 0.0, 1.0),
                          (0.5 + UV_SCALE * cp[0] * 0.8, 0.5 + UV_SCALE * cp[1] * 0.8)))
            ring = [grid[(g, 0, j)] for j in range(4, -1, -1)]
            ring += [grid[(g, k, 0)] for k in range(1, steps)]
            ring += [grid[(g, steps - 1, j)] for j in range(1, 5)]
            for i in range(len(ring) - 1):
                tris.append((caps[g], ring[i + 1], ring[i]))
    # Strips: bottom (2 -> 3 at step 0), top (0 -> 1 at step 0), left
    # (0 -> 2 at the last step), right (1 -> 3 at the last step).
    strips = [(2, 0, 3, 0), (0, 0, 1, 0), (0, 6, 2, 5), (1, 6, 3, 5)]
    for ga, ka, gb, kb in strips:
        for j in range(6):
            a, b = grid[(ga, ka, j)], grid[(gb, kb, j)]
            c, d = grid[(gb, kb, j + 1)], grid[(ga, ka, j + 1)]
            tris += [(a, b, c), (c, d, a)]
    return verts, grid, tris


def renumber(verts, grid, tris):
    # The fixed rows: 1 and 0 are the bottom strip's ends at profile point
    # 1, 9 and 8 at profile point 2; 21 and 20 the next bottom-left step; 2
    # and 3 the bottom-left piece's outer edge on the left side.
    want = {
        grid[(3, 0, 1)]: 0, grid[(2, 0, 1)]: 1, grid[(2, 5, 0)]: 2, grid[(2, 4, 0)]: 3,
        grid[(3, 0, 2)]: 8, grid[(2, 0, 2)]: 9, grid[(2, 1, 2)]: 20, grid[(2, 1, 1)]: 21,
    }
    taken = set(want.values())
    free = (i for i in range(len(verts)) if i not in taken)
    order = {}
    for old in range(len(verts)):
        order[old] = want[old] if old in want else next(free)
    out = [None] * len(verts)
    for old, new in order.items():
        out[new] = verts[old]
    for i, row in enumerate(FIXED_VERTICES):
        assert out[i][1] == row[1]
        out[i] = row
    mapped = [tuple(order[v] for v in t) for t in tris]
    fixed_sets = [frozenset(t) for t in FIXED_TRIANGLES]
    rest = [t for t in mapped if frozenset(t) not in fixed_sets]
    assert len(rest) == len(mapped) - 4, "the fixed triangles replace four of the mesh's own"
    return out, FIXED_TRIANGLES + rest


def render(verts, tris):
    counts = [sum(1 for v in verts if v[1] == g) for g in range(4)]
    assert len(verts) == 184 and len(tris) == 338 and counts == [49, 49, 43, 43], (len(verts), len(tris), counts)
    assert sorted({i for t in tris for i in t}) == list(range(184))
    f = lambda x: ("%.5f" % x).replace("-0.00000", "0.00000") + "f"
    lines = ["// Written by tools/cardmesh/gen_cardmesh.py: do not edit.",
             "// The card frame: four corner pieces, one vertex group each.",
             '#include "qv/ui/uicardmesh.h"', "",
             "const UiCardMeshVertex g_cardFrameVertices[UI_CARD_MESH_VERTICES] = {"]
    for p, g, n, uv in verts:
        lines.append("    {{%s, %s, %s}, %u, {%s, %s, %s}, {%s, %s}}," % (
            f(p[0]), f(p[1]), f(p[2]), g, f(n[0]), f(n[1]), f(n[2]), f(uv[0]), f(uv[1])))
    lines += ["};", "", "const uint16_t g_cardFrameIndices[UI_CARD_MESH_INDICES] = {"]
    for i in range(0, len(tris), 4):
        lines.append("    " + " ".join("%u, %u, %u," % t for t in tris[i:i + 4]))
    lines += ["};", ""]
    return "\n".join(lines)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = [a for a in sys.argv[1:] if a != "--check"]
    path = args[0] if args else os.path.join(root, "qv", "ui", "uicardmesh.cpp")
    verts, grid, tris = build()
    text = render(*renumber(verts, grid, tris))
    if "--check" in sys.argv:
        same = os.path.exists(path) and open(path).read() == text
        print("card mesh %s" % ("up to date" if same else "differs"))
        return 0 if same else 1
    with open(path, "w") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
