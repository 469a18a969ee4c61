// The ad overlay's widget tree and how it follows the ad on screen (see AdOverlay.h).
#include "engine/standins/AdOverlay.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/standins/AdNetwork.h"

namespace Engine::Vendor {
namespace {

constexpr const char* kTitleInterstitial = "Advertisement";
constexpr const char* kTitleRewarded = "Rewarded video";
constexpr const char* kRewardPending = "Watch to the end to get your reward";
constexpr const char* kRewardEarned = "Reward earned!";
constexpr const char* kCloseLabel = "Close \u00D7";

const Color kBackdrop{0.03f, 0.03f, 0.05f, 0.92f};
const Color kLightText{1, 1, 1, 1};
const Color kDarkText{0.14f, 0.11f, 0.09f, 1};
const Color kCountdownDisc{0.22f, 0.22f, 0.26f, 1};
const Color kCloseFace{0.96f, 0.96f, 0.96f, 1};

// Made-up adverts shown in turn, one per ad: an icon drawn in code on a panel.
struct FakeAdvert {
    const char* Sprite;
    Color Panel;
    const char* Line;
};
const FakeAdvert kAdverts[] = {
    {"sprite:meat", {0.98f, 0.86f, 0.70f, 1}, "Mammoth ribs at the Big Fire: two for the price of one!"},
    {"sprite:wood", {0.80f, 0.92f, 0.72f, 1}, "Flint axes that never go blunt. Chop more, sweat less."},
    {"sprite:coin", {0.99f, 0.93f, 0.62f, 1}, "Shiny stones taken at every camp. Ask your chief."},
    {"sprite:heart", {0.98f, 0.80f, 0.84f, 1}, "Lonely by the fire? Meet cavefolk near you."},
    {"sprite:skin", {0.86f, 0.80f, 0.96f, 1}, "Warm furs for the long winter, now in sabre-tooth stripes."},
};
constexpr int kAdvertCount = static_cast<int>(std::size(kAdverts));

// Where a widget sits in its parent (see engine/ui/RectTransform.h).
struct Layout {
    Vector2 AnchorMin{0.5f};
    Vector2 AnchorMax{0.5f};
    Vector2 Pivot{0.5f};
    Vector2 Position{0};
    Vector2 Size{0};
};

const Layout kFill{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};

GameObject& MakeWidget(const char* name, Transform& parent, const Layout& layout) {
    GameObject& object = GameObject::Create(name, parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.AnchorMin = layout.AnchorMin;
    rect.AnchorMax = layout.AnchorMax;
    rect.Pivot = layout.Pivot;
    rect.AnchoredPosition = layout.Position;
    rect.Size = layout.Size;
    return object;
}

Text& MakeText(GameObject& object, float fontSize, FontStyle style, const Color& color, std::string value) {
    auto& text = object.AddComponent<Text>();
    text.FontSize = fontSize;
    text.Style = style;
    text.Color = color;
    text.Value = std::move(value);
    return text;
}

Image& MakeImage(GameObject& object, const char* sprite, const Color& color) {
    auto& image = object.AddComponent<Image>();
    if (sprite) image.SetSprite(sprite);
    image.Color = color;
    return image;
}

void SetText(Text* text, const char* value) {
    if (text && text->Value != value) text->Value = value;
}

void SetActive(GameObject* object, bool active) {
    if (object && object->ActiveSelf() != active) object->SetActive(active);
}

}  // namespace

AdOverlay* AdOverlay::Instance() { return _instance.Get(); }

AdOverlay& AdOverlay::Ensure() {
    if (AdOverlay* overlay = Instance()) return *overlay;
    GameObject& object = GameObject::Create("AdOverlay", &Runtime::Current().PersistentScene());
    return object.AddComponent<AdOverlay>();
}

bool AdOverlay::IsShowing() const { return _canvas && _canvas->ActiveInHierarchy(); }

void AdOverlay::Awake() { Adopt(); }

void AdOverlay::OnDestroy() {
    // The overlay's object going takes the widgets with it; the component alone going
    // must not leave a canvas behind that nothing updates.
    if (_canvas && !_canvas->IsDestroyRequested()) Destroy(*_canvas);
}

void AdOverlay::LateUpdate() {
    if (!_built && !Adopt()) return;
    Refresh();
}

bool AdOverlay::Adopt() {
    if (_instance && _instance.Get() != this) return false;
    // Kept on its own at the root: persisting a child would carry its whole scene
    // tree along, and a canvas under another canvas would lose its sort order.
    if (GetTransform().Parent()) GetTransform().SetParent(nullptr);
    _instance = this;
    DontDestroyOnLoad(GetGameObject());
    if (!_built) Build();
    Refresh();
    return true;
}

void AdOverlay::Build() {
    _built = true;
    // Built hidden, so that its widgets are not enabled (nor take pointers) for a frame.
    GameObject& canvasObject = GameObject::Create("AdCanvas", GetTransform());
    canvasObject.SetActive(false);
    auto& canvas = canvasObject.AddComponent<Canvas>();
    canvas.SortOrder = kSortOrder;
    _canvas = canvasObject;
    Transform& root = canvasObject.GetTransform();

    MakeImage(MakeWidget("Backdrop", root, kFill), nullptr, kBackdrop);

    // The countdown (left) and the close button (right) share the top row; the title
    // has the row beneath to itself, so that it never wraps on a narrow screen.
    GameObject& title = MakeWidget("Title", root, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 190}, {-100, 90}});
    _title = MakeText(title, 60, FontStyle::Bold, kLightText, kTitleInterstitial);

