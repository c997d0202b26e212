// glTF models through assimp.
#include "app/draw/ModelFile.h"

#if !HUSHFALL_NO_MODEL_FILES
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#endif

namespace hf {

#if HUSHFALL_NO_MODEL_FILES
// A build without file decoding (the web build: the shipped meshes are all primitives) treats a
// model file as one it cannot read; the renderer reports it and draws nothing for it.
bool LoadModelFile(const std::string&, MeshData&, std::string& error) {
    error = "model files are not read in this build";
    return false;
}
#else
bool LoadModelFile(const std::string& path, MeshData& out, std::string& error) {
    Assimp::Importer importer;
    const unsigned flags = aiProcess_Triangulate | aiProcess_GenSmoothNormals |
                           aiProcess_JoinIdenticalVertices | aiProcess_PreTransformVertices |
                           aiProcess_SortByPType;
    const aiScene* scene = importer.ReadFile(path, flags);
    if (!scene || !scene->mRootNode) {
        error = importer.GetErrorString();
        return false;
    }
    out = {};
    for (unsigned mi = 0; mi < scene->mNumMeshes; ++mi) {
        const aiMesh* mesh = scene->mMeshes[mi];
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) continue;
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D p = mesh->mVertices[v];
            const aiVector3D n = mesh->HasNormals() ? mesh->mNormals[v] : aiVector3D(0, 1, 0);
            const aiVector3D t =
                mesh->HasTextureCoords(0) ? mesh->mTextureCoords[0][v] : aiVector3D(0, 0, 0);
            out.vertices.push_back({{-p.x, p.y, p.z}, {-n.x, n.y, n.z}, {t.x, t.y}});
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3) continue;
            // glTF's counter-clockwise front faces, mirrored, wind the other way.
            out.indices.insert(out.indices.end(), {base + face.mIndices[0],
                                                   base + face.mIndices[2],
                                                   base + face.mIndices[1]});
        }
    }
    if (out.indices.empty()) {
        error = "no triangles in the file";
        return false;
    }
    return true;
}

#endif

}  // namespace hf
