// The save's binary form: a round trip keeps everything (shared records stay
// shared), the reader accepts the other record forms a conforming writer may
// choose, and damaged, truncated, foreign or hostile input ends in an error, never
// in a crash or an unbounded allocation. Texts read as .NET reads them, and the
// writer refuses whatever the reader would refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/data/Reflect.h"
#include "engine/nrbf/Nrbf.h"
#include "engine/nrbf/NrbfLimits.h"
#include "engine/nrbf/NrbfWriter.h"
#include "state/GameStateFormat.h"

namespace {

using Template::Data::BuildingState;
using Template::Data::DataGameState;
namespace Nrbf = Engine::Nrbf;
using BT = Nrbf::BinaryType;
using PT = Nrbf::PrimitiveType;

// A null result means the bytes were refused, and error then holds the reason. The cast only views
// the characters as unsigned bytes, so the string must outlive the call, which it does here as the
// caller's argument.
std::shared_ptr<DataGameState> Decode(const std::string& bytes, std::string& error) {
    return Template::Data::DecodeGameState(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error);
}

// Each call makes its own requirements record, so two buildings share one only where a test
// assigns it. BuildAfter stays null, which stands for a building that waits for nothing.
std::shared_ptr<BuildingState> Building(std::string id, int level, int wood) {
    auto building = std::make_shared<BuildingState>();
    building->BuildingId = std::move(id);
    building->BuildingLevel = level;
    building->LoadedResources = std::make_shared<Ombrask::Controllers::BuildingRequirements>();
    building->LoadedResources->ResWood = wood;
    return building;
}

// Covers the shapes the format has to carry: a nested dependency, a null dependency, a record
// reached from two buildings, a negative number and lists of numbers and of flags. Many tests
// below build on it, and the byte-for-byte test depends on its exact values.
DataGameState SampleState() {
    DataGameState state;
    state.BuildingStates = {Building("Campfire", 2, 1), Building("House1", 1, 0), Building("Armory", 0, 3)};
    state.BuildingStates[1]->LoadedResources->BuildAfter =
        std::make_shared<Ombrask::Controllers::BuildingRequirements::BuildDependency>();
    state.BuildingStates[1]->LoadedResources->BuildAfter->BuildingId = "Campfire";
    state.BuildingStates[1]->LoadedResources->BuildAfter->Level = 1;
    // Armory drops the record made with 3 wood and points at Campfire's, so its ResWood is now 1.
    // A change through either building shows in both.
    state.BuildingStates[2]->LoadedResources = state.BuildingStates[0]->LoadedResources;  // shared
    state.ResWood = 12;
    state.ResFood = -3;
    state.ResSkins = 7;
    state.Crowd = {0, 1, 4, 2};
    state.FirstRaidShown = true;
    state.LostUnits = 2;
    state.NeutralUnitsState = {true, false, true};
    // Ticks are 100 nanoseconds long. The last seven digits, 1234567, are a fraction of a second,
    // so a form that rounded to whole seconds would fail the round trip.
    state.AppClosedDateTime = {638'515'597'271'234'567, Engine::DateTimeKind::Local};
    state.CurrentMission = 5;
    return state;
}

TEST(SaveFormat, ARoundTripKeepsEveryFieldAndSharedRecordsStayShared) {
    const DataGameState original = SampleState();
    std::string error;
    auto read = Decode(Template::Data::EncodeGameState(original), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->BuildingStates.size(), 3u);
    EXPECT_EQ(read->BuildingStates[1]->BuildingId, "House1");
    ASSERT_TRUE(read->BuildingStates[1]->LoadedResources->BuildAfter);
    EXPECT_EQ(read->BuildingStates[1]->LoadedResources->BuildAfter->BuildingId, "Campfire");
    EXPECT_FALSE(read->BuildingStates[0]->LoadedResources->BuildAfter);
    // Comparing shared pointers compares addresses. Two equal copies would fail here, so this line
    // proves that the reader gave both buildings the same object.
    EXPECT_EQ(read->BuildingStates[2]->LoadedResources, read->BuildingStates[0]->LoadedResources);
    EXPECT_EQ(read->ResFood, -3);
    EXPECT_EQ(read->Crowd, original.Crowd);
    EXPECT_EQ(read->NeutralUnitsState, original.NeutralUnitsState);
    EXPECT_EQ(read->AppClosedDateTime, original.AppClosedDateTime);
    EXPECT_EQ(read->CurrentMission, 5);
    EXPECT_TRUE(read->FirstRaidShown);
    EXPECT_FALSE(read->NeedToShowRevive);
}

// Writes two lower-case digits for a byte, high half first, so 0x4f becomes "4f". A line ends
// after each 32nd byte, when i is 31, 63 and so on, which gives the 64 characters per line of the
// expected text.
std::string Hex(const std::string& bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Where char is signed, a byte of 0x80 or more is negative, and shifting it would give a
        // negative index into the digits. The unsigned value keeps both indexes between 0 and 15.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += digits[byte >> 4];
        text += digits[byte & 15];
        if (i % 32 == 31) text += '\n';
    }
    return text;
}

// Saves written by earlier versions of the game, and by .NET, are byte for byte
// what the writer makes today: every class layout, member name and type, record
// order and id. A change here breaks the saves players hold.
TEST(SaveFormat, TheWriterKeepsEveryByteOfTheMessage) {
    // The sample alone has no empty or repeated buildings, so they are added here. The list
    // becomes six entries long: Campfire, two nulls, House1, Armory and Campfire again, the last
    // being the same object as the first.
    DataGameState state = SampleState();
    state.BuildingStates.insert(state.BuildingStates.begin() + 1, {nullptr, nullptr});  // a run of nulls
    state.BuildingStates.push_back(state.BuildingStates[0]);                            // one building twice
    const char* const expected = R"(
0001000000ffffffff01000000000000000c020000003e4f6d627261736b2c20
56657273696f6e3d312e302e302e302c2043756c747572653d6e65757472616c
2c205075626c69634b6579546f6b656e3d6e756c6c05010000001b54656d706c
6174652e446174612e4461746147616d6553746174650b0000000e4275696c64
696e6753746174657307526573576f6f6407526573466f6f6408526573536b69
6e730543726f77640e46697273745261696453686f776e104e656564546f5368
6f77526576697665094c6f7374556e697473114e65757472616c556e69747353
7461746511417070436c6f7365644461746554696d650e43757272656e744d69
7373696f6e0300000003000000070000800153797374656d2e436f6c6c656374
696f6e732e47656e657269632e4c69737460315b5b54656d706c6174652e4461
74612e4275696c64696e6753746174652c204f6d627261736b2c205665727369
6f6e3d312e302e302e302c2043756c747572653d6e65757472616c2c20507562
6c69634b6579546f6b656e3d6e756c6c5d5d0808087e53797374656d2e436f6c
6c656374696f6e732e47656e657269632e4c69737460315b5b53797374656d2e
496e7433322c206d73636f726c69622c2056657273696f6e3d342e302e302e30
2c2043756c747572653d6e65757472616c2c205075626c69634b6579546f6b65
6e3d623737613563353631393334653038395d5d010108010d08020000000903
0000000c000000fdffffff070000000904000000010002000000090500000007
f8e57e8d76dc88050000000403000000800153797374656d2e436f6c6c656374
696f6e732e47656e657269632e4c69737460315b5b54656d706c6174652e4461
74612e4275696c64696e6753746174652c204f6d627261736b2c205665727369
6f6e3d312e302e302e302c2043756c747572653d6e65757472616c2c20507562
6c69634b6579546f6b656e3d6e756c6c5d5d03000000065f6974656d73055f73
697a65085f76657273696f6e0400001d54656d706c6174652e446174612e4275
696c64696e6753746174655b5d02000000080809060000000600000000000000
04040000007e53797374656d2e436f6c6c656374696f6e732e47656e65726963
2e4c69737460315b5b53797374656d2e496e7433322c206d73636f726c69622c
2056657273696f6e3d342e302e302e302c2043756c747572653d6e6575747261
6c2c205075626c69634b6579546f6b656e3d6237376135633536313933346530
38395d5d03000000065f6974656d73055f73697a65085f76657273696f6e0700
00080808090700000004000000000000000f0500000003000000010100010706
000000000100000006000000041b54656d706c6174652e446174612e4275696c
64696e6753746174650200000009080000000d020909000000090a0000000908
0000000f07000000040000000800000000010000000400000002000000050800
00001b54656d706c6174652e446174612e4275696c64696e6753746174650300
00000a4275696c64696e6749640d4275696c64696e674c6576656c0f4c6f6164
65645265736f757263657301000408284f6d627261736b2e436f6e74726f6c6c
6572732e4275696c64696e67526571756972656d656e74730200000002000000
060b0000000843616d706669726502000000090c000000010900000008000000
060d00000006486f7573653101000000090e000000010a00000008000000060f
0000000641726d6f727900000000090c000000050c000000284f6d627261736b
2e436f6e74726f6c6c6572732e4275696c64696e67526571756972656d656e74
730500000007526573576f6f6407526573466f6f6408526573536b696e730952
657350656f706c650a4275696c644166746572000000000408080808384f6d62
7261736b2e436f6e74726f6c6c6572732e4275696c64696e6752657175697265
6d656e74732b4275696c64446570656e64656e63790200000002000000010000
000000000000000000000000000a010e0000000c000000000000000000000000
0000000000000009100000000510000000384f6d627261736b2e436f6e74726f
6c6c6572732e4275696c64696e67526571756972656d656e74732b4275696c64
446570656e64656e6379020000000a4275696c64696e674964054c6576656c01
00080200000006110000000843616d7066697265010000000b)";
    // The raw string starts with the line break after its opening bracket, so one is put before
    // the dump too. The dump has no break at its end because the last line is shorter than 32
    // bytes.
    EXPECT_EQ("\n" + Hex(Template::Data::EncodeGameState(state)), expected);
}

