#pragma once
// Opens the link of a rich text that the user taps: on the release of a
// press on the text, the link under the pointer (if any) is opened with the
// platform's open-URL service.

#include "zelto/Engine.h"
#include "zelto/render/Camera.h"
#include "zelto/ui/EventHandlers.h"
#include "zelto/ui/RichText.h"

class HyperlinkHandler : public zelto::SwitchableComponent, public zelto::TapReceiver, public zelto::ReleaseReceiver {
public:
    void OnStart() override;

    // Taking clicks makes the text the pressed object, so its release comes here.
    void OnTap(zelto::PointerState& info) override;
    void OnRelease(zelto::PointerState& info) override;

    zelto::RichText* richText() const { return mRichText.get(); }
    zelto::Camera* canvasCamera() const { return mCamera.get(); }

private:
    void CheckIfLinkAndOpenURL();

    zelto::Ref<zelto::RichText> mRichText;
    zelto::Ref<zelto::Camera> mCamera;  // none for a screen-overlay canvas
};
