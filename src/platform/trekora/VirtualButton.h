#pragma once
// A virtual button: a rectangle printed on an image target. The AR engine
// reports it pressed while the rectangle is covered in the camera view and
// released when it is seen again. The button's plane is drawn by the mesh
// renderer on its own object.
//
// Presses come from the session ("virtualButtons" entries, matched by the
// button's Name). The engine can only see a button on a target it tracks, so
// a press or release arrives only while the nearest target observer above the
// button reports TRACKED; when that target stops being tracked, a held
// button is released (nothing can be seen covering it any more).

#include <string>

#include "trekora/Observer.h"
#include "zelto/Component.h"
#include "zelto/Event.h"
#include "zelto/Object.h"

namespace zelto {
class MeshRenderer;
}

namespace trekora {

class VirtualButton : public zelto::SwitchableComponent {
public:
    using Handler = zelto::Signal<VirtualButton*>::Fn;

    // The button's name, as the target's database (and the session) gives it.
    std::string Name;

    const std::string& buttonName() const { return Name; }
    bool pressed() const { return mPressed; }
    // The renderer of the button's plane, or null.
    zelto::MeshRenderer* planeRenderer() const;

    zelto::ListenerId AddPressedHandler(Handler fn) { return mPressedSignal.Subscribe(std::move(fn)); }
    zelto::ListenerId AddReleasedHandler(Handler fn) { return mReleasedSignal.Subscribe(std::move(fn)); }
    bool RemovePressedHandler(zelto::ListenerId id) { return mPressedSignal.Unsubscribe(id); }
    bool RemoveReleasedHandler(zelto::ListenerId id) { return mReleasedSignal.Unsubscribe(id); }
    size_t handlerCount() const { return mPressedSignal.size() + mReleasedSignal.size(); }

    // --- called by the AR engine ---
    // A press (or release) seen by the camera; ignored unless the button's
    // target is tracked and the button is live, and when it changes nothing.
    void ReportPressed(bool pressed);

    void OnStart() override;
    void OnDestroy() override;

private:
    Observer* target();
    void SetPressed(bool pressed);
    void Unsubscribe();

    zelto::Signal<VirtualButton*> mPressedSignal;
    zelto::Signal<VirtualButton*> mReleasedSignal;
    zelto::Ref<Observer> mTarget;
    zelto::ListenerId mStatusToken = 0;
    bool mPressed = false;
};

}  // namespace trekora