TEST(SaveFormat, BytesAfterTheEndOfTheMessageAreIgnored) {
    // An older save that was longer left its tail behind the end record.
    const std::string bytes = Template::Data::EncodeGameState(SampleState()) + std::string(300, '\x07');
    std::string error;
    EXPECT_TRUE(Decode(bytes, error)) << error;
}

// Every position of a save, each changed in a few ways: what reads must print as
// JSON (the export tool) and save again (the game), and anything else is an error.
TEST(SaveFormat, EveryOneByteChangeOfASaveEndsInAnErrorOrAStateThatPrintsAndSavesAgain) {
    const std::string bytes = Template::Data::EncodeGameState(SampleState());
    int read = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // Exclusive or with a value other than zero changes the byte every time, so no round
        // repeats the intact save. A byte of 0x05 becomes 0xFA, 0x04, 0x85 and 0x45: all bits
        // turned, then the lowest, the highest and the second highest.
        for (const unsigned char flip : {0xFF, 0x01, 0x80, 0x40}) {
            SCOPED_TRACE("byte " + std::to_string(at) + " ^ " + std::to_string(flip));
            // Each change starts from the intact bytes. Changing one string over and over would
            // pile up damage and hide which byte caused a failure.
            std::string changed = bytes;
            changed[at] = static_cast<char>(changed[at] ^ flip);
            std::string error;
            const auto state = Decode(changed, error);
            if (!state) {
                EXPECT_FALSE(error.empty());
                continue;
            }
            ++read;
            // A damaged text or number may still have been accepted by the reader. Writing the
            // fields out as JSON shows that what it accepted can also be printed without an
            // exception.
            Engine::Json json = Engine::Json::object();
            Engine::WriteFields(Engine::Reflect<DataGameState>(), state.get(), json);
            EXPECT_NO_THROW(json.dump(2));
            std::string again;
            // The encoder throws for a state beyond its limits, so a throw here would mean that
            // the reader let in something the writer refuses. The assertion ends the test, since
            // there would be nothing to decode afterwards.
            ASSERT_NO_THROW(again = Template::Data::EncodeGameState(*state));
            EXPECT_TRUE(Decode(again, error)) << error;
        }
    }
    // If the reader refused all the changes, the printing and saving above would never have run
    // and the test would pass without checking them.
    EXPECT_GT(read, 0) << "some changes (in counts and flags) still read";
}

