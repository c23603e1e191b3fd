#pragma once
// Scene files and the build list, in JSON. A level reads like a level design:
//
//   {
//     "objects": [
//       { "name": "Crowd", "tag": "Player", "active": true,
//         "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//         "components": [
//           { "type": "Player_increas_dec", "enabled": true,
//             "fields": { "man": "prefab:runner", "winPanel": "/Canvas/WinPanel",
//                         "speed": 4.5, "tint": "#ffcc00", "skin": "skin3" } } ],
//         "children": [ { "prefab": "runner", "name": "Leader", "position": [0, 0, 1] } ] },
//       { "prefab": "gate_pair", "name": "Gate2", "position": [0, 0, 40],
//         "overrides": {
//           "0":     { "components": { "M_Calculation": { "useManual": true, "plus_b": true } } },
//           "Right": { "active": false } } },
//       { "name": "Canvas", "children": [ { "name": "WinPanel", "active": false } ] }
//     ]
//   }
//
// Objects. Keys: name (default "GameObject"), tag, layer, active, position, rotation (Euler
// degrees), scale -- all local to the parent -- components, children. Any other key is an
// error, so a typo never silently drops data. Components: {"type", "enabled", "fields"}; the
// type is a ComponentRegistry name; fields not given keep the component's defaults.
//
// Prefab instances: {"prefab": "<name>"} places a copy of assets/prefabs/<name>.json (made the
// way Instantiate copies, so refs inside the prefab point into the copy). It takes name, tag,
// layer, active, position, rotation, scale (each replaces the prefab root's value), extra
// components and children (added after the prefab's own), and "overrides": a map from a child
// path to {name, tag, layer, active, position, rotation, scale, components: {Type: {fields}}}.
// A child path is "." (the instance root) or segments joined by '/': all digits is a child
// index ("3", "0/1"), anything else a child name ("Left/Arrow"). Paths are taken against the
// prefab as authored, before any override renames something. "components" sets fields of the
// first component of that type on the addressed object.
//
// Field values by kind:
//   bool, int, int64, float, string   the JSON value of that type (an int needs a JSON integer)
//   vec2, vec3                        [x, y] and [x, y, z]
//   color                             "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] in 0..1
//   reference                         an object path, "prefab:<name>" or null. "/Canvas/Win"
//                                     starts at a root object of the same file; "Panel/Close",
//                                     "." and ".." start at the object holding the component.
//                                     "prefab:<name>" is the prefab's dormant template root, for
//                                     Instantiate. A reference to a component type takes the
//                                     first component of that type on the object found.
//   asset                             the asset's name within the field's own kind ("skin3"
//                                     for a materials field), or null
//   list, struct                      a JSON array of element values; a JSON object of fields
//
// References are resolved once every object of the file exists, so they may point forward.
// All objects are built dormant: no lifecycle hook runs until the whole scene is there.
// Any error -- malformed JSON, unknown key, component type or field, a value of the wrong
// type, a path that finds nothing, a missing prefab -- fails the whole load with one line:
//   scenes/level3.json: /Track/Gate2 M_Calculation.plus: expected int, got string
//
// Objects nest at most kMaxObjectDepth levels, a root being level 1 and the contents of a
// placed prefab counted where they land; a deeper file fails with its depth:
//   scenes/deep.json: objects nested 3000 levels deep; at most 64 are allowed
//
// The build list, assets/scenes/build_list.json:
//   { "scenes": [ { "name": "Start", "path": "scenes/start.json" }, ... ] }
// An entry may add "byNameOnly": true (a demo scene, loaded by name); those come last.
// Scene paths and prefab names are relative to the assets folder and may not leave it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene.h"

namespace crowdrun {

inline constexpr int kMaxObjectDepth = 64;

// Reads SceneEntry::path relative to AssetRegistry::AssetsRoot().
class JsonSceneFileReader : public SceneFileReader {
public:
    bool Build(const SceneEntry& entry, Scene& into, std::string& error) override;
};

// Builds the objects of scene JSON text, dormant until the whole text is read. During a scene
// load they go into the scene being built; otherwise into the active scene, alive at the end.
// `label` names the text in errors. On failure nothing of it is left behind.
bool BuildSceneFromJson(std::string_view text, const std::string& label, std::string& error);

// Reads a build list file (relative to the assets folder unless absolute).
bool ReadBuildList(const std::string& buildListPath, std::vector<SceneEntry>& out,
                   std::string& error);

// Installs the JSON scene reader and the prefab loader, and the build list read from
// `buildListPath` (relative to the assets folder unless absolute). A bad build list is logged
// and leaves the current one in place.
void InstallJsonScenes(const std::string& buildListPath = "scenes/build_list.json");
bool InstallJsonScenes(const std::string& buildListPath, std::string& error);

}  // namespace crowdrun
