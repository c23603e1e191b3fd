#pragma once
// Scenes, the build list and scene loading.
//
// The build list names every scene the game can load; index 0 is the start scene. A load by
// index or name takes effect at the end of the frame (see the frame order in engine.h): the
// new scene is built completely first; if that fails, one error line is logged and the game
// stays in the scene it was in. Then the old scene's objects are destroyed (OnDisable,
// OnDestroy), the new scene becomes active and its objects come to life (OnCreate, OnEnable).
// Objects marked with DontDestroyOnLoad live in the persistent scene and survive every load.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace crowdrun {

class GameObject;
class Scene;

struct SceneEntry {
    std::string name;
    std::string path;  // scene file, read by the installed scene file reader
    // Optional code-built scene (tests, generated content); used instead of the file.
    std::function<bool(Scene& into, std::string& error)> build;
    // Reached by its name only (a demo): outside the numbered scenes that are chosen by
    // index. Such scenes come last in the list.
    bool byNameOnly = false;
};

// Builds the objects of a scene file into `into`. Installed by the scene file loader.
class SceneFileReader {
public:
    virtual ~SceneFileReader() = default;
    virtual bool Build(const SceneEntry& entry, Scene& into, std::string& error) = 0;
};

class Scene {
public:
    // Unique in the process: a scene loaded again is another scene with another id.
    uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class Engine;
    friend class SceneLoader;
    friend class GameObject;
    friend class Transform;
    static uint64_t NextId() {
        static uint64_t next = 0;
        return ++next;
    }
    uint64_t id_ = NextId();
    std::string name_;
    int buildIndex_ = -1;
    bool loaded_ = false;
    std::vector<GameObject*> roots_;
};

// An asynchronous load: progress climbs from 0 to 1 over the frames of the load; isDone
// turns true once the new scene is active.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }

private:
    friend class SceneLoader;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
public:
    static void SetBuildList(std::vector<SceneEntry> entries);
    static const std::vector<SceneEntry>& BuildList();
    static int sceneCountInBuildSettings();
    // The scenes before the first one reached by name only: those a level flow numbers.
    static int numberedSceneCount();
    static int BuildIndexOf(const std::string& name);  // -1 if absent
    static void SetFileReader(std::shared_ptr<SceneFileReader> reader);

    static void LoadScene(int buildIndex);
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    static Scene& GetActiveScene();
    static void DontDestroyOnLoad(GameObject& root);

    // Builds a file scene with the installed reader (engine use).
    static bool ReadFile(const SceneEntry& entry, Scene& into, std::string& error);
};

}  // namespace crowdrun
