// The mixer's hot path: one device buffer (512 frames at 48 kHz, about 10.7 ms of
// sound) mixed from a number of looping voices, through the peak limiter and the
// soft clip; 0 voices measures the limiter and the clip alone. And the start of a
// one-shot on a busy table, which looks for recent starts of the same clip.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthSounds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace {

void MixOneDeviceBuffer(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    Engine::Runtime runtime;
    runtime.CreateScene("Bench");
    Engine::AudioMixer& mixer = Engine::AudioMixer::Create({.MaxVoices = 32, .MaxRepeats = 0});
    std::vector<Engine::AudioSource*> sources;
    for (int i = 0; i < voices; ++i) {
        auto& source = Engine::GameObject::Create("Voice").AddComponent<Engine::AudioSource>();
        source.Clip = Engine::SynthesizeSound(i % 2 ? "chop" : "death");  // loud enough together to be limited
        source.Loop = true;
        source.Play();
    }
    std::vector<float> buffer(512);
    for (auto _ : state) {
        mixer.RenderTo(buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(MixOneDeviceBuffer)->Arg(0)->Arg(1)->Arg(8)->Arg(32);

void StartAOneShotOnABusyTable(benchmark::State& state) {
    Engine::Runtime runtime;
    runtime.CreateScene("Bench");
    Engine::AudioMixer& mixer = Engine::AudioMixer::Create({.MaxVoices = 32});
    auto& source = Engine::GameObject::Create("Crowd").AddComponent<Engine::AudioSource>();
    const auto grunt = Engine::SynthesizeSound("grunt");
    std::vector<float> buffer(2048);  // past the window for repeats: every start plays
    for (auto _ : state) {
        source.PlayOneShot(grunt);
        state.PauseTiming();
        mixer.RenderTo(buffer);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(mixer.StartedCount());
}
BENCHMARK(StartAOneShotOnABusyTable);

}  // namespace
