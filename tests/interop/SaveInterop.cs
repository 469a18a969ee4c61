// SaveInterop: the independent peer for the game's binary save file.
//
// It holds the save's classes as plain serialisable C# classes with the same
// full type names and fields as the game, and lets the platform's own
// BinaryFormatter write and read them, so our C++ writer and reader can be
// checked against a serialiser we did not write.
//
//   mono SaveInterop.exe write DIR        writes NAME.bin (a BinaryFormatter message)
//                                         and NAME.json (the same state as JSON) for
//                                         every fixture state
//   mono SaveInterop.exe read FILE        reads a save and prints it as JSON on stdout;
//                                         exit 1 with a message on stderr on failure
//   mono SaveInterop.exe bench ITERATIONS times save-then-load round trips and prints
//                                         "NAME <median microseconds per round trip>"
//
// The program's own library is named like the game's, "Ombrask, Version=1.0.0.0"
// (build.sh compiles it as Ombrask.exe and then renames the file), so its saves
// name the same library as the game's saves. Reading binds every type by its
// full name alone, whatever library the file names, including the element type
// inside a generic list's name.
//
// Build with tests/interop/build.sh OUTDIR.

using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

[assembly: AssemblyVersion("1.0.0.0")]

namespace Ombrask.Controllers
{
    [Serializable]
    public class BuildingRequirements
    {
        public int ResWood;
        public int ResFood;
        public int ResSkins;
        public int ResPeople;
        public BuildDependency BuildAfter;

        [Serializable]
        public class BuildDependency
        {
            public string BuildingId;
            public int Level;
        }
    }
}

namespace Template.Data
{
    using Ombrask.Controllers;

    [Serializable]
    public class BuildingState
    {
        public string BuildingId;
        public int BuildingLevel;
        public BuildingRequirements LoadedResources;
    }

    [Serializable]
    public class DataGameState
    {
        public List<BuildingState> BuildingStates;
        public int ResWood;
        public int ResFood;
        public int ResSkins;
        public List<int> Crowd;
        public bool FirstRaidShown;
        public bool NeedToShowRevive;
        public int LostUnits;
        public bool[] NeutralUnitsState;
        public DateTime AppClosedDateTime;
        public int CurrentMission;
    }
}

namespace SaveInterop
{
    using Ombrask.Controllers;
    using Template.Data;

    // Resolves every type by its full name alone when reading. When writing, it
    // can give the save's classes another library name (null keeps the names
    // the formatter gives).
    sealed class GameBinder : SerializationBinder
    {
        static readonly Assembly Own = typeof(DataGameState).Assembly;
        static readonly Assembly Core = typeof(object).Assembly;

        readonly string _writeLibrary;

        public GameBinder(string writeLibrary)
        {
            _writeLibrary = writeLibrary;
        }

        public override Type BindToType(string assemblyName, string typeName)
        {
            int position = 0;
            Type type = ParseType(typeName, ref position, false);
            if (position != typeName.Length)
                throw new SerializationException("unexpected text after position " + position + " in type name '" + typeName + "'");
            return type;
        }

        public override void BindToName(Type serializedType, out string assemblyName, out string typeName)
        {
            if (_writeLibrary == null || !MentionsOwnAssembly(serializedType))
            {
                // Standard types keep the names the formatter gives them.
                assemblyName = null;
                typeName = null;
                return;
            }
            assemblyName = LibraryOf(serializedType);
            typeName = NameOf(serializedType);
        }

        static bool MentionsOwnAssembly(Type type)
        {
            if (type.IsArray) return MentionsOwnAssembly(type.GetElementType());
            if (type.Assembly == Own) return true;
            if (type.IsGenericType)
                foreach (Type argument in type.GetGenericArguments())
                    if (MentionsOwnAssembly(argument)) return true;
            return false;
        }

        string LibraryOf(Type type)
        {
            if (type.IsArray) return LibraryOf(type.GetElementType());
            return type.Assembly == Own ? _writeLibrary : type.Assembly.FullName;
        }