TEST(SaveFormat, IllFormedUtf8InATextReadsAsReplacementCharacters) {
    DataGameState state = SampleState();
    // C3 announces a second byte, but t cannot be one. The C3 turns into one replacement character
    // and t is read again as itself. FF turns into another, so the five bytes come back as Hu, a
    // replacement, t and a replacement.
    state.BuildingStates[0]->BuildingId = "Hu\xC3t\xFF";  // a start cut short, a byte that starts nothing
    // The three bytes follow the pattern of a three-byte character but name a surrogate, which
    // UTF-8 does not allow. Each byte is replaced by itself, so three replacement characters come
    // back, not one.
    state.BuildingStates[1]->LoadedResources->BuildAfter->BuildingId = "\xED\xA0\x80";  // a surrogate
    std::string error;
    const auto read = Decode(Template::Data::EncodeGameState(state), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->BuildingStates[0]->BuildingId, "Hu\xEF\xBF\xBDt\xEF\xBF\xBD");
    EXPECT_EQ(read->BuildingStates[1]->LoadedResources->BuildAfter->BuildingId,
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(read->BuildingStates[2]->BuildingId, "Armory") << "well-formed texts are kept";
}

// A state the reader would refuse is never written: the game would lose it at the
// next start. Each refusal names the field.
TEST(SaveFormat, AStateTheReaderWouldRefuseIsNotWritten) {
    // Taken from the default limits, so the case near the limit moves with them. With 262144
    // values allowed, its crowd has 262136 entries: the list fits by itself, and the rest of the
    // sample has to use up more than the 8 values left. The expected text spells out 262144 and
    // must be changed by hand if the limit changes.
    constexpr std::size_t kBudget = Nrbf::Limits{}.MaxValues;
    // The lambdas capture nothing and so convert to plain function pointers. Each one spoils a
    // single field of a fresh sample, which ties the expected reason to that field alone.
    struct Case {
        const char* Name;
        void (*Change)(DataGameState&);
        const char* Reason;
    };
    const Case cases[] = {
        {"a crowd of a million members", [](DataGameState& s) { s.Crowd.assign(1'000'000, 1); },
         "Crowd has 1000000 entries"},
        {"a million neutral cavemen", [](DataGameState& s) { s.NeutralUnitsState.assign(1'000'000, true); },
         "NeutralUnitsState 1000000"},
        // Fewer entries than the budget, but the lists' and records' own values tip it over.
        {"a crowd a few entries short of the budget", [](DataGameState& s) { s.Crowd.assign(kBudget - 8, 1); },
         "values, where a save may hold 262144"},
        {"a closing time a tick past the calendar",
         [](DataGameState& s) { s.AppClosedDateTime.Ticks = Engine::DateTime::MaxTicks + 1; },
         "AppClosedDateTime 10000-01-01 00:00:00.0000000 lies outside the calendar"},
        {"a closing time before the calendar", [](DataGameState& s) { s.AppClosedDateTime.Ticks = -1; },
         "AppClosedDateTime of ticks -1 lies outside the calendar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DataGameState state = SampleState();
        c.Change(state);
        // This form of the encoder reports a refusal by throwing. Returning normally is therefore
        // the failure, and an exception of a type other than invalid_argument leaves the block and
        // fails the test as well.
        try {
            Template::Data::EncodeGameState(state);
            ADD_FAILURE() << "written";
        } catch (const std::invalid_argument& refused) {
            EXPECT_NE(std::string(refused.what()).find(c.Reason), std::string::npos) << refused.what();
        }
    }
}

// Together with the refusals of -1 and MaxTicks + 1 above, this fixes both ends of the range: 0
// and MaxTicks themselves still belong to it.
TEST(SaveFormat, TheCalendarsFirstAndLastTicksAreWrittenAndRead) {
    for (const std::int64_t ticks : {std::int64_t{0}, Engine::DateTime::MaxTicks}) {
        DataGameState state = SampleState();
        state.AppClosedDateTime = {ticks, Engine::DateTimeKind::Local};
        std::string error;
        const auto read = Decode(Template::Data::EncodeGameState(state), error);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(read->AppClosedDateTime, state.AppClosedDateTime);
    }
}

// For states of several shapes and every budget around their size, the writer
// writes exactly when the reader would read what it wrote.
TEST(SaveFormat, TheWriterAndTheReaderDrawTheLimitsAtTheSamePlace) {
    struct Shape {
        const char* Name;
        DataGameState State;
    };
    std::vector<Shape> shapes;
    shapes.push_back({"the sample, with a shared record and a dependency", SampleState()});
    shapes.push_back({"an empty state", DataGameState{}});
    {
        DataGameState state = SampleState();
        // Two nulls side by side, and below a building that appears twice, are the entries for
        // which a writer's count of values could most easily part from the reader's.
        state.BuildingStates.insert(state.BuildingStates.begin() + 1, 2, nullptr);
        state.BuildingStates.push_back(state.BuildingStates[0]);  // the same building twice
        shapes.push_back({"null and repeated buildings", std::move(state)});
    }
    {
        DataGameState state = SampleState();
        // 150 crowd entries and 40 flags make 190 values from the two lists alone, so this shape
        // meets its limit much later than the sample does but still within the 400 budgets tried.
        state.Crowd.assign(150, 2);
        state.NeutralUnitsState.assign(40, false);
        shapes.push_back({"a large crowd", std::move(state)});
    }
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.Name);
        // Encoded once under the default limits. The reader is given these bytes for every budget,
        // so its verdict is known even where the writer produced nothing to read.
        const std::string whole = Template::Data::EncodeGameState(shape.State);
        int wrote = 0;
        for (std::size_t budget = 1; budget <= 400; ++budget) {
            SCOPED_TRACE("a budget of " + std::to_string(budget) + " values");
            // Only the named limit is set and the others keep their defaults, so a refusal in this
            // loop comes from the number of values.
            const Nrbf::Limits limits{.MaxValues = budget};
            std::string bytes, error, readError;
            const bool written = Template::Data::EncodeGameState(shape.State, bytes, error, limits);
            const bool read = Template::Data::DecodeGameState(reinterpret_cast<const std::uint8_t*>(whole.data()),
                                                              whole.size(), readError, limits) != nullptr;
            // This is the rule under test. If only the writer accepted, the game would store a
            // save it could not load; if only the reader accepted, a state that would have loaded
            // could not be saved.
            EXPECT_EQ(written, read) << error << readError;
            if (written) {
                // A limit decides whether the message is written and never alters it. On a refusal
                // the output stays empty, so a caller cannot mistake a partial message for a save.
                EXPECT_EQ(bytes, whole);
                ++wrote;
            } else {
                EXPECT_TRUE(bytes.empty());
                EXPECT_NE(error.find("DataGameState cannot be saved"), std::string::npos) << error;
            }
        }
        // Both outcomes must occur between 1 and 400. Otherwise the budgets would not reach across
        // the limit, and the two sides would agree without having been tested at it.
        EXPECT_GT(wrote, 0);
        EXPECT_LT(wrote, 400);
        // Five limits around the message's length: two too small, the exact length and two larger.
        // A comparison that is off by one on either side, such as less-than against at-most, shows
        // at the exact length.
        for (std::size_t size = whole.size() - 2; size <= whole.size() + 2; ++size) {
            SCOPED_TRACE("at most " + std::to_string(size) + " bytes");
            const Nrbf::Limits limits{.MaxBytes = size};
            std::string bytes, error, readError;
            EXPECT_EQ(Template::Data::EncodeGameState(shape.State, bytes, error, limits),
                      Template::Data::DecodeGameState(reinterpret_cast<const std::uint8_t*>(whole.data()),
                                                      whole.size(), readError, limits) != nullptr)
                << error << readError;
        }
    }
}

