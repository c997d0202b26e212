// Broken GLSL fails to build on a real context (Mesa under a private Xvfb display), desktop core
// and OpenGL ES alike, with an error that names the program and the stage the driver refused.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "app/draw/GlProgram.h"
#include "helpers/GlTestWindow.h"

namespace hf {
namespace {

constexpr const char* kVertex = R"(
out vec2 vUv;
void main() {
    vUv = vec2(0.0);
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
)";
constexpr const char* kFragment = R"(
in vec2 vUv;
out vec4 colour;
void main() {
    colour = vec4(vUv, 0.0, 1.0);
}
)";
constexpr const char* kBroken = "void main() { undeclared = 1.0; }\n";
// Compiles, but its input's type differs from what the vertex stage writes.
constexpr const char* kMismatched = R"(
in vec3 vUv;
out vec4 colour;
void main() {
    colour = vec4(vUv, 1.0);
}
)";

class GlProgramBuild : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Contexts, GlProgramBuild, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Es30" : "Core33";
                         });

TEST_P(GlProgramBuild, AFailureNamesTheProgramAndTheStage) {
    const bool es = GetParam();
    test::GlTestWindow window(64, 48, es);
    HF_REQUIRE_GL_WINDOW(window);
    struct Case {
        ProgramSource source;
        const char* says;  // the start of the error, empty when it builds
    };
    const Case cases[] = {
        {{"sample", kVertex, kFragment}, ""},
        {{"sample", kBroken, kFragment}, "sample vertex: "},
        {{"sample", kVertex, kBroken}, "sample fragment: "},
        {{"sample", kVertex, kMismatched}, "sample link: "},
        {{"sample", kVertex, kFragment, "precision mediump float;\n"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::string error;
        const GLuint program = BuildProgram(c.source, es, error);
        if (program) glDeleteProgram(program);
        EXPECT_EQ(program != 0, std::string(c.says).empty()) << error;
        EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
        if (*c.says) {
            EXPECT_GT(error.size(), std::string(c.says).size()) << "the driver's log follows";
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace hf
