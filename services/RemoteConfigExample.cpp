#include "services/RemoteConfigExample.h"

#include <string>

#include "engine/core/Log.h"

namespace Velkor::Helpers {
namespace {
const char* Flag(bool value) { return value ? "True" : "False"; }
}  // namespace

void RemoteConfigExample::RemoteConfigFetched(const Engine::Task<void>& task) {
    // The engine's tasks cannot be cancelled, so a task is never reported cancelled.
    Engine::Debug::Log(std::string("Task IsCanceled: ") + Flag(false));
    Engine::Debug::Log(std::string("Task IsCompleted: ") + Flag(task.IsCompleted()));
    Engine::Debug::Log(std::string("Task IsFaulted: ") + Flag(task.IsFaulted()));
    Fetched = true;
}

}  // namespace Velkor::Helpers
