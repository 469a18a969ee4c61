// Drawing into ImGui draw lists without a window or OpenGL: shown widgets emit
// geometry and hidden ones none, fills cut images exactly, drawn sprites stay in their
// square, texts scale and align, and missing font files fall back to ImGui's font.
#include <gtest/gtest.h>

#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/ui/Image.h"
#include "engine/ui/Interface.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TempDataDir.h"

namespace {

using Engine::Vector2;
using UiTest::GameObject;
using UiTest::Place;

// What one frame drew into the foreground list.
struct Mesh {
    // Copied from the draw list, so a mesh can be kept and compared with later frames.
    std::vector<ImDrawVert> Vertices;
    // Corner positions with the indices already resolved, three to a triangle.
    std::vector<std::array<ImVec2, 3>> Triangles;

    Vector2 Min() const {
        // Starts from the largest float so that the first vertex replaces it. With no vertices the
        // start value comes back, so check for an empty mesh before using the bounds.
        Vector2 min(FLT_MAX);
        for (const ImDrawVert& v : Vertices) min = glm::min(min, Vector2(v.pos.x, v.pos.y));
        return min;
    }
    Vector2 Max() const {
        Vector2 max(-FLT_MAX);
        for (const ImDrawVert& v : Vertices) max = glm::max(max, Vector2(v.pos.x, v.pos.y));
        return max;
    }
    // Adds up half the absolute cross product of each triangle, so the winding does not matter. A
    // 200x200 quad is two triangles of 20000, together 40000. Overlapping triangles count twice,
    // so geometry drawn over itself shows up as too much area.
    float Area() const {
        float area = 0;
        for (const auto& t : Triangles)
            area += std::abs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y)) * 0.5f;
        return area;
    }
};

// Makes an ImGui context (fonts loaded and built, no backend) current while it lives.
class DrawingContext {
public:
    // The current context is noted before the new one is created, since _previous is declared
    // first. ImGui::CreateContext leaves an already current context in place, hence the explicit
    // switch in the body.
    DrawingContext() : _previous(ImGui::GetCurrentContext()), _context(ImGui::CreateContext()) {
        ImGui::SetCurrentContext(_context);
        ImGuiIO& io = ImGui::GetIO();
        // Null names keep ImGui from writing its settings and log files into the working
        // directory.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        Engine::Interface::LoadFonts();
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        // The pixels are not used. Asking for them builds the font atlas, which has to be ready
        // before NewFrame and which a rendering backend would normally request.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~DrawingContext() {
        ImGui::DestroyContext(_context);
        ImGui::SetCurrentContext(_previous);
    }

    // Runs one whole ImGui frame and returns what Interface::Draw put into the foreground list.
    // The geometry is copied out before the frame ends, because ImGui reuses the list for the next
    // one.
    Mesh Frame(Vector2 screen) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(screen.x, screen.y);
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        Engine::Interface::Draw(screen);
        const ImDrawList& list = *ImGui::GetForegroundDrawList();
        Mesh mesh;
        mesh.Vertices.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
        // Each command covers ElemCount indices starting at IdxOffset, and its indices count from
        // VtxOffset. Both offsets must be added, or the triangles of later commands could pick up
        // the wrong vertices.
        for (const ImDrawCmd& command : list.CmdBuffer)
            for (unsigned i = 0; i + 2 < command.ElemCount; i += 3) {
                std::array<ImVec2, 3> triangle;
                for (unsigned k = 0; k < 3; ++k)
                    triangle[k] = list.VtxBuffer[static_cast<int>(command.VtxOffset + list.IdxBuffer[static_cast<int>(command.IdxOffset + i + k)])].pos;
                mesh.Triangles.push_back(triangle);
            }
        // Ends the frame; ImGui does not allow another NewFrame before that.
        ImGui::Render();
        return mesh;
    }

private:
    ImGuiContext* _previous;
    ImGuiContext* _context;
};

class InterfaceDraw : public UiTest::UiFixture {
protected:
    // One context serves the whole suite, so the fonts are loaded and the atlas built only once.
    static void SetUpTestSuite() { imgui = new DrawingContext(); }
    static void TearDownTestSuite() {
        delete imgui;
        imgui = nullptr;
    }
    // The size comes from Input, so a test changes the scale of what is drawn through
    // Input::SetScreenSize.
    Mesh Frame() { return imgui->Frame(Engine::Input::ScreenSize()); }

    static DrawingContext* imgui;
};
DrawingContext* InterfaceDraw::imgui = nullptr;

// A 200x200 square at the centre of the 1080x1920 screen: x 440..640, y 860..1060.
const Place kSquare{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}};

