// The input log: its lines read back to the events written, bad lines are named
// by number, and the recorder and the replayer meet Input where events enter it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/InputLog.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplayer.h"
#include "engine/input/Input.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::GamepadAxis;
using Engine::Input;
using Engine::InputFeed;
using Engine::InputLog;
using Engine::InputLogEntry;
using Engine::Key;
using Engine::PointerPhase;

InputFeed Pointer(int id, PointerPhase phase, float x, float y) { return InputFeed::OfPointer({id, phase, {x, y}}); }
InputFeed KeyFeed(Key key, bool down) { return InputFeed::OfKey(key, down); }
InputFeed Axis(GamepadAxis axis, float value) { return InputFeed::OfAxis(axis, value); }
InputFeed Screen(float width, float height) { return InputFeed::OfScreenSize({width, height}); }
InputFeed Release() { return InputFeed::OfRelease(); }
InputFeed Focus(bool focused) { return InputFeed::OfFocus(focused); }

// Parses from memory under the name "drag.log", which the tests expect in front of the line number
// in each error.
bool ParseText(const std::string& text, InputLog& log, std::string& error) {
    std::istringstream in(text);
    return InputLog::Parse(in, "drag.log", log, error);
}

TEST(InputLog, EveryKindOfEventReadsBackExactly) {
    InputLog log;
    log.Entries = {
        {1, Screen(1080, 1920)},
        {1, Pointer(0, PointerPhase::Down, 540, 960)},
        // Values with no short decimal form must still come back bit for bit.
        {2, Pointer(0, PointerPhase::Move, 540.1f, 1.0f / 3.0f)},
        {2, Pointer(Input::kMousePointer, PointerPhase::Down, -0.0f, 1e-7f)},
        {9, Pointer(0, PointerPhase::Up, 539.99994f, 960.5f)},
        {9, KeyFeed(Key::Escape, true)},
        {10, KeyFeed(Key::W, false)},
        {11, Axis(GamepadAxis::LeftY, -0.70710677f)},
        {12, Axis(GamepadAxis::LeftX, 1.5f)},  // written as fed; Input clamps it
        {40, Release()},
        {50, Focus(false)},
        {51, Focus(true)},
    };
    // Well past the last event, at frame 51, so LastFrame can give 600 only if it prefers the end
    // line to the events.
    log.EndFrame = 600;
    std::ostringstream out;
    log.Write(out);

    InputLog read;
    std::string error;
    ASSERT_TRUE(ParseText(out.str(), read, error)) << error << "\n" << out.str();
    EXPECT_EQ(read.Entries, log.Entries) << out.str();
    EXPECT_EQ(read.EndFrame, log.EndFrame);
    EXPECT_EQ(read.LastFrame(), 600);
    // -0 and 0 compare equal, so the comparison of entries above would not notice a lost minus
    // sign; the sign bits are compared on their own.
    for (std::size_t i = 0; i < log.Entries.size(); ++i)
        EXPECT_EQ(std::signbit(read.Entries[i].Event.Pointer.Position.x),
                  std::signbit(log.Entries[i].Event.Pointer.Position.x));
}

TEST(InputLog, AHandWrittenLogWithCommentsAndSpacingReads) {
    const std::string text =
        "# a drag to the right\r\n"
        "\n"
        "  3   down  0 540 960\n"
        "3 move 0 640 960   # not a comment: trailing words are an error\n";
    InputLog log;
    std::string error;
    EXPECT_FALSE(ParseText(text, log, error));
    EXPECT_EQ(error.rfind("drag.log:4: ", 0), 0u) << error;

    // The same kind of text without the trailing words: carriage returns, a tab and runs of spaces
    // must all be accepted.
    ASSERT_TRUE(ParseText("# a drag\r\n\n  3   down  0 540 960\r\n\t5 up 0 640 960\n", log, error)) << error;
    // The size is asserted before the entries are indexed.
    ASSERT_EQ(log.Entries.size(), 2u);
    EXPECT_EQ(log.Entries[0], (InputLogEntry{3, Pointer(0, PointerPhase::Down, 540, 960)}));
    EXPECT_EQ(log.Entries[1], (InputLogEntry{5, Pointer(0, PointerPhase::Up, 640, 960)}));
    EXPECT_FALSE(log.EndFrame);
    EXPECT_EQ(log.LastFrame(), 5) << "without an end line a replay runs to its last event";
}