        // The full type name as the formatter writes it, with generic arguments
        // qualified by their library.
        string NameOf(Type type)
        {
            if (type.IsArray) return NameOf(type.GetElementType()) + "[" + new string(',', type.GetArrayRank() - 1) + "]";
            if (!type.IsGenericType) return type.FullName;
            var name = new StringBuilder(type.GetGenericTypeDefinition().FullName);
            name.Append('[');
            Type[] arguments = type.GetGenericArguments();
            for (int i = 0; i < arguments.Length; ++i)
            {
                if (i > 0) name.Append(',');
                name.Append('[').Append(NameOf(arguments[i])).Append(", ").Append(LibraryOf(arguments[i])).Append(']');
            }
            return name.Append(']').ToString();
        }

        // Parses "Name`N[[Arg, Library],[Arg, Library]][]" from position. Inside
        // brackets (qualified), a ", Library" part is skipped; the library is
        // never used to find the type.
        static Type ParseType(string text, ref int position, bool qualified)
        {
            int start = position;
            while (position < text.Length && text[position] != '[' && text[position] != ',' && text[position] != ']')
                ++position;
            string name = text.Substring(start, position - start).Trim();
            if (name.Length == 0) throw new SerializationException("empty type name in '" + text + "'");

            Type type;
            if (position < text.Length && text[position] == '[' && position + 1 < text.Length && text[position + 1] == '[')
            {
                ++position;
                var arguments = new List<Type>();
                while (true)
                {
                    Expect(text, ref position, '[');
                    arguments.Add(ParseType(text, ref position, true));
                    Expect(text, ref position, ']');
                    if (position < text.Length && text[position] == ',') { ++position; continue; }
                    Expect(text, ref position, ']');
                    break;
                }
                Type definition = FindByName(name);
                if (!definition.IsGenericTypeDefinition || definition.GetGenericArguments().Length != arguments.Count)
                    throw new SerializationException("type '" + name + "' does not take " + arguments.Count + " generic arguments");
                type = definition.MakeGenericType(arguments.ToArray());
            }
            else
            {
                type = FindByName(name);
            }

            while (position + 1 < text.Length && text[position] == '[' && (text[position + 1] == ']' || text[position + 1] == ','))
            {
                int rank = 1;
                ++position;
                while (text[position] == ',') { ++rank; ++position; }
                Expect(text, ref position, ']');
                type = rank == 1 ? type.MakeArrayType() : type.MakeArrayType(rank);
            }

            if (qualified && position < text.Length && text[position] == ',')
            {
                // Skip ", Library, Version=..., Culture=..., PublicKeyToken=..." up to the closing bracket.
                while (position < text.Length && text[position] != ']') ++position;
            }
            return type;
        }

        static void Expect(string text, ref int position, char c)
        {
            if (position >= text.Length || text[position] != c)
                throw new SerializationException("expected '" + c + "' at position " + position + " in type name '" + text + "'");
            ++position;
        }

        static Type FindByName(string name)
        {
            Type type = Own.GetType(name, false) ?? Core.GetType(name, false) ?? Type.GetType(name, false);
            if (type == null) throw new SerializationException("unknown type '" + name + "'");
            return type;
        }
    }