TEST(SaveFormat, EveryTruncationIsAnErrorAndNeverACrash) {
    const std::string bytes = Template::Data::EncodeGameState(SampleState());
    // Stops one short of the full length, which would read. The longest piece tried lacks only the
    // last byte, so even a message whose data is all there is refused without its end record.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        std::string error;
        EXPECT_FALSE(Decode(bytes.substr(0, length), error)) << "length " << length;
        EXPECT_FALSE(error.empty());
    }
}

// Builds a message by hand, for forms and faults the game's own writer never makes.
class Message {
public:
    // The header names 1 as the id of the root, so the record meant as the root has to be given id
    // 1.
    Message() { out.Header(1); }
    Nrbf::Writer out;
    // Adds the end record each time it is called, so it belongs once, after the last record. It
    // returns a copy, which outlives the builder inside the small functions below.
    std::string Bytes() {
        out.End();
        return out.Bytes();
    }
    // Keeps the low eight bits of each number, so values from 0 to 255 can be written as they
    // appear in the format. Nothing is checked, which is what lets the tests write faulty records.
    void Raw(std::initializer_list<int> bytes) {
        for (int b : bytes) out.Bytes().push_back(static_cast<char>(b));
    }
    void Int32(std::int32_t value) { out.Int32(value); }
    // The length takes one byte here, which holds only up to 127, because in this format the top
    // bit says that another length byte follows. The longest name used, the untyped list of
    // buildings, has 67 characters.
    void Text(std::string_view text) {  // a length-prefixed string (short ones only)
        out.Bytes().push_back(static_cast<char>(text.size()));
        out.Bytes().append(text);
    }
};

