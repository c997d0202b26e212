// The navigation mesh as a Wavefront OBJ, so a designer can look at what the agents walk on.
#include <ostream>
#include <sstream>

#include "engine/nav/NavInternal.h"

namespace hf {

bool NavWorld::WriteObj(std::ostream& out) const {
    if (!hasMesh()) return false;
    const dtNavMesh& mesh = *dt_->mesh;
    out << "# hushfall navigation mesh of scene " << scene_.name() << ": " << polygonCount()
        << " polygons, " << linkCount() << " links, hash " << std::hex << hash_ << std::dec << "\n";
    out << "o navmesh\n";
    // Every tile's vertices first; OBJ numbers vertices from 1 across the whole file.
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header) continue;
        for (int v = 0; v < tile->header->vertCount; ++v) {
            const float* p = &tile->verts[v * 3];
            out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
        }
    }
    int base = 1;
    std::ostringstream links;
    out << "g ground\n";
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header) continue;
        for (int k = 0; k < tile->header->polyCount; ++k) {
            const dtPoly& poly = tile->polys[k];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) {
                links << "l " << base + poly.verts[0] << ' ' << base + poly.verts[1] << '\n';
                continue;
            }
            if (poly.vertCount < 3) continue;
            // Viewers show the side a face's vertices turn counter-clockwise around: turn
            // every polygon so its front faces up.
            const Vec3 a = nav::ToVec(&tile->verts[poly.verts[0] * 3]);
            const Vec3 b = nav::ToVec(&tile->verts[poly.verts[1] * 3]);
            const Vec3 c = nav::ToVec(&tile->verts[poly.verts[2] * 3]);
            const bool up = glm::cross(b - a, c - a).y >= 0;
            out << 'f';
            for (int j = 0; j < poly.vertCount; ++j) {
                const int v = up ? j : poly.vertCount - 1 - j;
                out << ' ' << base + poly.verts[v];
            }
            out << '\n';
        }
        base += tile->header->vertCount;
    }
    if (linkCount() > 0) out << "g links\n" << links.str();
    return true;
}

}  // namespace hf
