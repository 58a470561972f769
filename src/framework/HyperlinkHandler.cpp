/*
 * Looks up the rich text below this object and the camera of the canvas above it once at start,
 * then on each release tests the pointer against the text's links and opens the address found.
 */
#include "framework/HyperlinkHandler.h"

#include <string>

#include "zelto/Application.h"
#include "zelto/Input.h"
#include "zelto/TypeRegistry.h"
#include "zelto/ui/Canvas.h"

ZELTO_COMPONENT(HyperlinkHandler, "HyperlinkHandler") {}

void HyperlinkHandler::OnStart() {
    mRichText = FindInSubtree<zelto::RichText>();
    zelto::Canvas* canvas = FindInAncestors<zelto::Canvas>();
    // An overlay canvas has no camera: its points are screen points.
    mCamera = canvas ? canvas->camera() : nullptr;
}

void HyperlinkHandler::OnTap(zelto::PointerState&) {}

void HyperlinkHandler::OnRelease(zelto::PointerState&) { CheckIfLinkAndOpenURL(); }

void HyperlinkHandler::CheckIfLinkAndOpenURL() {
    zelto::RichText* text = mRichText.get();
    if (!text) return;
    const zelto::Vector3 pointer = zelto::Input::Of(engine()).pointerPosition();
    std::string address;
    int index = zelto::TextLinks::LinkAt(*text, {pointer.x, pointer.y}, mCamera.get(), &address);
    // LinkAt gives -1 when no link lies under the pointer; the address is used only past this
    // check.
    if (index == -1) return;
    zelto::Application::Of(engine()).OpenAddress(address);
}