// The root written without member types: every value is a record of its own.
void UntypedRoot(Message& m, const char* className = "Template.Data.DataGameState") {
    // The library is deliberately a foreign one. The message built on it below still reads, which
    // shows that the class name and not the library decides what a record is.
    m.out.Library(2, "Somebody Else's Library, Version=9.9.9.9");
    m.Raw({3});  // ClassWithMembers
    m.Int32(1);
    m.Text(className);
    const char* names[] = {"BuildingStates", "ResWood",   "ResFood",           "ResSkins",          "Crowd",
                           "FirstRaidShown", "NeedToShowRevive", "LostUnits", "NeutralUnitsState", "AppClosedDateTime",
                           "CurrentMission"};
    // The count has to match the names that follow. The caller then owes eleven values in the same
    // order, where a run of nulls counts as as many values as it stands for.
    m.Int32(11);
    for (const char* name : names) m.Text(name);
    m.Int32(2);  // library
}

// A class written without member types says nothing about what its values are, so each primitive
// carries its own type: a record byte of 8, then the type. The caller must write the value itself
// straight after.
void TypedPrimitive(Message& m, PT type) { m.Raw({8, static_cast<int>(type)}); }

// The root's list of buildings (id 10) written untyped, and the start of its array
// (id 11) of `capacity` objects, which the caller writes next.
void UntypedBuildingList(Message& m, std::int32_t size, std::int32_t version, std::int32_t capacity) {
    // The system form of the record names no library, so none has to be written before it.
    m.Raw({2});  // SystemClassWithMembers
    m.Int32(10);
    m.Text("System.Collections.Generic.List`1[[Template.Data.BuildingState, X]]");
    m.Int32(3);
    m.Text("_items");
    m.Text("_size");
    m.Text("_version");
    // The array follows as a record of its own, so this reference points forward to an id not yet
    // defined.
    m.out.Reference(11);
    TypedPrimitive(m, PT::Int32);
    m.Int32(size);
    TypedPrimitive(m, PT::Int32);
    m.Int32(version);
    m.Raw({16});  // ArraySingleObject
    m.Int32(11);
    // The caller has to fill exactly this many places, with spare ones as nulls. The size written
    // above may be smaller, and then only the first items belong to the list.
    m.Int32(capacity);
}