TEST(InputLog, ABadLineIsNamedByNumberAndNothingIsKept) {
    struct Case {
        const char* Line;
        const char* Says;
    };
    // Most cases use frame 7, later than the good lines at frame 5, so that only the rest of the
    // line is at fault. "3 down" goes back behind 5. 1e99 is a valid number in form but too big
    // for a float, and 5184001 and 16385 are each one past their limit.
    const Case cases[] = {
        {"down 0 1 2", "frame"},
        {"0 down 0 1 2", "from 1"},
        {"-4 down 0 1 2", "from 1"},
        {"2x down 0 1 2", "frame"},
        {"7", "no event"},
        {"7 tap 0 1 2", "unknown event 'tap'"},
        {"7 down 0 1", "takes a pointer id and x y"},
        {"7 down 0 1 2 3", "takes a pointer id and x y"},
        {"7 down one 1 2", "pointer id"},
        {"7 move 0 1 nan", "not two numbers"},
        {"7 move 0 inf 2", "not two numbers"},
        {"7 move 0 1e99 2", "not two numbers"},
        {"7 key Q down", "unknown key 'Q'"},
        {"7 key W pressed", "'down' or 'up'"},
        {"7 axis RightX 0.5", "unknown gamepad axis"},
        {"7 axis LeftX half", "not a number"},
        {"7 screen 0 720", "positive"},
        {"7 screen 1280", "takes a width and a height"},
        {"7 release now", "takes nothing"},
        {"7 focus", "takes 'lost' or 'gained'"},
        {"7 focus lost now", "takes 'lost' or 'gained'"},
        {"7 focus away", "'lost' or 'gained', not 'away'"},
        {"3 down 0 1 2", "frames never go back"},
        {"9 end 3", "takes nothing"},
        {"9223372036854775807 end", "past the last frame a replay may have, 5184000"},
        {"5184001 down 0 1 2", "past the last frame"},
        {"7 down -2 1 2", "neither the mouse (-1) nor a finger"},
        {"7 screen 16385 720", "larger than a screen may be"},
        {"7 screen 1280 1e30", "larger than a screen may be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        // Two good lines, then the bad one on line 3.
        const std::string text = std::string("5 screen 1280 720\n5 down 0 1 2\n") + c.Line + "\n6 up 0 1 2\n";
        InputLog log;
        // Left over from before the parse: a failed read must clear what the caller's log already
        // held as well as the two good lines it has just read.
        log.Entries.push_back({1, Release()});
        std::string error;
        EXPECT_FALSE(ParseText(text, log, error));
        EXPECT_EQ(error.rfind("drag.log:3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.Says), std::string::npos) << error;
        EXPECT_TRUE(log.Entries.empty()) << "a log that does not read is not half used";
    }
    InputLog log;
    std::string error;
    // An end line closes the log: the event after it is refused although its frame, 10, is later
    // than the end at 9.
    EXPECT_FALSE(ParseText("5 down 0 1 2\n9 end\n10 up 0 1 2\n", log, error));
    EXPECT_EQ(error.rfind("drag.log:3: ", 0), 0u) << error;
}

// Each value here is the largest allowed: the line length, the screen size, the pointer id and the
// frame. The test below and the table above hold the values one step further.
TEST(InputLog, TheLimitsThemselvesRead) {
    InputLog log;
    std::string error;
    const std::string longest(InputLog::MaxLineBytes, '#');
    // The longest line is tried with a line feed, with a carriage return before it, which must not
    // count towards the length, and at the end of the file with no break at all. Starting with #,
    // all three are comments, so they may even follow the end line.
    ASSERT_TRUE(ParseText(longest + "\n" + longest + "\r\n1 screen 16384 16384\n1 down 2147483647 1 2\n5184000 end\n" +
                              longest,
                          log, error))
        << error;
    EXPECT_EQ(log.LastFrame(), InputLog::MaxFrame);
    EXPECT_EQ(log.Entries.size(), 2u);
}

// A line of any length would be read whole into memory: past the limit it is refused
// where it starts, whether it ends in a line break, a carriage return or the file's end.
TEST(InputLog, ALineLongerThanTheLimitIsRefused) {
    // Two characters and 4095 more make 4097, one above the limit. It is a comment, so the length
    // is refused even where the content would be ignored.
    const std::string tooLong = "# " + std::string(InputLog::MaxLineBytes - 1, 'x');
    for (const std::string& end : {std::string("\n"), std::string("\r\n"), std::string()}) {
        // The ending's length, 1, 2 or 0, tells the three runs apart in a failure message.
        SCOPED_TRACE(end.size());
        InputLog log;
        std::string error;
        EXPECT_FALSE(ParseText("1 screen 1080 1920\n" + tooLong + end + "2 release\n", log, error));
        EXPECT_EQ(error, "drag.log:2: the line is longer than 4096 characters");
        EXPECT_TRUE(log.Entries.empty());
    }
}

// As on a phone, at most ten fingers are down at once; the mouse is no finger, a
// finger put down again is still one, and lifting one or letting go of all makes room.
TEST(InputLog, AtMostTenFingersAreDownAtOnce) {
    std::string tenDown;
    for (int finger = 0; finger < 10; ++finger) tenDown += "2 down " + std::to_string(finger * 7) + " 1 1\n";
    struct Case {
        const char* name;
        std::string Then;  // after the ten fingers, from line 11
        int BadLine;       // 0: the log reads
    };
    const Case cases[] = {
        {"an eleventh finger", "3 down 99 5 5\n", 11},
        {"the mouse besides", "3 down -1 5 5\n3 up -1 5 5\n", 0},
        {"a finger down again", "3 down 63 5 5\n3 move 63 6 6\n", 0},
        {"one lifted first", "3 up 21 1 1\n4 down 99 5 5\n5 down 100 5 5\n", 13},
        {"all let go first", "3 release\n4 down 99 5 5\n", 0},
        {"the focus lost first", "3 focus lost\n4 down 99 5 5\n", 0},
        {"the focus gained does not let go", "3 focus gained\n4 down 99 5 5\n", 12},
        {"a lifted finger's number used again", "3 up 0 1 1\n4 down 0 5 5\n4 move 0 6 6\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputLog log;
        std::string error;
        const bool read = ParseText(tenDown + c.Then, log, error);
        // Both outcomes go through this one check: a case with BadLine 0 must read, any other must
        // fail.
        EXPECT_EQ(read, c.BadLine == 0) << error;
        if (c.BadLine) {
            EXPECT_EQ(error.rfind("drag.log:" + std::to_string(c.BadLine) + ": ", 0), 0u) << error;
            EXPECT_NE(error.find("at most 10 at once"), std::string::npos) << error;
        }
    }
}

TEST(InputLog, ALogOfMoreEventsThanAReplayHoldsIsRefusedAtTheFirstOneTooMany) {
    std::string text;
    // "1 release" and its line break are 10 characters; the extra line leaves room for the one
    // added to the copies below.
    text.reserve((InputLog::MaxEvents + 1) * 10);
    for (std::size_t i = 0; i < InputLog::MaxEvents; ++i) text += "1 release\n";
    InputLog log;
    std::string error;
    // The end line is not an event, so a log with exactly MaxEvents events and an end still reads.
    ASSERT_TRUE(ParseText(text + "1 end\n", log, error)) << error;
    EXPECT_EQ(log.Entries.size(), InputLog::MaxEvents);
    // Uses the same log, still full from the read above, so the check that it is empty at the end
    // also shows that the old entries went.
    EXPECT_FALSE(ParseText(text + "1 release\n", log, error));
    EXPECT_EQ(error, "drag.log:" + std::to_string(InputLog::MaxEvents + 1) + ": more than " +
                         std::to_string(InputLog::MaxEvents) + " events; a replay holds at most that many");
    EXPECT_TRUE(log.Entries.empty());
}

TEST(InputLog, AMissingFileIsNamed) {
    InputLog log;
    std::string error;
    EXPECT_FALSE(InputLog::Read("/nonexistent/drag.log", log, error));
    EXPECT_NE(error.find("/nonexistent/drag.log"), std::string::npos) << error;
}

// A Runtime (for the frame count) and a fresh input state; the screen size, which
// outlives a Runtime, is put back afterwards.
class InputRecording : public ::testing::Test {
protected:
    // Runs while the Runtime and the folder still exist, as members are destroyed after the
    // destructor's body. Input is shared by the whole program, so keys, pointers or a changed
    // screen size would otherwise carry over into the next test.
    ~InputRecording() override {
        Input::Reset();
        Input::SetScreenSize(screen);
    }
    OmbraskTests::TempDataDir data{"ombrask-input-log"};
    // Built from data.Root, so it has to stay declared after data.
    std::filesystem::path file = data.Root / "run.log";
    Engine::Runtime runtime;
    // Taken when the fixture is built, before a test's body can change the size.
    Engine::Vector2 screen = Input::ScreenSize();
};

// An event belongs to the frame that will deliver it, one more than the frames already run. The
// steps below feed events before the first frame, between frames and after the last one to pin
// that rule down.
TEST_F(InputRecording, EveryFeedingCallIsRecordedWithTheFrameThatDeliversIt) {
    Engine::InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(file, error)) << error;
    Input::SetScreenSize({1080, 1920});          // before the first frame: frame 1
    Input::PointerDown(0, {540, 960});
    runtime.Frame();
    Input::PointerMove(0, {600, 900});           // between frames 1 and 2: frame 2
    Input::SetKey(Key::A, true);
    Input::SetKey(Key::Count, true);             // not a key: nothing fed, nothing written
    Input::SetGamepadAxis(GamepadAxis::LeftX, 0.25f);
    // Runs frames 2, 3 and 4, so what is fed next belongs to frame 5.
    runtime.RunFrames(3);
    Input::PointerUp(0, {600, 900});             // frame 5
    // Letting go of everything is an event of its own and comes back from the file as a release.
    Input::Reset();
    runtime.Frame();
    Input::PointerDown(1, {1, 1});               // after the last frame: never delivered
    // Finishing at frame 5 writes the end line and leaves out the press just fed, which would
    // belong to frame 6.
    ASSERT_TRUE(recorder.Finish(5, error)) << error;
    EXPECT_FALSE(recorder.IsRecording());
    Input::PointerUp(1, {1, 1});                 // not recorded any more

    InputLog log;
    ASSERT_TRUE(InputLog::Read(file, log, error)) << error;
    const std::vector<InputLogEntry> expected = {
        {1, Screen(1080, 1920)},
        {1, Pointer(0, PointerPhase::Down, 540, 960)},
        {2, Pointer(0, PointerPhase::Move, 600, 900)},
        {2, KeyFeed(Key::A, true)},
        {2, Axis(GamepadAxis::LeftX, 0.25f)},
        {5, Pointer(0, PointerPhase::Up, 600, 900)},
        {5, Release()},
    };
    EXPECT_EQ(log.Entries, expected);
    EXPECT_EQ(log.EndFrame, 5);
    // Ten feeding calls were made by now; Key::Count, the press after the last frame and the lift
    // after Finish are not counted.
    EXPECT_EQ(recorder.EventCount(), 7);
}

TEST_F(InputRecording, AnUnwritableFileFailsToStartAndRecordsNothing) {
    Engine::InputRecorder recorder;
    std::string error;
    // The folder in the path does not exist, so the file cannot be created; the recorder must say
    // so at the start and not after a whole session.
    EXPECT_FALSE(recorder.Start(data.Root / "no-such-dir" / "run.log", error));
    EXPECT_NE(error.find("no-such-dir"), std::string::npos) << error;
    EXPECT_FALSE(recorder.IsRecording());
    Input::PointerDown(0, {1, 1});
    // A recorder that never started has nothing to finish and reports failure.
    EXPECT_FALSE(recorder.Finish(1, error));
}

TEST_F(InputRecording, AReplayFeedsEachFrameItsEventsAndKeepsLiveInputOut) {
    InputLog log;
    log.Entries = {
        {1, Screen(800, 600)},
        {2, Pointer(0, PointerPhase::Down, 100, 100)},
        {2, KeyFeed(Key::Left, true)},
        {4, Pointer(0, PointerPhase::Move, 150, 120)},
        {6, Pointer(0, PointerPhase::Up, 150, 120)},
    };
    Engine::InputReplayer replayer;
    // From here until Stop, Input takes the replayer's events and ignores direct calls such as the
    // three below.
    replayer.Start(log);
    // What the window would feed during the replay; none of it may reach the game.
    Input::SetScreenSize({1280, 720});
    Input::PointerDown(Input::kMousePointer, {5, 5});
    Input::SetKey(Key::Right, true);

    auto frame = [&] {
        // Feeding comes before the frame that delivers: with 0 frames run, the events of frame 1
        // are fed and then Frame hands them out. The other way round every event would arrive one
        // frame late.
        replayer.FeedUpTo(Engine::Time::FrameCount() + 1);
        runtime.Frame();
    };
    frame();
    // Frame 1 brings the log's size, not the 1280 by 720 fed above, and neither the mouse nor the
    // Right key has come through.
    EXPECT_EQ(Input::ScreenSize(), Engine::Vector2(800, 600));
    EXPECT_TRUE(Input::Pointers().empty());
    EXPECT_FALSE(Input::GetKey(Key::Right));
    frame();
    // Frame 2. The pointer is asserted because the next line reads through it.
    ASSERT_NE(Input::FindPointer(0), nullptr);
    EXPECT_TRUE(Input::FindPointer(0)->Began);
    EXPECT_TRUE(Input::GetKey(Key::Left));
    frame();
    // Frame 3 has no events in the log, so the finger stays where it went down.
    EXPECT_EQ(Input::FindPointer(0)->Position, Engine::Vector2(100, 100));
    frame();
    EXPECT_EQ(Input::FindPointer(0)->Position, Engine::Vector2(150, 120));
    // Four of the five events are fed after frame 4; the lift waits for frame 6.
    EXPECT_EQ(replayer.RemainingCount(), 1u);
    // Frame 5 is empty and frame 6 lifts the finger.
    frame();
    frame();
    EXPECT_EQ(Input::FindPointer(0), nullptr);
    EXPECT_EQ(replayer.FedCount(), 5u);

    replayer.Stop();
    // GetKey shows the new state at once, without a frame in between, unlike GetKeyDown.
    Input::SetKey(Key::Right, true);
    EXPECT_TRUE(Input::GetKey(Key::Right)) << "live input comes back once the replay stops";
}

// The recorder listens where the replayer feeds, so both can run together. If either counted
// frames differently, the events would come back with shifted frame numbers.
TEST_F(InputRecording, RecordingAReplayGivesTheSameLogBack) {
    InputLog log;
    log.Entries = {
        {1, Screen(1080, 1920)},
        {3, Pointer(0, PointerPhase::Down, 540, 960)},
        {3, Axis(GamepadAxis::LeftY, 0.5f)},
        {7, Pointer(0, PointerPhase::Up, 541.25f, 700)},
    };
    log.EndFrame = 9;
    Engine::InputReplayer replayer;
    replayer.Start(log);
    Engine::InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(file, error)) << error;
    for (int i = 0; i < 9; ++i) {
        replayer.FeedUpTo(Engine::Time::FrameCount() + 1);
        runtime.Frame();
    }
    // Nine frames have been run, so the end line written is the log's own EndFrame, 9.
    ASSERT_TRUE(recorder.Finish(Engine::Time::FrameCount(), error)) << error;
    replayer.Stop();

    InputLog again;
    ASSERT_TRUE(InputLog::Read(file, again, error)) << error;
    EXPECT_EQ(again.Entries, log.Entries);
    EXPECT_EQ(again.EndFrame, log.EndFrame);
}

// Writes down the pause callbacks it gets, and the keys held when paused.
class PauseNotes : public Engine::Component {
public:
    std::vector<std::string> Notes;
    void OnApplicationPause(bool paused) override {
        // Asks for the key inside the callback, the only moment that shows whether the keys were
        // let go before or after the game was told.
        Notes.push_back(std::string(paused ? "pause" : "resume") + (Input::GetKey(Key::W) ? " W held" : ""));
    }
};

TEST_F(InputRecording, LosingTheFocusLetsGoOfEverythingAndPausesTheRuntimeOnce) {
    Engine::Scene& scene = runtime.CreateScene("Input");
    PauseNotes& notes = Engine::GameObject::Create("Notes", &scene).AddComponent<PauseNotes>();
    Engine::InputRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(file, error)) << error;
    // A finger and a key are held when the focus goes, so there is something to let go of.
    Input::PointerDown(0, {10, 10});
    Input::SetKey(Key::W, true);
    runtime.Frame();
    ASSERT_NE(Input::FindPointer(0), nullptr);
    EXPECT_TRUE(Input::HasFocus());

    // The callback comes from within this call, not from the next frame: the notes are checked
    // before Frame runs. The second call changes nothing, so it must give no second note and no
    // line in the log.
    Input::SetFocus(false);  // the window loses its focus, then is minimised: one loss
    Input::SetFocus(false);
    EXPECT_FALSE(Input::HasFocus());
    // A note of "pause W held" here would mean the game was told first.
    EXPECT_EQ(notes.Notes, std::vector<std::string>{"pause"}) << "the keys are let go before the game hears of it";
    // Frame 2 delivers the loss, after which neither the finger nor the key is left.
    runtime.Frame();
    EXPECT_TRUE(Input::Pointers().empty());
    EXPECT_FALSE(Input::GetKey(Key::W));
    Input::SetFocus(true);
    Input::SetFocus(true);
    EXPECT_TRUE(Input::HasFocus());
    EXPECT_EQ(notes.Notes, (std::vector<std::string>{"pause", "resume"}));
    runtime.Frame();
    ASSERT_TRUE(recorder.Finish(Engine::Time::FrameCount(), error)) << error;

    InputLog log;
    ASSERT_TRUE(InputLog::Read(file, log, error)) << error;
    const std::vector<InputLogEntry> expected = {
        {1, Pointer(0, PointerPhase::Down, 10, 10)},
        {1, KeyFeed(Key::W, true)},
        {2, Focus(false)},
        {3, Focus(true)},
    };
    EXPECT_EQ(log.Entries, expected) << "a feed that changes nothing is not recorded";

    // The replay pauses and resumes the game at the same frames; the window's own
    // focus changes meanwhile are kept out.
    notes.Notes.clear();
    // The log loses the focus at frame 2 and gains it at frame 3, and PauseNotes still belongs to
    // the same scene, so its notes now show what the replay alone causes.
    Engine::InputReplayer replayer;
    replayer.Start(log);
    std::vector<std::size_t> perFrame;  // the callbacks heard before each frame
    for (int i = 0; i < 3; ++i) {
        // The live focus runs against the log: lost in round 0, when the log has it, and held in
        // round 1, when the log loses it. If it got through, the first entry of perFrame would be
        // 1 and not 0.
        Input::SetFocus(i != 0);
        replayer.FeedUpTo(i + 1);  // the replay's frames, counted from this Runtime's fourth
        // Counted after feeding and before the frame: 0 at frame 1, 1 once frame 2 has paused the
        // game, 2 once frame 3 has resumed it.
        perFrame.push_back(notes.Notes.size());
        runtime.Frame();
    }
    replayer.Stop();
    EXPECT_EQ(notes.Notes, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_EQ(perFrame, (std::vector<std::size_t>{0, 1, 2}));
}

// Checks a press against a key's state: GetKeyDown must report a press in one frame even if the
// key is already up again by then, while GetKey tells only whether it is held now.
TEST_F(InputRecording, AKeyPressCountsInTheFrameThatDeliversItEvenWhenLetGoBefore) {
    struct Case {
        const char* Name;
        std::vector<bool> Feeds;          // fed before the first frame, in order
        std::vector<bool> DownPerFrame;   // GetKeyDown in frames 1, 2
        bool HeldAfter;
    };
    // In the first case the key goes down and up before any frame, yet frame 1 still reports the
    // press and the key is not held afterwards. Two presses without a release between them count
    // once, and a release with no press counts for nothing.
    const Case cases[] = {
        {"a tap shorter than a frame", {true, false}, {true, false}, false},
        {"a press held", {true}, {true, false}, true},
        {"a press fed twice is one press", {true, true}, {true, false}, true},
        {"a release alone", {false}, {false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Lets go of the key a previous case left held, and the frame delivers that, so each case
        // starts with the key up and no press waiting.
        Input::Reset();
        runtime.Frame();
        for (bool down : c.Feeds) Input::SetKey(Key::Escape, down);
        EXPECT_FALSE(Input::GetKeyDown(Key::Escape)) << "not before the frame delivers it";
        std::vector<bool> seen;
        // The second frame is fed nothing; it shows that a press is reported once and not for as
        // long as the key is held.
        for (int frame = 0; frame < 2; ++frame) {
            runtime.Frame();
            seen.push_back(Input::GetKeyDown(Key::Escape));
        }
        EXPECT_EQ(seen, c.DownPerFrame);
        EXPECT_EQ(Input::GetKey(Key::Escape), c.HeldAfter);
    }
}

}  // namespace
