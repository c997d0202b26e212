// Collider shapes as the navigation bake and Bullet see them: world-space triangles facing
// outward, mesh colliders and their index checks, and scene-file fields.
#include <gtest/gtest.h>

#include "PhysicsTestKit.h"
#include "app/Services.h"
#include "engine/core/Log.h"

namespace hf {
namespace {

using physics_test::AddBox;

class Shapes : public ::testing::Test {
protected:
    AppEngine engine{EngineConfig{}};
    Scene& scene = engine.NewScene("T");
};

TEST_F(Shapes, TrianglesAreInWorldSpaceAndFaceOutward) {
    // Each shape on its own holder, turned 90 degrees about y and scaled 2.
    int placed = 0;
    // Each call places its holder 10 further along z, which keeps the shapes apart so that the ray
    // sent down on one cannot meet another.
    auto holder = [&] {
        GameObject* h = scene.Spawn("Holder");
        h->transform().localPosition = {10, 0, 10.0f * placed++};
        h->transform().localRotation = EulerToQuat({0, 90, 0});
        h->transform().localScale = {2, 2, 2};
        return h;
    };
    auto* box = AddBox(scene, "Box", {1, 0, 0}, {1, 2, 3}, holder());
    box->center = {0, 1, 0};
    auto* mesh = scene.Spawn("Mesh", holder())->AddComponent<MeshCollider>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh->triangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};  // a tetrahedron, wound outward
    const std::vector<Collider*> colliders = {
        box, mesh, scene.Spawn("Sphere", holder())->AddComponent<SphereCollider>(),
        scene.Spawn("Capsule", holder())->AddComponent<CapsuleCollider>()};

    for (Collider* c : colliders) {
        SCOPED_TRACE(c->gameObject().name);
        std::vector<Vec3> v;
        std::vector<int> idx;
        c->AppendTriangles(v, idx);
        ASSERT_FALSE(idx.empty());
        ASSERT_EQ(idx.size() % 3, 0u);
        // The mean of the vertices lies inside a convex shape, which makes it a reference point
        // for telling outward from inward. The bounds start inverted so that the first vertex
        // replaces both.
        Vec3 middle(0), lo(1e9f), hi(-1e9f);
        for (const Vec3& p : v) {
            middle += p / static_cast<float>(v.size());
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        for (std::size_t i = 0; i < idx.size(); i += 3) {
            const Vec3 a = v[idx[i]], b = v[idx[i + 1]], d = v[idx[i + 2]];
            // The winding a, b, d gives the normal. It faces outward if it points the same way as
            // the line from the middle to the triangle's centre. This test holds for convex
            // shapes, so a concave mesh would need another one.
            const Vec3 n = glm::cross(b - a, d - a);
            // A triangle with no area has no direction to check.
            if (glm::length(n) < 1e-6f) continue;
            EXPECT_GT(glm::dot(n, (a + b + d) / 3.0f - middle), 0) << "triangle " << i / 3;
        }
        // The tetrahedron's highest point is a single corner that does not lie under the centre of
        // its bounds, so the ray below would not meet hi.y.
        if (c == mesh) continue;
        // Bullet has the shape where the triangles say: a ray from above meets its top.
        RaycastHit hit;
        const Vec3 above = (lo + hi) * 0.5f + Vec3(0, 50, 0);
        // No frame has run since the shapes were placed, so the query must already see the box's
        // centre, which was set after AddComponent. Without it the box's top would be at 2, not 4.
        ASSERT_TRUE(scene.System<PhysicsWorld>().Raycast(above, {0, -1, 0}, 100, hit));
        EXPECT_EQ(hit.collider, c);
        EXPECT_NEAR(hit.point.y, hi.y, 0.01f);
        // Size (1, 2, 3) doubles to (2, 4, 6), and the turn swaps x and z to give (6, 4, 2). The
        // centre (1, 1, 0) becomes (2, 2, 0), turns to (0, 2, -2) and lands at (10, 2, -2) with
        // the holder's offset.
        if (c == box) {
            // Local (1, 0, 0) plus centre (0, 1, 0), turned and doubled.
            EXPECT_NEAR(lo.x, 7, 1e-4f);
            EXPECT_NEAR(hi.x, 13, 1e-4f);
            EXPECT_NEAR(lo.y, 0, 1e-4f);
            EXPECT_NEAR(hi.y, 4, 1e-4f);
            EXPECT_NEAR(lo.z, -3, 1e-4f);
            EXPECT_NEAR(hi.z, -1, 1e-4f);
        }
    }
}

TEST_F(Shapes, MeshWithBadIndicesIsReportedByNameAndLeftOut) {
    std::vector<std::string> errors;
    Log::SetSink([&](std::string_view level, std::string_view line) {
        if (level == "content") errors.emplace_back(line);
    });
    // The object is created outside the scene so that its mesh is filled in before Enter, which is
    // when the indices are checked.
    GameObject* o = scene.CreateObject("Ramp");
    auto* mesh = o->AddComponent<MeshCollider>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three vertices allow indices 0 to 2, so 3 is one past the end.
    mesh->triangles = {0, 1, 3};
    scene.Enter(*o);
    // The sink holds a reference to the local errors list, so it must be taken out before the test
    // returns.
    Log::SetSink({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("MeshCollider on \"Ramp\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("index 3"), std::string::npos) << errors[0];
    EXPECT_EQ(scene.System<PhysicsWorld>().colliderCount(), 0);

    // The component survives its rejection, so mending the indices and running a frame brings it
    // into the world. This winding faces up, towards the ray, and (0.2, 0.2) lies inside the
    // triangle.
    mesh->triangles = {0, 2, 1};
    engine.Frame(0.02f);
    RaycastHit hit;
    EXPECT_TRUE(scene.System<PhysicsWorld>().Raycast({0.2f, 1, 0.2f}, {0, -1, 0}, 5, hit));
    EXPECT_NEAR(hit.distance, 1, 1e-3f);
}

TEST_F(Shapes, SceneFieldsReadTheirNamesAndRejectBadValues) {
    const TypeInfo& t = CharacterCapsule::StaticType();
    auto c = t.create();
    // Setting a field requires a resolver. The fields tried here refer to no objects, so this one
    // turns down every lookup.
    struct NoRefs final : RefResolver {
        GameObject* ResolveObject(const json&, std::string&) override { return nullptr; }
        Component* ResolveComponent(const json&, const TypeInfo&, std::string&) override {
            return nullptr;
        }
        bool ResolveAction(const json&, HookAction&, std::string&) override { return false; }
        int ResolveLayer(const json&, std::string&) override { return -1; }
    } refs;
    // Returns the setter's error. An empty result means the value was accepted, or that no field
    // has this name.
    auto set = [&](const char* field, const json& v) {
        std::optional<std::string> err;
        t.ForEachField([&](const FieldInfo& f) {
            if (f.name == field) err = f.set(*c, v, refs);
        });
        return err;
    };
    EXPECT_FALSE(set("material", {{"dynamicFriction", 0}, {"staticFriction", 0.2}}));
    EXPECT_EQ(static_cast<CharacterCapsule&>(*c).material().staticFriction, 0.2f);
    // An unknown key inside the material is an error and is not skipped.
    EXPECT_TRUE(set("material", {{"friction", 0}}));
    EXPECT_TRUE(set("slopeLimit", 120));
    EXPECT_TRUE(set("radius", -1));
    EXPECT_FALSE(set("isTrigger", true)) << "shared with every collider";
}

}  // namespace
}  // namespace hf
