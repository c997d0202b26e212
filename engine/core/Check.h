// Scene checks: the content a component relies on (tags, animator states, references, layers)
// looked at once the scene has loaded, so a misspelt name is found before anyone plays.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hf {

class Component;
class GameObject;
class Scene;

// What a check found, one line per broken precondition, in the form of the loader's errors:
// `file: object "path", component T, field "f": message`. A precondition that no field names
// (an object the component looks up by tag) leaves the field out.
class CheckReport {
public:
    void Add(const Component& component, std::string_view field, std::string_view message);
    const std::vector<std::string>& lines() const { return lines_; }
    bool empty() const { return lines_.empty(); }
    // Which component and field each line is about, in the order of the lines.
    const std::vector<std::pair<const Component*, std::string>>& subjects() const {
        return subjects_;
    }

private:
    std::vector<std::string> lines_;
    std::vector<std::pair<const Component*, std::string>> subjects_;
};

// Runs Check on every component of the scene, inactive objects and templates included, in the
// order the scene lists them (depth-first, templates last).
CheckReport CheckScene(const Scene& scene);

// Helpers for checks. Unlike the scene's tag queries these look at inactive objects and
// templates too: an object switched on or copied later still counts, so only a name nothing
// carries is reported.
std::vector<GameObject*> ObjectsTagged(const Scene& scene, std::string_view tag);

// Whether a copy of `original` carries a copy of `copier`, which then copies that copy: the
// copier sits on `original` or below it (a template spawning its own kind). Copies multiply
// every frame until the scene refuses more.
bool CopiesItself(const Component& copier, const GameObject& original);

}  // namespace hf
