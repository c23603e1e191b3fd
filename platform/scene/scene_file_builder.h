#pragma once
// Shared by the scene file reader and prefabs (not for game code): parsing, asset-relative
// file reading and the two-pass object builder. The format is described in scene_file.h.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace crowdrun {

class GameObject;
class Prefab;

namespace scene_file_detail {

// A path below the assets folder: relative, no ".." segment, no backslash, no empty segment.
bool IsSafeAssetPath(std::string_view path);

// Reads a whole file; errors start with `label`.
bool ReadWholeFile(const std::string& fullPath, const std::string& label, std::string& text,
                   std::string& error);

// Reads <assets>/<relativePath>.
bool ReadAssetFile(const std::string& relativePath, std::string& text, std::string& error);

// Builds `objects` (each in the object format) as roots of wherever the engine currently
// creates objects, then sets their fields. `roots` receives every root made, also on
// failure so the caller can take them down; `usedPrefabs` every prefab placed or referred to.
bool BuildObjects(const std::vector<const nlohmann::json*>& objects, const std::string& label,
                  std::vector<GameObject*>& roots,
                  std::vector<std::shared_ptr<Prefab>>& usedPrefabs, std::string& error);

// Loads a prefab through the asset registry; null with `error` set if it cannot be had.
std::shared_ptr<Prefab> FindPrefab(const std::string& name, std::string& error);

}  // namespace scene_file_detail
}  // namespace crowdrun
