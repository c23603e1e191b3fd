// The build list file and the installation of the JSON scene reader (see scene_file.h).
#include <memory>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/json_text.h"
#include "platform/scene/prefab.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_file_builder.h"
#include "platform/scene/scene_file_values.h"

namespace crowdrun {

using nlohmann::json;
using namespace scene_file_detail;

// Nothing reaches `out` until every entry has passed, so on false the caller's list is unchanged.
// The error for a bad entry gives the file and the entry's index. An empty "scenes" array passes
// and yields an empty list.
bool ReadBuildList(const std::string& buildListPath, std::vector<SceneEntry>& out,
                   std::string& error) {
    std::string text;
    // The empty() test comes first because front() on an empty string is undefined.
    if (!buildListPath.empty() && buildListPath.front() == '/') {
        if (!ReadWholeFile(buildListPath, buildListPath, text, error)) return false;
    } else if (!ReadAssetFile(buildListPath, text, error)) {
        return false;
    }
    json doc;
    if (!ParseJsonText(text, buildListPath, doc, error)) return false;
    const json* scenes = doc.is_object() ? Member(doc, "scenes") : nullptr;
    // The size test rejects a top-level key beside "scenes".
    if (!scenes || !scenes->is_array() || doc.size() != 1) {
        error = buildListPath + ": expected {\"scenes\": [{\"name\": ..., \"path\": ...}, ...]}";
        return false;
    }
    std::vector<SceneEntry> entries;
    for (size_t i = 0; i < scenes->size(); ++i) {
        const json& s = (*scenes)[i];
        std::string where = buildListPath + ": scenes[" + std::to_string(i) + "]";
        const json* name = s.is_object() ? Member(s, "name") : nullptr;
        const json* path = s.is_object() ? Member(s, "path") : nullptr;
        const json* byName = s.is_object() ? Member(s, "byNameOnly") : nullptr;
        // Counting members catches unknown keys: an entry with "name", "path" and a stray "note"
        // leaves `byName` null, so 2 members are expected but 3 are found. The is_string tests
        // must precede get_ref, which throws on another type.
        if (!name || !path || !name->is_string() || !path->is_string() ||
            (byName && !byName->is_boolean()) || s.size() != (byName ? 3u : 2u) ||
            name->get_ref<const std::string&>().empty()) {
            error = where +
                    ": expected {\"name\": \"...\", \"path\": \"...\"} and at most "
                    "\"byNameOnly\": true or false";
            return false;
        }
        const bool onlyByName = byName && byName->get<bool>();
        // Checking the last entry is enough: numbered scenes form the front of the list, so after
        // one by-name scene all later ones must be by name too. Numbered, by-name, numbered fails
        // at index 2.
        if (!onlyByName && !entries.empty() && entries.back().byNameOnly) {
            error = where + ": a numbered scene after one reached by name only";
            return false;
        }
        if (!IsSafeAssetPath(path->get_ref<const std::string&>())) {
            error = where + ": \"" + path->get<std::string>() +
                    "\" is not a path inside the assets folder";
            return false;
        }
        for (const SceneEntry& e : entries) {
            if (e.name == name->get_ref<const std::string&>()) {
                error = where + ": a second scene named \"" + e.name + "\"";
                return false;
            }
        }
        entries.push_back(
            {name->get<std::string>(), path->get<std::string>(), nullptr, onlyByName});
    }
    out = std::move(entries);
    return true;
}

// The prefab loader and file reader are installed before the list is read and stay installed if
// reading fails; the build list is replaced only on success.
bool InstallJsonScenes(const std::string& buildListPath, std::string& error) {
    InstallPrefabLoader();
    SceneManager::SetFileReader(std::make_shared<JsonSceneFileReader>());
    std::vector<SceneEntry> list;
    if (!ReadBuildList(buildListPath, list, error)) return false;
    SceneManager::SetBuildList(std::move(list));
    return true;
}

void InstallJsonScenes(const std::string& buildListPath) {
    std::string error;
    if (!InstallJsonScenes(buildListPath, error)) Log::Error("build list not loaded: " + error);
}

}  // namespace crowdrun
