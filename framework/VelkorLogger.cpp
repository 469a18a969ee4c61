/*
 * Builds one text line from an optional scene prefix, the tag and the message, and hands it to the
 * engine's debug log. The scene name is read again for each line that shows it, and the last name
 * read stays in currentSceneName for times when no scene is active.
 */
#include "framework/VelkorLogger.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Velkor::Common {
namespace {
// The active scene's name, or false when none can be read (no runtime, no scene).
bool ReadActiveSceneName(std::string& name) {
    Engine::Runtime* runtime = Engine::Runtime::CurrentOrNull();
    Engine::Scene* scene = runtime ? runtime->ActiveScene() : nullptr;
    if (!scene) return false;
    name = scene->Name();
    return true;
}
}  // namespace

VelkorLogger::VelkorLogger(std::string tag, bool showCurrentSceneName)
    : mainTag(std::move(tag)), showCurrentScene(showCurrentSceneName) {
    // The result can be ignored: a failed read leaves the name untouched, so it stays "unknown".
    ReadActiveSceneName(currentSceneName);
}

std::string VelkorLogger::GetSceneName() {
    if (!showCurrentScene) return "";
    ReadActiveSceneName(currentSceneName);
    return "[" + currentSceneName + "]-";
}

std::string VelkorLogger::Line(std::string_view message) {
    // With the tag "ToolSignals" and no scene shown, "START" becomes "[ToolSignals] : START".
    return fmt::format("{0}[{1}] : {2}", GetSceneName(), mainTag, message);
}

void VelkorLogger::WriteInfo(std::string_view message) { Engine::Debug::Log(Line(message)); }

void VelkorLogger::WriteError(std::string_view message) { Engine::Debug::LogError(Line(message)); }

void VelkorLogger::LogException(const std::exception& exception) {
    Engine::Debug::LogError(GetSceneName() + "[" + mainTag + "] : " + exception.what());
    Engine::Debug::LogException(exception);
}

}  // namespace Velkor::Common
