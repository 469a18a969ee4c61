// The interface's fonts: DejaVu Sans and DejaVu Sans Bold at a few pixel sizes in the
// current ImGui atlas, and the choice of the one to draw a text of a given size with.
#include "engine/ui/Fonts.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/DrawContext.h"

namespace Engine::Detail {
namespace {

// Texts are drawn at the nearest size above (or scaled down from the largest);
// three sizes keep the atlas near 2048x1024 while small texts stay sharp.
constexpr std::array<float, 3> kSizes = {18.0f, 32.0f, 56.0f};
constexpr std::array<const char*, 2> kFiles = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
// Latin-1 and the few punctuation marks texts use (dashes, bullet, ellipsis).
constexpr ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x2022, 0x2022, 0x2026, 0x2026, 0};

struct FontState {
    std::filesystem::path Directory = "/usr/share/fonts/truetype/dejavu";
    const ImFontAtlas* Atlas = nullptr;
    ImFont* Fonts[2][kSizes.size()] = {};
};

FontState& State() {
    static auto* state = new FontState();
    return *state;
}

bool ReadFontFile(const std::filesystem::path& path, std::vector<unsigned char>& data) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A TrueType or OpenType file starts with 0x00010000, "true" or "OTTO".
    if (data.size() < 12) return false;
    const bool trueType = data[0] == 0 && data[1] == 1 && data[2] == 0 && data[3] == 0;
    const bool tagged = (data[0] == 't' && data[1] == 'r') || (data[0] == 'O' && data[1] == 'T');
    return trueType || tagged;
}

bool InAtlas(const ImFontAtlas& atlas, const ImFont* font) {
    for (const ImFont* present : atlas.Fonts)
        if (present == font) return true;
    return false;
}

}  // namespace

void SetFontDirectory(std::filesystem::path directory) { State().Directory = std::move(directory); }

void LoadFonts() {
    if (!ImGui::GetCurrentContext()) {
        Debug::LogError("Interface::LoadFonts: no ImGui context is current; create it first");
        return;
    }
    FontState& state = State();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    state.Atlas = &atlas;
    for (auto& row : state.Fonts)
        for (ImFont*& font : row) font = nullptr;
    bool any = false;
    for (std::size_t style = 0; style < kFiles.size(); ++style) {
        const std::filesystem::path path = state.Directory / kFiles[style];
        std::vector<unsigned char> file;
        if (!ReadFontFile(path, file)) {
            Debug::LogWarning("Interface: cannot read the font '" + path.string() +
                              "'; texts use ImGui's default font (install fonts-dejavu-core)");
            continue;
        }
        // The atlas keeps the file for rebuilding and frees it with itself: the first
        // size owns the one copy, the other sizes share it.
        void* data = IM_ALLOC(file.size());
        std::memcpy(data, file.data(), file.size());
        for (std::size_t i = 0; i < kSizes.size(); ++i) {
            ImFontConfig config;
            config.FontDataOwnedByAtlas = i == 0;
            config.OversampleH = kSizes[i] < 24 ? 2 : 1;
            config.OversampleV = 1;
            std::snprintf(config.Name, sizeof(config.Name), "%s %.0fpx", kFiles[style], static_cast<double>(kSizes[i]));
            state.Fonts[style][i] =
                atlas.AddFontFromMemoryTTF(data, static_cast<int>(file.size()), kSizes[i], &config, kGlyphs);
            any = any || state.Fonts[style][i];
        }
    }
    if (!any && atlas.Fonts.empty()) atlas.AddFontDefault();
}

ImFont* ChooseFont(FontStyle style, float pixels) {
    const FontState& state = State();
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const auto row = static_cast<std::size_t>(style == FontStyle::Bold ? 1 : 0);
    ImFont* chosen = nullptr;
    if (state.Atlas == atlas) {
        for (std::size_t i = 0; i < kSizes.size(); ++i) {
            ImFont* font = state.Fonts[row][i];
            if (!font) continue;
            chosen = font;
            if (kSizes[i] >= pixels) break;
        }
    }
    // A context made after LoadFonts (or one it never saw) has other fonts.
    if (!chosen || !InAtlas(*atlas, chosen)) return ImGui::GetFont();
    return chosen;
}

}  // namespace Engine::Detail