TEST_F(InterfaceDraw, ShownWidgetsEmitGeometryAndHiddenOnesNone) {
    GameObject& dialog = Widget("Dialog", kSquare);
    auto& image = dialog.AddComponent<Engine::Image>();
    auto& label = Widget("Label", dialog.GetTransform()).AddComponent<Engine::Text>();
    label.Value = "Level 3";
    // The reference for the loop below: after each Show the vertex count must return to this one.
    const Mesh shown = Frame();
    EXPECT_GT(shown.Vertices.size(), 4u);  // the panel's quad and the glyphs

    struct Case {
        const char* Name;
        std::function<void()> Hide;
        std::function<void()> Show;
    };
    // The cases run one after another on the same widgets, so each Show has to undo its Hide
    // completely. The label is a child of the dialog and must vanish with it when only the dialog
    // is hidden, scaled or moved.
    const Case cases[] = {
        {"dialog inactive", [&] { dialog.SetActive(false); }, [&] { dialog.SetActive(true); }},
        {"canvas switched off", [&] { canvasComponent.SetEnabled(false); }, [&] { canvasComponent.SetEnabled(true); }},
        {"image off, empty label", [&] { image.SetEnabled(false); label.Value.clear(); },
         [&] { image.SetEnabled(true); label.Value = "Level 3"; }},
        {"clear image, clear label", [&] { image.Color.A = 0; label.Color.A = 0; }, [&] { image.Color.A = 1; label.Color.A = 1; }},
        {"scaled to nothing", [&] { dialog.GetTransform().SetLocalScale({0, 0, 1}); }, [&] { dialog.GetTransform().SetLocalScale({1, 1, 1}); }},
        {"moved out of the canvas", [&] { dialog.GetTransform().SetParent(nullptr); }, [&] { dialog.GetTransform().SetParent(&canvas.GetTransform()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Hide();
        EXPECT_EQ(Frame().Vertices.size(), 0u);
        c.Show();
        EXPECT_EQ(Frame().Vertices.size(), shown.Vertices.size());
    }
}

TEST_F(InterfaceDraw, FillsCutTheImageExactlyToTheFilledPart) {
    using Engine::FillMethod;
    using Engine::FillOrigin;
    // No sprite is set, so the image is a plain rectangle whose area and bounds can be worked out
    // by hand.
    auto& image = Widget("Bar", kSquare).AddComponent<Engine::Image>();
    struct Case {
        const char* Name;
        FillMethod Method;
        FillOrigin Origin;
        bool Clockwise;
        float Amount;
        // Stated apart from Amount, as the share of the 200x200 square that the triangles must
        // cover.
        float AreaFraction;
        Vector2 Min, Max;  // bounds of what is drawn
    };
    // Straight fills cut at a share of the side: a quarter from the right starts at 640 - 0.25 *
    // 200 = 590. Radial fills turn about the centre (540, 960). The eighth from the left sweeps
    // from (440, 960) up to the corner (440, 860), a triangle of 100 * 100 / 2 = 5000, which is
    // 0.125 of 40000, and its bounds still reach the centre.
    const Case cases[] = {
        {"bar from the left", FillMethod::Horizontal, FillOrigin::Default, true, 0.5f, 0.5f, {440, 860}, {540, 1060}},
        {"bar from the right", FillMethod::Horizontal, FillOrigin::Right, true, 0.25f, 0.25f, {590, 860}, {640, 1060}},
        {"column from the bottom", FillMethod::Vertical, FillOrigin::Default, true, 0.25f, 0.25f, {440, 1010}, {640, 1060}},
        {"column from the top", FillMethod::Vertical, FillOrigin::Top, true, 0.4f, 0.4f, {440, 860}, {640, 940}},
        {"quarter clockwise from the top", FillMethod::Radial, FillOrigin::Default, true, 0.25f, 0.25f, {540, 860}, {640, 960}},
        {"quarter counter-clockwise from the top", FillMethod::Radial, FillOrigin::Top, false, 0.25f, 0.25f, {440, 860}, {540, 960}},
        {"half clockwise from the right", FillMethod::Radial, FillOrigin::Right, true, 0.5f, 0.5f, {440, 960}, {640, 1060}},
        {"eighth clockwise from the left", FillMethod::Radial, FillOrigin::Left, true, 0.125f, 0.125f, {440, 860}, {540, 960}},
        {"three quarters from the top", FillMethod::Radial, FillOrigin::Default, true, 0.75f, 0.75f, {440, 860}, {640, 1060}},
        {"full", FillMethod::Radial, FillOrigin::Default, true, 1.0f, 1.0f, {440, 860}, {640, 1060}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        image.FillMethod = c.Method;
        image.FillOrigin = c.Origin;
        image.FillClockwise = c.Clockwise;
        image.SetFillAmount(c.Amount);
        const Mesh mesh = Frame();
        // Area and bounds are checked together, since a wrong shape could match one of them by
        // chance.
        EXPECT_NEAR(mesh.Area(), c.AreaFraction * 200 * 200, 1.0f);
        const Vector2 min = mesh.Min(), max = mesh.Max();
        EXPECT_NEAR(min.x, c.Min.x, 0.01f);
        EXPECT_NEAR(min.y, c.Min.y, 0.01f);
        EXPECT_NEAR(max.x, c.Max.x, 0.01f);
        EXPECT_NEAR(max.y, c.Max.y, 0.01f);
    }
    // Nothing filled must mean no vertices at all, not triangles of zero size.
    image.SetFillAmount(0);
    EXPECT_TRUE(Frame().Vertices.empty());
}

TEST_F(InterfaceDraw, EveryDrawnSpriteStaysInItsAreaAndFillsLikeAPlainImage) {
    // A tall rectangle: x 480..600, y 840..1080; icons keep to its square y 900..1020.
    auto& image = Widget("Icon", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 240}}).AddComponent<Engine::Image>();
    const float fringe = 1.5f;  // anti-aliased edges reach about a pixel out
    for (const std::string& name : Engine::Sprite::ShapeNames()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(image.SetSprite(name));
        // The previous shape left a radial half fill behind, which would spoil this one's whole
        // mesh.
        image.FillMethod = Engine::FillMethod::None;
        const Mesh whole = Frame();
        ASSERT_FALSE(whole.Vertices.empty());
        // A sprite that stretches may use the full rectangle. Any other keeps to the centred
        // square, whose side is the shorter one, 120: 960 - 60 = 900 to 960 + 60 = 1020.
        const bool stretches = image.Sprite->Stretches();
        const Vector2 areaMin = stretches ? Vector2(480, 840) : Vector2(480, 900);
        const Vector2 areaMax = stretches ? Vector2(600, 1080) : Vector2(600, 1020);
        EXPECT_GE(whole.Min().x, areaMin.x - fringe);
        EXPECT_GE(whole.Min().y, areaMin.y - fringe);
        EXPECT_LE(whole.Max().x, areaMax.x + fringe);
        EXPECT_LE(whole.Max().y, areaMax.y + fringe);
        // Half a turn clockwise from the top keeps the right half of whatever is drawn.
        image.FillMethod = Engine::FillMethod::Radial;
        image.SetFillAmount(0.5f);
        const Mesh half = Frame();
        // Much tighter than the fringe above: the cut runs through the centre line x = 540, and
        // anti-aliased edges must be cut there too.
        EXPECT_GE(half.Min().x, 540 - 1e-3f);
        EXPECT_LT(half.Area(), whole.Area());
    }
}

TEST_F(InterfaceDraw, TextGrowsWithTheCanvasWrapsAndFollowsItsAlignment) {
    // A 600x200 label box at the centre: x 240..840, y 860..1060 on 1080x1920.
    auto& label = Widget("Label", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200}}).AddComponent<Engine::Text>();
    label.Value = "Level 10";
    label.FontSize = 60;
    const Mesh large = Frame();
    const float fullHeight = large.Max().y - large.Min().y;
    // Bounds for a single line at size 60. They are loose because the glyphs of this string do not
    // fill the font's whole height.
    EXPECT_GT(fullHeight, 30);
    EXPECT_LT(fullHeight, 75);
    // Half the screen in both directions halves the canvas scale, so the text should be about half
    // as tall. The 12% allows for glyphs being rounded to pixels.
    Engine::Input::SetScreenSize({540, 960});
    const Mesh small = Frame();
    EXPECT_NEAR(small.Max().y - small.Min().y, fullHeight / 2, fullHeight * 0.12f);
    // The positions checked from here on are those of the 1080x1920 screen.
    Engine::Input::SetScreenSize({1080, 1920});

    label.Alignment = Engine::TextAnchor::UpperLeft;
    Mesh mesh = Frame();
    // The glyphs may begin a little inside the box, as letters carry some space of their own, but
    // not more than a pixel outside it. The vertical range is wider because of the room above the
    // capitals.
    EXPECT_GE(mesh.Min().x, 240 - 1);
    EXPECT_LE(mesh.Min().x, 250);
    EXPECT_GE(mesh.Min().y, 860 - 1);
    EXPECT_LE(mesh.Min().y, 880);
    label.Alignment = Engine::TextAnchor::LowerRight;
    mesh = Frame();
    EXPECT_LE(mesh.Max().x, 840 + 1);
    EXPECT_GE(mesh.Max().x, 830);
    EXPECT_LE(mesh.Max().y, 1060 + 1);
    EXPECT_GE(mesh.Max().y, 1040);

    // Bold is DejaVu Sans Bold: the same string runs wider.
    const float regularWidth = mesh.Max().x - mesh.Min().x;
    label.Style = Engine::FontStyle::Bold;
    // Compared by width alone with the last regular frame, which has the same string, size and
    // alignment.
    const Mesh bold = Frame();
    EXPECT_GT(bold.Max().x - bold.Min().x, regularWidth * 1.05f);
    label.Style = Engine::FontStyle::Regular;

    // An outline is eight more copies of the glyphs, a shadow one more.
    const std::size_t plain = mesh.Vertices.size();
    label.Outline = true;
    // The glyphs themselves plus eight outline copies make nine.
    EXPECT_EQ(Frame().Vertices.size(), 9 * plain);
    label.Shadow = true;
    // The outline is still on, so the shadow brings the nine to ten.
    EXPECT_EQ(Frame().Vertices.size(), 10 * plain);
    label.Outline = label.Shadow = false;

    // A long line wraps between words inside the box; unwrapped it runs past it.
    label.Alignment = Engine::TextAnchor::MiddleCenter;
    label.Value = "Build the hut to level two first";
    label.Wrap = true;
    mesh = Frame();
    EXPECT_GE(mesh.Min().x, 240 - 1);
    EXPECT_LE(mesh.Max().x, 840 + 1);
    // More than one and a half times the font size, 90, can only be reached by a second line.
    EXPECT_GT(mesh.Max().y - mesh.Min().y, 1.5f * 60);
    label.Wrap = false;
    mesh = Frame();
    EXPECT_GT(mesh.Max().x - mesh.Min().x, 600);
    // Back under the height allowed for a single line above, so without wrapping the text stays on
    // one line however wide it gets.
    EXPECT_LT(mesh.Max().y - mesh.Min().y, 75);
}

