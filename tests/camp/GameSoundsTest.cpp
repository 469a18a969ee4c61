// What the player hears at each moment of play, counted by the headless mixer: the
// cries of the cavemen and the animals, the pickups, the interface and the
// celebrations (each moment starts its own clip and nothing else), and the music
// loop of every scene on the music bus, which the music switch silences alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "camp/MissionCompleteDialog.h"
#include "camp/ReviveDialog.h"
#include "camp/UIController.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "services/SoundController.h"
#include "tests/camp/CampFixture.h"
#include "tests/world/TribeFixture.h"

namespace {

using Engine::AudioBus;
using Engine::AudioMixer;
using Counts = std::map<std::string, int>;
using OmbraskTests::Needs;

// The clips started between two counts, with how many times each.
Counts Started(const Counts& before, const Counts& after) {
    // Only clips in `after` are walked, and a clip whose count did not change is left out, so a
    // silent moment yields an empty map that equals `{}`. With before {tap: 2} and after {tap: 3,
    // dialog: 1} the result is {tap: 1, dialog: 1}.
    Counts started;
    for (const auto& [clip, count] : after) {
        const auto was = before.find(clip);
        const int more = count - (was == before.end() ? 0 : was->second);
        if (more != 0) started[clip] = more;
    }
    return started;
}

// Copies the mixer's running totals into an ordered map, so sounds that start later do not alter a
// snapshot already taken.
Counts CountsNow() {
    const auto& counts = AudioMixer::Current().StartedCounts();
    return Counts(counts.begin(), counts.end());
}

class GameSoundsTest : public OmbraskTests::CampFixture {};

// The cases share one scene and run in order, each building on the state the last one left: the
// dead member is hit again after his death, and the purchase needs the armory dialog that an
// earlier case opened. Reordering them changes what is heard.
TEST_F(GameSoundsTest, EachMomentOfPlayStartsItsOwnClip) {
    Place("templates/SoundController.json", {0, 0, 0});
    Dialogs& dialogs = AddDialogs();
    AddCrowd({0, 1, 2}, {20, 0, 20});
    AddJoystick();
    Pool& wood = AddWoodPool();
    Animal& boar = AddAnimal("templates/Boar.json", {-10, 0, -10});
    Building& hut = AddBuilding("Hut", {Needs(2), Needs(50)}, {0, 0, -12});
    state->ResWood = 10;
    state->ResFood = 1000;
    GameObject& tapped = Child("Button");
    Engine::Button& button = tapped.AddComponent<Engine::Button>();
    auto& complete = Child("MissionComplete").AddComponent<_0_Project::Scripts::Controllers::UI::MissionCompleteDialog>();
    auto& revive = Child("Revive").AddComponent<_0_Project::Scripts::Controllers::UI::ReviveDialog>();
    GameObject& failed = Child("MissionFailed");
    // The dialog starts hidden, so that the game-over signal in the last case really opens it.
    failed.SetActive(false);
    Child("Hud").AddComponent<Ombrask::UI::UIController>().MissionFailDialog = failed;
    Begin();
    Seconds(0.5f);
    ASSERT_EQ(TheCrowd().Members.size(), 3u);
    // Held by reference while he is still alive, so the later case hits this same caveman again
    // without looking him up by index after his death.
    Caveman& killed = Member(1);

    struct Case {
        const char* moment;
        std::function<void()> act;
        Counts heard;
    };
    // Each `heard` is compared whole, so an extra clip fails a case just as a missing one does.
    const Case cases[] = {
        {"a member is hurt", [&] { Member(2).Hit(ColliderOf(FlyingSpear("BulletEnemy"))); }, {{"grunt", 1}}},
        {"a member is killed",
         [&] {
             // Five hits, spread over half a second, give five sounds: the first four grunt, and
             // the fatal fifth plays the death cry in place of a grunt.
             for (int hit = 0; hit < 5; ++hit) {
                 killed.Hit(ColliderOf(FlyingSpear("BulletEnemy")));
                 Seconds(0.1f);
             }
         },
         {{"grunt", 4}, {"death", 1}}},
        {"a dead member is hit again", [&] { killed.Hit(ColliderOf(FlyingSpear("BulletEnemy"))); }, {}},
        {"an animal is hurt", [&] { boar.OnTriggerEnter(ColliderOf(PlayerSpear(1))); }, {{"cry", 1}}},
        {"an animal is killed", [&] { boar.OnTriggerEnter(ColliderOf(PlayerSpear(100))); }, {{"howl", 1}}},
        {"a resource is collected",
         [&] {
             GameObject* pickup = wood.Play({5, 0, 5}, {6, 0, 6});
             // Inside a lambda a failed ASSERT leaves only the lambda. The loop below then goes on
             // to compare the counts, and that case fails there too.
             ASSERT_NE(pickup, nullptr);
             Seconds(0.5f);
             ToolBox::Signals().Send(Template::SignalItemGather{Engine::Ref<GameObject>(*pickup)});
         },
         {{"pickup", 1}}},
        {"a button is pressed", [&] { ASSERT_TRUE(button.Press()); }, {{"tap", 1}}},
        {"a dialog opens", [&] { dialogs.ShowArmoryDialog(Member(0).GetTransform()); }, {{"dialog", 1}}},
        {"the open dialog is asked for again", [&] { dialogs.ShowArmoryDialog(Member(0).GetTransform()); }, {}},
        {"a tribesman is bought", [&] { dialogs.ArmoryDialog->Buy(); }, {{"buy", 1}}},
        {"a building rises a level",
         [&] {
             // Entering the hut opens its dialog, and the steps that follow let it take what the
             // level costs, so one visit is heard as two different clips.
             Enter(hut);
             Steps(4);
         },
         {{"dialog", 1}, {"levelup", 1}}},
        {"a mission is won", [&] { complete.Show(config->GetMission(0)); }, {{"win", 1}}},
        {"the revive dialog opens", [&] { revive.ShowDialog(2); }, {{"dialog", 1}}},
        {"the mission-failed dialog opens", [&] { ToolBox::Signals().Send(Template::SignalGameOver{}); }, {{"dialog", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        // The snapshot is taken afresh for each case, after the previous case's wait. A sound that
        // starts during a wait therefore counts for neither case.
        const Counts before = CountsNow();
        c.act();
        Frames(1);
        EXPECT_EQ(Started(before, CountsNow()), c.heard);
        Seconds(0.2f);  // past the mixer's window for repeats
    }
    EXPECT_EQ(hut.CurrentLevel(), 1);
    // With nothing refused, the cases that expect silence were silent because the game asked for
    // no sound, not because the mixer turned a repeat away.
    EXPECT_EQ(AudioMixer::Current().RefusedCount(), 0);
}

TEST_F(GameSoundsTest, AVolleyAtOnceGruntsOnlyAFewTimes) {
    AddCrowd({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {20, 0, 20});
    AddJoystick();
    Begin();
    Seconds(0.5f);
    const Counts before = CountsNow();
    // Nine members, 1 to 9, are hit with no frames run by the loop between the hits. Four grunts
    // start and the mixer refuses the other five, which accounts for all nine requests.
    for (int member = 1; member < 10; ++member) Member(member).Hit(ColliderOf(FlyingSpear("BulletEnemy")));
    Frames(1);
    EXPECT_EQ(Started(before, CountsNow()), (Counts{{"grunt", 4}}));
    EXPECT_EQ(AudioMixer::Current().RefusedCount(), 5);
}

class SceneMusicTest : public OmbraskTests::TribeFixture {
protected:
    // Returns the first source on the music bus and throws when there is none, so a scene without
    // music fails with a message instead of a null pointer. Look it up again after each Load,
    // since the reference belongs to the scene that was live at the time.
    static Engine::AudioSource& MusicSource() {
        for (Engine::AudioSource* source : Engine::FindObjectsOfType<Engine::AudioSource>())
            if (source->Bus == AudioBus::Music) return *source;
        throw std::runtime_error("the scene has no source on the music bus");
    }
    // What the mixer renders during `seconds` of frames.
    std::vector<float> Heard(float seconds) {
        AudioMixer& mixer = AudioMixer::Current();
        // Earlier samples are dropped first and capture is on only while the frames run, so the
        // result holds this stretch of time and nothing before it.
        mixer.ClearCaptured();
        mixer.SetCapture(true);
        Seconds(seconds);
        mixer.SetCapture(false);
        return mixer.Captured();
    }
    static bool Silent(const std::vector<float>& samples) {
        // The comparison with zero is exact, so even a very faint sound counts as heard. An empty
        // capture also counts as silent, which is why the switch test first proves that samples
        // arrive.
        return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
    }
};

TEST_F(SceneMusicTest, EveryScenePlaysItsLoopOnTheMusicBus) {
    SaveGathered([](DataGameState&) {});
    struct Case {
        const char* scene;
        const char* loop;
    };
    // The camp comes first and last, to show that its loop starts again on return. The three
    // missions between share one loop, which must also start anew with each scene.
    const Case cases[] = {{"CampScene", "music_camp"},
                          {"HuntingScene", "music_mission"},
                          {"GatheringScene", "music_mission"},
                          {"WarScene", "music_mission"},
                          {"CampScene", "music_camp"}};
    Counts loops;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Load(c.scene);
        Seconds(0.2f);
        // Tallies the expected starts so far and checks both loops against the totals every time,
        // so a loop that starts twice or in the wrong scene is caught. After the fifth scene the
        // camp loop stands at 2 and the mission loop at 3.
        ++loops[c.loop];
        const Engine::AudioSource& music = MusicSource();
        EXPECT_TRUE(music.Loop);
        EXPECT_TRUE(music.IsPlaying());
        EXPECT_EQ(music.Clip->Name(), c.loop);
        EXPECT_EQ(AudioMixer::Current().StartedCount("music_camp"), loops["music_camp"]);
        EXPECT_EQ(AudioMixer::Current().StartedCount("music_mission"), loops["music_mission"]);
    }
}

TEST_F(SceneMusicTest, EachSwitchSilencesItsOwnBusOnly) {
    SaveGathered([](DataGameState&) {});
    Load("CampScene");
    Seconds(0.2f);
    auto& controller = *Velkor::Common::ToolBox::Get<Template::Controllers::SoundController>();
    using Template::Configs::ConfigSounds;
    using Template::Controllers::SoundController;
    // An ASSERT, because the silence checked next would prove nothing if no music had been
    // playing.
    ASSERT_FALSE(Silent(Heard(0.5f))) << "the camp's music plays";

    controller.SetMusic(false);
    EXPECT_TRUE(Silent(Heard(0.5f))) << "the camp at rest makes no other sound";
    EXPECT_TRUE(MusicSource().IsPlaying()) << "the loop goes on, unheard";
    SoundController::PlayEffect(&ConfigSounds::Win);
    EXPECT_FALSE(Silent(Heard(0.5f))) << "effects are still heard";

    controller.SetMusic(true);
    controller.SetSound(false);
    Heard(1.5f);  // the fanfare ends
    // Taken after the first fanfare, so the check below counts only the new start. A switched-off
    // bus does not stop a clip from starting, so start counts cannot show muting and the test has
    // to listen to the samples.
    const int wins = AudioMixer::Current().StartedCount("win");
    SoundController::PlayEffect(&ConfigSounds::Win);
    EXPECT_EQ(AudioMixer::Current().StartedCount("win"), wins + 1) << "an effect still starts, silently";
    EXPECT_FALSE(Silent(Heard(0.5f))) << "the music is still heard";
    controller.SetMusic(false);
    SoundController::PlayEffect(&ConfigSounds::Win);
    EXPECT_TRUE(Silent(Heard(0.5f))) << "both off: nothing";
    // Both switches go back on, as they were when the test began.
    controller.SetSound(true);
    controller.SetMusic(true);
}

}  // namespace