TEST(SaveFormat, TheReaderAcceptsUntypedRecordsForwardReferencesAndOtherArrayForms) {
    Message m;
    UntypedRoot(m);
    // From here the values follow the order of the names in the root. BuildingStates and Crowd are
    // only promised by id, so the reader has to finish the root before it can know what they hold.
    m.out.Reference(10);  // BuildingStates, defined later
    TypedPrimitive(m, PT::Int32);
    m.Int32(4);  // ResWood
    TypedPrimitive(m, PT::Int32);
    m.Int32(5);
    TypedPrimitive(m, PT::Int32);
    m.Int32(6);
    m.out.Reference(20);  // Crowd
    TypedPrimitive(m, PT::Boolean);
    m.Raw({1});
    TypedPrimitive(m, PT::Boolean);
    m.Raw({0});
    TypedPrimitive(m, PT::Int32);
    m.Int32(0);
    // A null list has no object to read. It comes back as an empty list and not as an error, as
    // the check at the end shows.
    m.out.Null();  // NeutralUnitsState
    TypedPrimitive(m, PT::DateTime);
    // The second argument is the kind of time, and 1 reads back as Utc.
    m.out.DateTime(1000, 1);
    TypedPrimitive(m, PT::Int32);
    m.Int32(3);

    // A list of buildings whose array is of objects, holding a building written inline
    // and a run of nulls (the list's spare capacity) in the four-byte-count form.
    UntypedBuildingList(m, 1, 9, 4);
    m.out.ClassWithMembersAndTypes(12, "Template.Data.BuildingState",
                                   {{"BuildingId", BT::String},
                                    {"BuildingLevel", BT::Primitive, PT::Int32},
                                    {"LoadedResources", BT::Object}},
                                   2);
    // The building is complete only once string 30 arrives, near the end of the message. A reader
    // that filled in the id at once would find nothing.
    m.out.Reference(30);  // the id string, defined later
    m.Int32(2);
    m.out.Null();
    m.Raw({14});  // ObjectNullMultiple
    // The building and these three nulls fill the array's four places. The list's size is 1, so
    // the nulls are spare room and do not become empty buildings.
    m.Int32(3);
    // The crowd's array as a general binary array of primitives.
    m.out.ClassWithMembersAndTypes(20, "System.Collections.Generic.List`1[[System.Int32, mscorlib]]",
                                   {{"_items", BT::PrimitiveArray, PT::Int32},
                                    {"_size", BT::Primitive, PT::Int32},
                                    {"_version", BT::Primitive, PT::Int32}},
                                   0);
    m.out.Reference(21);
    // The crowd counts 2 items while its array holds 3, namely 0, 7 and 0. The last is spare room,
    // so the crowd reads as 0 and 7.
    m.Int32(2);
    m.Int32(0);
    m.Raw({7, 21, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 8});  // BinaryArray 21: single, rank 1, length 3, Int32
    m.Int32(0);
    m.Int32(7);
    m.Int32(0);
    m.out.String(30, "Hütte");
    std::string error;
    auto state = Decode(m.Bytes(), error);
    ASSERT_TRUE(state) << error;
    EXPECT_EQ(state->ResWood, 4);
    EXPECT_EQ(state->Crowd, (std::vector<int>{0, 7}));
    ASSERT_EQ(state->BuildingStates.size(), 1u);
    EXPECT_EQ(state->BuildingStates[0]->BuildingId, "Hütte");
    EXPECT_FALSE(state->BuildingStates[0]->LoadedResources);
    EXPECT_TRUE(state->NeutralUnitsState.empty());
    EXPECT_EQ(state->AppClosedDateTime, (Engine::DateTime{1000, Engine::DateTimeKind::Utc}));
}

// Make is a function and not a ready string, so the larger messages exist only while their own
// case runs. Reason is a part of the expected error text, so a new wording in the reader means a
// change in the table too.
struct Hostile {
    const char* Name;
    std::string (*Make)();
    const char* Reason;
};

