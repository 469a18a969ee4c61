// What the engine keeps to itself: the hooks its own parts use to report changes
// are out of reach of game code, the game's folders never include the engine's
// internal headers, and no engine header a game file may include names a Bullet type.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using Engine::AudioMixer;
using Engine::AudioSource;
using Engine::Collider;
using Engine::Component;
using Engine::GameObject;
using Engine::PhysicsWorld;
using Engine::Rigidbody;
using Engine::Runtime;

// Each concept asks whether code outside the engine could make the call; a private
// member makes the expression ill-formed here, so the concept is false.
template <class R> concept AddsComponents = requires(R& r, Component& c) { r.ComponentAdded(c); };
// The class has to be a template parameter: a forbidden call then makes the concept false, where a
// fixed class would stop the compilation. A call that doesn't match the member's name or
// parameters gives false as well, so each concept must follow its hook's signature whenever that
// changes.
template <class R> concept TracksEnabling = requires(R& r, Component& c) { r.ComponentEnabledChanged(c); };
template <class R> concept TracksHierarchy = requires(R& r, GameObject& o) { r.HierarchyChanged(o); };
template <class R> concept QueuesObjectDestroy = requires(R& r, GameObject& o) { r.RequestDestroy(o); };
// RequestDestroy is asked about twice, once for an object and once for a component, because each
// overload has its own access.
template <class R> concept QueuesComponentDestroy = requires(R& r, Component& c) { r.RequestDestroy(c); };
template <class R> concept DestroysAtOnce = requires(R& r, GameObject& o) { r.DestroyImmediate(o); };
template <class R> concept MarksPersistent = requires(R& r, GameObject& o) { r.MarkPersistent(o); };
template <class R> concept OpensBatch = requires(R& r) { r.BeginBatch(); };
template <class R> concept ClosesBatch = requires(R& r, std::vector<GameObject*> roots) { r.EndBatch(roots); };

template <class W> concept AddsCollider = requires(W& w, Collider& c) { w.AddCollider(c); };
template <class W> concept RemovesCollider = requires(W& w, Collider& c) { w.RemoveCollider(c); };
template <class W> concept AddsBody = requires(W& w, Rigidbody& b) { w.AddBody(b); };
template <class W> concept RemovesBody = requires(W& w, Rigidbody& b) { w.RemoveBody(b); };
template <class W> concept Rebinds = requires(W& w, GameObject& o) { w.Rebind(o); };

// Nothing here is run; the arguments only need the right types, so a null pointer and made-up
// numbers will do.
template <class M> concept StartsVoice = requires(M& m, AudioSource& s) { m.StartVoice(nullptr, s, 1.0f, true); };
template <class M> concept StopsVoice = requires(M& m) { m.StopVoice(Engine::VoiceHandle{}); };
template <class M> concept StopsOwner = requires(M& m, const AudioSource& s) { m.StopOwner(s); };
// Takes a const mixer, since asking about a voice should not need the right to change it.
template <class M> concept AsksVoice = requires(const M& m) { m.IsPlaying(Engine::VoiceHandle{}); };
template <class M> concept SchedulesStart = requires(M& m, AudioSource& s) { m.ScheduleStart(s, 1u, 0.0); };
template <class S> concept StartsDelayed = requires(S& s) { s.StartDelayed(1u); };
template <class S> concept AsksTicket = requires(const S& s) { s.WaitsFor(1u); };

// Pairs a hook with the answer of its concept, so a failure can name the hook; a concept by itself
// has no text to print.
struct Hook {
    const char* Name;
    bool Reachable;
};

TEST(EngineBoundaryTest, TheEnginesOwnHooksAreOutOfReachOfGameCode) {
    // The compiler works out each answer as a constant, and no runtime, world or mixer is created.
    // A new internal hook needs both a concept above and a row here.
    const Hook hooks[] = {
        {"Runtime::ComponentAdded", AddsComponents<Runtime>},
        {"Runtime::ComponentEnabledChanged", TracksEnabling<Runtime>},
        {"Runtime::HierarchyChanged", TracksHierarchy<Runtime>},
        {"Runtime::RequestDestroy(GameObject&)", QueuesObjectDestroy<Runtime>},
        {"Runtime::RequestDestroy(Component&)", QueuesComponentDestroy<Runtime>},
        {"Runtime::DestroyImmediate", DestroysAtOnce<Runtime>},
        {"Runtime::MarkPersistent", MarksPersistent<Runtime>},
        {"Runtime::BeginBatch", OpensBatch<Runtime>},
        {"Runtime::EndBatch", ClosesBatch<Runtime>},
        {"PhysicsWorld::AddCollider", AddsCollider<PhysicsWorld>},
        {"PhysicsWorld::RemoveCollider", RemovesCollider<PhysicsWorld>},
        {"PhysicsWorld::AddBody", AddsBody<PhysicsWorld>},
        {"PhysicsWorld::RemoveBody", RemovesBody<PhysicsWorld>},
        {"PhysicsWorld::Rebind", Rebinds<PhysicsWorld>},
        {"AudioMixer::StartVoice", StartsVoice<AudioMixer>},
        {"AudioMixer::StopVoice", StopsVoice<AudioMixer>},
        {"AudioMixer::StopOwner", StopsOwner<AudioMixer>},
        {"AudioMixer::IsPlaying", AsksVoice<AudioMixer>},
        {"AudioMixer::ScheduleStart", SchedulesStart<AudioMixer>},
        {"AudioSource::StartDelayed", StartsDelayed<AudioSource>},
        {"AudioSource::WaitsFor", AsksTicket<AudioSource>},
    };
    // EXPECT lets the loop go on, so one run lists every hook that has become public.
    for (const Hook& hook : hooks) EXPECT_FALSE(hook.Reachable) << hook.Name << " is public";
}