    static class SaveJson
    {
        public static string Write(DataGameState state)
        {
            var json = new StringBuilder();
            json.Append("{\"BuildingStates\": ");
            if (state.BuildingStates == null) json.Append("null");
            else
            {
                json.Append('[');
                for (int i = 0; i < state.BuildingStates.Count; ++i)
                {
                    if (i > 0) json.Append(", ");
                    WriteBuilding(json, state.BuildingStates[i]);
                }
                json.Append(']');
            }
            json.Append(", \"ResWood\": ").Append(state.ResWood);
            json.Append(", \"ResFood\": ").Append(state.ResFood);
            json.Append(", \"ResSkins\": ").Append(state.ResSkins);
            json.Append(", \"Crowd\": ");
            if (state.Crowd == null) json.Append("null");
            else
            {
                json.Append('[');
                for (int i = 0; i < state.Crowd.Count; ++i)
                {
                    if (i > 0) json.Append(", ");
                    json.Append(state.Crowd[i]);
                }
                json.Append(']');
            }
            json.Append(", \"FirstRaidShown\": ").Append(Bool(state.FirstRaidShown));
            json.Append(", \"NeedToShowRevive\": ").Append(Bool(state.NeedToShowRevive));
            json.Append(", \"LostUnits\": ").Append(state.LostUnits);
            json.Append(", \"NeutralUnitsState\": ");
            if (state.NeutralUnitsState == null) json.Append("null");
            else
            {
                json.Append('[');
                for (int i = 0; i < state.NeutralUnitsState.Length; ++i)
                {
                    if (i > 0) json.Append(", ");
                    json.Append(Bool(state.NeutralUnitsState[i]));
                }
                json.Append(']');
            }
            json.Append(", \"AppClosedDateTime\": {\"Ticks\": ").Append(state.AppClosedDateTime.Ticks);
            json.Append(", \"Kind\": \"").Append(state.AppClosedDateTime.Kind.ToString()).Append("\"}");
            json.Append(", \"CurrentMission\": ").Append(state.CurrentMission);
            json.Append("}\n");
            return json.ToString();
        }

        static void WriteBuilding(StringBuilder json, BuildingState building)
        {
            if (building == null) { json.Append("null"); return; }
            json.Append("{\"BuildingId\": ");
            WriteString(json, building.BuildingId);
            json.Append(", \"BuildingLevel\": ").Append(building.BuildingLevel);
            json.Append(", \"LoadedResources\": ");
            BuildingRequirements r = building.LoadedResources;
            if (r == null) json.Append("null");
            else
            {
                json.Append("{\"ResWood\": ").Append(r.ResWood);
                json.Append(", \"ResFood\": ").Append(r.ResFood);
                json.Append(", \"ResSkins\": ").Append(r.ResSkins);
                json.Append(", \"ResPeople\": ").Append(r.ResPeople);
                json.Append(", \"BuildAfter\": ");
                if (r.BuildAfter == null) json.Append("null");
                else
                {
                    json.Append("{\"BuildingId\": ");
                    WriteString(json, r.BuildAfter.BuildingId);
                    json.Append(", \"Level\": ").Append(r.BuildAfter.Level).Append('}');
                }
                json.Append('}');
            }
            json.Append('}');
        }

        static string Bool(bool value) { return value ? "true" : "false"; }

        // Quotes, backslashes and control characters are escaped; everything else
        // stays as it is and leaves as UTF-8.
        static void WriteString(StringBuilder json, string text)
        {
            if (text == null) { json.Append("null"); return; }
            json.Append('"');
            foreach (char c in text)
            {
                switch (c)
                {
                    case '"': json.Append("\\\""); break;
                    case '\\': json.Append("\\\\"); break;
                    case '\n': json.Append("\\n"); break;
                    case '\r': json.Append("\\r"); break;
                    case '\t': json.Append("\\t"); break;
                    default:
                        if (c < 0x20 || c == 0x7f) json.Append("\\u").Append(((int)c).ToString("x4"));
                        else json.Append(c);
                        break;
                }
            }
            json.Append('"');
        }
    }

    sealed class Fixture
    {
        public readonly string Name;
        public readonly DataGameState State;
        public readonly string Library; // null: the program's own library name

        public Fixture(string name, DataGameState state, string library = null)
        {
            Name = name;
            State = state;
            Library = library;
        }
    }

    static class Fixtures
    {
        // 2024-05-17 18:42:07.1234567, a fixed instant so the files never change.
        const long SomeTicks = 638515597271234567L;

        static BuildingRequirements Resources(int wood, int food, int skins, int people, BuildingRequirements.BuildDependency after)
        {
            return new BuildingRequirements { ResWood = wood, ResFood = food, ResSkins = skins, ResPeople = people, BuildAfter = after };
        }

        static BuildingState Building(string id, int level, BuildingRequirements loaded)
        {
            return new BuildingState { BuildingId = id, BuildingLevel = level, LoadedResources = loaded };
        }

