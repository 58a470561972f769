#pragma once
// A fresh engine with a 1080 x 2400 screen and helpers to build UI in code.

#include <memory>
#include <string>

#include "support/EngineTest.h"
#include "zelto/Input.h"
#include "zelto/Screen.h"
#include "zelto/ui/Canvas.h"
#include "zelto/ui/RectTransform.h"
#include "zelto/ui/ScreenRects.h"

namespace testsupport {

class UiTest : public EngineTest {
protected:
    UiTest() {
        zelto::Screen::Of(engine).SetNaturalResolution(1080, 2400);
        zelto::Screen::Of(engine).SetOrientation(zelto::ScreenOrientation::Portrait);
        // As the app's start-up does: taps by path land on the UI object's centre.
        zelto::Input::Install(engine).SetPathResolver(&zelto::ScreenRects::ScreenCenterOf);
    }

    zelto::SceneObject* MakeRect(const std::string& name, zelto::Transform* parent) {
        return engine.CreateSceneObject(name, parent, std::make_unique<zelto::RectTransform>());
    }
    static zelto::RectTransform& Rt(zelto::SceneObject* go) { return static_cast<zelto::RectTransform&>(go->transform()); }

    // A rectangle of `size` whose centre sits at `centre` in its parent's space (parent pivot centred).
    zelto::SceneObject* MakeBox(const std::string& name, zelto::Transform* parent, zelto::Vector2 centre,
                               zelto::Vector2 size) {
        auto* go = MakeRect(name, parent);
        Rt(go).SetExtraSize(size);
        Rt(go).SetPivotOffset(centre);
        return go;
    }

    zelto::Canvas* MakeCanvas(const std::string& name, int stackOrder = 0) {
        auto* go = MakeRect(name, nullptr);
        auto* c = go->Attach<zelto::Canvas>();
        c->stackOrder = stackOrder;
        c->UpdateRootRect();
        return c;
    }
};

}  // namespace testsupport