// The concepts above must be able to say yes: the public calls next to the hooks pass.
TEST(EngineBoundaryTest, ThePublicCallsBesideTheHooksStayReachable) {
    // The classes are fixed here and not template parameters, so a call that is no longer possible
    // shows up as a compile error and not as a failed expectation.
    EXPECT_TRUE((requires(Runtime& r) { r.RequestLoadScene("Camp"); }));
    EXPECT_TRUE((requires(GameObject& o) { Engine::DontDestroyOnLoad(o); }));
    EXPECT_TRUE((requires(GameObject& o) { Engine::Destroy(o); }));
    EXPECT_TRUE((requires(PhysicsWorld& w) { w.SetGravity(Engine::Vector3(0)); }));
    EXPECT_TRUE((requires(AudioSource& s) { s.PlayDelayed(0.5f); }));
}

// ---------------------------------------------------------------------------
// The source tree

const std::filesystem::path& ProjectRoot() {
    // The folder above the tests. The configured path must not end in a slash, because parent_path
    // would then remove only the slash: "x/tests" gives "x", but "x/tests/" gives "x/tests". Being
    // static, it is worked out once and the returned reference stays valid.
    static const std::filesystem::path root = std::filesystem::path(OMBRASK_TEST_SOURCE_DIR).parent_path();
    return root;
}

std::string Contents(const std::filesystem::path& file) {
    // A file that can't be opened gives an empty text and no error.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of the C++ files under `folder` that match `pattern`, as "file:line: text".
std::vector<std::string> Matches(const std::string& folder, const std::regex& pattern,
                                 bool (*skip)(const std::filesystem::path&) = nullptr) {
    std::vector<std::string> found;
    const std::filesystem::path start = ProjectRoot() / folder;
    // A folder that doesn't exist has no matches. Without this check the directory iterator would
    // throw.
    if (!std::filesystem::exists(start)) return found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(start)) {
        const std::filesystem::path& file = entry.path();
        if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp")) continue;
        // The filter is optional, so the pointer is tested before it is called.
        if (skip && skip(file)) continue;
        std::istringstream lines(Contents(file));
        std::string line;
        // Lines count from 1, as editors show them. Each is searched on its own, so a pattern
        // can't match across a line break.
        for (int number = 1; std::getline(lines, line); ++number)
            if (std::regex_search(line, pattern))
                found.push_back(std::filesystem::relative(file, ProjectRoot()).string() + ":" +
                                std::to_string(number) + ": " + line);
    }
    return found;
}

std::string Joined(const std::vector<std::string>& lines) {
    // No lines give an empty text. The tests compare the result with "", so a failure prints every
    // offending line at once.
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(EngineBoundaryTest, GameFoldersIncludeNoInternalEngineHeader) {
    // An internal header lives in a detail/ folder, or is the physics module's Bullet include.
    const std::regex internal(R"(^\s*#\s*include\s*["<]engine/(.*/detail/|physics/BulletIncludes\.h))");
    // Goes by the start of the name in angle brackets, so <btBulletDynamicsCommon.h> and
    // <LinearMath/btVector3.h> both match, also with spaces around the #.
    const std::regex bullet(R"(^\s*#\s*include\s*<(bt|Bullet|LinearMath/|BulletCollision/|BulletDynamics/))");
    // Each folder is searched with everything below it. A new game folder has to be added to this
    // list to be held to the rule.
    for (const char* folder : {"framework", "state", "crowd", "world", "camp", "services", "app"}) {
        EXPECT_EQ(Joined(Matches(folder, internal)), "") << folder << " includes an internal engine header";
        EXPECT_EQ(Joined(Matches(folder, bullet)), "") << folder << " includes Bullet itself";
    }
}

bool IsInternal(const std::filesystem::path& file) {
    // generic_string writes forward slashes on every platform, so the search for "/detail/" also
    // works where paths use backslashes.
    const std::string text = file.generic_string();
    return text.find("/detail/") != std::string::npos || file.filename() == "BulletIncludes.h";
}

TEST(EngineBoundaryTest, NoPublicEngineHeaderNamesABulletType) {
    // Bullet's classes all start with "bt" and a capital (btCollisionShape, btVector3).
    const std::regex bulletType(R"(\bbt[A-Z]\w*)");
    std::vector<std::string> found;
    for (const std::string& line : Matches("engine", bulletType, IsInternal))
        if (line.find(".h:") != std::string::npos) found.push_back(line);
    EXPECT_EQ(Joined(found), "");
}

}  // namespace