        public static IEnumerable<Fixture> All()
        {
            yield return new Fixture("typical", Typical());
            yield return new Fixture("large", Large());
            yield return new Fixture("shared", Shared());
            yield return new Fixture("nulls", Nulls());
            yield return new Fixture("empty", Empty());
            yield return new Fixture("capacity", Capacity());
            yield return new Fixture("utc", WithTime(new DateTime(SomeTicks, DateTimeKind.Utc)));
            yield return new Fixture("unspecified", WithTime(new DateTime(SomeTicks, DateTimeKind.Unspecified)));
            yield return new Fixture("minimum", Minimum());
            yield return new Fixture("unicode", Unicode());
            // The classes named in another library than the game's. The formatter
            // still names the list items' element type by the program's own
            // library, so this save holds two libraries for the game's classes.
            yield return new Fixture("libraries", Typical(), "OmbraskGame, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null");
        }

        // A camp some way into the game: four buildings, one waiting for another.
        public static DataGameState Typical()
        {
            var buildings = new List<BuildingState>();
            buildings.Add(Building("Campfire", 2, Resources(0, 0, 0, 0, null)));
            buildings.Add(Building("House_1", 1, Resources(15, 0, 2, 0, null)));
            buildings.Add(Building("House_2", 0, Resources(0, 0, 0, 0,
                new BuildingRequirements.BuildDependency { BuildingId = "House_1", Level = 1 })));
            buildings.Add(Building("Tannery", 0, null));
            return new DataGameState
            {
                BuildingStates = buildings,
                ResWood = 120,
                ResFood = 45,
                ResSkins = -3,
                Crowd = new List<int> { 0, 1, 3, 2, 1 },
                FirstRaidShown = true,
                NeedToShowRevive = false,
                LostUnits = 2,
                NeutralUnitsState = new[] { true, false, true },
                AppClosedDateTime = new DateTime(SomeTicks, DateTimeKind.Local),
                CurrentMission = 7,
            };
        }

        public static DataGameState Large()
        {
            var buildings = new List<BuildingState>();
            for (int i = 0; i < 200; ++i)
            {
                BuildingRequirements.BuildDependency after = i % 3 == 0 ? null
                    : new BuildingRequirements.BuildDependency { BuildingId = "Building_" + (i - 1), Level = i % 5 };
                buildings.Add(Building("Building_" + i, i % 7, Resources(i, 2 * i, i % 11, i % 4, after)));
            }
            var crowd = new List<int>();
            for (int i = 0; i < 100; ++i) crowd.Add(i == 0 ? 0 : 1 + i % 9);
            var neutrals = new bool[64];
            for (int i = 0; i < neutrals.Length; ++i) neutrals[i] = i % 3 == 1;
            return new DataGameState
            {
                BuildingStates = buildings,
                ResWood = int.MaxValue,
                ResFood = int.MinValue,
                ResSkins = 1000000,
                Crowd = crowd,
                FirstRaidShown = true,
                NeedToShowRevive = true,
                LostUnits = 40,
                NeutralUnitsState = neutrals,
                AppClosedDateTime = new DateTime(SomeTicks, DateTimeKind.Local),
                CurrentMission = 123,
            };
        }

        // One loaded-resources record held by two buildings, and one id text held
        // by two buildings and a dependency: each is written once and referenced after.
        static DataGameState Shared()
        {
            BuildingRequirements common = Resources(5, 6, 7, 8,
                new BuildingRequirements.BuildDependency { BuildingId = "Campfire", Level = 3 });
            string id = new string("Hut".ToCharArray());
            var buildings = new List<BuildingState>();
            buildings.Add(Building(id, 1, common));
            buildings.Add(Building("Campfire", 3, Resources(1, 1, 1, 1, null)));
            buildings.Add(Building(id, 2, common));
            buildings.Add(Building("Well", 0, Resources(0, 0, 0, 0,
                new BuildingRequirements.BuildDependency { BuildingId = id, Level = 2 })));
            DataGameState state = Typical();
            state.BuildingStates = buildings;
            return state;
        }