TEST_F(InterfaceDraw, ATextureSpriteWithoutAnOpenGLContextDrawsNothing) {
    OmbraskTests::TempDataDir folder("ombrask-sprite");
    const unsigned char pixels[3 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                             255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255};
    // Three pixels by two with four bytes each; the last argument is the length of a row, 3 * 4 =
    // 12 bytes.
    ASSERT_TRUE(stbi_write_png((folder.Root / "dot.png").c_str(), 3, 2, 4, pixels, 3 * 4));
    Engine::AssetDatabase::Instance().SetRoot(folder.Root);
    auto& image = Widget("Picture", kSquare).AddComponent<Engine::Image>();
    // The result is kept and checked only after the asset root has been put back. A failed ASSERT
    // leaves the test at once, and the root would then still point at the temporary folder for
    // later tests.
    const bool loaded = image.SetSprite("dot.png");
    Engine::AssetDatabase::Instance().SetRoot(OMBRASK_DEFAULT_ASSETS_DIR);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(image.Sprite->IsTexture());
    EXPECT_EQ(image.Sprite->PixelSize(), Vector2(3, 2));
    // The file was decoded, as its size shows, but without OpenGL there is no texture to draw it
    // with. The image must then draw nothing, not even a plain rectangle.
    EXPECT_TRUE(Frame().Vertices.empty());
}

TEST(InterfaceFonts, MissingFontFilesFallBackToImGuisDefaultFontWithAWarning) {
    // Uses a stage of its own and not the suite's fixture, whose shared context has already loaded
    // its fonts.
    UiTest::UiStage stage;
    auto& label = stage.Widget("Label").AddComponent<Engine::Text>();
    label.Value = "4/8";
    // Must come before the context is made, because the constructor of DrawingContext is what
    // loads the fonts.
    Engine::Interface::SetFontDirectory("/nonexistent/fonts");
    Engine::LogCapture capture;
    std::optional<DrawingContext> imgui;
    imgui.emplace();
    // The directory is static state, so it is put back as soon as loading is over. The context
    // keeps the fonts it already has.
    Engine::Interface::SetFontDirectory("/usr/share/fonts/truetype/dejavu");
    EXPECT_EQ(capture.Count("cannot read the font"), 2) << testing::PrintToString(capture.Lines());
    // The label must still be drawn, now with the fallback font.
    EXPECT_FALSE(imgui->Frame(Engine::Input::ScreenSize()).Vertices.empty());
}

}  // namespace