std::string NotAMessage() { return "this is a text file, not a save\n"; }
std::string ForeignRoot() {
    // A well-formed message whose only fault is that object 1 is a string where the root class
    // should be.
    Message m;
    m.out.String(1, "just a string");
    return m.Bytes();
}
std::string OtherClass() {
    Message m;
    UntypedRoot(m, "Somebody.Else.Record");
    // Gives the eleven members their values, so the message is complete and the class name is all
    // that can be refused.
    for (int i = 0; i < 11; ++i) m.out.Null();
    return m.Bytes();
}
std::string DanglingReference() {
    Message m;
    UntypedRoot(m);
    m.out.Reference(99);
    // The reference and ten nulls make up the eleven members. Nothing is left to complain about
    // but id 99, which no record defines.
    m.out.Nulls(10);
    return m.Bytes();
}
std::string HugeArray() {
    Message m;
    // Claims 2,147,483,632 numbers of 8 bytes, about 16 GiB, and supplies none. The claim has to
    // be compared with the bytes that are left before any memory is set aside.
    m.out.ArraySinglePrimitive(1, 0x7FFFFFF0, PT::Int64);
    return m.Bytes();
}
std::string HugeObjectArray() {
    Message m;
    m.Raw({16});
    m.Int32(1);
    m.Int32(0x7FFFFFF0);
    // Nulls take no room of their own in the message, so comparing the array with the remaining
    // bytes would not catch this one. The limit on the number of values has to stop it.
    m.out.Nulls(0x7FFFFFF0);  // five bytes standing for two billion nulls
    return m.Bytes();
}
std::string HugeMemberCount() {
    Message m;
    m.Raw({2});
    m.Int32(1);
    m.Text("X");
    m.Int32(0x7FFFFFFF);
    return m.Bytes();
}
std::string HugeString() {
    Message m;
    m.Raw({6});
    m.Int32(1);
    // Each byte gives seven bits, lowest first. Four times FF gives 28 bits set, and 07 adds three
    // more above them, which makes 31 bits set.
    m.Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x07});  // a length of 2^31 - 1
    return m.Bytes();
}
std::string DeepNesting() {
    Message m;
    // Each record has one member, whose value is the next record. A reader that calls itself for
    // every level has to stop at a depth of its own choosing, before its stack runs out.
    for (int depth = 0; depth < 200; ++depth) {
        m.Raw({2});
        m.Int32(depth + 1);
        m.Text("Nest");
        m.Int32(1);
        m.Text("Inner");
    }
    return m.Bytes();
}
std::string DuplicateId() {
    Message m;
    m.out.String(1, "a");
    m.out.String(1, "b");
    return m.Bytes();
}
std::string LongNullRun() {
    Message m;
    UntypedRoot(m);
    m.out.Nulls(12);  // one more than there are members
    return m.Bytes();
}
std::string WrongMemberType() {
    Message m;
    UntypedRoot(m);
    m.out.Null();
    // The first null stands for BuildingStates, so this value falls to ResWood. The nine nulls
    // below complete the eleven, and the type is the only fault.
    TypedPrimitive(m, PT::Int64);  // ResWood must be Int32
    m.out.Int64(4);
    m.out.Nulls(9);
    return m.Bytes();
}
std::string ListLongerThanItsArray() {
    Message m;
    UntypedRoot(m);
    m.out.Null();
    for (int i = 0; i < 3; ++i) {
        TypedPrimitive(m, PT::Int32);
        m.Int32(0);
    }
    // One null, three numbers, this reference and six nulls are the eleven values; the fifth is
    // Crowd. The list behind it claims 1000 items over an array of one, and copying that many
    // would run past the array.
    m.out.Reference(20);
    m.out.Nulls(6);
    m.out.ClassWithMembersAndTypes(20, "System.Collections.Generic.List`1[[System.Int32, mscorlib]]",
                                   {{"_items", BT::PrimitiveArray, PT::Int32},
                                    {"_size", BT::Primitive, PT::Int32},
                                    {"_version", BT::Primitive, PT::Int32}},
                                   0);
    m.out.Reference(21);
    m.Int32(1000);
    m.Int32(0);
    m.out.ArraySinglePrimitive(21, 1, PT::Int32);
    m.Int32(5);
    return m.Bytes();
}
// The untyped root's values: its buildings in object 10, no crowd and no neutral cavemen.
void RootWithBuildingsOnly(Message& m) {
    UntypedRoot(m);
    // The caller must define object 10 next. The other ten values are harmless, so an error can
    // only come from the buildings that the caller adds.
    m.out.Reference(10);
    for (int value : {4, 5, 6}) {
        TypedPrimitive(m, PT::Int32);
        m.Int32(value);
    }
    m.out.Null();  // Crowd
    TypedPrimitive(m, PT::Boolean);
    m.Raw({0});
    TypedPrimitive(m, PT::Boolean);
    m.Raw({0});
    TypedPrimitive(m, PT::Int32);
    m.Int32(0);
    m.out.Null();  // NeutralUnitsState
    TypedPrimitive(m, PT::DateTime);
    m.out.DateTime(1000, 1);
    TypedPrimitive(m, PT::Int32);
    m.Int32(0);
}
// Two buildings, the second of which names as its loaded resources the first one's
// building dependency: one record standing for two kinds of thing.
std::string OneRecordAsTwoKinds() {
    Message m;
    RootWithBuildingsOnly(m);
    UntypedBuildingList(m, 2, 0, 2);
    const Nrbf::MemberType building[] = {{"BuildingId", BT::String}, {"BuildingLevel", BT::Primitive, PT::Int32},
                                         {"LoadedResources", BT::Object}};
    m.out.ClassWithMembersAndTypes(12, "Template.Data.BuildingState", building, 2);
    m.out.String(13, "House1");
    m.Int32(1);
    // Types are declared for these members, so the four numbers follow as bare values with no type
    // in front of each.
    m.out.ClassWithMembersAndTypes(40, "Ombrask.Controllers.BuildingRequirements",
                                   {{"ResWood", BT::Primitive, PT::Int32},
                                    {"ResFood", BT::Primitive, PT::Int32},
                                    {"ResSkins", BT::Primitive, PT::Int32},
                                    {"ResPeople", BT::Primitive, PT::Int32},
                                    {"BuildAfter", BT::Object}},
                                   2);
    for (int i = 0; i < 4; ++i) m.Int32(0);
    m.out.ClassWithMembersAndTypes(50, "Ombrask.Controllers.BuildingRequirements+BuildDependency",
                                   {{"BuildingId", BT::String}, {"Level", BT::Primitive, PT::Int32}}, 2);
    m.out.String(51, "Campfire");
    m.Int32(1);
    m.out.ClassWithMembersAndTypes(14, "Template.Data.BuildingState", building, 2);
    m.out.String(15, "House2");
    m.Int32(0);
    // Record 50 was already read as a BuildDependency for the first building. Here it is wanted as
    // requirements. Handing out the earlier object under the new type would treat its memory as
    // something it is not, so the kind has to be checked again on every use.
    m.out.Reference(50);
    return m.Bytes();
}
// A text of 2 MB named as the id of 40 buildings: a message of 2 MB whose state
// would hold 80 MB of ids, more than any save may.
std::string OneTextForManyBuildings() {
    // 40 times 2 MiB is 80 MiB in the finished state, though the message holds the text once. A
    // limit on the size of the message cannot see this, so the texts have to be added up as they
    // are handed out.
    constexpr int kBuildings = 40;
    Message m;
    RootWithBuildingsOnly(m);
    UntypedBuildingList(m, kBuildings, 0, kBuildings);
    const Nrbf::MemberType building[] = {{"BuildingId", BT::String}, {"BuildingLevel", BT::Primitive, PT::Int32},
                                         {"LoadedResources", BT::Object}};
    m.out.ClassWithMembersAndTypes(12, "Template.Data.BuildingState", building, 2);
    m.out.String(13, std::string(2u << 20, 'x'));
    m.Int32(0);
    m.out.Null();
    for (int i = 1; i < kBuildings; ++i) {
        // Reuses the layout given with record 12, so each further building costs only a few bytes.
        // The ids run from 101 to 139 and meet none of the others.
        m.out.ClassWithId(100 + i, 12);
        m.out.Reference(13);
        m.Int32(0);
        m.out.Null();
    }
    return m.Bytes();
}
std::string MissingEnd() {
    std::string bytes = Template::Data::EncodeGameState(SampleState());
    bytes.pop_back();
    return bytes;
}