        // Every reference the format may leave empty: null ids, a null dependency,
        // a dependency with a null id, a null loaded-resources record, a null
        // entry in the list, and a null crowd and neutrals array.
        static DataGameState Nulls()
        {
            var buildings = new List<BuildingState>();
            buildings.Add(Building(null, 0, Resources(1, 2, 3, 4, null)));
            buildings.Add(null);
            buildings.Add(Building("Storage", 1, Resources(0, 0, 0, 0,
                new BuildingRequirements.BuildDependency { BuildingId = null, Level = 0 })));
            buildings.Add(Building(null, 2, null));
            return new DataGameState
            {
                BuildingStates = buildings,
                ResWood = 0,
                ResFood = 10,
                ResSkins = 0,
                Crowd = null,
                FirstRaidShown = false,
                NeedToShowRevive = true,
                LostUnits = 0,
                NeutralUnitsState = null,
                AppClosedDateTime = new DateTime(SomeTicks, DateTimeKind.Local),
                CurrentMission = 0,
            };
        }

        // Lists with no entries (their items array is empty) and an empty array.
        static DataGameState Empty()
        {
            DataGameState state = Typical();
            state.BuildingStates = new List<BuildingState>();
            state.Crowd = new List<int>();
            state.NeutralUnitsState = new bool[0];
            return state;
        }

        // Lists whose capacity is larger than their count: the items arrays end
        // in nulls and zeros that are not entries.
        static DataGameState Capacity()
        {
            var buildings = new List<BuildingState>(8);
            buildings.Add(Building("Campfire", 1, Resources(1, 2, 3, 4, null)));
            buildings.Add(Building("Storage", 1, Resources(0, 0, 0, 0,
                new BuildingRequirements.BuildDependency { BuildingId = "Campfire", Level = 1 })));
            buildings.Add(Building("Totem", 4, Resources(0, 0, 0, 0, null)));
            var crowd = new List<int>(16);
            crowd.Add(0);
            crowd.Add(5);
            crowd.Add(2);
            DataGameState state = Typical();
            state.BuildingStates = buildings;
            state.Crowd = crowd;
            return state;
        }

        static DataGameState WithTime(DateTime time)
        {
            DataGameState state = Typical();
            state.AppClosedDateTime = time;
            return state;
        }

        // A state as constructed: every number zero, every flag false, every
        // reference null and the closing time DateTime.MinValue.
        static DataGameState Minimum()
        {
            return new DataGameState();
        }

        static DataGameState Unicode()
        {
            var longId = new StringBuilder();
            for (int i = 0; i < 2000; ++i) longId.Append((char)('a' + i % 26));
            var buildings = new List<BuildingState>();
            buildings.Add(Building("Hütte", 1, Resources(1, 0, 0, 0, null)));
            buildings.Add(Building("小屋", 2, Resources(0, 1, 0, 0,
                new BuildingRequirements.BuildDependency { BuildingId = "Hütte", Level = 1 })));
            buildings.Add(Building("Feuer \U0001F525 \"quoted\" back\\slash\ttab\u0001", 0, Resources(0, 0, 1, 0, null)));
            buildings.Add(Building(longId.ToString(), 3, Resources(0, 0, 0, 1, null)));
            // 127 and 128 bytes sit on either side of the one-byte length prefix.
            buildings.Add(Building(new string('x', 127), 0, null));
            buildings.Add(Building(new string('y', 128), 0, null));
            DataGameState state = Typical();
            state.BuildingStates = buildings;
            return state;
        }
    }

    static class Program
    {
        static BinaryFormatter Formatter(string writeLibrary = null)
        {
            return new BinaryFormatter { Binder = new GameBinder(writeLibrary) };
        }

        static int Main(string[] args)
        {
            try
            {
                if (args.Length == 2 && args[0] == "write") return Write(args[1]);
                if (args.Length == 2 && args[0] == "read") return Read(args[1]);
                if (args.Length == 2 && args[0] == "bench") return Bench(args[1]);
                Console.Error.WriteLine("usage: SaveInterop.exe write DIR | read FILE | bench ITERATIONS");
                return 2;
            }
            catch (Exception e)
            {
                Console.Error.WriteLine("SaveInterop: " + e.GetType().Name + ": " + e.Message);
                return 1;
            }
        }

