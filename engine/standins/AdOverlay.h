// The full-screen ad as the player sees it. While the ad network shows an
// interstitial or a rewarded video (AdNetwork::Screen()), a canvas above every other
// one shows a dark backdrop, a title ("Advertisement" or "Rewarded video"), a made-up
// advert (a big icon drawn in code and a line of text), the whole seconds left, for a
// rewarded video what its reward needs, and a close button once the ad may be closed.
// The close button calls AdNetwork::Close(); a tap on the advert AdNetwork::Click().
// Without an ad the canvas is inactive: it is not drawn and takes no pointers, so the
// joystick beneath gets them. Headless runs keep the same widget state, undrawn.
//
// The widgets are children of the overlay's object, named for bots and tests:
//   AdCanvas              the canvas, active only while an ad shows
//     Backdrop            dark, full screen; takes every pointer that misses the rest
//     Title
//     Countdown/Value     the seconds left, rounded up; hidden at the ad's end
//     Body                a Button (AdNetwork::Click) with Body/Picture and Body/Line
//     RewardNote          rewarded videos only: "watch to the end", then "earned"
//     Close               a Button (AdNetwork::Close), active and interactable only
//                         while the ad may be closed; its label is Close/Label
// So Interface::PressButton("AdCanvas/Close") closes an ad as a finger would.
//
// Timing: the overlay follows the network in LateUpdate, after the network's PreUpdate
// and after every Update, so an ad shown during Update is drawn in that same frame;
// a press of the close button hides the overlay at once.
//
// Lifetime: one overlay per process. The first one awoken becomes Instance(), moves
// its object to the root and keeps it across scene loads (DontDestroyOnLoad); it builds
// its widgets then. Overlays created while an Instance lives stay idle, and one of them
// takes over at its next LateUpdate if the Instance is destroyed. Put an AdOverlay on
// the ads adaptor's object in a scene or template, or call Ensure() from code.
//
// Budget: a steady frame changes no widget and allocates nothing; texts are written
// only when they change.
#pragma once

#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace Engine

namespace Engine::Vendor {

class AdOverlay : public Component {
public:
    /// The overlay's canvas is drawn above, and answers pointers before, every canvas
    /// with a lower sort order (all of the game's).
    static constexpr int kSortOrder = std::numeric_limits<int>::max();

    /// The overlay that shows ads; null before the first one is awoken and after it
    /// (and every idle one) is destroyed.
    static AdOverlay* Instance();
    /// The Instance, or a new one on a root object "AdOverlay" kept across scene loads.
    /// Needs a current Runtime.
    static AdOverlay& Ensure();

    /// True while the overlay's canvas is up (an ad shows and this is the Instance).
    bool IsShowing() const;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    /// Becomes the Instance when there is none: moves to the root, persists, builds.
    bool Adopt();
    void Build();
    /// Mirrors AdNetwork::Screen() on the widgets.
    void Refresh();
    void ShowAdvert(int index);
    void OnClosePressed();
    void OnBodyPressed();

    static inline Ref<AdOverlay> _instance;

    bool _built = false;
    int _advertsShown = 0;
    Ref<GameObject> _canvas;
    Ref<GameObject> _countdown;
    Ref<GameObject> _rewardNoteObject;
    Ref<GameObject> _closeObject;
    Ref<Text> _title;
    Ref<Text> _countdownValue;
    Ref<Text> _rewardNote;
    Ref<Text> _line;
    Ref<Image> _panel;
    Ref<Image> _picture;
    Ref<Button> _close;
    Ref<Button> _body;
};

}  // namespace Engine::Vendor
