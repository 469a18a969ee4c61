// Dear ImGui's context and OpenGL 3 backend, owned by the renderer.
#include "engine/render/InterfaceLayer.h"

#include <GL/glew.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>

#include "engine/ui/Interface.h"

namespace Engine {

InterfaceLayer::~InterfaceLayer() {
    if (!_context) return;
    ImGui::SetCurrentContext(_context);
    if (_backend) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(_context);
}

bool InterfaceLayer::Create(bool gles) {
    IMGUI_CHECKVERSION();
    _context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini beside the game
    io.LogFilename = nullptr;
    Interface::LoadFonts();
    _gles = gles;
    _backend = ImGui_ImplOpenGL3_Init(gles ? "#version 300 es" : "#version 330 core");
    return _backend;
}

void InterfaceLayer::Draw(Vector2 screen, glm::ivec2 drawable, float deltaSeconds, const char* overlay) {
    if (!_backend || screen.x <= 0 || screen.y <= 0) return;
    ImGui::SetCurrentContext(_context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(screen.x, screen.y);
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(drawable.x) / screen.x, static_cast<float>(drawable.y) / screen.y);
    io.DeltaTime = std::max(deltaSeconds, 1e-4f);  // ImGui refuses a frame of no time
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    Interface::Draw(screen);
    if (overlay) {
        ImDrawList* list = ImGui::GetForegroundDrawList();
        // At the bottom left, where the game's interface leaves room.
        const ImVec2 size = ImGui::CalcTextSize(overlay);
        const ImVec2 corner(8, screen.y - size.y - 16);
        list->AddRectFilled(corner, ImVec2(corner.x + size.x + 12, corner.y + size.y + 8), IM_COL32(0, 0, 0, 170), 4.0f);
        list->AddText(ImVec2(corner.x + 6, corner.y + 4), IM_COL32(255, 255, 255, 255), overlay);
    }
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    _drawCalls = 0;
    for (int i = 0; data && i < data->CmdListsCount; ++i) _drawCalls += data->CmdLists[i]->CmdBuffer.Size;
    ImGui_ImplOpenGL3_RenderDrawData(data);
    // The packaged backend is built for desktop OpenGL and asks an ES context for
    // desktop-only state (the polygon mode); that error is the library's, not a fault.
    if (_gles)
        while (glGetError() != GL_NO_ERROR) {
        }
}

}  // namespace Engine