        static int Write(string directory)
        {
            Directory.CreateDirectory(directory);
            foreach (Fixture fixture in Fixtures.All())
            {
                using (var file = new FileStream(Path.Combine(directory, fixture.Name + ".bin"), FileMode.Create))
                    Formatter(fixture.Library).Serialize(file, fixture.State);
                File.WriteAllText(Path.Combine(directory, fixture.Name + ".json"), SaveJson.Write(fixture.State), new UTF8Encoding(false));
            }
            return 0;
        }

        static int Read(string path)
        {
            object root;
            using (var file = new FileStream(path, FileMode.Open, FileAccess.Read))
                root = Formatter().Deserialize(file);
            var state = root as DataGameState;
            if (state == null)
            {
                Console.Error.WriteLine("SaveInterop: the root object of '" + path + "' is " +
                    (root == null ? "null" : "a " + root.GetType().FullName) + ", not a Template.Data.DataGameState");
                return 1;
            }
            using (Stream stdout = Console.OpenStandardOutput())
            {
                byte[] bytes = new UTF8Encoding(false).GetBytes(SaveJson.Write(state));
                stdout.Write(bytes, 0, bytes.Length);
            }
            return 0;
        }

        // Median over batches of the time of one save-then-load round trip, in
        // microseconds.
        static double MedianMicroseconds(int iterations, Action roundTrip)
        {
            const int batches = 9;
            int perBatch = Math.Max(1, iterations / batches);
            for (int i = 0; i < Math.Min(perBatch, 50); ++i) roundTrip();
            var results = new double[batches];
            var watch = new Stopwatch();
            for (int b = 0; b < batches; ++b)
            {
                watch.Restart();
                for (int i = 0; i < perBatch; ++i) roundTrip();
                watch.Stop();
                results[b] = watch.Elapsed.TotalMilliseconds * 1000.0 / perBatch;
            }
            Array.Sort(results);
            return results[batches / 2];
        }

        static int Bench(string iterationsText)
        {
            int iterations = int.Parse(iterationsText);
            if (iterations <= 0) throw new ArgumentException("ITERATIONS must be positive");
            BinaryFormatter formatter = Formatter();
            var states = new[]
            {
                new KeyValuePair<string, DataGameState>("typical", Fixtures.Typical()),
                new KeyValuePair<string, DataGameState>("large", Fixtures.Large()),
            };
            string file = Path.Combine(Path.GetTempPath(), "ombrask-save-interop-bench-" + Process.GetCurrentProcess().Id);
            try
            {
                foreach (KeyValuePair<string, DataGameState> s in states)
                {
                    DataGameState state = s.Value;
                    var memory = new MemoryStream();
                    double inMemory = MedianMicroseconds(iterations, () =>
                    {
                        memory.SetLength(0);
                        formatter.Serialize(memory, state);
                        memory.Position = 0;
                        if (!(formatter.Deserialize(memory) is DataGameState)) throw new InvalidDataException("round trip lost the state");
                    });
                    Console.WriteLine(s.Key + " " + inMemory.ToString("F2", System.Globalization.CultureInfo.InvariantCulture));
                }
                foreach (KeyValuePair<string, DataGameState> s in states)
                {
                    DataGameState state = s.Value;
                    double onDisk = MedianMicroseconds(iterations, () =>
                    {
                        using (var output = new FileStream(file, FileMode.Create)) formatter.Serialize(output, state);
                        using (var input = new FileStream(file, FileMode.Open, FileAccess.Read))
                            if (!(formatter.Deserialize(input) is DataGameState)) throw new InvalidDataException("round trip lost the state");
                    });
                    Console.WriteLine(s.Key + "-file " + onDisk.ToString("F2", System.Globalization.CultureInfo.InvariantCulture));
                }
            }
            finally
            {
                File.Delete(file);
            }
            return 0;
        }
    }
}
