#include "services/SocialSdkStart.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/standins/SocialSdk.h"

namespace Velkor::Helpers {

using Engine::Vendor::SocialSdk;

void SocialSdkStart::Awake() {
    if (!Initialize()) {
        // The run's start-up lives on: a second one would report an activation for
        // every scene load and another for every return from the background.
        Engine::Destroy(*this);
        return;
    }
    if (SocialSdk::IsInitialized()) {
        SocialSdk::ActivateApp();
        return;
    }
    // The SDK calls back on a later frame: the handlers check that this component still lives.
    const Engine::Ref<SocialSdkStart> self(this);
    SocialSdk::Init(
        [self] {
            if (SocialSdkStart* start = self.Get()) start->InitCallback();
        },
        [self](bool isGameShown) {
            if (SocialSdkStart* start = self.Get()) start->OnHideUnity(isGameShown);
        });
}

void SocialSdkStart::OnApplicationPause(bool paused) {
    if (paused) return;
    if (SocialSdk::IsInitialized())
        SocialSdk::ActivateApp();
    else
        SocialSdk::Init([] { SocialSdk::ActivateApp(); });
}

void SocialSdkStart::InitCallback() {
    if (SocialSdk::IsInitialized())
        SocialSdk::ActivateApp();
    else
        Engine::Debug::Log("Failed to initialise the social SDK");
}

void SocialSdkStart::OnHideUnity(bool isGameShown) { Engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

}  // namespace Velkor::Helpers