const Hostile kHostile[] = {
    {"not a message", NotAMessage, "header"},
    {"a string as the root", ForeignRoot, "not a Template.Data.DataGameState"},
    {"another class as the root", OtherClass, "Somebody.Else.Record"},
    {"a dangling reference", DanglingReference, "does not hold"},
    {"a primitive array longer than the file", HugeArray, "longer than the message"},
    {"two billion nulls", HugeObjectArray, "more values"},
    {"a huge member count", HugeMemberCount, "member count"},
    {"a huge string", HugeString, "ends early"},
    {"records nested 200 deep", DeepNesting, "nested too deeply"},
    {"an id used twice", DuplicateId, "used twice"},
    {"a run of nulls past the members", LongNullRun, "run of nulls"},
    {"a member of the wrong type", WrongMemberType, "ResWood"},
    {"a list counting more than its array", ListLongerThanItsArray, "counts more items"},
    {"no end record", MissingEnd, "ends early"},
    {"one record as two kinds of thing", OneRecordAsTwoKinds, "expected a Ombrask.Controllers.BuildingRequirements"},
    {"one long text named by many buildings", OneTextForManyBuildings, "texts add up to more than a save may hold"},
};

TEST(SaveFormat, DamagedForeignAndHostileInputEndsInOneClearError) {
    // Looking for the reason and not just for a failure makes sure that each message is stopped by
    // the check it was made for, and not by an accidental fault in how it was built.
    for (const Hostile& input : kHostile) {
        SCOPED_TRACE(input.Name);
        std::string error;
        EXPECT_FALSE(Decode(input.Make(), error));
        EXPECT_NE(error.find(input.Reason), std::string::npos) << error;
    }
}

}  // namespace