    GameObject& countdown = MakeWidget("Countdown", root, {{0, 0}, {0, 0}, {0, 0}, {50, 55}, {120, 120}});
    MakeImage(countdown, "sprite:circle", kCountdownDisc);
    _countdown = countdown;
    _countdownValue = MakeText(MakeWidget("Value", countdown.GetTransform(), kFill), 56, FontStyle::Bold, kLightText, "");

    // The advert: a panel the player may tap, with a big icon and a line under it. It
    // starts below the title (300 reference pixels down) and ends at 80% of the height.
    GameObject& body = MakeWidget("Body", root, {{0.08f, 0}, {0.92f, 0.80f}, {0.5f, 1}, {0, 0}, {0, -300}});
    _panel = MakeImage(body, "sprite:rounded", kAdverts[0].Panel);
    auto& bodyButton = body.AddComponent<Button>();
    bodyButton.OnClickListener = [self = Ref<AdOverlay>(this)] {
        if (self) self->OnBodyPressed();
    };
    _body = bodyButton;
    GameObject& picture = MakeWidget("Picture", body.GetTransform(), {{0.1f, 0.06f}, {0.9f, 0.74f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    _picture = MakeImage(picture, kAdverts[0].Sprite, Color::White());
    _picture->RaycastTarget = false;  // a tap on the icon is a tap on the advert
    GameObject& line = MakeWidget("Line", body.GetTransform(), {{0.06f, 0.76f}, {0.94f, 0.97f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    _line = MakeText(line, 50, FontStyle::Bold, kDarkText, kAdverts[0].Line);

    GameObject& note = MakeWidget("RewardNote", root, {{0.05f, 0.82f}, {0.95f, 0.90f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    _rewardNote = MakeText(note, 44, FontStyle::Regular, kLightText, kRewardPending);
    _rewardNoteObject = note;

    GameObject& close = MakeWidget("Close", root, {{1, 0}, {1, 0}, {1, 0}, {-50, 60}, {280, 110}});
    MakeImage(close, "sprite:pill", kCloseFace);
    auto& closeButton = close.AddComponent<Button>();
    closeButton.OnClickListener = [self = Ref<AdOverlay>(this)] {
        if (self) self->OnClosePressed();
    };
    _close = closeButton;
    _closeObject = close;
    MakeText(MakeWidget("Label", close.GetTransform(), kFill), 48, FontStyle::Bold, kDarkText, kCloseLabel);
}

void AdOverlay::ShowAdvert(int index) {
    const FakeAdvert& advert = kAdverts[index % kAdvertCount];
    if (_panel) _panel->Color = advert.Panel;
    if (_picture) _picture->SetSprite(advert.Sprite);
    SetText(_line.Get(), advert.Line);
}

void AdOverlay::Refresh() {
    if (!_built) return;
    const AdScreen& screen = AdNetwork::Screen();
    if (!screen.Showing) {
        SetActive(_canvas.Get(), false);
        return;
    }
    if (!IsShowing()) ShowAdvert(_advertsShown++);

    const bool rewarded = screen.Kind == AdKind::Rewarded;
    SetText(_title.Get(), rewarded ? kTitleRewarded : kTitleInterstitial);

    // Whole seconds rounded up: "1" until the very end, never "0".
    const int seconds = static_cast<int>(std::ceil(screen.SecondsLeft));
    SetActive(_countdown.Get(), seconds > 0);
    if (seconds > 0 && _countdownValue) {
        char digits[16];
        const int length = std::snprintf(digits, sizeof digits, "%d", seconds);
        if (length > 0 && _countdownValue->Value != digits) _countdownValue->Value.assign(digits, static_cast<std::size_t>(length));
    }

    SetActive(_rewardNoteObject.Get(), rewarded);
    if (rewarded) SetText(_rewardNote.Get(), screen.RewardEarned ? kRewardEarned : kRewardPending);

    SetActive(_closeObject.Get(), screen.MayClose);
    if (_close) _close->Interactable = screen.MayClose;

    SetActive(_canvas.Get(), true);
}

void AdOverlay::OnClosePressed() {
    // Refused only when the ad ended on its own earlier in this frame, or is not closable.
    if (!AdNetwork::Close() && AdNetwork::Screen().Showing)
        Debug::LogWarning("AdOverlay: the ad on screen may not be closed yet");
    Refresh();
}

void AdOverlay::OnBodyPressed() { AdNetwork::Click(); }

}  // namespace Engine::Vendor
